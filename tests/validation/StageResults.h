#ifndef VESK_TESTS_VALIDATION_STAGERESULTS_H
#define VESK_TESTS_VALIDATION_STAGERESULTS_H

// Reads back what a stage wrote, by node and element tag, the way a
// post-processor finds its rows: through the mesh index datasets.
#include <string>
#include <vector>

#include "../output/H5FileReader.h"

class StageResults {
public:
    explicit StageResults(const std::string& path);

    bool ok() const { return file.ok(); }
    int steps() const { return static_cast<int>(time.size()); }  // output steps written
    const std::vector<float>& times() const { return time; }

    // Displacement of a node's DOF (0-based) at an output step (-1: the last).
    double displacement(int node, int dof, int step = -1) const;
    // Its acceleration at a column of Generalized_Accelerations (-1: the
    // last; column 0 holds the accelerations a transient stage starts from).
    double acceleration(int node, int dof, int step = -1) const;
    // Component c (xx, yy, zz, xy, xz, yz) of the stress or strain at Gauss point g of an element.
    double stress(int element, int g, int c, int step = -1) const { return gauss(element, g, 12 + c, step); }
    double strain(int element, int g, int c, int step = -1) const { return gauss(element, g, c, step); }
    double plasticStrain(int element, int g, int c, int step = -1) const { return gauss(element, g, 6 + c, step); }
    // x, y, z of Gauss point g of an element.
    double gaussCoordinate(int element, int g, int axis) const;

    // The sum of the support reactions at one DOF (0-based) over every
    // constraint on it (supports and imposed motions), or over those of the
    // given nodes alone.
    double reactionSum(int dof, int step = -1) const;
    double reactionSum(int dof, int step, const std::vector<int>& nodes) const;

    H5FileReader file;

private:
    double gauss(int element, int g, int row, int step) const;
    int column(int step) const { return step < 0 ? steps() + step : step; }

    std::vector<float> time;
    std::vector<int> dispIndex, gaussIndex, gaussCoordIndex;
    std::vector<float> disp, accel, gaussOut, gaussCoord;
    size_t dispColumns = 0, accelColumns = 0, gaussColumns = 0;
};

#endif
