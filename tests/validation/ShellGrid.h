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
#include <string>

struct ShellGrid {
    enum class Cells { quads, quadsClockwise, triangles };

    int nu = 1, nv = 1;
    std::function<std::array<double, 3>(double u, double v)> place;
    Cells cells = Cells::quads;
    // The four-node class of the statements, and the text after the nodes
    // (a section number, say) when not the material and thickness.
    std::string quadType = "4NodeShell_ANDES";
    std::string tail;

    int node(int i, int j) const { return 1 + i + (nu + 1) * j; }
    int nodeCount() const { return (nu + 1) * (nv + 1); }
    std::array<double, 3> at(int i, int j) const { return place(double(i) / nu, double(j) / nv); }
    // Nodes (six DOFs) and elements (tags from 1) on material `material`.
    void write(std::ostream& s, int material, double thickness) const;
};

// A static run of one grid: the material (linear_elastic_isotropic_3d,
// number 1), `extra` statements after it (a section, say), the fixed DOFs of
// node (i, j) (a list such as "ux uy", empty for none) and its load (a list
// such as "Fz = -2", empty for none; SI units).
struct GridModel {
    ShellGrid grid;
    double E = 1.0, nu = 0.0, rho = 0.0, t = 1.0;
    std::string extra;
    std::function<std::string(int i, int j)> fixed;
    std::function<std::string(int i, int j)> load;
};

// The script of one static step of the grid model.
std::string staticScript(const std::string& model, const GridModel& m);
// Runs the grid model and gives the displacement of node (i, j) along dof.
double staticDisplacement(const std::string& name, const GridModel& m, int i, int j, int dof);
// A weight 1, 1/2 or 1/4 for an interior, edge or corner point of a trapezoidal rule.
double trapezoid(int i, int n);
// "component = value*N".
std::string force(const char* component, double value);

// The benchmark problems of the shells: the model (four-node cells), the
// node and DOF that is read and the reference value of its displacement.
struct GridProblem {
    GridModel model;
    int i = 0, j = 0, dof = 2;
    double expected = 0.0;
};
// Simply supported square plate (side 2, t 0.02, nu 0.3, n x n cells, the
// membrane held) under a uniform pressure: the centre deflection
// -0.00406235 q a^4 / D (Navier's series).
GridProblem simplySupportedPlate(int n);
// The same plate with its inner nodes (the centre one apart) moved along x
// by + or - `shift` cells on alternate rows, so that every cell is a
// trapezoid; each node carries the pressure on a quarter of each of its
// cells. The same deflection.
GridProblem distortedPlate(int n, double shift);
// Scordelis-Lo roof (R 25, L 50, 40 degrees, t 0.25, E 4.32e8, nu 0, weight
// 90 per area), a quarter of n x n cells: the free edge's mid-span vertical
// deflection -0.3024.
GridProblem scordelisLoRoof(int n);
// Pinched cylinder between rigid diaphragms (R 300, L 600, t 3, E 3e6, nu
// 0.3, P 1), one eighth of n x n cells: the deflection under the load
// -1.8248e-5.
GridProblem pinchedCylinder(int n);
// The twisted beam: a strip 12 long and 1.1 wide, twisted 90 degrees about
// its axis (x) from the clamped end to the free one, t 0.32, E 29e6, nu
// 0.22, 12 m x 2 m cells, every cell warped; a unit load at the free end,
// along its width (in the plane of the strip there, z) or across it (-y),
// shared by the end's nodes as a uniform edge load. The displacement of the
// end's middle node along the load: 0.005424 and 0.001754 (the published
// reference values of this problem).
GridProblem twistedBeam(int m, bool inPlane);

#endif
