#ifndef VESK_DOMAIN_PATTERNS_DOMAIN_REDUCTION_METHOD_HDF5_INPUT_H
#define VESK_DOMAIN_PATTERNS_DOMAIN_REDUCTION_METHOD_HDF5_INPUT_H

#include <string>

#include "domain/patterns/DRMInputPattern.h"

// DRM loads from the free-field motions of the DRM nodes read from the file
// ("Accelerations", and the first column of "Displacements"; see
// DRMMotionPattern for the displacement the forces take).
class Domain_Reduction_Method_HDF5_input : public DRMMotionPattern {
public:
    static const int classTag;

    Domain_Reduction_Method_HDF5_input();
    Domain_Reduction_Method_HDF5_input(int tag, std::string HDF5filename, double cFactor = 1.0);

    LoadPattern* getCopy() override;

protected:
    // The node's accelerations from the file; the first one above 3 g (times
    // the scale factor) is warned of once, naming the node and the time: most
    // often a file written in other units.
    bool nodeAccelerations(int nodeTag, int c, int first, int count) override;
    bool initialMotion(int nodeTag, int c, double u0[3], double v0[3]) override;
    // Warns, once, where the stored displacements are not the double
    // integral of the stored accelerations (by more than 5% of the larger
    // peak), naming the node and the differences: the forces take the
    // accelerations and their integral.
    // It takes the accelerations' peaks of each time as it reads them.
    bool checkLoads() override;
    const char* className() const override { return "Domain_Reduction_Method_HDF5_input"; }
    const char* motionUnit() const override { return "m/s^2"; }

private:
    bool warnedAbove3g = false;
};

#endif
