// The eight-node brick classes: the template is compiled here once for each.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

template class SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickTraits>;
template class SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickOrderTwoTraits>;

static_assert(describedAsBuilt<EightNodeBrick>());
static_assert(describedAsBuilt<EightNodeBrickOrderTwo>());

void registerEightNodeBrickClasses() {
    static const bool registered = registerBricks<EightNodeBrick, EightNodeBrickOrderTwo>();
    (void)registered;
}

namespace {
// Also at start-up, for programs that make bricks without calling
// registerBrickClasses.
const bool registeredAtStart = (registerEightNodeBrickClasses(), true);
}  // namespace
