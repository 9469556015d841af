#ifndef VESK_DOMAIN_PATTERNS_DOMAIN_REDUCTION_METHOD_FORCE_HDF5_INPUT_H
#define VESK_DOMAIN_PATTERNS_DOMAIN_REDUCTION_METHOD_FORCE_HDF5_INPUT_H

#include <string>
#include <vector>

#include "domain/patterns/DRMInputPattern.h"

// DRM loads computed beforehand ("DRM Forces", signs applied), scaled and
// divided among the sub-domains that share a node. Past the last stored time
// the last stored forces stay: those of the free field at rest where the
// motions that made them ended (released at once, they would shake the model
// as the ground stands still).
class Domain_Reduction_Method_Force_HDF5_input : public DRMInputPattern {
public:
    static const int classTag;

    Domain_Reduction_Method_Force_HDF5_input();
    Domain_Reduction_Method_Force_HDF5_input(int tag, std::string HDF5filename, double cFactor = 1.0);

    LoadPattern* getCopy() override;

protected:
    bool fillWindow() override;
    void finishLoad(const Node& node, int c, Vector& load) const override;
    bool prepareAfterEnd() override;
    void loadAfterEnd(int c, double time, Vector& load) const override;
    void forgetMotions() override { lastForces.clear(); }
    // Warns, once, of a file whose forces are all 0.
    bool checkLoads() override;
    const char* className() const override { return "Domain_Reduction_Method_Force_HDF5_input"; }

private:
    std::vector<double> lastForces;  // the last stored column, 3 per DRM node
};

#endif
