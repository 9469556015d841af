#ifndef VESK_ELEMENTS_BEAMS_ELASTICBEAM_TIMOSHENKO_H
#define VESK_ELEMENTS_BEAMS_ELASTICBEAM_TIMOSHENKO_H

#include "elements/beams/ElasticBeamFamily.h"

// The elastic beam with shear deformation in both bending planes, one shear
// correction coefficient kappa for both (effective shear area kappa A).
class ElasticBeam_Timoshenko : public ElasticBeamFamily<TimoshenkoBeam> {
public:
    using ElasticBeamFamily::ElasticBeamFamily;
    ElasticBeam_Timoshenko() = default;
    // The integer after kappa is not used.
    ElasticBeam_Timoshenko(int tag, double A, double E, double G, double Jx, double Iy, double Iz, int nodeI,
                           int nodeJ, double rho, double kappa, int, double vecxzX, double vecxzY, double vecxzZ,
                           double offsetIX, double offsetIY, double offsetIZ, double offsetJX, double offsetJY,
                           double offsetJZ)
        : ElasticBeamFamily(tag, {A, E, G, Jx, Iy, Iz, rho, kappa, kappa}, nodeI, nodeJ, {vecxzX, vecxzY, vecxzZ},
                            {offsetIX, offsetIY, offsetIZ}, {offsetJX, offsetJY, offsetJZ}) {}
    // From a section (ElasticBeamFamily): the two doubles after the section
    // are not read, and the section offers no mass, so the beam has none.
    ElasticBeam_Timoshenko(int tag, int nodeI, int nodeJ, SectionForceDeformation* section, double, double,
                           double vecxzX, double vecxzY, double vecxzZ, double offsetIX, double offsetIY,
                           double offsetIZ, double offsetJX, double offsetJY, double offsetJZ)
        : ElasticBeamFamily(tag, nodeI, nodeJ, section, 0.0, {vecxzX, vecxzY, vecxzZ}, {offsetIX, offsetIY, offsetIZ},
                            {offsetJX, offsetJY, offsetJZ}) {}
};

#endif
