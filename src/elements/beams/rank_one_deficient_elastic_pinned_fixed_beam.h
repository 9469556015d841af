#ifndef VESK_ELEMENTS_BEAMS_RANK_ONE_DEFICIENT_ELASTIC_PINNED_FIXED_BEAM_H
#define VESK_ELEMENTS_BEAMS_RANK_ONE_DEFICIENT_ELASTIC_PINNED_FIXED_BEAM_H

#include "elements/beams/ElasticBeamFamily.h"

// The elastic beam pinned at node I (its three translations only) and fixed
// at node J (six DOFs): nine DOFs, no torque (the twist is free at node I),
// so the stiffness has rank three. A node I with more than three DOFs lends
// the element its first three.
class rank_one_deficient_elastic_pinned_fixed_beam : public ElasticBeamFamily<PinnedFixedBeam> {
public:
    using ElasticBeamFamily::ElasticBeamFamily;
    rank_one_deficient_elastic_pinned_fixed_beam() = default;
    // The integer after rho is not used.
    rank_one_deficient_elastic_pinned_fixed_beam(int tag, double A, double E, double G, double Jx, double Iy,
                                                 double Iz, int nodeI, int nodeJ, double rho, int, double vecxzX,
                                                 double vecxzY, double vecxzZ, double offsetIX, double offsetIY,
                                                 double offsetIZ, double offsetJX, double offsetJY, double offsetJZ)
        : ElasticBeamFamily(tag, {A, E, G, Jx, Iy, Iz, rho}, nodeI, nodeJ, {vecxzX, vecxzY, vecxzZ},
                            {offsetIX, offsetIY, offsetIZ}, {offsetJX, offsetJY, offsetJZ}) {}
    // From a section (ElasticBeamFamily), with the density rho.
    rank_one_deficient_elastic_pinned_fixed_beam(int tag, int nodeI, int nodeJ, SectionForceDeformation* section,
                                                 double rho, double vecxzX, double vecxzY, double vecxzZ,
                                                 double offsetIX, double offsetIY, double offsetIZ, double offsetJX,
                                                 double offsetJY, double offsetJZ)
        : ElasticBeamFamily(tag, nodeI, nodeJ, section, rho, {vecxzX, vecxzY, vecxzZ}, {offsetIX, offsetIY, offsetIZ},
                            {offsetJX, offsetJY, offsetJZ}) {}
};

#endif
