#ifndef VESK_TESTS_VALIDATION_STRIPFOOTING_H
#define VESK_TESTS_VALIDATION_STRIPFOOTING_H

// A smooth strip footing on a weightless von Mises clay in plane strain,
// written as a script: half of the problem (the plane x = 0 is the footing's
// middle), a slice of bricks one brick thick along y with every node held in
// y, over [0, width] x [0, depth] in x and z. The footing's half-width
// `halfWidth` carries a uniform pressure on the top z = depth, grown under
// displacement control of the settlement at its middle; the sides hold x,
// the base holds x and z. With the load pattern made for a pressure of 1 Pa,
// the load factor (the output time) is the footing pressure in Pa. Shared by
// the footing's validation test and its benchmark.
//
// On a frictional soil (`soil`, the statement of material 1 in place of the
// clay) the footing may be rigid: its top nodes move with the middle one in
// z (smooth: free in x), loaded at the middle by a force of 1 Pa over the
// half-width, so that the load factor is again the footing's mean pressure
// (above the surcharge). A surcharge q0 (`surcharge`) acts on the whole top
// first, in a stage "surcharge" of one step, on a soil that starts at the
// isotropic stress -q0 (its statement's initial_confining_stress): the
// surcharge then only keeps that state, and stays beside the footing while
// the stage "load" pushes it down.
#include <string>

#include "BrickBlock.h"

struct StripFooting {
    int nx = 20, nz = 16;       // bricks along x and z
    int nodesPerBrick = 8;      // 8, 20 or 27
    std::string gaussRule;      // follows the bricks' type keyword (" using 2 Gauss points each direction"); empty: their default
    double width = 5.0, depth = 4.0, halfWidth = 1.0, thickness = 0.25;  // m
    double cohesion = 100e3;    // undrained shear strength c, Pa; the von Mises radius is sqrt(3) c
    double E = 100e6, nu = 0.3;
    double settlementStep = 0.002;  // m per step
    int steps = 40;
    std::string soil;               // the statement of material 1; empty: the von Mises clay
    std::string algorithm =         // the material's integration statement
        "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = "
        "1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 50;";
    std::string solution = "Newton";  // the algorithm of the stage "load" (Newton, NewtonLineSearch)
    double surcharge = 0.0;         // q0, Pa
    bool rigid = false;
    // The share of the columns within twice the half-width, and the size of
    // the cells at the footing's edge and at the top against the mean size of
    // the columns and layers within twice the half-width (1: all alike).
    double nearShare = 0.6;
    double edgeCrowding = 1.0;

    // The block of bricks; the nodes crowd towards the footing's edge
    // (x = halfWidth, z = depth), where the mechanism's fan starts.
    BrickBlock block() const { return BrickBlock(nx, 1, nz, width, thickness, depth, nodesPerBrick); }
    BrickBlock::Map map() const;
    // The node at the footing's middle on the surface, whose settlement is controlled.
    int middle() const { return block().node(0, 0, block().step() * nz); }
    // Prandtl's limit pressure (2 + pi) c.
    double prandtl() const;
    // The limit pressure of a weightless cohesionless soil of friction angle
    // phi (radians) under the surcharge: q0 N_q, N_q = exp(pi tan phi)
    // tan^2(pi / 4 + phi / 2) (Prandtl and Reissner).
    double prandtlReissner(double phi) const;
    // The whole script, model "footing", stage "load".
    std::string script() const;
};

#endif
