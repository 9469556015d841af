#ifndef VESK_ELEMENTS_BRICKS_VARIABLENODEBRICKUPU_H
#define VESK_ELEMENTS_BRICKS_VARIABLENODEBRICKUPU_H

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex8to27Shape.h"

// The variable-node u-p-U bricks (8 to 27 nodes, the 8 corners always
// present, each node with the solid displacements, the pore pressure and the
// fluid displacements): the default-named class VariableNodeBrick_upU (3x3x3
// Gauss points) and the classes of Gauss orders one to six. The orders up to
// three are compiled in VariableNodeUpUBricks.cpp, four to six in
// VariableNodeUpUBricksHighOrder.cpp.
#define VESK_VARIABLE_NODE_UPU_BRICKS(X)                                                 \
    X(Hex8to27Shape, VariableNodeBrick_upU, 3, VariableNodeBrickUpUFamily)               \
    X(Hex8to27Shape, VariableNodeBrickOrderOne_upU, 1, VariableNodeBrickUpUFamily)       \
    X(Hex8to27Shape, VariableNodeBrickOrderTwo_upU, 2, VariableNodeBrickUpUFamily)       \
    X(Hex8to27Shape, VariableNodeBrickOrderThree_upU, 3, VariableNodeBrickUpUFamily)
#define VESK_VARIABLE_NODE_UPU_BRICKS_HIGH_ORDER(X)                                      \
    X(Hex8to27Shape, VariableNodeBrickOrderFour_upU, 4, VariableNodeBrickUpUFamily)      \
    X(Hex8to27Shape, VariableNodeBrickOrderFive_upU, 5, VariableNodeBrickUpUFamily)      \
    X(Hex8to27Shape, VariableNodeBrickOrderSix_upU, 6, VariableNodeBrickUpUFamily)

VESK_VARIABLE_NODE_UPU_BRICKS(VESK_DECLARE_BRICK)
VESK_VARIABLE_NODE_UPU_BRICKS_HIGH_ORDER(VESK_DECLARE_BRICK)

#endif
