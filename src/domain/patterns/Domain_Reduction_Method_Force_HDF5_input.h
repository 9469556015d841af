#ifndef VESK_DOMAIN_PATTERNS_DOMAIN_REDUCTION_METHOD_FORCE_HDF5_INPUT_H
#define VESK_DOMAIN_PATTERNS_DOMAIN_REDUCTION_METHOD_FORCE_HDF5_INPUT_H

#include <string>

#include "domain/patterns/DRMInputPattern.h"

// DRM loads computed beforehand ("DRM Forces", signs applied), scaled and
// divided among the sub-domains that share a node.
class Domain_Reduction_Method_Force_HDF5_input : public DRMInputPattern {
public:
    static const int classTag;

    Domain_Reduction_Method_Force_HDF5_input();
    Domain_Reduction_Method_Force_HDF5_input(int tag, std::string HDF5filename, double cFactor = 1.0);

    LoadPattern* getCopy() override;

protected:
    bool fillWindow() override;
    void finishLoad(const Node& node, int c, Vector& load) const override;
    const char* className() const override { return "Domain_Reduction_Method_Force_HDF5_input"; }
};

#endif
