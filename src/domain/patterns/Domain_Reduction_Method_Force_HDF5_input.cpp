/*
 * Takes nodal DRM forces straight from the stored "DRM Forces" and holds the last ones once the
 * record is over. fillWindow copies the columns from step1 up to step2 into DRMForces, and
 * finishLoad scales a node's load. Past the end, prepareAfterEnd must have succeeded before
 * loadAfterEnd, which indexes lastForces unchecked. Both reading methods go through the one shared
 * buffer.
 */
#include "domain/patterns/Domain_Reduction_Method_Force_HDF5_input.h"

#include <algorithm>
#include <utility>

#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/patterns/NodeShare.h"

VESK_REGISTER(LoadPattern, Domain_Reduction_Method_Force_HDF5_input, 310002);

Domain_Reduction_Method_Force_HDF5_input::Domain_Reduction_Method_Force_HDF5_input()
    : Domain_Reduction_Method_Force_HDF5_input(0, std::string(), 1.0)
{
}

Domain_Reduction_Method_Force_HDF5_input::Domain_Reduction_Method_Force_HDF5_input(int tag,
                                                                                   std::string HDF5filename,
                                                                                   double cFactor)
    : DRMInputPattern(tag, classTag, std::move(HDF5filename), cFactor, {"DRM Forces"}, 0)
{
    peaksDataset = 0;
}

LoadPattern* Domain_Reduction_Method_Force_HDF5_input::getCopy()
{
    return new Domain_Reduction_Method_Force_HDF5_input(getTag(), HDF5filename, cFactor);
}

bool Domain_Reduction_Method_Force_HDF5_input::checkLoads()
{
    // Read up to the first force that is not 0.
    bool loads = false;
    const bool read = scanLoads({0}, [&loads](const LoadBlock& block) {
        const double* forces = block.values[0];
        loads = std::any_of(forces, forces + static_cast<std::size_t>(block.rows) * block.columns,
                            [](double force) { return force != 0.0; });
        return !loads;
    });
    if (!read)
        return false;
    if (!loads)
        warnOfNoLoad("\"DRM Forces\"");
    return true;
}

bool Domain_Reduction_Method_Force_HDF5_input::fillWindow()
{
    const int length = step2 - step1;
    for (std::size_t c = 0; c < DRMNodes.size(); ++c) {
        const int nodeTag = DRMNodes[c];
        if (!readNodeBlock(0, nodeTag, nodetag2row.at(nodeTag)))
            return false;
        // Directions lie windowLength apart in the buffer even when the window is shorter. With
        // windowLength 100, c = 4, d = 2 and s = 5, buffer[205] goes to row 14, column 5.
        for (int d = 0; d < 3; ++d)
            for (int s = 0; s < length; ++s)
                DRMForces(3 * static_cast<int>(c) + d, s) = buffer[d * windowLength + s];
    }
    return true;
}

void Domain_Reduction_Method_Force_HDF5_input::finishLoad(const Node& node, int, Vector& load) const
{
    // With cFactor 2 and a node shared by 4 sub-domains the load is multiplied by 0.5.
    load *= cFactor / subdomainShareCount(node);
}

bool Domain_Reduction_Method_Force_HDF5_input::prepareAfterEnd()
{
    if (!lastForces.empty())
        return true;
    // Filled aside and swapped in once every node is read: a failed read leaves lastForces empty,
    // so the next call tries again instead of taking half a column.
    std::vector<double> last(3 * DRMNodes.size());
    for (std::size_t c = 0; c < DRMNodes.size(); ++c) {
        const int nodeTag = DRMNodes[c];
        if (!readNodeBlock(0, nodeTag, nodetag2row.at(nodeTag), NumSteps - 1, 1))
            return false;
        for (int d = 0; d < 3; ++d)
            last[3 * c + d] = buffer[d * windowLength];
    }
    lastForces.swap(last);
    return true;
}

void Domain_Reduction_Method_Force_HDF5_input::loadAfterEnd(int c, double, Vector& load) const
{
    // These are the values as stored, without cFactor or the node's share.
    for (int d = 0; d < 3; ++d)
        load[d] = lastForces[3 * static_cast<std::size_t>(c) + d];
}
