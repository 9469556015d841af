#ifndef VESK_ELEMENTS_BEAMS_ELASTICBEAM_H
#define VESK_ELEMENTS_BEAMS_ELASTICBEAM_H

#include "elements/beams/ElasticBeamFamily.h"

// The linear elastic Euler-Bernoulli beam of twelve DOFs with consistent
// mass (the elastic-beam family with its EulerBernoulliBeam kind).
class ElasticBeam : public ElasticBeamFamily<EulerBernoulliBeam> {
public:
    using ElasticBeamFamily::ElasticBeamFamily;
    ElasticBeam() = default;
    // The integer after rho is not used; the offsets run from the nodes to
    // the beam ends, in global components.
    ElasticBeam(int tag, double A, double E, double G, double Jx, double Iy, double Iz, int nodeI, int nodeJ,
                double rho, int, double vecxzX, double vecxzY, double vecxzZ, double offsetIX, double offsetIY,
                double offsetIZ, double offsetJX, double offsetJY, double offsetJZ)
        : ElasticBeamFamily(tag, {A, E, G, Jx, Iy, Iz, rho}, nodeI, nodeJ, {vecxzX, vecxzY, vecxzZ},
                            {offsetIX, offsetIY, offsetIZ}, {offsetJX, offsetJY, offsetJZ}) {}
    // From a section (ElasticBeamFamily): the double after the section is
    // not read, and the section offers no mass, so the beam has none.
    ElasticBeam(int tag, int nodeI, int nodeJ, SectionForceDeformation* section, double, double vecxzX, double vecxzY,
                double vecxzZ, double offsetIX, double offsetIY, double offsetIZ, double offsetJX, double offsetJY,
                double offsetJZ)
        : ElasticBeamFamily(tag, nodeI, nodeJ, section, 0.0, {vecxzX, vecxzY, vecxzZ}, {offsetIX, offsetIY, offsetIZ},
                            {offsetJX, offsetJY, offsetJZ}) {}
};

#endif
