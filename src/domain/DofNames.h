#pragma once
// The names the language gives a node's DOFs, which follow the node's kind
// (its DOF count): 3 for solids (ux uy uz), 4 for the u-p bricks (ux uy uz
// p), 6 for beams and shells (ux uy uz rx ry rz), 7 for the u-p-U bricks (ux
// uy uz p Ux Uy Uz). A node of fewer than 3 DOFs has the first translations.

// The name of DOF `dof` (from 0) of a node of `count` DOFs, or null where the
// kind names none (a node of 5 DOFs beyond its translations).
inline const char* nodeDofName(int dof, int count) {
    static const char* const beam[] = {"ux", "uy", "uz", "rx", "ry", "rz"};
    static const char* const upU[] = {"ux", "uy", "uz", "p", "Ux", "Uy", "Uz"};
    if (dof < 0 || dof >= count) return nullptr;
    if (dof < 3) return beam[dof];
    if (count == 6) return beam[dof];
    if (count == 4 || count == 7) return upU[dof];
    return nullptr;
}
