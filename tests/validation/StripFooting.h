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
#include <string>

#include "BrickBlock.h"

struct StripFooting {
    int nx = 20, nz = 16;       // bricks along x and z
    int nodesPerBrick = 8;      // 8, 20 or 27
    double width = 5.0, depth = 4.0, halfWidth = 1.0, thickness = 0.25;  // m
    double cohesion = 100e3;    // undrained shear strength c, Pa; the von Mises radius is sqrt(3) c
    double E = 100e6, nu = 0.3;
    double settlementStep = 0.002;  // m per step
    int steps = 40;

    // The block of bricks; the nodes crowd towards the footing's edge
    // (x = halfWidth, z = depth), where the mechanism's fan starts.
    BrickBlock block() const { return BrickBlock(nx, 1, nz, width, thickness, depth, nodesPerBrick); }
    BrickBlock::Map map() const;
    // The node at the footing's middle on the surface, whose settlement is controlled.
    int middle() const { return block().node(0, 0, block().step() * nz); }
    // Prandtl's limit pressure (2 + pi) c.
    double prandtl() const;
    // The whole script, model "footing", stage "load".
    std::string script() const;
};

#endif
