#ifndef VESK_ELEMENTS_BEAMS_ELASTICBEAM_TIMOSHENKO_DIRECTIONAL_H
#define VESK_ELEMENTS_BEAMS_ELASTICBEAM_TIMOSHENKO_DIRECTIONAL_H

#include "elements/beams/ElasticBeamFamily.h"

// The Timoshenko elastic beam with one shear correction coefficient per
// bending plane: ky with Iy (bending in the local x-z plane), kz with Iz.
class ElasticBeam_Timoshenko_Directional : public ElasticBeamFamily<TimoshenkoDirectionalBeam> {
public:
    using ElasticBeamFamily::ElasticBeamFamily;
    ElasticBeam_Timoshenko_Directional() = default;
    // The integer after kz is not used.
    ElasticBeam_Timoshenko_Directional(int tag, double A, double E, double G, double Jx, double Iy, double Iz,
                                       int nodeI, int nodeJ, double rho, double ky, double kz, int, double vecxzX,
                                       double vecxzY, double vecxzZ, double offsetIX, double offsetIY,
                                       double offsetIZ, double offsetJX, double offsetJY, double offsetJZ)
        : ElasticBeamFamily(tag, {A, E, G, Jx, Iy, Iz, rho, ky, kz}, nodeI, nodeJ, {vecxzX, vecxzY, vecxzZ},
                            {offsetIX, offsetIY, offsetIZ}, {offsetJX, offsetJY, offsetJZ}) {}
    // From a section (ElasticBeamFamily): the three doubles after the
    // section are not read, and the section offers no mass, so the beam has
    // none.
    ElasticBeam_Timoshenko_Directional(int tag, int nodeI, int nodeJ, SectionForceDeformation* section, double,
                                       double, double, double vecxzX, double vecxzY, double vecxzZ, double offsetIX,
                                       double offsetIY, double offsetIZ, double offsetJX, double offsetJY,
                                       double offsetJZ)
        : ElasticBeamFamily(tag, nodeI, nodeJ, section, 0.0, {vecxzX, vecxzY, vecxzZ}, {offsetIX, offsetIY, offsetIZ},
                            {offsetJX, offsetJY, offsetJZ}) {}
};

#endif
