#include "domain/patterns/Domain_Reduction_Method_HDF5_input.h"

#include <cmath>
#include <iostream>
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
    constexpr double g = 9.80665;
    for (int d = 0; d < 3 && !warnedAbove3g; ++d)
        for (int s = 0; s < length && !warnedAbove3g; ++s) {
            const double a = std::fabs(cFactor * A(3 * n + d, s));
            if (!(a > 3.0 * g))
                continue;
            warnedAbove3g = true;
            std::cerr << "WARNING: DRM load No " << getTag() << ": the free-field acceleration of \"" << HDF5filename
                      << "\" (times scale_factor " << cFactor << ") reaches " << a << " m/s^2 (" << a / g
                      << " g) at node " << nodeTag << " along " << "xyz"[d] << ", t = " << Times[step1 + s]
                      << " s: above 3 g. Check the units the file was written in (accelerations in m/s^2, "
                         "displacements in m) and the scale_factor."
                      << std::endl;
        }
    return true;
}
