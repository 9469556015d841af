#ifndef VESK_ELEMENTS_BRICKS_EIGHTNODEBRICK_H
#define VESK_ELEMENTS_BRICKS_EIGHTNODEBRICK_H

#include "elements/bricks/BrickFormulations.h"
#include "elements/bricks/GaussRules.h"
#include "elements/bricks/Hex8Shape.h"
#include "elements/bricks/SolidBrick.h"

// The eight-node displacement bricks with 2x2x2 Gauss points. The two are
// separate classes (class tags 2 and 26, each with its own class-wide
// storage) computing the same numbers.
struct EightNodeBrickTraits {
    static constexpr int classTag = 2;
    static constexpr const char name[] = "EightNodeBrick";
};

struct EightNodeBrickOrderTwoTraits {
    static constexpr int classTag = 26;
    static constexpr const char name[] = "EightNodeBrickOrderTwo";
};

using EightNodeBrick = SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickTraits>;
using EightNodeBrickOrderTwo =
    SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickOrderTwoTraits>;

extern template class SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickTraits>;
extern template class SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickOrderTwoTraits>;

#endif
