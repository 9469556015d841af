// The displacement-based beam-column and the corotational elastic beam held
// to closed forms: cantilever deflections under tip and uniform loads, the
// bending stiffness of a fibre section of strips, the plastic moment of
// yielded fibres, a cantilever rolled into a circle by an end moment, the
// Euler load of a column, and the tangent against central differences; and
// the faults the elements guard.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "BeamLine.h"
#include "domain/BeamLoads.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/ElementSelfWeight.h"
#include "domain/Serialization_Channel.h"
#include "elements/beams/DispBeamColumn3d.h"
#include "elements/beams/ElasticBeam_Corotational.h"
#include "materials/sections/ElasticSection3d.h"
#include "materials/sections/ElasticShearSection3d.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/sections/UniaxialFiber3d.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "transformations/BeamIntegrationRules.h"
#include "transformations/CorotCrdTransf3d.h"
#include "transformations/LinearCrdTransf3d.h"

namespace {

const double pi = std::acos(-1.0);

Vector vec3(double x, double y, double z) {
    Vector v(3);
    v(0) = x, v(1) = y, v(2) = z;
    return v;
}

std::string errorsOf(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

// A steel section: E, A, Iz, Iy, G, J.
const double E = 2.0e11, A = 0.01, Iz = 8.0e-5, Iy = 2.0e-5, G = 8.0e10, J = 3.0e-5;

// Beam-column on sections of one kind, with the given transformation
// (built with the xz-plane vector vxz) and Lobatto points.
enum class Transf { linear, corotational };
SixDofBeam* beamColumn(int tag, int i, int j, SectionForceDeformation& section, int points, Transf kind,
                       const Vector& vxz, double rho = 0.0) {
    SectionForceDeformation* sections[DispBeamColumn3d::maxSections];
    for (auto& s : sections) s = &section;
    LobattoBeamIntegration rule;
    std::unique_ptr<CrdTransf> t;
    if (kind == Transf::linear)
        t = std::make_unique<LinearCrdTransf3d>(1, vxz);
    else
        t = std::make_unique<CorotCrdTransf3d>(1, vxz, Vector(3), Vector(3));
    return new DispBeamColumn3d(tag, i, j, points, sections, rule, *t, rho, 1);
}

SixDofBeam* corotationalBeam(int tag, int i, int j, const Vector& vxz, double rho = 0.0) {
    return new ElasticBeam_Corotational(tag, A, E, G, J, Iy, Iz, i, j, rho, 0, vxz(0), vxz(1), vxz(2), 0, 0, 0, 0,
                                        0, 0);
}

// Force vector of the free DOFs with one entry set at node tag, DOF dof.
Vector force(const BeamLine& line, int tag, int dof, double value) {
    Vector F(line.free());
    F(6 * (tag - 2) + dof) = value;
    return F;
}

// A fibre section of n strips across the depth h (along local y), each
// strip two fibres at z = +-b/4: EIz = E b h^3 (1 - 1/n^2) / 12.
std::unique_ptr<FiberSectionGJ> stripSection(UniaxialMaterial& material, int n, double b, double h, double GJ) {
    auto section = std::make_unique<FiberSectionGJ>(1, 0, nullptr, GJ);
    int tag = 0;
    for (int i = 0; i < n; ++i)
        for (double z : {-b / 4.0, b / 4.0}) {
            Vector position(2);
            position(0) = -h / 2.0 + (i + 0.5) * h / n;
            position(1) = z;
            UniaxialFiber3d fibre(++tag, material, 0.5 * b * h / n, position);
            EXPECT_EQ(section->addFiber(fibre), 0);
        }
    return section;
}

// Writes an element's restart record to a scratch file (named from stem)
// and reads it into another element.
void throughRecord(Element& sent, Element& received, const std::string& stem) {
    const std::string path =
        (std::filesystem::temp_directory_path() / (stem + std::to_string(::getpid()))).string();
    {
        Serialization_output_Channel out(path);
        ASSERT_EQ(sent.sendSelf(0, out), 0);
        out.close();
    }
    {
        Serialization_input_Channel in(path);
        FEM_ObjectBroker broker;
        ASSERT_EQ(received.receiveSelf(0, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(path);
}

}  // namespace

// One linear beam-column with three Lobatto points and an elastic section:
// a tip load P gives P L^3 / (3 EI) and P L^2 / (2 EI); a uniform load q
// gives q L^4 / (8 EI) and q L^3 / (6 EI), in both bending planes, to 1e-10.
TEST(DispBeamColumn3d, ElasticCantileverDeflectsAsBeamTheorySays) {
    const double L = 3.0, P = 1.0e4, q = 2.0e3;
    ElasticSection3d section(1, E, A, Iz, Iy, G, J);
    const double along[3] = {1, 0, 0};
    struct Case {
        const char* plane;
        int dof, rotationDof;
        double EI, rotationSign;
        double wy, wz;
    } cases[] = {
        {"local y (global Y), about z", 1, 5, E * Iz, 1.0, q, 0.0},
        {"local z (global Z), about y", 2, 4, E * Iy, -1.0, 0.0, q},
    };
    for (const Case& c : cases) {
        BeamLine line(1, L, along, [&](int tag, int i, int j) {
            return beamColumn(tag, i, j, section, 3, Transf::linear, vec3(0, 0, 1));
        });
        ASSERT_TRUE(line.equilibrium(force(line, 2, c.dof, P))) << c.plane;
        const double tip = P * L * L * L / (3.0 * c.EI), turn = P * L * L / (2.0 * c.EI);
        EXPECT_NEAR(line.u(2, c.dof), tip, 1e-10 * tip) << c.plane;
        EXPECT_NEAR(line.u(2, c.rotationDof), c.rotationSign * turn, 1e-10 * turn) << c.plane;

        BeamLine loaded(1, L, along, [&](int tag, int i, int j) {
            return beamColumn(tag, i, j, section, 3, Transf::linear, vec3(0, 0, 1));
        });
        ID elements(1);
        elements(0) = 1;
        Beam3dUniformLoad load(1, c.wy, c.wz, 0.0, elements);
        ASSERT_EQ(loaded.elements[0]->addLoad(&load, 1.0), 0);
        ASSERT_TRUE(loaded.equilibrium(Vector(loaded.free()))) << c.plane;
        const double tipQ = q * std::pow(L, 4) / (8.0 * c.EI), turnQ = q * std::pow(L, 3) / (6.0 * c.EI);
        EXPECT_NEAR(loaded.u(2, c.dof), tipQ, 1e-10 * tipQ) << c.plane;
        EXPECT_NEAR(loaded.u(2, c.rotationDof), c.rotationSign * turnQ, 1e-10 * turnQ) << c.plane;
    }
}

// A rectangle of n strips has EI = E b h^3 (1 - 1/n^2) / 12 exactly: the
// tip deflection of a fibre cantilever is P L^3 / (3 EI) with that EI.
TEST(DispBeamColumn3d, FibreStripsGiveTheBendingStiffnessOfTheirLumps) {
    const double L = 2.0, P = 500.0, b = 0.2, h = 0.4;
    ElasticMaterial steel(1, E, 0.0);
    const double along[3] = {1, 0, 0};
    for (int n : {2, 4, 10}) {
        auto section = stripSection(steel, n, b, h, G * J);
        BeamLine line(1, L, along, [&](int tag, int i, int j) {
            return beamColumn(tag, i, j, *section, 3, Transf::linear, vec3(0, 0, 1));
        });
        ASSERT_TRUE(line.equilibrium(force(line, 2, 1, P))) << n << " strips";
        const double EI = E * b * h * h * h * (1.0 - 1.0 / (n * n)) / 12.0;
        const double tip = P * L * L * L / (3.0 * EI);
        EXPECT_NEAR(line.u(2, 1), tip, 1e-10 * tip) << n << " strips";
    }
}

// Uniform curvature far past yield on elastic-perfectly plastic fibres: the
// end moment comes within 1% of the plastic moment fy b h^2 / 4; at a small
// curvature it is E I kappa.
TEST(DispBeamColumn3d, YieldedFibresCarryThePlasticMoment) {
    const double L = 1.0, b = 0.2, h = 0.4, fy = 3.5e8;
    Steel01 steel(1, fy, E, 0.0, 0.0, 1.0, 0.0, 1.0);
    auto section = stripSection(steel, 100, b, h, G * J);
    const double along[3] = {1, 0, 0};
    BeamLine line(1, L, along, [&](int tag, int i, int j) {
        return beamColumn(tag, i, j, *section, 5, Transf::linear, vec3(0, 0, 1));
    });
    const double kappaY = 2.0 * fy / (E * h);
    auto momentAt = [&](double kappa) {
        // Node J placed on the arc of uniform curvature kappa.
        Vector u(6);
        u(1) = kappa * L * L / 2.0;
        u(5) = kappa * L;
        line.node(2).setTrialDisp(u);
        EXPECT_EQ(line.update(), 0);
        return line.elements[0]->getResistingForce()(11);
    };
    const double elastic = momentAt(0.1 * kappaY);
    const double EI = E * b * h * h * h * (1.0 - 1.0 / (100.0 * 100.0)) / 12.0;
    EXPECT_NEAR(elastic, EI * 0.1 * kappaY, 1e-8 * EI * 0.1 * kappaY);
    // Step the curvature up so that the fibres follow their paths.
    double M = 0.0;
    for (int k = 1; k <= 50; ++k) {
        M = momentAt(k * kappaY);
        line.commit();
    }
    const double Mp = fy * b * h * h / 4.0;
    EXPECT_NEAR(M, Mp, 0.01 * Mp);
    EXPECT_LE(M, Mp * (1.0 + 1e-12));
}

namespace {

// Twenty elements of either corotational class along X.
struct RollCase {
    const char* name;
    std::function<SixDofBeam*(int, int, int)> make;
};

std::vector<RollCase> corotationalClasses(ElasticSection3d& section, const Vector& vxz) {
    return {
        {"ElasticBeam_Corotational", [vxz](int t, int i, int j) { return corotationalBeam(t, i, j, vxz); }},
        {"DispBeamColumn3d on CorotCrdTransf3d",
         [&section, vxz](int t, int i, int j) {
             return beamColumn(t, i, j, section, 3, Transf::corotational, vxz);
         }},
    };
}

}  // namespace

// An end moment M = 2 pi EI / L rolls a cantilever of twenty corotational
// elements into a full circle, its tip back at the root within 1e-3 L; a
// quarter of it, pi EI / (2 L), puts the tip at (2 L / pi, 2 L / pi) within
// 0.5%. Both classes.
TEST(CorotationalBeams, AnEndMomentRollsACantileverIntoACircle) {
    const double L = 10.0;
    ElasticSection3d section(1, E, A, Iz, Iy, G, J);
    const double along[3] = {1, 0, 0};
    for (const RollCase& c : corotationalClasses(section, vec3(0, 0, 1))) {
        for (double turns : {1.0, 0.25}) {
            BeamLine line(20, L, along, c.make);
            const double M = turns * 2.0 * pi * E * Iz / L;
            const int steps = turns == 1.0 ? 40 : 10;
            for (int s = 1; s <= steps; ++s)
                ASSERT_TRUE(line.equilibrium(force(line, 21, 5, M * s / steps), 1e-9)) << c.name << " step " << s;
            const double x = L + line.u(21, 0), y = line.u(21, 1);
            if (turns == 1.0) {
                EXPECT_LT(std::hypot(x, y), 1e-3 * L) << c.name;
                EXPECT_NEAR(line.u(21, 5), 2.0 * pi, 1e-6) << c.name;
            } else {
                EXPECT_NEAR(x, 2.0 * L / pi, 0.005 * 2.0 * L / pi) << c.name;
                EXPECT_NEAR(y, 2.0 * L / pi, 0.005 * 2.0 * L / pi) << c.name;
            }
        }
    }
}

// A vertical cantilever column of ten corotational elements with a lateral
// imperfection load of 1e-4 of the axial load: the tip moves aside by a
// tenth of the length within 1% of the Euler load pi^2 EI / (4 L^2).
TEST(CorotationalBeams, ACantileverColumnBucklesAtTheEulerLoad) {
    const double L = 5.0;
    ElasticSection3d section(1, E, A, Iz, Iy, G, J);
    const double up[3] = {0, 0, 1};
    // With the xz-plane vector along X, local z is global X: the sway along
    // X bends about local y, the weak axis (Iy).
    const double EI = E * Iy;
    const double Pcr = pi * pi * EI / (4.0 * L * L);
    for (const RollCase& c : corotationalClasses(section, vec3(1, 0, 0))) {
        const auto& make = c.make;
        BeamLine line(10, L, up, make);
        double found = 0.0;
        for (double ratio = 0.90; ratio <= 1.10 + 1e-9; ratio += 0.005) {
            Vector F(line.free());
            F(6 * (11 - 2) + 2) = -ratio * Pcr;
            F(6 * (11 - 2) + 0) = 1e-4 * ratio * Pcr;
            ASSERT_TRUE(line.equilibrium(F, 1e-9, 100)) << c.name << " at " << ratio << " Pcr";
            if (line.u(11, 0) > 0.1 * L) {
                found = ratio;
                break;
            }
        }
        EXPECT_NEAR(found, 1.0, 0.01) << c.name;
    }
}

// At a deformed state whose end triads are equal, the tangent of either
// corotational class is the derivative of its resisting force (central
// differences, rotations as increments after the current orientation).
TEST(CorotationalBeams, TangentIsTheCentralDifferenceOfTheResistingForce) {
    ElasticSection3d section(1, E, A, Iz, Iy, G, J);
    const double skew[3] = {0.6, 0.0, 0.8};
    for (const RollCase& c : corotationalClasses(section, vec3(0, 1, 0))) {
        BeamLine line(1, 2.0, skew, c.make);
        SixDofBeam& e = *line.elements[0];
        const std::array<double, 12> reference = {0.02, -0.01, 0.03, 0.3, -0.2, 0.4,
                                                  0.12, 0.06, -0.07, 0.3, -0.2, 0.4};
        auto set = [&](const std::array<double, 12>& u) {
            for (int a = 0; a < 2; ++a) {
                Vector d(6);
                for (int k = 0; k < 6; ++k) d(k) = u[6 * a + k];
                line.node(a + 1).setTrialDisp(d);
            }
        };
        set(reference);
        ASSERT_EQ(e.update(), 0);
        line.commit();
        const Matrix K = e.getTangentStiff();
        const double h = 1e-6;
        Matrix numeric(12, 12);
        for (int j = 0; j < 12; ++j) {
            Vector plus(12), minus(12);
            for (int side = 0; side < 2; ++side) {
                std::array<double, 12> u = reference;
                u[j] += side == 0 ? h : -h;
                set(u);
                ASSERT_EQ(e.update(), 0);
                (side == 0 ? plus : minus) = e.getResistingForce();
                set(reference);
                e.revertToLastCommit();
            }
            for (int i = 0; i < 12; ++i) numeric(i, j) = (plus(i) - minus(i)) / (2 * h);
        }
        double scale = 0.0;
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) scale = std::max(scale, std::abs(numeric(i, j)));
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j)
                EXPECT_NEAR(K(i, j), numeric(i, j), 1e-6 * scale) << c.name << " (" << i << ", " << j << ")";
    }
}

// The corotational beam's initial stiffness is that of its own initial
// configuration, whatever the state of any beam of the class: the closed-form
// small-displacement entries EA/L, 12 EI/L^3, 6 EI/L^2 and 4 EI/L.
TEST(CorotationalBeams, InitialStiffnessIsTheElementsOwnUndeformedOne) {
    const double along[3] = {1, 0, 0};
    const double L = 2.0;
    BeamLine line(2, 2.0 * L, along, [](int t, int i, int j) { return corotationalBeam(t, i, j, vec3(0, 0, 1)); });
    // The second element deformed and rotated, the last update its own.
    Vector u(6);
    u(0) = 0.1, u(1) = 0.3, u(5) = 0.4;
    line.node(3).setTrialDisp(u);
    ASSERT_EQ(line.update(), 0);
    const Matrix K = line.elements[0]->getInitialStiff();
    EXPECT_NEAR(K(0, 0), E * A / L, 1e-12 * E * A / L);
    EXPECT_NEAR(K(1, 1), 12.0 * E * Iz / (L * L * L), 1e-12 * E * Iz);
    EXPECT_NEAR(K(1, 5), 6.0 * E * Iz / (L * L), 1e-12 * E * Iz);
    EXPECT_NEAR(K(5, 5), 4.0 * E * Iz / L, 1e-12 * E * Iz);
    EXPECT_NEAR(K(2, 2), 12.0 * E * Iy / (L * L * L), 1e-12 * E * Iy);
    EXPECT_NEAR(K(3, 3), G * J / L, 1e-12 * G * J);
    // The deformed element's initial stiffness is the same matrix.
    const Matrix K2 = line.elements[1]->getInitialStiff();
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) EXPECT_NEAR(K2(i, j), K(i, j), 1e-9 * E * A / L) << i << ", " << j;
}

// A state without a finite tangent (end I at 90 degrees to the frame) fails
// the corotational beam's update with a message that names it; back at the
// committed state the element works again.
TEST(CorotationalBeams, AStateWithoutATangentFailsTheUpdateWithAMessage) {
    const double along[3] = {1, 0, 0};
    BeamLine line(1, 2.0, along, [](int t, int i, int j) { return corotationalBeam(t, i, j, vec3(0, 0, 1)); });
    Vector uI(6), uJ(6);
    uI(5) = pi / 2;
    uJ(5) = -std::atan(0.75);
    line.node(1).setTrialDisp(uI);
    line.node(2).setTrialDisp(uJ);
    int code = 0;
    const std::string said = errorsOf([&] { code = line.elements[0]->update(); });
    EXPECT_EQ(code, -3);
    EXPECT_NE(said.find("beam_elastic_corotational: a natural rotation of 90 degrees at end I"),
              std::string::npos)
        << said;
    line.node(1).setTrialDisp(Vector(6));
    line.node(2).setTrialDisp(Vector(6));
    line.elements[0]->revertToLastCommit();
    EXPECT_EQ(line.elements[0]->update(), 0);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isfinite(line.elements[0]->getResistingForce()(i)));
}

// A corotational beam written to a record mid-rotation and read into a new
// element keeps its end triads: at the same trial state it gives the same
// resisting force.
TEST(CorotationalBeams, ARestoredBeamKeepsItsEndTriads) {
    const double along[3] = {1, 0, 0};
    BeamLine line(1, 2.0, along, [](int t, int i, int j) { return corotationalBeam(t, i, j, vec3(0, 0, 1)); });
    // Two steps of rotation, so that the triads are not those of the DOFs alone.
    for (double turn : {0.6, 1.2}) {
        Vector u(6);
        u(1) = turn, u(3) = 0.3 * turn, u(5) = turn;
        line.node(2).setTrialDisp(u);
        ASSERT_EQ(line.update(), 0);
        line.commit();
    }
    const Vector before = line.elements[0]->getResistingForce();
    auto restored = std::make_unique<ElasticBeam_Corotational>();
    throughRecord(*line.elements[0], *restored, "vesk_corotational_beam_");
    ASSERT_EQ(restored->attachNodes(&line.domain), 0);
    ASSERT_EQ(restored->update(), 0);
    const Vector after = restored->getResistingForce();
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(after(i), before(i), 1e-9 * before.Norm()) << i;
}

// Consistent mass on an elastic section, which gives its area but no
// moments of inertia: no rotary or torsional terms, said at most once, and
// the classical cubic-interpolation entries.
TEST(DispBeamColumn3d, ConsistentMassWithoutMomentsOfInertiaHasNoRotaryTerms) {
    const double L = 2.0, rho = 7850.0;
    ElasticSection3d section(1, E, A, Iz, Iy, G, J);
    const double along[3] = {1, 0, 0};
    BeamLine line(1, L, along, [&](int tag, int i, int j) {
        return beamColumn(tag, i, j, section, 3, Transf::linear, vec3(0, 0, 1), rho);
    });
    std::string said;
    Matrix M(12, 12);
    said = errorsOf([&] {
        M = line.elements[0]->getMass();
        line.elements[0]->getMass();
    });
    EXPECT_EQ(said.find("gives no moments of inertia", said.find("gives no moments of inertia") + 1),
              std::string::npos);
    const double m = rho * A * L;
    EXPECT_NEAR(M(0, 0) + M(0, 6) + M(6, 0) + M(6, 6), m, 1e-12 * m);
    EXPECT_NEAR(M(1, 1), 13.0 / 35.0 * m, 1e-12 * m);
    EXPECT_NEAR(M(1, 7), 9.0 / 70.0 * m, 1e-12 * m);
    EXPECT_NEAR(M(5, 5), L * L / 105.0 * m, 1e-12 * m);
    EXPECT_EQ(M(3, 3), 0.0);
}

// The energy outputs hold 12 values (the last two zero), and the damping
// work joins its running sum once per committed step, however often the
// step's state was updated.
TEST(DispBeamColumn3d, DampingWorkCountsOncePerCommittedStep) {
    ElasticSection3d section(1, E, A, Iz, Iy, G, J);
    const double along[3] = {1, 0, 0};
    BeamLine line(1, 2.0, along, [&](int tag, int i, int j) {
        return beamColumn(tag, i, j, section, 3, Transf::linear, vec3(0, 0, 1), 7850.0);
    });
    SixDofBeam& e = *line.elements[0];
    ASSERT_EQ(e.setDampingFactors(0.0, 1e-3, 0.0, 0.0, "Current_Stiffness", "Rayleigh"), 0);
    Vector u(6), v(6);
    u(1) = 1e-3, v(1) = 0.5;
    line.node(2).setTrialDisp(u);
    line.node(2).setTrialVel(v);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(e.update(), 0);
    line.commit();
    e.getEnergyDensityElementOutput();
    const std::vector<float> energy = e.getEnergyElementOutput();
    ASSERT_EQ(energy.size(), 12u);
    EXPECT_GT(energy[8], 0.0f);
    EXPECT_FLOAT_EQ(energy[9], energy[8]);
    EXPECT_EQ(energy[10], 0.0f);
    EXPECT_EQ(energy[11], 0.0f);
    EXPECT_EQ(e.getEnergyDensityElementOutput().size(), 12u);
}

// A cantilever of one beam-column on either elastic section, loaded at its
// tip in two steps to an axial force N, a force P along local z and a
// torque T, stores U = N^2 L / (2 E A) + P^2 L^3 / (6 E Iy) + T^2 L / (2 G J)
// (the element's curvature is exact under a tip force and three Lobatto
// points integrate its square exactly; the element gives the shear
// responses no deformation, so the shear section stores no shear energy):
// the strain energy row holds U, its increment the second step's 3/4 U, and
// the density rows the same over the volume A L. The element's restart
// record carries the total: read into a new element, it writes U again.
// (Before, neither section gave an energy, and both rows were 0; the shear
// section gave no area either, so its beam-columns had no volume or mass.)
TEST(DispBeamColumn3d, AnElasticSectionStoresTheStrainEnergyOfItsDeformation) {
    const double L = 3.0, N = 2.0e5, P = 1.0e4, T = 3.0e3;
    const double U = N * N * L / (2.0 * E * A) + P * P * L * L * L / (6.0 * E * Iy) + T * T * L / (2.0 * G * J);
    ElasticSection3d plain(1, E, A, Iz, Iy, G, J);
    ElasticShearSection3d shear(1, E, A, Iz, Iy, G, J, 0.833);
    const struct {
        const char* name;
        SectionForceDeformation& section;
    } cases[] = {{"ElasticSection3d", plain}, {"ElasticShearSection3d", shear}};
    const double along[3] = {1, 0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BeamLine line(1, L, along, [&](int tag, int i, int j) {
            return beamColumn(tag, i, j, c.section, 3, Transf::linear, vec3(0, 0, 1));
        });
        for (double share : {0.5, 1.0}) {
            Vector F(line.free());
            F(0) = share * N, F(2) = share * P, F(3) = share * T;
            ASSERT_TRUE(line.equilibrium(F)) << share;
            // Written after the first step: the next increment counts from it.
            if (share == 0.5) line.elements[0]->energiesWritten();
        }
        SixDofBeam& beam = *line.elements[0];
        const std::vector<float> density = beam.getEnergyDensityElementOutput();
        const std::vector<float> energy = beam.getEnergyElementOutput();
        EXPECT_NEAR(energy[3], U, 1e-6 * U);
        EXPECT_NEAR(energy[2], 0.75 * U, 1e-6 * U);
        EXPECT_NEAR(density[3], U / (A * L), 1e-6 * U / (A * L));
        for (int k : {4, 5, 6, 7}) EXPECT_EQ(energy[k], 0.0f) << k;

        auto restored = std::make_unique<DispBeamColumn3d>();
        throughRecord(beam, *restored, "vesk_elastic_beam_energy_");
        ASSERT_EQ(restored->attachNodes(&line.domain), 0);
        restored->getEnergyDensityElementOutput();
        EXPECT_NEAR(restored->getEnergyElementOutput()[3], U, 1e-6 * U) << "read back";
        // A step back to the unloaded state gives it all back, from the
        // committed deformation the sections' records hold.
        Vector zero(6);
        line.node(2).setTrialDisp(zero);
        ASSERT_EQ(restored->update(), 0);
        restored->commitState();
        restored->getEnergyDensityElementOutput();
        const std::vector<float> after = restored->getEnergyElementOutput();
        EXPECT_NEAR(after[2], -U, 1e-6 * U) << "unloaded after the read";
        EXPECT_NEAR(after[3], 0.0, 1e-6 * U) << "unloaded after the read";
    }
}
