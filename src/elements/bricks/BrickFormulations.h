#ifndef VESK_ELEMENTS_BRICKS_BRICKFORMULATIONS_H
#define VESK_ELEMENTS_BRICKS_BRICKFORMULATIONS_H

// Formulations of the solid bricks: the unknowns at each node.
//
// Displacement formulation (u): three translations per node; the element
// DOF 3a + c is translation c (x, y, z) of local node a.
struct DisplacementFormulation {
    static constexpr int dofsPerNode = 3;
};

#endif
