// The instantiated solid brick classes: the template is compiled here once.

#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

template class SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickTraits>;
template class SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickOrderTwoTraits>;

namespace {

// The broker makes an empty brick of each class for a restart record.
template <class Brick>
bool registerBrick() {
    return BrokerEntries<Element>::add(Brick::classTag, []() -> Element* { return new Brick(); });
}

const bool registered = registerBrick<EightNodeBrick>() && registerBrick<EightNodeBrickOrderTwo>();

}  // namespace
