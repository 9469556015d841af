#ifndef VESK_DOMAIN_FIBREOUTPUTELEMENT_H
#define VESK_DOMAIN_FIBREOUTPUTELEMENT_H

#include <vector>

// What the output step asks of an element built on fibre sections: the
// layout of its fibres, written once with the mesh, and the fibres' strains
// and stresses at every output step. An element without fibre sections
// answers false to the first question (and a message, 0 or nothing to the
// others).
class FibreOutputElement {
public:
    virtual ~FibreOutputElement() = default;

    virtual bool check_if_beam_has_fiber() = 0;
    virtual int getNumSection() = 0;
    virtual int getNumFiber() = 0;
    // All sections' outputs (two per fibre: strain, stress), section by section.
    virtual int getNumTotalFiberOutput() = 0;
    virtual std::vector<float> getFiberSectionOutput() = 0;
    // Local (y, z) of each fibre, and each fibre's area, of the first section.
    virtual std::vector<float> getFibersLocation() = 0;
    virtual std::vector<float> getFibersCrossSectionArea() = 0;
};

#endif
