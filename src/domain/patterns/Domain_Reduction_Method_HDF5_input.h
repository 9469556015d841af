#ifndef VESK_DOMAIN_PATTERNS_DOMAIN_REDUCTION_METHOD_HDF5_INPUT_H
#define VESK_DOMAIN_PATTERNS_DOMAIN_REDUCTION_METHOD_HDF5_INPUT_H

#include <string>

#include "domain/patterns/DRMInputPattern.h"

// DRM loads from the free-field displacements and accelerations of the DRM
// nodes read from the file ("Displacements", "Accelerations").
class Domain_Reduction_Method_HDF5_input : public DRMMotionPattern {
public:
    static const int classTag;

    Domain_Reduction_Method_HDF5_input();
    Domain_Reduction_Method_HDF5_input(int tag, std::string HDF5filename, double cFactor = 1.0);

    LoadPattern* getCopy() override;

protected:
    // The node's displacements and accelerations of the window; the first
    // acceleration above 3 g (times the scale factor) is warned of once,
    // naming the node and the time: most often a file written in other
    // units.
    bool nodeMotion(int nodeTag, int n, Matrix& U, Matrix& A) override;
    const char* className() const override { return "Domain_Reduction_Method_HDF5_input"; }

private:
    bool warnedAbove3g = false;
};

#endif
