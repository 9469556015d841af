// The twenty-seven-node Lagrange u-p-U bricks (solid displacements, pore
// pressure and fluid displacements at every node, seven DOFs): the
// default-named class (3x3x3 Gauss points) and the classes of Gauss orders
// one to six. TwentySevenNodeBrick_upU and TwentySevenNodeBrickOrderThree_upU
// are separate classes computing the same numbers. This file holds all that
// the classes need besides their node set and formulation: their family,
// their list, the template's instantiation and their registration rows. No
// other file names them: the statements make them by their names, through
// the brick command.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/Hex27Shape.h"
#include "elements/bricks/SolidBrickImpl.h"

// As the twenty-node u-p-U bricks (the update ended at the first refusing
// Gauss point), with the object size
// of twenty-seven nodes; the head of their printout names their node set,
// but for the class of order three, which heads it as the eight-node bricks
// do.
struct TwentySevenNodeBrickUpUFamily : TwentyNodeBrickUpUFamily {
    static constexpr const char* printHeader = ":: LTensor-based 27 node brick.";
    static constexpr int objectSizeBase = 307;
};
struct TwentySevenNodeBrickUpUOrderThreeFamily : TwentySevenNodeBrickUpUFamily {
    static constexpr const char* printHeader = ":: LTensor-based 8 node brick.";
};

#define VESK_TWENTY_SEVEN_NODE_UPU_BRICKS(X)                                                    \
    X(Hex27Shape, TwentySevenNodeBrick_upU, 3, TwentySevenNodeBrickUpUFamily)                   \
    X(Hex27Shape, TwentySevenNodeBrickOrderOne_upU, 1, TwentySevenNodeBrickUpUFamily)           \
    X(Hex27Shape, TwentySevenNodeBrickOrderTwo_upU, 2, TwentySevenNodeBrickUpUFamily)           \
    X(Hex27Shape, TwentySevenNodeBrickOrderThree_upU, 3, TwentySevenNodeBrickUpUOrderThreeFamily) \
    X(Hex27Shape, TwentySevenNodeBrickOrderFour_upU, 4, TwentySevenNodeBrickUpUFamily)          \
    X(Hex27Shape, TwentySevenNodeBrickOrderFive_upU, 5, TwentySevenNodeBrickUpUFamily)          \
    X(Hex27Shape, TwentySevenNodeBrickOrderSix_upU, 6, TwentySevenNodeBrickUpUFamily)

VESK_TWENTY_SEVEN_NODE_UPU_BRICKS(VESK_DEFINE_BRICK)

// Each class registers with its class tag: restart records and result files
// name the classes by these numbers.
VESK_REGISTER_BRICK(TwentySevenNodeBrick_upU, 10);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderOne_upU, 22);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderTwo_upU, 34);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderThree_upU, 46);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderFour_upU, 58);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderFive_upU, 70);
VESK_REGISTER_BRICK(TwentySevenNodeBrickOrderSix_upU, 82);
