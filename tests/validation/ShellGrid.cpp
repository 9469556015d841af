/*
 * Turns a mapped grid of shells into a script, runs it for one static step and reads back one
 * displacement, and builds benchmark problems with known answers for that path. A builder fills a
 * GridProblem; staticDisplacement passes its model to staticScript, which has ShellGrid::write
 * emit the mesh and then asks the model's callbacks for each node's supports and load. The
 * callbacks outlive the builder that makes them, so they capture by value. Node numbering ties the
 * parts together: supports, loads and the displacement read all go through ShellGrid::node.
 */
#include "ShellGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <sstream>

#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

void ShellGrid::write(std::ostream& s, int material, double thickness) const {
    // Nodes come before the elements that name them, with i running fastest so that tags ascend:
    // for nu = 2 the first row is 1, 2, 3 and the second 4, 5, 6.
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const auto p = at(i, j);
            s << "add node # " << node(i, j) << " at (" << exact(p[0]) << "*m, " << exact(p[1]) << "*m, "
              << exact(p[2]) << "*m) with 6 dofs;\n";
        }
    int element = 0;
    // The member text replaces both material and thickness. It needs this-> here, since a bare
    // name would mean the local string being initialised.
    const std::string tail = !this->tail.empty() ? " " + this->tail + ";\n"
                                                 : " use material # " + std::to_string(material) + " thickness = " +
                                                       exact(thickness) + "*m;\n";
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // The corners run round the cell from u towards v: with nu = 2, cell (0, 0) has a, b,
            // c, d = 1, 2, 5, 4.
            const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
            // Both triangles keep the sense of a, b, c, d, so their normals point to the same
            // side; a cell uses up two element tags.
            if (cells == Cells::triangles) {
                s << "add element # " << ++element << " type 3NodeShell_ANDES with nodes (" << a << ", " << b << ", "
                  << c << ")" << tail;
                s << "add element # " << ++element << " type 3NodeShell_ANDES with nodes (" << a << ", " << c << ", "
                  << d << ")" << tail;
            } else if (cells == Cells::quadsClockwise) {
                // Starting at the same corner but going round the other way turns the element's
                // normal over.
                s << "add element # " << ++element << " type " << quadType << " with nodes (" << a << ", " << d << ", "
                  << c << ", " << b << ")" << tail;
            } else {
                s << "add element # " << ++element << " type " << quadType << " with nodes (" << a << ", " << b << ", "
                  << c << ", " << d << ")" << tail;
            }
        }
}

std::string staticScript(const std::string& model, const GridModel& m) {
    std::ostringstream s;
    s << "model name \"" << model << "\";\nnew loading stage \"load\";\n"
      << "add material # 1 type linear_elastic_isotropic_3d mass_density = " << exact(m.rho)
      << "*kg/m^3 elastic_modulus = " << exact(m.E) << "*Pa poisson_ratio = " << exact(m.nu) << ";\n"
      << m.extra;
    m.grid.write(s, 1, m.t);
    int loadTag = 0;
    for (int j = 0; j <= m.grid.nv; ++j)
        for (int i = 0; i <= m.grid.nu; ++i) {
            // Both callbacks are called for every node, so they must be set even for a model
            // without supports or loads; an empty std::function would throw.
            const std::string dofs = m.fixed(i, j);
            if (!dofs.empty()) s << "fix node # " << m.grid.node(i, j) << " dofs " << dofs << ";\n";
            const std::string f = m.load(i, j);
            if (!f.empty())
                s << "add load # " << ++loadTag << " to node # " << m.grid.node(i, j) << " type linear " << f << ";\n";
        }
    s << "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
         "define load factor increment 1;\nsimulate 1 steps using static algorithm;\nbye;\n";
    return s.str();
}

// The name serves as run name and model name, and "load" is the stage staticScript opens; the
// result file is looked up by both. The checks here don't stop the test, so unreadable results
// give 0 after a recorded failure.
double staticDisplacement(const std::string& name, const GridModel& m, int i, int j, int dof) {
    const VeskRun run = runVesk(name, staticScript(name, m));
    EXPECT_EQ(run.status, 0) << run.output;
    const StageResults r(run.resultFile(name, "load"));
    EXPECT_TRUE(r.ok()) << run.output;
    if (!r.ok()) return 0.0;
    return r.displacement(m.grid.node(i, j), dof);
}

// Over i = 0..n the weights add up to n, so nodal loads built from cell area times weights add up
// to the whole load.
double trapezoid(int i, int n) { return i == 0 || i == n ? 0.5 : 1.0; }

std::string force(const char* component, double value) {
    return std::string(component) + " = " + exact(value) + "*N";
}

namespace {

const double pi = 3.14159265358979323846;

// The names of the DOFs set in fix (ux uy uz rx ry rz), or an empty text.
std::string dofNames(const bool fix[6]) {
    static const char* names[6] = {"ux", "uy", "uz", "rx", "ry", "rz"};
    std::string dofs;
    for (int d = 0; d < 6; ++d)
        if (fix[d]) dofs += (dofs.empty() ? "" : " ") + std::string(names[d]);
    return dofs;
}

}  // namespace

// n must be even for node (n/2, n/2) to be the centre: with n = 5 it would sit at 0.4 of the side.
GridProblem simplySupportedPlate(int n) {
    const double a = 2.0, q = 1000.0;
    GridProblem p;
    GridModel& m = p.model;
    m.E = 2.0e9, m.nu = 0.3, m.t = 0.02;
    m.grid.nu = m.grid.nv = n;
    m.grid.place = [=](double u, double v) { return std::array<double, 3>{a * u, a * v, 0.0}; };
    // The membrane takes no load: its DOFs are held everywhere.
    m.fixed = [=](int i, int j) {
        const bool edge = i == 0 || j == 0 || i == n || j == n;
        return std::string(edge ? "ux uy uz rz" : "ux uy rz");
    };
    // For n = 4 a cell is 0.25 m^2: an inner node takes -250 N, an edge node -125 N and a corner
    // -62.5 N, -4000 N in all.
    const double cell = (a / n) * (a / n);
    m.load = [=](int i, int j) { return force("Fz", -q * cell * trapezoid(i, n) * trapezoid(j, n)); };
    const double D = m.E * m.t * m.t * m.t / (12.0 * (1.0 - m.nu * m.nu));
    p.i = p.j = n / 2, p.dof = 2;
    p.expected = -0.00406235 * q * a * a * a * a / D;
    return p;
}

GridProblem distortedPlate(int n, double shift) {
    GridProblem p = simplySupportedPlate(n);
    // These repeat the side and pressure of simplySupportedPlate, whose expected deflection is
    // kept, so the two pairs must stay equal.
    const double a = 2.0, q = 1000.0;
    auto place = [=](double u, double v) {
        // Rounding recovers the node's indices from u = i / n, which may not multiply back to an
        // exact integer.
        const int i = static_cast<int>(std::lround(u * n)), j = static_cast<int>(std::lround(v * n));
        double x = a * u;
        // Edge nodes stay put to keep the outline square, and the centre node to keep the point
        // that is read. With n = 4 and shift = 0.25, node (1, 1) moves from x = 0.5 to 0.625 and
        // node (1, 2) to 0.375.
        if (i > 0 && i < n && j > 0 && j < n && !(2 * i == n && 2 * j == n)) x += (j % 2 ? shift : -shift) * a / n;
        return std::array<double, 3>{x, a * v, 0.0};
    };
    // Must be set before the grid is copied below, or the loads would use the areas of the regular
    // cells.
    p.model.grid.place = place;
    // Node (i, j) takes a quarter of the area of each cell it is a corner of.
    const ShellGrid grid = p.model.grid;
    auto cellArea = [grid](int i, int j) {
        const auto A = grid.at(i, j), B = grid.at(i + 1, j), C = grid.at(i + 1, j + 1), D = grid.at(i, j + 1);
        // Half the cross product of the diagonals AC and BD; z is left out because the plate is
        // flat.
        return 0.5 * std::fabs((C[0] - A[0]) * (D[1] - B[1]) - (C[1] - A[1]) * (D[0] - B[0]));
    };
    p.model.load = [=](int i, int j) {
        double area = 0.0;
        for (int ci = i - 1; ci <= i; ++ci)
            for (int cj = j - 1; cj <= j; ++cj)
                if (ci >= 0 && ci < n && cj >= 0 && cj < n) area += 0.25 * cellArea(ci, cj);
        return force("Fz", -q * area);
    };
    return p;
}

GridProblem scordelisLoRoof(int n) {
    // A quarter of the roof: x from the mid-span (symmetry) to the
    // diaphragm, the angle from the crown (symmetry) to the free edge.
    const double R = 25.0, half = 25.0, angle = 40.0 * pi / 180.0, weight = 90.0;
    GridProblem p;
    GridModel& m = p.model;
    m.E = 4.32e8, m.nu = 0.0, m.t = 0.25;
    m.grid.nu = m.grid.nv = n;
    m.grid.place = [=](double u, double v) {
        return std::array<double, 3>{half * u, R * std::sin(angle * v), R * std::cos(angle * v)};
    };
    m.fixed = [=](int i, int j) {
        bool fix[6] = {false, false, false, false, false, false};
        // The conditions accumulate, so a corner node gets those of both its edges. A symmetry
        // plane holds the displacement normal to it and the two rotations about axes within it;
        // the diaphragm leaves ux free.
        if (i == 0) fix[0] = fix[4] = fix[5] = true;
        if (i == n) fix[1] = fix[2] = fix[3] = true;
        if (j == 0) fix[1] = fix[3] = fix[5] = true;
        return dofNames(fix);
    };
    // Cell area is measured along the arc, not on the flat facets.
    const double cell = (half / n) * (R * angle / n);
    m.load = [=](int i, int j) { return force("Fz", -weight * cell * trapezoid(i, n) * trapezoid(j, n)); };
    p.i = 0, p.j = n, p.dof = 2;
    p.expected = -0.3024;
    return p;
}

GridProblem pinchedCylinder(int n) {
    // One eighth of the cylinder: x from the mid-length to the diaphragm,
    // the angle from the loaded line (phi 0) to 90 degrees.
    const double R = 300.0, half = 300.0, P = 1.0;
    GridProblem p;
    GridModel& m = p.model;
    m.E = 3.0e6, m.nu = 0.3, m.t = 3.0;
    m.grid.nu = m.grid.nv = n;
    m.grid.place = [=](double u, double v) {
        return std::array<double, 3>{half * u, R * std::sin(0.5 * pi * v), R * std::cos(0.5 * pi * v)};
    };
    m.fixed = [=](int i, int j) {
        bool fix[6] = {false, false, false, false, false, false};
        auto set = [&](std::initializer_list<int> dofs) {
            for (int d : dofs) fix[d] = true;
        };
        if (i == 0) set({0, 4, 5});
        if (i == n) set({1, 2, 3});
        if (j == 0) set({1, 3, 5});
        // The edge at 90 degrees lies in the plane z = 0, a third symmetry plane.
        if (j == n) set({2, 3, 4});
        return dofNames(fix);
    };
    // The loaded node lies on two symmetry planes, each halving the force the model carries.
    m.load = [=](int i, int j) { return i == 0 && j == 0 ? force("Fz", -P / 4.0) : std::string(); };
    p.i = 0, p.j = 0, p.dof = 2;
    p.expected = -1.8248e-5;
    return p;
}

GridProblem twistedBeam(int m, bool inPlane) {
    const int nu = 12 * m, nv = 2 * m;
    GridProblem p;
    GridModel& g = p.model;
    g.E = 29.0e6, g.nu = 0.22, g.t = 0.32;
    g.grid.nu = nu, g.grid.nv = nv;
    g.grid.place = [](double u, double v) {
        // The strip's width lies along y at the clamped end (phi = 0) and along z at the free end,
        // which is why the in-plane load is Fz.
        const double phi = 0.5 * pi * u, s = 0.55 * (2.0 * v - 1.0);
        return std::array<double, 3>{12.0 * u, s * std::cos(phi), s * std::sin(phi)};
    };
    g.fixed = [](int i, int) { return std::string(i == 0 ? "ux uy uz rx ry rz" : ""); };
    g.load = [=](int i, int j) {
        if (i != nu) return std::string();
        // The shares add up to 1: for m = 1 the three end nodes take 0.25, 0.5 and 0.25. As nv is
        // even, a middle node always exists.
        const double share = trapezoid(j, nv) / nv;
        return inPlane ? force("Fz", share) : force("Fy", -share);
    };
    p.i = nu, p.j = nv / 2, p.dof = inPlane ? 2 : 1;
    p.expected = inPlane ? 0.005424 : -0.001754;
    return p;
}
