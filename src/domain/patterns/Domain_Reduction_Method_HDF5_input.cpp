#include "domain/patterns/Domain_Reduction_Method_HDF5_input.h"

#include <utility>

#include "domain/ClassRegistry.h"

VESK_REGISTER(LoadPattern, Domain_Reduction_Method_HDF5_input, 310000);

namespace {
enum { displacements = 0, accelerations = 1 };
}

Domain_Reduction_Method_HDF5_input::Domain_Reduction_Method_HDF5_input()
    : Domain_Reduction_Method_HDF5_input(0, std::string(), 1.0)
{
}

Domain_Reduction_Method_HDF5_input::Domain_Reduction_Method_HDF5_input(int tag, std::string HDF5filename,
                                                                       double cFactor)
    : DRMMotionPattern(tag, Domain_Reduction_Method_HDF5_input::classTag, std::move(HDF5filename), cFactor,
                       {"Displacements", "Accelerations"})
{
}

LoadPattern* Domain_Reduction_Method_HDF5_input::getCopy()
{
    return new Domain_Reduction_Method_HDF5_input(getTag(), HDF5filename, cFactor);
}

bool Domain_Reduction_Method_HDF5_input::nodeMotion(int nodeTag, int n, Matrix& U, Matrix& A)
{
    const int length = step2 - step1;
    const int row = nodetag2row.at(nodeTag);
    for (auto [which, target] : {std::pair{displacements, &U}, std::pair{accelerations, &A}}) {
        if (!readNodeBlock(which, nodeTag, row))
            return false;
        for (int d = 0; d < 3; ++d)
            for (int s = 0; s < length; ++s)
                (*target)(3 * n + d, s) = buffer[d * windowLength + s];
    }
    return true;
}
