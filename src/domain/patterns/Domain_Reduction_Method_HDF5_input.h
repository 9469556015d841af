#ifndef VESK_DOMAIN_PATTERNS_DOMAIN_REDUCTION_METHOD_HDF5_INPUT_H
#define VESK_DOMAIN_PATTERNS_DOMAIN_REDUCTION_METHOD_HDF5_INPUT_H

#include <string>

#include "domain/patterns/DRMInputPattern.h"

// DRM loads from the free-field displacements u and accelerations a of the
// DRM nodes ("Displacements", "Accelerations"), formed element by element
// from the coupling blocks of the element matrices:
//   boundary node b:  P_b = -(M_be a_e + K_be u_e)
//   exterior node e:  P_e = +(M_eb a_b + K_eb u_b)
class Domain_Reduction_Method_HDF5_input : public DRMInputPattern {
public:
    static constexpr int classTagDRMMotion = 310000;

    Domain_Reduction_Method_HDF5_input();
    Domain_Reduction_Method_HDF5_input(int tag, std::string HDF5filename, double cFactor = 1.0);

    LoadPattern* getCopy() override;

protected:
    bool checkElements() override;
    bool fillWindow() override;
    void finishLoad(const Node& node, int c, Vector& load) const override;
    const char* className() const override { return "Domain_Reduction_Method_HDF5_input"; }
};

#endif
