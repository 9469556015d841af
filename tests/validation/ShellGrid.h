#ifndef VESK_TESTS_VALIDATION_SHELLGRID_H
#define VESK_TESTS_VALIDATION_SHELLGRID_H

// A structured mesh of flat shells over a surface, written as script
// statements: nu x nv cells of the parameter square [0, 1] x [0, 1] mapped
// to space by `place`; node (i, j) (0 <= i <= nu, 0 <= j <= nv) sits at
// place(i / nu, j / nv) with tag node(i, j). Each cell is one four-node
// shell, or two three-node shells split along its diagonal from (i, j) to
// (i + 1, j + 1). Shared by the validation tests and the shell benchmark.
#include <array>
#include <functional>
#include <ostream>

struct ShellGrid {
    enum class Cells { quads, quadsClockwise, triangles };

    int nu = 1, nv = 1;
    std::function<std::array<double, 3>(double u, double v)> place;
    Cells cells = Cells::quads;

    int node(int i, int j) const { return 1 + i + (nu + 1) * j; }
    int nodeCount() const { return (nu + 1) * (nv + 1); }
    std::array<double, 3> at(int i, int j) const { return place(double(i) / nu, double(j) / nv); }
    // Nodes (six DOFs) and elements (tags from 1) on material `material`.
    void write(std::ostream& s, int material, double thickness) const;
};

#endif
