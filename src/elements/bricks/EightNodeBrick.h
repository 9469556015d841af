#ifndef VESK_ELEMENTS_BRICKS_EIGHTNODEBRICK_H
#define VESK_ELEMENTS_BRICKS_EIGHTNODEBRICK_H

#include "domain/classTags.h"
#include "elements/bricks/BrickFormulations.h"
#include "elements/bricks/GaussRules.h"
#include "elements/bricks/Hex8Shape.h"
#include "elements/bricks/SolidBrick.h"

// The eight-node displacement bricks with 2x2x2 Gauss points. The two are
// separate classes (each with its own class tag and class-wide storage)
// computing the same numbers. Their members are compiled in
// EightNodeBricks.cpp.
struct EightNodeBrickTraits {
    static constexpr int classTag = ELE_TAG_EightNodeBrick;
    static constexpr const char name[] = "EightNodeBrick";
};

struct EightNodeBrickOrderTwoTraits {
    static constexpr int classTag = ELE_TAG_EightNodeBrickOrderTwo;
    static constexpr const char name[] = "EightNodeBrickOrderTwo";
};

using EightNodeBrick = SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickTraits>;
using EightNodeBrickOrderTwo =
    SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickOrderTwoTraits>;

extern template class SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickTraits>;
extern template class SolidBrick<Hex8Shape, GaussRule<2>, DisplacementFormulation, EightNodeBrickOrderTwoTraits>;

#endif
