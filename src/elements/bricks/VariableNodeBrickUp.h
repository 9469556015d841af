#ifndef VESK_ELEMENTS_BRICKS_VARIABLENODEBRICKUP_H
#define VESK_ELEMENTS_BRICKS_VARIABLENODEBRICKUP_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex8to27Shape.h"

// The variable-node u-p bricks (8 to 27 nodes, the 8 corners always present,
// each node with the solid displacements and the pore pressure): the
// default-named class VariableNodeBrick_up (3x3x3 Gauss points) and the
// classes of Gauss orders one to six. The orders up to three are compiled in
// VariableNodeUpBricks.cpp, four to six in VariableNodeUpBricksHighOrder.cpp.
#define VESK_VARIABLE_NODE_UP_BRICKS(X)                                                \
    X(Hex8to27Shape, VariableNodeBrick_up, 3, VariableNodeBrickUpFamily)               \
    X(Hex8to27Shape, VariableNodeBrickOrderOne_up, 1, VariableNodeBrickUpFamily)       \
    X(Hex8to27Shape, VariableNodeBrickOrderTwo_up, 2, VariableNodeBrickUpFamily)       \
    X(Hex8to27Shape, VariableNodeBrickOrderThree_up, 3, VariableNodeBrickUpFamily)
#define VESK_VARIABLE_NODE_UP_BRICKS_HIGH_ORDER(X)                                     \
    X(Hex8to27Shape, VariableNodeBrickOrderFour_up, 4, VariableNodeBrickUpFamily)      \
    X(Hex8to27Shape, VariableNodeBrickOrderFive_up, 5, VariableNodeBrickUpFamily)      \
    X(Hex8to27Shape, VariableNodeBrickOrderSix_up, 6, VariableNodeBrickUpFamily)

VESK_VARIABLE_NODE_UP_BRICKS(VESK_DECLARE_BRICK)
VESK_VARIABLE_NODE_UP_BRICKS_HIGH_ORDER(VESK_DECLARE_BRICK)

#endif
