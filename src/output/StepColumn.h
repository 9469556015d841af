#ifndef VESK_OUTPUT_STEPCOLUMN_H
#define VESK_OUTPUT_STEPCOLUMN_H

#include <vector>

class Vector;

// One output step's column of a time history. The model fills it block by
// block (a node's DOFs, an element's outputs) at the block's rows, and the
// whole column then goes to the file in a single hyperslab write. The storage
// is kept from step to step, so a step allocates nothing once the column has
// reached its size.
class StepColumn {
public:
    // Sizes the column to `rows` entries, all 0.
    void reset(int rows);

    // Copies the first n values into rows row to row + n - 1, converting
    // doubles to the nearest float. Values beyond the source or rows beyond
    // the column are not copied; the count of dropped values is kept.
    void put(int row, const Vector& values, int n);
    void put(int row, const std::vector<float>& values, int n);
    void put(int row, float value);

    const std::vector<float>& values() const { return data; }
    int size() const { return static_cast<int>(data.size()); }
    // Values that did not fit since the last reset (a model changed after its
    // mesh was written gives more rows than the file holds).
    long dropped() const { return dropped_values; }

private:
    int clip(int row, int n, int available);

    std::vector<float> data;
    long dropped_values = 0;
};

#endif
