#ifndef VESK_TESTS_VALIDATION_TIEDSHEARCUBE_H
#define VESK_TESTS_VALIDATION_TIEDSHEARCUBE_H

// The nodes and supports of a 1 m cube in simple shear, for one 8-node brick
// on nodes (8, 7, 5, 6, 4, 3, 1, 2): nodes 1 to 4 at z = 0 held, the top's
// nodes 6 to 8 tied to node 5 in every direction (a force on node 5 along x
// shears the cube, F = G A u / h).
#include <string>

inline std::string tiedShearCube() {
    std::string cube;
    for (int n = 0; n < 8; ++n)
        cube += "add node No " + std::to_string(n + 1) + " at (" + std::to_string(n % 2) + "*m, " +
                std::to_string(n / 2 % 2) + "*m, " + std::to_string(n / 4) + "*m) with 3 dofs;\n";
    for (int n = 1; n <= 4; ++n) cube += "fix node No " + std::to_string(n) + " dofs all;\n";
    for (int n = 6; n <= 8; ++n)
        cube += "add constraint equal_dof with master node No 5 and slave node No " + std::to_string(n) +
                " dof to constrain ux uy uz;\n";
    return cube;
}

#endif
