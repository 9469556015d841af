/*
 * Every write into the column first passes through clip, which cuts the block to what fits and
 * adds the rest to the dropped count.
 */
#include "output/StepColumn.h"

#include <algorithm>

#include "numerics/Vector.h"

void StepColumn::reset(int rows) {
    data.assign(static_cast<size_t>(std::max(rows, 0)), 0.0f);
    dropped_values = 0;
}

// With 10 rows, row 8, n 6 and 5 available, 2 are copied and 4 dropped; a negative row drops the
// whole block.
int StepColumn::clip(int row, int n, int available) {
    if (n < 0) n = 0;
    int count = std::min(n, std::max(available, 0));
    if (row < 0) {
        count = 0;
    } else if (row + count > size()) {
        count = std::max(size() - row, 0);
    }
    dropped_values += n - count;
    return count;
}

void StepColumn::put(int row, const Vector& values, int n) {
    const int count = clip(row, n, values.size());
    // Row may lie outside the column here, so no pointer is formed from it.
    if (count == 0) return;
    const double* src = values.getData();
    float* dst = data.data() + row;
    for (int i = 0; i < count; ++i) dst[i] = static_cast<float>(src[i]);
}

void StepColumn::put(int row, const std::vector<float>& values, int n) {
    const int count = clip(row, n, static_cast<int>(values.size()));
    if (count == 0) return;
    std::copy_n(values.begin(), count, data.begin() + row);
}

void StepColumn::put(int row, float value) {
    if (clip(row, 1, 1) == 1) data[static_cast<size_t>(row)] = value;
}
