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

}  // namespace

BrickBlock::Map StripFooting::map() const
{
    // Three fifths of the columns over twice the footing's half-width (the
    // footing's edge on a grid line when nx is a multiple of 10), half of the
    // layers over the top two half-widths.
    const double w = width, d = depth, near = 2.0 * halfWidth;
    return [w, d, near](const std::array<double, 3>& at) {
        return std::array<double, 3>{graded(at[0], w, 0.6, near), at[1], d - graded(d - at[2], d, 0.5, near)};
    };
}

double StripFooting::prandtl() const { return (2.0 + M_PI) * cohesion; }

std::string StripFooting::script() const
{
    const BrickBlock b = block();
    const int s = b.step(), top = s * nz, right = s * nx;
    const auto at = map();
    std::ostringstream os;
    os << "model name \"footing\";\n"
          "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = "
          "1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 50;\n"
       << "add material No 1 type VonMises mass_density = 0*kg/m^3 elastic_modulus = " << exact(E)
       << "*Pa poisson_ratio = " << exact(nu) << " von_mises_radius = " << exact(std::sqrt(3.0) * cohesion)
       << "*Pa kinematic_hardening_rate = 0*Pa isotropic_hardening_rate = 0*Pa;\n";
    b.writeNodes(os, 3, at);
    b.writeBricks(os, 1);
    for (int k = 0; k <= top; ++k)
        for (int j = 0; j <= s; ++j)
            for (int i = 0; i <= right; ++i) {
                if (!b.exists(i, j, k)) continue;
                os << "fix node # " << b.node(i, j, k) << " dofs uy" << (i == 0 || i == right || k == 0 ? " ux" : "")
                   << (k == 0 ? " uz" : "") << ";\n";
            }
    // The consistent loads of a pressure of 1 Pa on the loaded cell faces of
    // the top: a quarter of a face's force at each corner of an eight-node
    // face; -1/12 at the corners and 1/3 at the mid-sides of a twenty-node
    // face; 1/36, 1/9 and 4/9 at the corners, mid-sides and centre of a
    // twenty-seven-node face.
    std::map<int, double> force;
    for (int c = 0; c < nx; ++c) {
        const double x0 = at({b.x(s * c), 0.0, 0.0})[0], x1 = at({b.x(s * (c + 1)), 0.0, 0.0})[0];
        if (x1 > halfWidth * (1.0 + 1e-9)) break;
        const double face = (x1 - x0) * thickness;
        for (int j = 0; j <= s; ++j)
            for (int i = s * c; i <= s * (c + 1); ++i) {
                if (!b.exists(i, j, top)) continue;
                const int odd = (i - s * c) % 2 + j % 2;
                const double share = s == 1 ? 0.25
                                     : nodesPerBrick == 20 ? (odd == 0 ? -1.0 / 12 : 1.0 / 3)
                                                           : (odd == 0 ? 1.0 / 36 : odd == 1 ? 1.0 / 9 : 4.0 / 9);
                force[b.node(i, j, top)] += share * face;
            }
    }
    os << "new loading stage \"load\";\n";
    int load = 1;
    for (const auto& [node, f] : force)
        os << "add load # " << load++ << " to node # " << node << " type linear Fz = " << exact(-f) << "*N;\n";
    os << "define static integrator displacement_control using node No " << middle() << " dof uz increment "
       << exact(-settlementStep) << "*m;\n"
          "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 maximum_iterations = 30;\n"
          "define algorithm Newton;\n"
          "define solver UMFPack;\n"
          "simulate "
       << steps << " steps using static algorithm;\nbye;\n";
    return os.str();
}
