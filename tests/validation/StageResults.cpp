/*
 * Loads a stage's result datasets into flat arrays once, at construction, and answers queries by
 * tag. Each lookup takes a first row from an index array, adds an offset within the node or
 * element, and multiplies by the column count, since a row holds one quantity over the steps.
 * Reaction sums instead read their datasets from the file at each call.
 */
#include "StageResults.h"

#include <algorithm>
#include <stdexcept>

StageResults::StageResults(const std::string& path) : file(path)
{
    // A file that did not open leaves every array empty, so callers check ok() first; the lookups
    // by tag would throw std::out_of_range.
    if (!file.ok()) return;
    time = file.floats("time");
    dispIndex = file.ints("Model/Nodes/Index_to_Generalized_Displacements");
    // A dataset that is absent leaves its array empty and its column count 0, and a later lookup
    // in it throws.
    if (file.exists("Model/Nodes/Generalized_Displacements")) {
        disp = file.floats("Model/Nodes/Generalized_Displacements");
        dispColumns = file.shape("Model/Nodes/Generalized_Displacements").at(1);
    }
    if (file.exists("Model/Nodes/Generalized_Accelerations")) {
        accel = file.floats("Model/Nodes/Generalized_Accelerations");
        accelColumns = file.shape("Model/Nodes/Generalized_Accelerations").at(1);
    }
    gaussIndex = file.ints("Model/Elements/Index_to_Gauss_Outputs");
    gaussCoordIndex = file.ints("Model/Elements/Index_to_Gauss_Point_Coordinates");
    gaussCoord = file.floats("Model/Elements/Gauss_Point_Coordinates");
    if (file.exists("Model/Elements/Gauss_Outputs")) {
        gaussOut = file.floats("Model/Elements/Gauss_Outputs");
        gaussColumns = file.shape("Model/Elements/Gauss_Outputs").at(1);
    }
}

double StageResults::displacement(int node, int dof, int step) const
{
    const int row = dispIndex.at(static_cast<size_t>(node));
    if (row < 0) throw std::out_of_range("no such node in the result file");
    return disp.at(static_cast<size_t>(row + dof) * dispColumns + static_cast<size_t>(column(step)));
}

double StageResults::acceleration(int node, int dof, int step) const
{
    const int row = dispIndex.at(static_cast<size_t>(node));
    if (row < 0) throw std::out_of_range("no such node in the result file");
    // Counts back from this dataset's own column count, not from steps(), because its column 0
    // holds the starting accelerations.
    const size_t at = static_cast<size_t>(step < 0 ? static_cast<int>(accelColumns) + step : step);
    return accel.at(static_cast<size_t>(row + dof) * accelColumns + at);
}

double StageResults::gauss(int element, int g, int row, int step) const
{
    const int first = gaussIndex.at(static_cast<size_t>(element));
    if (first < 0) throw std::out_of_range("no such element in the result file");
    // Each Gauss point takes 18 rows: strain, plastic strain, stress, six each. Stress zz (c = 2)
    // at point 1 is row first + 18 + 14.
    return gaussOut.at(static_cast<size_t>(first + 18 * g + row) * gaussColumns + static_cast<size_t>(column(step)));
}

double StageResults::gaussCoordinate(int element, int g, int axis) const
{
    const int first = gaussCoordIndex.at(static_cast<size_t>(element));
    if (first < 0) throw std::out_of_range("no such element in the result file");
    return gaussCoord.at(static_cast<size_t>(first + 3 * g + axis));
}

double StageResults::reactionSum(int dof, int step) const
{
    return reactionSum(dof, step, {});
}

double StageResults::reactionSum(int dof, int step, const std::vector<int>& nodes) const
{
    const auto tags = file.ints("Model/Nodes/Constrained_Nodes");
    const auto dofs = file.ints("Model/Nodes/Constrained_DOFs");
    const auto reactions = file.floats("Model/Nodes/Support_Reactions");
    const size_t columns = file.shape("Model/Nodes/Support_Reactions").at(1);
    double sum = 0.0;
    // Row r of the three datasets describes one constraint; an empty node list admits all of them.
    for (size_t r = 0; r < dofs.size(); ++r)
        if (dofs[r] == dof && (nodes.empty() || std::find(nodes.begin(), nodes.end(), tags.at(r)) != nodes.end()))
            sum += reactions.at(r * columns + static_cast<size_t>(column(step)));
    return sum;
}
