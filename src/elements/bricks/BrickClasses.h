#ifndef VESK_ELEMENTS_BRICKS_BRICKCLASSES_H
#define VESK_ELEMENTS_BRICKS_BRICKCLASSES_H

#include "domain/ClassRegistry.h"
#include "domain/Element.h"
#include "elements/bricks/BrickMaker.h"
#include "output/ElementClassTable.h"

// The brick classes are compiled in one file per node set and formulation
// (EightNodeBricks.cpp, EightNodeUpBricks.cpp, TwentyNodeBricks.cpp, ...), two
// for some of the heavier ones (the Gauss orders up to three and four to six
// apart). Each file compiles the classes of its node set's list and registers
// each by one row that writes its class tag. The list of classes that other
// files name (the tests do) stands in the node set's header; a file whose
// classes no other file names holds their family and list itself and defines
// each row by VESK_DEFINE_BRICK (TwentySevenNodeUpUBricks.cpp): the
// statements make them by name.

// What the result file must know of a brick class: a solid (family 3) of the
// class's nodes (27 for the variable-node bricks, whatever they hold), DOFs
// per node, Gauss points and element outputs.
template <class Brick>
constexpr ElementDescription brickDescription() {
    return ElementDescription{.family = 3, .nodes = Brick::NEN, .dofs_per_node = Brick::NDF,
                              .gauss_points = Brick::NGP, .outputs = Brick::elementOutputs};
}

// Compiles the class of one row X(Shape, Class, Order, Family) of a node
// set's list; the file includes SolidBrickImpl.h first.
#define VESK_INSTANTIATE_BRICK(Shape, Class, Order, Family) \
    template class SolidBrick<Shape, GaussRule<Order>, FamilyFormulationOf<Family>, Class##Traits>;

// Declares and compiles the class of one row of a list that its own file
// holds, for a class that no other file names (the statements make it by
// its registered name): its traits, its alias and the template's
// instantiation. The file includes SolidBrickImpl.h first.
#define VESK_DEFINE_BRICK(Shape, Class, Order, Family) \
    VESK_DECLARE_BRICK(Shape, Class, Order, Family)    \
    VESK_INSTANTIATE_BRICK(Shape, Class, Order, Family)

// The registration row of a brick class of the file's list: defines its class
// tag, gives the object broker an empty brick of the class for restart
// records, enters the class in the class list, its description in the
// result file's element class table and its maker in the brick command's
// table (brick_maker::make, BrickMaker.h), under the class's name.
#define VESK_REGISTER_BRICK(Class, tag)                                                                  \
    const int Class##Traits::classTag = tag;                                                             \
    namespace {                                                                                          \
    [[maybe_unused]] const bool vesk_registered_##Class =                                               \
        class_registry::registerClass<Element, Class>(Class##Traits::classTag, #Class);                  \
    [[maybe_unused]] const bool vesk_described_##Class =                                                \
        element_class_table::add(Class##Traits::classTag, brickDescription<Class>());                    \
    [[maybe_unused]] const bool vesk_made_##Class = brick_maker::enterSolid<Class>();                    \
    }                                                                                                    \
    static_assert(true, "a registration row ends with a semicolon")

#endif
