#ifndef VESK_ELEMENTS_BRICKS_BRICKCLASSES_H
#define VESK_ELEMENTS_BRICKS_BRICKCLASSES_H

#include "domain/Element.h"
#include "domain/FEM_ObjectBroker.h"
#include "output/ElementClassDescription.h"

// The brick classes are compiled in one file per node set and formulation
// (EightNodeBricks.cpp, EightNodeUpBricks.cpp, TwentyNodeBricks.cpp), two for
// the heavier ones (the Gauss orders up to three and four to six apart). Each file lists its classes,
// checks each against the result writer's class description, and enters each
// in the object broker for restart files.

// True when the class description of the brick's class tag (nodes, DOFs per
// node, Gauss points, element outputs) is what the brick is built from.
template <class Brick>
constexpr bool describedAsBuilt() {
    constexpr ElementClassInfo info = elementClassInfo(Brick::classTag);
    return info.in_table && info.family == 3 && info.nodes == Brick::NEN && info.dofs_per_node == Brick::NDF &&
           info.gauss_points == Brick::NGP && info.outputs == Brick::elementOutputs;
}

// Enters an empty brick of each listed class in the object broker.
template <class... Bricks>
bool registerBricks() {
    return (BrokerEntries<Element>::add(Bricks::classTag, []() -> Element* { return new Bricks(); }) && ...);
}

// Each node set's file defines its registration; registerBrickClasses calls
// them all. A program that reads restart files calls registerBrickClasses,
// which also keeps every node set's file in the program.
void registerEightNodeBrickClasses();
void registerEightNodeBrickSTClasses();
void registerTwentyNodeBrickClasses();
void registerTwentySevenNodeBrickClasses();
void registerTwentySevenNodeBrickHighOrderClasses();
void registerVariableNodeBrickClasses();
void registerVariableNodeBrickHighOrderClasses();
void registerEightNodeUpBrickClasses();
void registerTwentyNodeUpBrickClasses();
void registerTwentyNodeUpBrickHighOrderClasses();
void registerTwentySevenNodeUpBrickClasses();
void registerTwentySevenNodeUpBrickHighOrderClasses();
void registerVariableNodeUpBrickClasses();
void registerVariableNodeUpBrickHighOrderClasses();
void registerEightNodeUpUBrickClasses();
void registerTwentyNodeUpUBrickClasses();
void registerTwentyNodeUpUBrickHighOrderClasses();
void registerTwentySevenNodeUpUBrickClasses();
void registerTwentySevenNodeUpUBrickHighOrderClasses();
void registerVariableNodeUpUBrickClasses();
void registerVariableNodeUpUBrickHighOrderClasses();
void registerBrickClasses();

#endif
