#ifndef VESK_ELEMENTS_BRICKS_VARIABLENODEBRICK_H
#define VESK_ELEMENTS_BRICKS_VARIABLENODEBRICK_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex8to27Shape.h"

// The variable-node displacement bricks (8 to 27 nodes, the 8 corners always
// present): the default-named class VariableNodeBrickLT (3x3x3 Gauss points)
// and the classes of Gauss orders one to six. The orders up to three are
// compiled in VariableNodeBricks.cpp, four to six in
// VariableNodeBricksHighOrder.cpp.
#define VESK_VARIABLE_NODE_BRICKS(X)                                        \
    X(Hex8to27Shape, VariableNodeBrickLT, 3, VariableNodeBrickFamily)       \
    X(Hex8to27Shape, VariableNodeBrickOrderOne, 1, VariableNodeBrickFamily) \
    X(Hex8to27Shape, VariableNodeBrickOrderTwo, 2, VariableNodeBrickFamily) \
    X(Hex8to27Shape, VariableNodeBrickOrderThree, 3, VariableNodeBrickFamily)
#define VESK_VARIABLE_NODE_BRICKS_HIGH_ORDER(X)                              \
    X(Hex8to27Shape, VariableNodeBrickOrderFour, 4, VariableNodeBrickFamily) \
    X(Hex8to27Shape, VariableNodeBrickOrderFive, 5, VariableNodeBrickFamily) \
    X(Hex8to27Shape, VariableNodeBrickOrderSix, 6, VariableNodeBrickFamily)

VESK_VARIABLE_NODE_BRICKS(VESK_DECLARE_BRICK)
VESK_VARIABLE_NODE_BRICKS_HIGH_ORDER(VESK_DECLARE_BRICK)

// The variable-node brick on the older material interface: its Gauss points
// hold LegacyMaterialPoint copies of an NDMaterial. It shares class tag 11
// and its description with VariableNodeBrickLT and has no broker entry (its
// materials keep no restart record). Compiled in LegacyVariableNodeBrick.cpp.
VESK_DECLARE_BRICK(Hex8to27Shape, VariableNodeBrick, 3, LegacyVariableNodeBrickFamily)

#endif
