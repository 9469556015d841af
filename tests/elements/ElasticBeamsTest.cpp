// The linear elastic beams (Euler-Bernoulli, Timoshenko with one and with
// two shear coefficients, lumped mass, pinned-fixed) on their own nodes:
// what every one owes (symmetric stiffness without force in a rigid-body
// motion, the member's mass in every direction), cantilevers against beam
// theory with and without shear deformation and joint offsets, the
// Timoshenko and pinned-fixed matrices against the Euler-Bernoulli ones they
// derive from, loads, outputs, energies and restart records.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RestartChannels.h"
#include "domain/BeamLoads.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/Node.h"
#include "elements/beams/ElasticBeam.h"
#include "elements/beams/ElasticBeamLumpedMass.h"
#include "elements/beams/ElasticBeam_Timoshenko.h"
#include "elements/beams/ElasticBeam_Timoshenko_Directional.h"
#include "elements/beams/rank_one_deficient_elastic_pinned_fixed_beam.h"
#include "../materials/sections/TangentSection.h"

namespace {

// A steel-like section: A, E, G, Jx, Iy, Iz, rho.
const double A = 0.012, E = 2.0e11, G = 7.7e10, Jx = 3.1e-5, Iy = 2.2e-5, Iz = 8.3e-5, rho = 7850.0;

using Vec = std::array<double, 3>;

Vec unit(const Vec& v) {
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / n, v[1] / n, v[2] / n};
}
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The local axes of a member along d with the vector v in its x-z plane.
struct Axes {
    Vec x, y, z;
    Axes(const Vec& d, const Vec& v) : x(unit(d)), y(unit(cross(v, x))), z(cross(x, y)) {}
};

enum class Class { elastic, timoshenko, directional, lumped, pinnedFixed };
const char* nameOf(Class c) {
    switch (c) {
        case Class::elastic: return "ElasticBeam";
        case Class::timoshenko: return "ElasticBeam_Timoshenko";
        case Class::directional: return "ElasticBeam_Timoshenko_Directional";
        case Class::lumped: return "ElasticBeamLumpedMass";
        case Class::pinnedFixed: return "rank_one_deficient_elastic_pinned_fixed_beam";
    }
    return "";
}
const Class allClasses[] = {Class::elastic, Class::timoshenko, Class::directional, Class::lumped,
                            Class::pinnedFixed};

// Shear coefficients of the Timoshenko beams: kappa, and ky, kz.
const double kappa = 0.85, ky = 0.7, kz = 0.9;

// k1 and k2: the shear coefficients (kappa; ky and kz) when given.
TwoNodeElement* make(Class c, int tag, int i, int j, const Vec& v, const Vec& oI, const Vec& oJ, double k1 = -1.0,
                     double k2 = -1.0) {
    switch (c) {
        case Class::elastic:
            return new ElasticBeam(tag, A, E, G, Jx, Iy, Iz, i, j, rho, 0, v[0], v[1], v[2], oI[0], oI[1], oI[2],
                                   oJ[0], oJ[1], oJ[2]);
        case Class::timoshenko:
            return new ElasticBeam_Timoshenko(tag, A, E, G, Jx, Iy, Iz, i, j, rho, k1 < 0.0 ? kappa : k1, 0, v[0], v[1], v[2], oI[0],
                                              oI[1], oI[2], oJ[0], oJ[1], oJ[2]);
        case Class::directional:
            return new ElasticBeam_Timoshenko_Directional(tag, A, E, G, Jx, Iy, Iz, i, j, rho, k1 < 0.0 ? ky : k1,
                                                          k2 < 0.0 ? kz : k2, 0, v[0], v[1], v[2], oI[0], oI[1], oI[2], oJ[0],
                                                          oJ[1], oJ[2]);
        case Class::lumped:
            return new ElasticBeamLumpedMass(tag, A, E, G, Jx, Iy, Iz, i, j, rho, 0, v[0], v[1], v[2], oI[0], oI[1],
                                             oI[2], oJ[0], oJ[1], oJ[2]);
        case Class::pinnedFixed:
            return new rank_one_deficient_elastic_pinned_fixed_beam(tag, A, E, G, Jx, Iy, Iz, i, j, rho, 0, v[0],
                                                                    v[1], v[2], oI[0], oI[1], oI[2], oJ[0], oJ[1],
                                                                    oJ[2]);
    }
    return nullptr;
}

// Node 1 at xI, node 2 at xJ (six DOFs; node 1 three for the pinned-fixed
// beam unless told otherwise) and one beam between them.
struct OneBeam {
    Domain domain;
    TwoNodeElement* beam = nullptr;
    Vec xI, xJ;

    OneBeam(Class c, const Vec& xI, const Vec& xJ, const Vec& v, const Vec& oI = {}, const Vec& oJ = {},
            int dofsI = 0)
        : xI(xI), xJ(xJ) {
        if (dofsI == 0) dofsI = c == Class::pinnedFixed ? 3 : 6;
        domain.addNode(new Node(1, dofsI, xI[0], xI[1], xI[2]));
        domain.addNode(new Node(2, 6, xJ[0], xJ[1], xJ[2]));
        beam = make(c, 1, 1, 2, v, oI, oJ);
        EXPECT_EQ(beam->attachNodes(&domain), 0);
        domain.addElement(beam);
    }
    int n() { return beam->getNumDOF(); }
    int dofsI() { return n() - 6; }
    // Sets the trial displacements (element DOF order) of both nodes.
    void setTrial(const std::vector<double>& u, const Vector& (Node::*get)() = &Node::getTrialDisp) {
        Node* nodes[2] = {domain.getNode(1), domain.getNode(2)};
        int pos = 0;
        for (int a = 0; a < 2; ++a) {
            Vector w((nodes[a]->*get)());
            const int count = a == 0 ? dofsI() : 6;
            for (int k = 0; k < count; ++k) w(k) = u[pos++];
            if (get == &Node::getTrialDisp)
                nodes[a]->setTrialDisp(w);
            else if (get == &Node::getTrialVel)
                nodes[a]->setTrialVel(w);
            else
                nodes[a]->setTrialAccel(w);
        }
    }
    // The rigid-body motion of the nodes: translation t and rotation w
    // about the origin.
    std::vector<double> rigid(const Vec& t, const Vec& w) {
        std::vector<double> u;
        const Vec* x[2] = {&xI, &xJ};
        for (int a = 0; a < 2; ++a) {
            const Vec r = cross(w, *x[a]);
            for (int k = 0; k < 3; ++k) u.push_back(t[k] + r[k]);
            if (a == 1 || dofsI() == 6)
                for (int k = 0; k < 3; ++k) u.push_back(w[k]);
        }
        return u;
    }
};

std::vector<double> times(const Matrix& M, const std::vector<double>& u) {
    std::vector<double> r(u.size(), 0.0);
    for (size_t i = 0; i < u.size(); ++i)
        for (size_t j = 0; j < u.size(); ++j) r[i] += M(int(i), int(j)) * u[j];
    return r;
}
double largest(const Matrix& M) {
    double m = 0.0;
    for (int i = 0; i < M.rowCount(); ++i)
        for (int j = 0; j < M.columnCount(); ++j) m = std::max(m, std::fabs(M(i, j)));
    return m;
}

const Vec skewI = {0.3, -0.2, 0.5}, skewJ = {2.9, 1.4, 2.1}, skewV = {0.2, -0.4, 1.0};

}  // namespace

// Every class on a skew member with joint offsets at both ends: a symmetric
// stiffness, no force from any of the six rigid-body motions, and a mass
// that gives rho A L (L between the offset ends) in each translation. (The
// pinned-fixed beam's node I has no rotation to carry an offset link round:
// its end I moves with the node, so its offset stays out of this check.)
TEST(ElasticBeams, RigidBodyModesAndTheMembersMass) {
    const Vec offsetI = {0.1, 0.05, -0.2}, oJ = {-0.15, 0.1, 0.05};
    for (Class c : allClasses) {
        SCOPED_TRACE(nameOf(c));
        const Vec oI = c == Class::pinnedFixed ? Vec{} : offsetI;
        OneBeam m(c, skewI, skewJ, skewV, oI, oJ);
        const Matrix& K = m.beam->getTangentStiff();
        const double scale = largest(K);
        for (int i = 0; i < m.n(); ++i)
            for (int j = 0; j < i; ++j) EXPECT_NEAR(K(i, j), K(j, i), 1e-12 * scale);
        const Vec d = {skewJ[0] + oJ[0] - skewI[0] - oI[0], skewJ[1] + oJ[1] - skewI[1] - oI[1],
                       skewJ[2] + oJ[2] - skewI[2] - oI[2]};
        const double L = std::sqrt(dot(d, d));
        for (int k = 0; k < 6; ++k) {
            Vec t{}, w{};
            (k < 3 ? t : w)[k % 3] = 1.0;
            const std::vector<double> r = m.rigid(t, w);
            for (double f : times(K, r)) EXPECT_NEAR(f, 0.0, 1e-10 * scale) << "mode " << k;
            m.setTrial(r);
            const Vector& P = m.beam->getResistingForce();
            for (int i = 0; i < m.n(); ++i) EXPECT_NEAR(P(i), 0.0, 1e-10 * scale) << "mode " << k;
        }
        const Matrix& M = m.beam->getMass();
        for (int k = 0; k < 3; ++k) {
            Vec t{};
            t[k] = 1.0;
            const std::vector<double> r = m.rigid(t, {});
            const std::vector<double> Mr = times(M, r);
            double sum = 0.0;
            for (size_t i = 0; i < r.size(); ++i) sum += r[i] * Mr[i];
            EXPECT_NEAR(sum, rho * A * L, 1e-12 * rho * A * L) << "direction " << k;
        }
    }
}

// With kappa G A L^2 far above 12 E I the Timoshenko stiffness and mass
// become the Euler-Bernoulli ones entry by entry; the directional beam with
// ky = kz = kappa is the Timoshenko beam, and a change of kz alone changes
// only the rows and columns of bending about local z.
TEST(ElasticBeams, TimoshenkoLimitsAndDirectionalCoefficients) {
    const Vec oI = {0.1, 0.0, 0.2}, oJ = {0.0, -0.1, 0.1};
    OneBeam euler(Class::elastic, skewI, skewJ, skewV, oI, oJ);
    Domain domain;
    domain.addNode(new Node(1, 6, skewI[0], skewI[1], skewI[2]));
    domain.addNode(new Node(2, 6, skewJ[0], skewJ[1], skewJ[2]));
    auto add = [&](TwoNodeElement* e) {
        EXPECT_EQ(e->attachNodes(&domain), 0);
        domain.addElement(e);
        return e;
    };
    TwoNodeElement* stiffShear = add(make(Class::timoshenko, 1, 1, 2, skewV, oI, oJ, 1e12));
    TwoNodeElement* timo = add(make(Class::timoshenko, 2, 1, 2, skewV, oI, oJ, kappa));
    TwoNodeElement* same = add(make(Class::directional, 3, 1, 2, skewV, oI, oJ, kappa, kappa));
    const Matrix* KE = &euler.beam->getTangentStiff();
    const Matrix* ME = &euler.beam->getMass();
    const double k = largest(*KE), mscale = largest(*ME);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            EXPECT_NEAR(stiffShear->getTangentStiff()(i, j), (*KE)(i, j), 1e-8 * k) << i << " " << j;
            EXPECT_NEAR(stiffShear->getMass()(i, j), (*ME)(i, j), 1e-8 * mscale) << i << " " << j;
            EXPECT_DOUBLE_EQ(same->getTangentStiff()(i, j), timo->getTangentStiff()(i, j));
            EXPECT_DOUBLE_EQ(same->getMass()(i, j), timo->getMass()(i, j));
        }

    // Local matrices: kz alone moves DOFs 1, 5, 7, 11 only.
    auto* a = static_cast<ElasticBeam_Timoshenko_Directional*>(same);
    auto* b = static_cast<ElasticBeam_Timoshenko_Directional*>(
        add(make(Class::directional, 4, 1, 2, skewV, oI, oJ, kappa, 0.3)));
    double ka[12][12], kb[12][12], ma[12][12], mb[12][12];
    a->localStiffness(ka), b->localStiffness(kb), a->localMass(ma), b->localMass(mb);
    auto xy = [](int i) { return i == 1 || i == 5 || i == 7 || i == 11; };
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            if (!xy(i) || !xy(j)) {
                EXPECT_EQ(ka[i][j], kb[i][j]) << i << " " << j;
                EXPECT_EQ(ma[i][j], mb[i][j]) << i << " " << j;
            }
    EXPECT_NE(ka[1][1], kb[1][1]);
    EXPECT_NE(ma[5][5], mb[5][5]);
}

// One-element cantilevers fixed at node 1, along X, along Y and along a skew
// axis, without offsets and with offsets along the member (end I a from
// node 1, end J b short of node 2): a force P at node 2 along the local y
// (or z) axis moves node 2 along it by P ((L + b)^3 - b^3) / (3 E I), plus
// P L / (k G A) of shear over the beam's length L for the Timoshenko beams.
TEST(ElasticBeams, CantileverTipDeflectionsMatchBeamTheory) {
    const struct {
        Vec d, v;
    } members[] = {{{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}}, {{0.6, -0.48, 0.64}, {0.3, 0.9, 0.1}}};
    const double length = 3.2, P = 1.7e4;
    for (Class c : {Class::elastic, Class::timoshenko, Class::directional, Class::lumped})
        for (const auto& member : members)
            for (double a : {0.0, 0.25})
                for (int plane = 0; plane < 2; ++plane) {
                    const double b = 2.0 * a;
                    const Vec x = unit(member.d);
                    const Vec xJ = {length * x[0], length * x[1], length * x[2]};
                    const Vec oI = {a * x[0], a * x[1], a * x[2]}, oJ = {-b * x[0], -b * x[1], -b * x[2]};
                    OneBeam m(c, {0, 0, 0}, xJ, member.v, oI, oJ);
                    const Axes axes(member.d, member.v);
                    const Vec& dir = plane == 0 ? axes.y : axes.z;
                    // K of node 2 (node 1 fixed), solved for the force.
                    const Matrix& K = m.beam->getTangentStiff();
                    Matrix Kff(6, 6);
                    for (int i = 0; i < 6; ++i)
                        for (int j = 0; j < 6; ++j) Kff(i, j) = K(6 + i, 6 + j);
                    Vector F(6), u(6);
                    for (int k = 0; k < 3; ++k) F(k) = P * dir[k];
                    ASSERT_EQ(Kff.Solve(F, u), 0);
                    const double L = length - a - b, I = plane == 0 ? Iz : Iy;
                    double expected = P * (std::pow(L + b, 3) - std::pow(b, 3)) / (3.0 * E * I);
                    if (c == Class::timoshenko) expected += P * L / (kappa * G * A);
                    if (c == Class::directional) expected += P * L / ((plane == 0 ? kz : ky) * G * A);
                    const double along = u(0) * dir[0] + u(1) * dir[1] + u(2) * dir[2];
                    EXPECT_NEAR(along, expected, 1e-12 * expected)
                        << nameOf(c) << " member " << &member - members << " a " << a << " plane " << plane;
                }
}

// The pinned-fixed beam fixed at node J: a force at node I (three DOFs)
// across the member moves it by P L^3 / (3 E I); an offset at node I only
// changes L.
TEST(ElasticBeams, PinnedFixedCantileverFixedAtNodeJ) {
    const double P = 2.3e4;
    for (double a : {0.0, 0.3}) {
        const Vec xI = {0.4, 0.2, -0.1}, xJ = {2.4, 1.4, 0.8};
        const Vec x = unit({xJ[0] - xI[0], xJ[1] - xI[1], xJ[2] - xI[2]});
        OneBeam m(Class::pinnedFixed, xI, xJ, skewV, {a * x[0], a * x[1], a * x[2]});
        const Axes axes({xJ[0] - xI[0], xJ[1] - xI[1], xJ[2] - xI[2]}, skewV);
        const double L = std::sqrt(dot({xJ[0] - xI[0], xJ[1] - xI[1], xJ[2] - xI[2]},
                                       {xJ[0] - xI[0], xJ[1] - xI[1], xJ[2] - xI[2]})) -
                         a;
        const Matrix& K = m.beam->getTangentStiff();
        for (int plane = 0; plane < 2; ++plane) {
            const Vec& dir = plane == 0 ? axes.y : axes.z;
            Matrix Kff(3, 3);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) Kff(i, j) = K(i, j);
            Vector F(3), u(3);
            for (int k = 0; k < 3; ++k) F(k) = P * dir[k];
            ASSERT_EQ(Kff.Solve(F, u), 0);
            const double expected = P * L * L * L / (3.0 * E * (plane == 0 ? Iz : Iy));
            EXPECT_NEAR(u(0) * dir[0] + u(1) * dir[1] + u(2) * dir[2], expected, 1e-12 * expected);
        }
    }
}

// The pinned-fixed beam is the Euler-Bernoulli beam with node I's three
// rotations condensed out: its local stiffness is K_kk - K_kc K_cc^-1 K_ck,
// and its mass the Hermite consistent mass carried by the same condensation,
// T^T M T with the rotations at I following the other DOFs as the static
// condensation says (twist at I equal to twist at J).
TEST(ElasticBeams, PinnedFixedMatricesAreTheCondensedBeam) {
    OneBeam full(Class::elastic, {0, 0, 0}, {2.5, 0.7, -0.4}, skewV);
    OneBeam pinned(Class::pinnedFixed, {0, 0, 0}, {2.5, 0.7, -0.4}, skewV);
    double k12[12][12], m12[12][12], k9[9][9], m9[9][9];
    static_cast<ElasticBeam*>(full.beam)->localStiffness(k12);
    static_cast<ElasticBeam*>(full.beam)->localMass(m12);
    auto* p = static_cast<rank_one_deficient_elastic_pinned_fixed_beam*>(pinned.beam);
    p->localStiffness(k9);
    p->localMass(m9);
    const int kept[9] = {0, 1, 2, 6, 7, 8, 9, 10, 11}, condensed[3] = {3, 4, 5};
    // T (12 x 9): identity on the kept DOFs, -K_cc^-1 K_ck on node I's rotations.
    Matrix Kcc(3, 3), T(12, 9);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) Kcc(i, j) = k12[condensed[i]][condensed[j]];
    for (int c = 0; c < 9; ++c) {
        T(kept[c], c) = 1.0;
        Vector rhs(3), x(3);
        for (int i = 0; i < 3; ++i) rhs(i) = -k12[condensed[i]][kept[c]];
        ASSERT_EQ(Kcc.Solve(rhs, x), 0);
        for (int i = 0; i < 3; ++i) T(condensed[i], c) = x(i);
    }
    Matrix K12(12, 12), M12(12, 12);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) K12(i, j) = k12[i][j], M12(i, j) = m12[i][j];
    Matrix Kc(9, 9), Mc(9, 9);
    Kc.addMatrixTripleProduct(0.0, T, K12, 1.0);
    Mc.addMatrixTripleProduct(0.0, T, M12, 1.0);
    const double ks = largest(Kc), ms = largest(Mc);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            EXPECT_NEAR(k9[i][j], Kc(i, j), 1e-10 * ks) << i << " " << j;
            EXPECT_NEAR(m9[i][j], Mc(i, j), 1e-12 * ms) << i << " " << j;
        }
}

// Self weight through the consistent mass: on a member along X, (0, 0, -g)
// gives rho A L g / 2 down at each end and the fixed-end moments
// rho A g L^2 / 12 of a uniform load, opposite at the two ends; the
// pinned-fixed beam takes it through its own mass (the same total force),
// and the lumped-mass beam refuses it.
TEST(ElasticBeams, SelfWeightActsThroughTheMass) {
    const double g = 9.81, L = 3.0;
    ElementSelfWeight gravity(1, ID(1), [] {
        Vector a(3);
        a(2) = -9.81;
        return a;
    }());
    for (Class c : allClasses) {
        SCOPED_TRACE(nameOf(c));
        OneBeam m(c, {0, 0, 0}, {L, 0, 0}, {0, 0, 1});
        std::ostringstream said;
        auto* old = std::cerr.rdbuf(said.rdbuf());
        const int result = m.beam->addLoad(&gravity, 1.0);
        std::cerr.rdbuf(old);
        if (c == Class::lumped) {
            EXPECT_EQ(result, -1);
            EXPECT_NE(said.str().find("ElasticBeamLumpedMass::addLoad()  -- load type unknown for element with tag: 1"),
                      std::string::npos);
            continue;
        }
        EXPECT_EQ(result, 0);
        // At rest the resisting force is -Q.
        const Vector& P = m.beam->getResistingForce();
        const double w = rho * A * g;
        if (c == Class::pinnedFixed) {
            EXPECT_NEAR(P(2) + P(5), w * L, 1e-9 * w * L);
            continue;
        }
        EXPECT_NEAR(P(2), w * L / 2.0, 1e-9 * w * L);
        EXPECT_NEAR(P(8), w * L / 2.0, 1e-9 * w * L);
        EXPECT_NEAR(P(4), -w * L * L / 12.0, 1e-9 * w * L * L);
        EXPECT_NEAR(P(10), w * L * L / 12.0, 1e-9 * w * L * L);
    }
}

// A first resisting force, before any tangent was asked for, is K u - Q.
TEST(ElasticBeams, AFirstResistingForceSeesTheDisplacements) {
    for (Class c : allClasses) {
        SCOPED_TRACE(nameOf(c));
        OneBeam m(c, {0, 0, 0}, {2, 1, 0}, {0, 0, 1});
        std::vector<double> u(m.n());
        for (int i = 0; i < m.n(); ++i) u[i] = 1e-3 * std::sin(1.0 + i);
        m.setTrial(u);
        std::vector<double> first(m.n());
        for (int i = 0; i < m.n(); ++i) first[i] = m.beam->getResistingForce()(i);
        const std::vector<double> Ku = times(m.beam->getTangentStiff(), u);
        for (int i = 0; i < m.n(); ++i) EXPECT_NEAR(first[i], Ku[i], 1e-12 * std::fabs(Ku[0]) + 1e-9) << i;
        EXPECT_GT(std::fabs(first[0]), 0.0);
    }
}

// The output of a member along Y (R not symmetric) with an offset at node J
// along the member, as a cantilever fixed at node 1 under a force P along
// global -X (local y) at node 2: the local displacements of end J (shear and
// rotation of a cantilever of length L under P and the end moment b P) and
// the local forces at end J (shear P, moment b P about local z).
TEST(ElasticBeams, OutputGivesLocalEndValuesForAnyOrientation) {
    const double length = 3.0, b = 0.4, P = 1.0e4, L = length - b;
    for (Class c : {Class::elastic, Class::timoshenko, Class::directional, Class::lumped}) {
        SCOPED_TRACE(nameOf(c));
        OneBeam m(c, {0, 0, 0}, {0, length, 0}, {0, 0, 1}, {}, {0, -b, 0});
        const Matrix& K = m.beam->getTangentStiff();
        Matrix Kff(6, 6);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) Kff(i, j) = K(6 + i, 6 + j);
        Vector F(6), u(6);
        F(0) = -P;
        ASSERT_EQ(Kff.Solve(F, u), 0);
        std::vector<double> all(12, 0.0);
        for (int i = 0; i < 6; ++i) all[6 + i] = u(i);
        m.setTrial(all);
        const std::vector<float>& out = m.beam->getElementOutput();
        ASSERT_EQ(out.size(), 24u);
        double shear = 0.0;
        if (c == Class::timoshenko) shear = P * L / (kappa * G * A);
        if (c == Class::directional) shear = P * L / (kz * G * A);
        const double v = P * L * L * L / (3.0 * E * Iz) + b * P * L * L / (2.0 * E * Iz) + shear;
        const double theta = P * L * L / (2.0 * E * Iz) + b * P * L / (E * Iz);
        EXPECT_NEAR(out[7], v, 1e-5 * v);
        EXPECT_NEAR(out[11], theta, 1e-5 * theta);
        EXPECT_NEAR(out[6], 0.0, 1e-6 * v);
        EXPECT_NEAR(out[19], P, 1e-5 * P);
        EXPECT_NEAR(out[23], b * P, 1e-5 * b * P);
        EXPECT_NEAR(out[18], 0.0, 1e-6 * P);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    }
}

// Energies: each element's increments run against its own previous output,
// whatever the other elements of its class reported in between; the energy
// density is the energy over A L, for the directional beam too.
TEST(ElasticBeams, EnergyIncrementsAreEachElementsOwn) {
    for (Class c : {Class::elastic, Class::directional}) {
        SCOPED_TRACE(nameOf(c));
        OneBeam one(c, {0, 0, 0}, {2, 0, 0}, {0, 0, 1});
        OneBeam two(c, {0, 0, 0}, {0, 3, 0}, {0, 0, 1});
        auto strain = [](OneBeam& m, double s) {
            std::vector<double> u(12, 0.0);
            u[7] = s;
            m.setTrial(u);
            return 0.5 * s * s * m.beam->getTangentStiff()(7, 7);
        };
        double before[2] = {0.0, 0.0};
        OneBeam* beams[2] = {&one, &two};
        for (int step = 1; step <= 3; ++step)
            for (int e = 0; e < 2; ++e) {
                const double SE = strain(*beams[e], 1e-3 * step * (e + 1));
                const std::vector<float> out = beams[e]->beam->getEnergyElementOutput();
                EXPECT_NEAR(out[3], SE, 1e-6 * SE);
                EXPECT_NEAR(out[2], SE - before[e], 1e-6 * SE) << "step " << step << " element " << e;
                const double L = e == 0 ? 2.0 : 3.0;
                const std::vector<float> density = beams[e]->beam->getEnergyDensityElementOutput();
                EXPECT_NEAR(density[3], SE / (A * L), 1e-6 * SE / (A * L));
                EXPECT_NEAR(density[2], (SE - before[e]) / (A * L), 1e-6 * SE / (A * L));
                before[e] = SE;
            }
    }
}

// The lumped-mass beam: half of rho A L on each node's translations, the
// fixed-end state of a uniform load (L = 2, wy = 1: -1 at both ends' local
// y, -1/3 and +1/3 about local z), a point load outside the member ignored.
TEST(ElasticBeams, LumpedMassBeamMassAndMemberLoads) {
    OneBeam m(Class::lumped, {0, 0, 0}, {2, 0, 0}, {0, 0, 1});
    const Matrix& M = m.beam->getMass();
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            const bool translation = i == j && (i % 6) < 3;
            EXPECT_DOUBLE_EQ(M(i, j), translation ? rho * A : 0.0) << i << " " << j;
        }
    Beam3dUniformLoad uniform(1, 1.0, 0.0, 0.0, ID(1));
    ASSERT_EQ(m.beam->addLoad(&uniform, 1.0), 0);
    Beam3dPointLoad outside(2, 5.0, 5.0, 1.5, ID(1), 5.0);
    EXPECT_EQ(m.beam->addLoad(&outside, 1.0), 0);
    const Vector& P = m.beam->getResistingForce();
    const double expected[12] = {0, -1, 0, 0, 0, -1.0 / 3.0, 0, -1, 0, 0, 0, 1.0 / 3.0};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(P(i), expected[i], 1e-12) << i;
    std::ostringstream line;
    m.beam->Print(line, -1);
    EXPECT_EQ(line.str(), "EL_BEAM\t1\t0\t0\t1\t2\t0\t0.0000000\n");
}

// The pinned-fixed beam on a node I of six DOFs takes its first three; a
// beam load is refused; its output lays the last resisting force over
// twelve places with zeros at node I's moments.
TEST(ElasticBeams, PinnedFixedBeamOnASixDofNodeAndItsOutput) {
    OneBeam m(Class::pinnedFixed, {0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {}, {}, 6);
    std::vector<double> u(9, 0.0);
    u[4] = 1e-3;
    m.setTrial(u);
    const Vector& P = m.beam->getResistingForce();
    const double k = 3.0 * E * Iz / 8.0;
    EXPECT_NEAR(P(1), -k * 1e-3, 1e-9 * k);
    EXPECT_NEAR(P(4), k * 1e-3, 1e-9 * k);
    const std::vector<float>& out = m.beam->getElementOutput();
    ASSERT_EQ(out.size(), 12u);
    EXPECT_FLOAT_EQ(out[1], float(P(1)));
    EXPECT_FLOAT_EQ(out[7], float(P(4)));
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_EQ(out[5], 0.0f);
    Beam3dUniformLoad uniform(1, 1.0, 0.0, 0.0, ID(1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.beam->addLoad(&uniform, 1.0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "rank_one_deficient_elastic_pinned_fixed_beam::addLoad() - 1,load type 50000unknown"),
              std::string::npos);
}

// A record read back into an empty element of the class gives, once the
// element joins the same nodes, the same stiffness, mass and resisting force
// (the Timoshenko beams with their coefficients), and the damping factors of
// every class whose record carries them.
TEST(ElasticBeams, RestoredElementsBehaveAsTheSavedOnes) {
    const Vec oI = {0.0, 0.1, 0.0}, oJ = {0.05, 0.0, 0.0};
    for (Class c : allClasses) {
        SCOPED_TRACE(nameOf(c));
        OneBeam m(c, skewI, skewJ, skewV, oI, oJ);
        ASSERT_EQ(m.beam->setDampingFactors(0.1, 0.002, 0.0, 0.0, "Initial_Stiffness", "Rayleigh"), 0);
        std::vector<double> u(m.n());
        for (int i = 0; i < m.n(); ++i) u[i] = 1e-3 * std::cos(2.0 + i);
        m.setTrial(u);
        std::vector<double> P(m.n());
        for (int i = 0; i < m.n(); ++i) P[i] = m.beam->getResistingForce()(i);
        const Matrix K = m.beam->getTangentStiff();
        const Matrix M = m.beam->getMass();
        std::unique_ptr<Element> back = restoredThroughFile(*m.beam, std::string("elastic_beam_") + nameOf(c));
        ASSERT_NE(back, nullptr);
        auto* restored = static_cast<TwoNodeElement*>(back.get());
        EXPECT_EQ(restored->getTag(), 1);
        ASSERT_EQ(restored->attachNodes(&m.domain), 0);
        for (int i = 0; i < m.n(); ++i) {
            EXPECT_NEAR(restored->getResistingForce()(i), P[i], 1e-12 * largest(K)) << i;
            for (int j = 0; j < m.n(); ++j) {
                EXPECT_NEAR(restored->getTangentStiff()(i, j), K(i, j), 1e-12 * largest(K));
                EXPECT_NEAR(restored->getMass()(i, j), M(i, j), 1e-12 * largest(M));
            }
        }
        const bool carriesDamping = c != Class::lumped && c != Class::pinnedFixed;
        EXPECT_EQ(restored->getDamping_a0(), carriesDamping ? 0.1 : 0.0);
        EXPECT_EQ(restored->getDamping_a1(), carriesDamping ? 0.002 : 0.0);
        restored->setDomain(nullptr);
    }
}

// A record item the channel refuses stops the record, with the item's message.
TEST(ElasticBeams, AFailedItemStopsTheRecordWithItsMessage) {
    OneBeam m(Class::elastic, {0, 0, 0}, {2, 0, 0}, {0, 0, 1});
    const std::string file = scratchFile("elastic_beam_failing");
    {
        // Vectors: 1 parameters, 2 floatData, 3 offset I: the third fails.
        FailingChannel channel(file, 3);
        testing::internal::CaptureStderr();
        EXPECT_EQ(m.beam->sendSelf(1, channel), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(
                      "ElasticBeam::sendSelf -- could not send nodeIOffset Vector"),
                  std::string::npos);
        channel.close();
    }
    std::filesystem::remove(file);
}

namespace {

// A section of given response codes and tangent diagonal, to make beams from.
std::unique_ptr<TangentSection> diagonalSection(int tag, const std::vector<int>& codes,
                                                const std::vector<double>& diagonal) {
    const int n = static_cast<int>(codes.size());
    auto section = std::make_unique<TangentSection>(tag, n);
    section->code = ID(n);
    for (int i = 0; i < n; ++i) {
        section->code(i) = codes[static_cast<std::size_t>(i)];
        section->k(i, i) = diagonal[static_cast<std::size_t>(i)];
    }
    return section;
}

// Shear rigidities of the section along local y and z (kappa G A).
const double shearY = 0.8 * G * A, shearZ = 0.6 * G * A;

std::unique_ptr<TangentSection> fullSection(int tag) {
    return diagonalSection(tag, std::vector<int>{SectionCode::P, SectionCode::MZ, SectionCode::VY, SectionCode::MY, SectionCode::VZ,
                                 SectionCode::T},
                           std::vector<double>{E * A, E * Iz, shearY, E * Iy, shearZ, G * Jx});
}

// The element of class c made from a section, on the member of the tests
// above (rho: the density the pinned-fixed and lumped-mass beams take).
TwoNodeElement* fromSection(Class c, SectionForceDeformation* section, double density) {
    const Vec v = skewV, oI = {0.1, 0.05, -0.2}, oJ = {-0.15, 0.1, 0.05};
    switch (c) {
        case Class::elastic:
            return new ElasticBeam(1, 1, 2, section, 99.0, v[0], v[1], v[2], oI[0], oI[1], oI[2], oJ[0], oJ[1], oJ[2]);
        case Class::timoshenko:
            return new ElasticBeam_Timoshenko(1, 1, 2, section, 99.0, 99.0, v[0], v[1], v[2], oI[0], oI[1], oI[2],
                                              oJ[0], oJ[1], oJ[2]);
        case Class::directional:
            return new ElasticBeam_Timoshenko_Directional(1, 1, 2, section, 99.0, 99.0, 99.0, v[0], v[1], v[2], oI[0],
                                                          oI[1], oI[2], oJ[0], oJ[1], oJ[2]);
        case Class::lumped:
            return new ElasticBeamLumpedMass(1, 1, 2, section, density, v[0], v[1], v[2], oI[0], oI[1], oI[2], oJ[0],
                                             oJ[1], oJ[2]);
        case Class::pinnedFixed:
            return new rank_one_deficient_elastic_pinned_fixed_beam(1, 1, 2, section, density, v[0], v[1], v[2],
                                                                    oI[0], oI[1], oI[2], oJ[0], oJ[1], oJ[2]);
    }
    return nullptr;
}

}  // namespace

// A beam made from a section holds E = G = 1 and the section's rigidities
// in place of A, Iz, Iy and Jx (the Timoshenko beams kappa = kappa G A / EA
// from the shear rigidities), so its stiffness is that of the beam made
// from the constants E, G, A, Iz, Iy, Jx and the shear coefficients 0.8
// (along y, kz) and 0.6 (along z, ky) that the section's rigidities are made
// of.
TEST(ElasticBeams, SectionMadeBeamsStiffenLikeTheirConstants) {
    for (Class c : allClasses) {
        SCOPED_TRACE(nameOf(c));
        const auto section = fullSection(12);
        OneBeam reference(c, skewI, skewJ, skewV, {0.1, 0.05, -0.2}, {-0.15, 0.1, 0.05});
        if (c == Class::timoshenko || c == Class::directional) {
            delete reference.domain.removeElement(1);
            TwoNodeElement* beam = make(c, 1, 1, 2, skewV, {0.1, 0.05, -0.2}, {-0.15, 0.1, 0.05}, c == Class::timoshenko ? 0.8 : 0.6, 0.8);
            ASSERT_EQ(beam->attachNodes(&reference.domain), 0);
            reference.domain.addElement(beam);
            reference.beam = beam;
        }
        Domain domain;
        domain.addNode(new Node(1, c == Class::pinnedFixed ? 3 : 6, skewI[0], skewI[1], skewI[2]));
        domain.addNode(new Node(2, 6, skewJ[0], skewJ[1], skewJ[2]));
        std::unique_ptr<TwoNodeElement> beam(fromSection(c, section.get(), rho));
        ASSERT_EQ(beam->attachNodes(&domain), 0);
        const Matrix& K = beam->getTangentStiff();
        const Matrix& R = reference.beam->getTangentStiff();
        const double scale = largest(R);
        ASSERT_EQ(K.rowCount(), R.rowCount());
        for (int i = 0; i < K.rowCount(); ++i)
            for (int j = 0; j < K.columnCount(); ++j) EXPECT_NEAR(K(i, j), R(i, j), 1e-12 * scale) << i << " " << j;
    }
    // The constants held, and what each class takes for its mass.
    const auto section = fullSection(12);
    std::unique_ptr<TwoNodeElement> elastic(fromSection(Class::elastic, section.get(), rho));
    const ElasticBeamConstants& k = static_cast<ElasticBeam&>(*elastic).constants();
    EXPECT_EQ(k.E, 1.0);
    EXPECT_EQ(k.G, 1.0);
    EXPECT_EQ(k.A, E * A);
    EXPECT_EQ(k.Iz, E * Iz);
    EXPECT_EQ(k.Iy, E * Iy);
    EXPECT_EQ(k.Jx, G * Jx);
    EXPECT_EQ(k.rho, 0.0);  // the double after the section is not read
    std::unique_ptr<TwoNodeElement> directional(fromSection(Class::directional, section.get(), rho));
    const ElasticBeamConstants& kd = static_cast<ElasticBeam_Timoshenko_Directional&>(*directional).constants();
    EXPECT_DOUBLE_EQ(kd.kz, shearY / (E * A));
    EXPECT_DOUBLE_EQ(kd.ky, shearZ / (E * A));
    std::unique_ptr<TwoNodeElement> pinned(fromSection(Class::pinnedFixed, section.get(), rho));
    EXPECT_EQ(static_cast<rank_one_deficient_elastic_pinned_fixed_beam&>(*pinned).constants().rho, rho);
    std::unique_ptr<TwoNodeElement> lumped(fromSection(Class::lumped, section.get(), rho));
    auto& l = static_cast<ElasticBeamLumpedMass&>(*lumped);
    EXPECT_EQ(l.constants(), (std::array<double, 6>{E * A, 1.0, 1.0, G * Jx, E * Iy, E * Iz}));
    EXPECT_EQ(l.getSectionTag(), 12);
}

// A section without torsion is refused by the four beams of the family
// (their message, and the element never attaches) and given GJ = 1e10 by the
// lumped-mass beam; a Timoshenko beam also needs the section's shear, and
// every beam needs a section.
TEST(ElasticBeams, SectionsThatCannotMakeABeam) {
    const auto noTorsion = diagonalSection(
        3, {SectionCode::P, SectionCode::MZ, SectionCode::MY, SectionCode::VY, SectionCode::VZ},
        {E * A, E * Iz, E * Iy, shearY, shearZ});
    const auto noShear =
        diagonalSection(4, {SectionCode::P, SectionCode::MZ, SectionCode::MY, SectionCode::T}, {E * A, E * Iz, E * Iy, G * Jx});
    const struct {
        Class c;
        const char* message;
    } torsion[] = {
        {Class::elastic, "beam_elastic element 1: its section has no torsion constant (GJ = 0)\n"},
        {Class::timoshenko, "beam_elastic_Timoshenko element 1: its section has no torsion constant (GJ = 0)\n"},
        {Class::directional,
         "beam_elastic_Timoshenko_directional element 1: its section has no torsion constant (GJ = 0)\n"},
        {Class::pinnedFixed, "beam_9dof_elastic element 1: its section has no torsion constant (GJ = 0)\n"},
        {Class::lumped,
         "beam_elastic_lumped_mass element 1: its section has no torsion constant; GJ = 1.0e10 is taken\n"},
    };
    for (const auto& t : torsion) {
        SCOPED_TRACE(nameOf(t.c));
        Domain domain;
        domain.addNode(new Node(1, t.c == Class::pinnedFixed ? 3 : 6, skewI[0], skewI[1], skewI[2]));
        domain.addNode(new Node(2, 6, skewJ[0], skewJ[1], skewJ[2]));
        testing::internal::CaptureStderr();
        std::unique_ptr<TwoNodeElement> beam(fromSection(t.c, noTorsion.get(), rho));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), t.message);
        testing::internal::CaptureStderr();
        const int attached = beam->attachNodes(&domain);
        const std::string said = testing::internal::GetCapturedStderr();
        if (t.c == Class::lumped) {
            EXPECT_EQ(attached, 0);
            EXPECT_EQ(static_cast<ElasticBeamLumpedMass&>(*beam).constants()[3], 1.0e10);
        } else {
            EXPECT_EQ(attached, -1);
            EXPECT_EQ(said, elementStatementType(nameOf(t.c)) + " element 1 was made from a section without torsion\n");
        }

        // No section at all.
        testing::internal::CaptureStderr();
        std::unique_ptr<TwoNodeElement> none(fromSection(t.c, nullptr, rho));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("no section given"), std::string::npos);
        testing::internal::CaptureStderr();
        EXPECT_EQ(none->attachNodes(&domain), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("was made without a section"), std::string::npos);

        // A section without shear: only the Timoshenko beams need it.
        testing::internal::CaptureStderr();
        std::unique_ptr<TwoNodeElement> unsheared(fromSection(t.c, noShear.get(), rho));
        const std::string shearMessage = testing::internal::GetCapturedStderr();
        const bool needsShear = t.c == Class::timoshenko || t.c == Class::directional;
        EXPECT_EQ(shearMessage.find("its section has no shear rigidity") != std::string::npos, needsShear) << shearMessage;
        testing::internal::CaptureStderr();
        EXPECT_EQ(unsheared->attachNodes(&domain), needsShear ? -1 : 0);
        testing::internal::GetCapturedStderr();
    }
}
