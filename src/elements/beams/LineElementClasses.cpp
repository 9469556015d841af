/*
 * Enters a factory for each listed line element class under its class tag, so that the broker can
 * make a blank element from a tag. The entry runs once, at start-up or at an earlier explicit
 * call.
 */
#include "elements/beams/LineElementClasses.h"

#include "domain/FEM_ObjectBroker.h"
#include "elements/beams/AxialLink.h"
#include "elements/beams/DispBeamColumn3d.h"
#include "elements/beams/ElasticBeam.h"
#include "elements/beams/ElasticBeamLumpedMass.h"
#include "elements/beams/ElasticBeam_Corotational.h"
#include "elements/beams/ElasticBeam_Timoshenko.h"
#include "elements/beams/ElasticBeam_Timoshenko_Directional.h"
#include "elements/beams/ElastomericBearingPlasticity3d.h"
#include "elements/beams/ShearBeam.h"
#include "elements/beams/Truss.h"
#include "elements/beams/rank_one_deficient_elastic_pinned_fixed_beam.h"

namespace {
template <class... Classes>
bool enter() {
    // Each class needs a classTag and a default constructor. The fold stops at the first add()
    // that returns false, leaving later classes out.
    return (BrokerEntries<Element>::add(Classes::classTag, []() -> Element* { return new Classes(); }) && ...);
}
}  // namespace

void registerLineElementClasses() {
    // A static local is initialised once, so repeated calls add nothing.
    static const bool registered =
        enter<Truss, ShearBeam, Dashpot_KelvinVoigt, Inerter, ElastomericBearingPlasticity3d, DispBeamColumn3d,
              ElasticBeam_Corotational, ElasticBeam, ElasticBeamLumpedMass, ElasticBeam_Timoshenko,
              ElasticBeam_Timoshenko_Directional, rank_one_deficient_elastic_pinned_fixed_beam>();
    (void)registered;
}

namespace {
// Also at start-up, for programs that make these elements without calling
// registerLineElementClasses.
const bool registeredAtStart = (registerLineElementClasses(), true);
}  // namespace
