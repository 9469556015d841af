#include "StripFooting.h"

#include <cmath>
#include <map>
#include <sstream>

namespace {

// Piecewise linear: the first `share` of [0, length] in the block goes onto
// [0, near], the rest onto [near, length].
double graded(double u, double length, double share, double near)
{
    const double corner = share * length;
    return u <= corner ? u / corner * near : near + (u - corner) / (length - corner) * (length - near);
}

// Crowds [0, 1] towards 0: cells of a times the mean size there, growing
// linearly to 2 - a times it at 1.
double crowded(double t, double a) { return a * t + (1.0 - a) * t * t; }

}  // namespace

BrickBlock::Map StripFooting::map() const
{
    // Three fifths of the columns (nearShare) over twice the footing's
    // half-width (the footing's edge on a grid line when nx is a multiple of
    // 10), half of the layers over the top two half-widths; within these,
    // the cells crowd towards the footing's edge and the top (edgeCrowding).
    const double w = width, d = depth, near = 2.0 * halfWidth, share = nearShare, a = edgeCrowding;
    return [w, d, near, share, a](const std::array<double, 3>& at) {
        double x = graded(at[0], w, share, near), z = graded(d - at[2], d, 0.5, near);
        if (x < near) {
            const double v = 2.0 * x / near - 1.0;  // -1 to 1 over the near columns, 0 at the edge
            x = 0.5 * near * (1.0 + (v < 0.0 ? -crowded(-v, a) : crowded(v, a)));
        }
        if (z < near) z = near * crowded(z / near, a);
        return std::array<double, 3>{x, at[1], d - z};
    };
}

double StripFooting::prandtl() const { return (2.0 + M_PI) * cohesion; }

double StripFooting::prandtlReissner(double phi) const
{
    const double t = std::tan(M_PI / 4.0 + phi / 2.0);
    return surcharge * std::exp(M_PI * std::tan(phi)) * t * t;
}

std::string StripFooting::script() const
{
    const BrickBlock b = block();
    const int s = b.step(), top = s * nz, right = s * nx;
    const auto at = map();
    std::ostringstream os;
    os << "model name \"footing\";\n" << algorithm << "\n";
    if (soil.empty())
        os << "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = " << exact(E)
           << "*Pa poisson_ratio = " << exact(nu) << " von_mises_radius = " << exact(std::sqrt(3.0) * cohesion)
           << "*Pa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa;\n";
    else
        os << soil << "\n";
    b.writeNodes(os, 3, at);
    b.writeBricks(os, 1, gaussRule);
    for (int k = 0; k <= top; ++k)
        for (int j = 0; j <= s; ++j)
            for (int i = 0; i <= right; ++i) {
                if (!b.exists(i, j, k)) continue;
                os << "fix node # " << b.node(i, j, k) << " dofs uy" << (i == 0 || i == right || k == 0 ? " ux" : "")
                   << (k == 0 ? " uz" : "") << ";\n";
            }
    // The consistent loads of a pressure of 1 Pa on the cell faces of the top
    // whose columns start below `before` (x): a quarter of a face's force at
    // each corner of an eight-node face; -1/12 at the corners and 1/3 at the
    // mid-sides of a twenty-node face; 1/36, 1/9 and 4/9 at the corners,
    // mid-sides and centre of a twenty-seven-node face.
    auto unitPressure = [&](double before) {
        std::map<int, double> force;
        for (int c = 0; c < nx; ++c) {
            const double x0 = at({b.x(s * c), 0.0, 0.0})[0], x1 = at({b.x(s * (c + 1)), 0.0, 0.0})[0];
            if (x0 >= before) break;
            const double face = (x1 - x0) * thickness;
            for (int j = 0; j <= s; ++j)
                for (int i = s * c; i <= s * (c + 1); ++i)
                    if (b.exists(i, j, top)) force[b.node(i, j, top)] += b.cellFaceShare(i - s * c, j) * face;
        }
        return force;
    };
    int load = 1;
    if (surcharge > 0.0) {
        os << "new loading stage \"surcharge\";\n";
        for (const auto& [node, f] : unitPressure(width))
            os << "add load # " << load++ << " to node # " << node << " type linear Fz = " << exact(-surcharge * f)
               << "*N;\n";
        os << "define load factor increment 1;\n"
              "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = "
              "30;\n"
              "define algorithm Newton;\n"
              "define solver UMFPack;\n"
              "simulate 1 steps using static algorithm;\n";
    }
    if (rigid)
        for (int j = 0; j <= s; ++j)
            for (int i = 0; i <= right; ++i) {
                const int n = b.node(i, j, top);
                if (!b.exists(i, j, top) || n == middle() || at({b.x(i), 0.0, 0.0})[0] > halfWidth * (1.0 + 1e-9))
                    continue;
                os << "add constraint equal_dof with master node No " << middle() << " and slave node No " << n
                   << " dof to constrain uz;\n";
            }
    os << "new loading stage \"load\";\n";
    if (rigid)
        os << "add load # " << load++ << " to node # " << middle() << " type linear Fz = "
           << exact(-halfWidth * thickness) << "*N;\n";
    else
        for (const auto& [node, f] : unitPressure(halfWidth * (1.0 - 1e-9)))
            os << "add load # " << load++ << " to node # " << node << " type linear Fz = " << exact(-f) << "*N;\n";
    os << "define static integrator displacement_control using node No " << middle() << " dof uz increment "
       << exact(-settlementStep) << "*m;\n"
          "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = 30;\n"
          "define algorithm "
       << solution
       << ";\n"
          "define solver UMFPack;\n"
          "simulate "
       << steps << " steps using static algorithm;\nbye;\n";
    return os.str();
}
