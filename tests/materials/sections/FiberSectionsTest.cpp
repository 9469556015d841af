// The two fibre sections against hand sums, closed forms (elastic and
// fully plastic rectangles) and central differences; their state, fibre
// queries and restart records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "../../domain/restart_files.h"
#include "FibreSections.h"
#include "materials/sections/FiberSection3d.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/Steel02.h"

namespace {

Steel02 steel02(int tag = 3) { return Steel02(tag, 400e6, 200e9, 0.02, 18.0, 0.925, 0.15, 0.0, 1.0, 0.0, 1.0); }

// A trial far from the committed state of a cycled section, and the
// deformations of the cycle that got it there.
const double eps = 400e6 / 200e9;
std::vector<Vector> cycle() {
    return {vec({0.5 * eps, 10 * eps, -4 * eps, 0.001}), vec({-0.2 * eps, -12 * eps, 6 * eps, -0.002}),
            vec({0.3 * eps, 5 * eps, 2 * eps, 0.0})};
}

template <class Section>
void drive(Section& s, const std::vector<Vector>& steps) {
    for (const Vector& e : steps) {
        Vector d(s.getOrder());
        for (int i = 0; i < s.getOrder(); ++i) d(i) = e(i);
        s.setTrialSectionDeformation(d);
        s.commitState();
    }
}

// Sections of steel fibres scattered over a 0.4 x 0.6 rectangle.
void scattered(FibreList& list, UniaxialMaterial& material) {
    for (int i = 0; i < 23; ++i) {
        const double y = 0.3 * std::sin(1.7 * i + 0.3), z = 0.2 * std::cos(2.3 * i);
        list.add(material, 1e-4 * (1.0 + 0.1 * (i % 5)), y, z);
    }
}

class FibreSectionRecords : public RestartFileTest {};

// A uniaxial material of a class that the object broker does not know.
class Unknown : public UniaxialMaterial {
public:
    Unknown() : UniaxialMaterial(1, 4242) {}
    int commitState() override { return 0; }
    int revertToLastCommit() override { return 0; }
    int revertToStart() override { return 0; }
    UniaxialMaterial* getCopy() override { return new Unknown(); }
    void Print(std::ostream&, int) override {}
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
};

}  // namespace

TEST(FiberSections, ElasticRectangleHasTheStiffnessOfItsSecondMoments) {
    const double E = 2e11, GJ = 3.5e6, b = 0.3, h = 0.5;
    const int n = 10, m = 4;
    ElasticMaterial elastic(1, E, 0.0);
    FibreList list;
    list.rectangle(elastic, b, h, n, m, 0.2, -0.1);  // off the origin: the centroid is the reference
    FiberSectionGJ section(1, list.size(), list.data(), GJ);
    section.setTrialSectionDeformation(vec({1e-4, 2e-4, -3e-4, 0.01}));
    const Matrix& k = section.getSectionTangent();

    const double A = b * h, Iz = b * h * h * h * (1.0 - 1.0 / (n * n)) / 12.0,
                 Iy = h * b * b * b * (1.0 - 1.0 / (m * m)) / 12.0;
    const double diagonal[4] = {E * A, E * Iz, E * Iy, GJ};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            if (i == j)
                EXPECT_NEAR(k(i, j), diagonal[i], 1e-12 * diagonal[i]) << i;
            else
                EXPECT_NEAR(k(i, j), 0.0, 1e-12 * E * A * h) << i << "," << j;
        }
    EXPECT_NEAR(section.getCrossSectionArea(), A, 1e-15);
    const Vector& I = section.getSectionMomentOfInertia();
    EXPECT_NEAR(I(0), Iz, 1e-12 * Iz);
    EXPECT_NEAR(I(1), Iy, 1e-12 * Iy);
    EXPECT_NEAR(I(2), Iz + Iy, 1e-12 * Iz);
    EXPECT_NEAR(section.getCentroidY(), 0.2, 1e-15);
    EXPECT_NEAR(section.getCentroidZ(), -0.1, 1e-15);
    EXPECT_DOUBLE_EQ(section.getStressResultant()(3), GJ * 0.01);
}

// 20 layers of a perfectly plastic steel: at a curvature of 200 yield
// strains over h every layer has yielded, and the moment is fy b h^2 / 4.
TEST(FiberSections, FullyPlasticRectangleGivesThePlasticMoment) {
    const double fy = 355e6, E = 210e9, b = 0.2, h = 0.4;
    Steel01 steel(1, fy, E, 0.0, 0.0, 1.0, 0.0, 1.0);
    FibreList list;
    list.rectangle(steel, b, h, 20, 1);
    FiberSectionGJ section(1, list.size(), list.data(), 1.0);
    section.setTrialSectionDeformation(vec({0.0, 200.0 * fy / E / h, 0.0, 0.0}));
    const Vector& s = section.getStressResultant();
    EXPECT_NEAR(s(1), fy * b * h * h / 4.0, 1e-10 * fy * b * h * h / 4.0);
    EXPECT_NEAR(s(0), 0.0, 1e-10 * fy * b * h);
    EXPECT_NEAR(section.getSectionTangent()(1, 1), 0.0, 1e-10 * E * b * h * h * h);

    FiberSection3d twin(2, list.size(), list.data());
    twin.setTrialSectionDeformation(vec({0.0, 0.0, 0.0}));
    twin.setTrialSectionDeformation(vec({0.0, -200.0 * fy / E / h, 0.0}));
    EXPECT_NEAR(twin.getStressResultant()(1), -fy * b * h * h / 4.0, 1e-10 * fy * b * h * h / 4.0);
}

TEST(FiberSections, SmallSectionsByHand) {
    ElasticMaterial unit(1, 2.0, 0.0);
    struct Row {
        const char* name;
        std::vector<std::array<double, 3>> fibres;  // y, z, A
        Vector e;
        double centroidY, centroidZ;
        std::array<double, 3> s;  // N, Mz, My for a material of modulus 2
        double k00, k11, k22;
    };
    const Row rows[] = {
        {"no fibres", {}, vec({1, 1, 1, 0.5}), 0, 0, {0, 0, 0}, 0, 0, 0},
        {"one fibre", {{{0.3, -0.2, 2.0}}}, vec({1, 5, 7, 0}), 0.3, -0.2, {4, 0, 0}, 4, 0, 0},
        // Curvature about z alone: opposite strains, no axial force, Mz = -(sum y A sigma).
        {"two fibres", {{{1, 0, 1}}, {{-1, 0, 1}}}, vec({0, 0.5, 0, 0}), 0, 0, {0, 2, 0}, 4, 4, 0},
        // A third fibre moves the centroid to y = 1/3: the strains of the first two change.
        {"three fibres", {{{1, 0, 1}}, {{-1, 0, 1}}, {{1, 0, 1}}}, vec({0, 0.5, 0, 0}), 1.0 / 3, 0, {0, 8.0 / 3, 0},
         6, 16.0 / 3, 0},
    };
    for (const Row& r : rows) {
        FiberSectionGJ section(1, 0, nullptr, 10.0);
        for (const auto& f : r.fibres) {
            Vector p = vec({f[0], f[1]});
            UniaxialFiber3d fibre(1, unit, f[2], p);
            ASSERT_EQ(section.addFiber(fibre), 0);
        }
        EXPECT_EQ(section.setTrialSectionDeformation(r.e), 0) << r.name;
        EXPECT_NEAR(section.getCentroidY(), r.centroidY, 1e-15) << r.name;
        EXPECT_NEAR(section.getCentroidZ(), r.centroidZ, 1e-15) << r.name;
        const Vector s = section.getStressResultant();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(s(i), r.s[i], 1e-14) << r.name << " resultant " << i;
        EXPECT_DOUBLE_EQ(s(3), 10.0 * r.e(3)) << r.name;
        const Matrix& k = section.getSectionTangent();
        EXPECT_NEAR(k(0, 0), r.k00, 1e-14) << r.name;
        EXPECT_NEAR(k(1, 1), r.k11, 1e-14) << r.name;
        EXPECT_NEAR(k(2, 2), r.k22, 1e-14) << r.name;
        EXPECT_EQ(k(3, 3), 10.0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(k(i, 3), 0.0);
        EXPECT_EQ(section.getFibersLocation().size(), 2 * r.fibres.size());
        // No fibres, no energy: 0, not 0/0.
        EXPECT_EQ(section.getSectionEnergyDensity_SE_Incr(), 0.0) << r.name;
    }
}

TEST(FiberSections, BothSectionsGiveTheSameBlockForTheSameFibres) {
    Steel02 steel = steel02();
    FibreList list;
    scattered(list, steel);
    FiberSectionGJ gj(1, list.size(), list.data(), 5.0);
    FiberSection3d plain(2, list.size(), list.data());
    drive(gj, cycle());
    drive(plain, cycle());
    const Vector e = vec({0.1 * eps, 3 * eps, -2 * eps});
    gj.setTrialSectionDeformation(vec({e(0), e(1), e(2), 0.0}));
    plain.setTrialSectionDeformation(e);
    const Matrix& k3 = plain.getSectionTangent();
    const Matrix& k4 = gj.getSectionTangent();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plain.getStressResultant()(i), gj.getStressResultant()(i)) << i;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(k3(i, j), k4(i, j)) << i << "," << j;
    }
}

// The tangent is the derivative of the resultants: each column against a
// central difference, from the same committed state of a cycled section.
TEST(FiberSections, TangentMatchesCentralDifferences) {
    Steel02 steel = steel02();
    FibreList list;
    scattered(list, steel);
    FiberSectionGJ section(1, list.size(), list.data(), 5.0);
    drive(section, cycle());
    const Vector e = vec({0.4 * eps, 15 * eps, -3 * eps, 0.001});
    section.setTrialSectionDeformation(e);
    const Matrix k = section.getSectionTangent();
    const double steps[4] = {1e-7 * eps, 1e-6 * eps, 1e-6 * eps, 1e-6};
    double scale = 0.0;
    for (int i = 0; i < 4; ++i) scale = std::max(scale, std::abs(k(i, i)));
    for (int j = 0; j < 4; ++j) {
        Vector plus = e, minus = e;
        plus(j) += steps[j];
        minus(j) -= steps[j];
        section.setTrialSectionDeformation(plus);
        const Vector sp = section.getStressResultant();
        section.setTrialSectionDeformation(minus);
        const Vector sm = section.getStressResultant();
        for (int i = 0; i < 4; ++i) {
            const double difference = (sp(i) - sm(i)) / (2.0 * steps[j]);
            const double rowScale = std::sqrt(std::abs(k(i, i) * k(j, j))) + 1e-30;
            EXPECT_NEAR(k(i, j), difference, 1e-5 * rowScale) << i << "," << j;
        }
    }
}

TEST(FiberSections, InitialTangentLeavesTheTrialTangentAlone) {
    Steel02 steel = steel02();
    FibreList list;
    scattered(list, steel);
    FiberSectionGJ gj(1, list.size(), list.data(), 5.0);
    FiberSection3d plain(2, list.size(), list.data());
    const Vector e = vec({5 * eps, 20 * eps, 0.0, 0.0});
    gj.setTrialSectionDeformation(e);
    plain.setTrialSectionDeformation(vec({e(0), e(1), e(2)}));
    const double trialGJ = gj.getSectionTangent()(0, 0), trial3d = plain.getSectionTangent()(0, 0);
    double area = 0.0;
    for (auto& f : list.fibres) area += f->getArea();
    EXPECT_NEAR(gj.getInitialTangent()(0, 0), 200e9 * area, 1e-12 * 200e9 * area);
    EXPECT_NEAR(plain.getInitialTangent()(0, 0), 200e9 * area, 1e-12 * 200e9 * area);
    EXPECT_LT(trialGJ, 0.5 * 200e9 * area);
    EXPECT_EQ(gj.getSectionTangent()(0, 0), trialGJ);
    EXPECT_EQ(plain.getSectionTangent()(0, 0), trial3d);
}

TEST(FiberSections, RevertKeepsTheDeformationAndRestoresTheMaterials) {
    Steel02 steel = steel02();
    FibreList list;
    scattered(list, steel);
    FiberSectionGJ section(1, list.size(), list.data(), 5.0);
    const Vector first = vec({0.0, 4 * eps, 0.0, 0.0});
    section.setTrialSectionDeformation(first);
    const Vector committed = section.getStressResultant();
    section.commitState();
    const Vector second = vec({eps, 30 * eps, 0.0, 0.002});
    section.setTrialSectionDeformation(second);
    section.revertToLastCommit();
    EXPECT_EQ(section.getSectionDeformation()(1), second(1));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(section.getStressResultant()(i), committed(i), 1e-9 * std::abs(committed(1)));
    // Back at the start the torque is 0 as well (before, it stayed GJ times
    // the twist of the last trial, which the first step after it met).
    section.revertToStart();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(section.getStressResultant()(i), 0.0) << i;
}

TEST(FiberSections, FibreQueriesAndEnergies) {
    ElasticMaterial elastic(1, 100.0, 0.0);
    FibreList list;
    list.add(elastic, 2.0, 0.5, -0.25);
    list.add(elastic, 6.0, -1.5, 0.75);
    FiberSectionGJ section(1, list.size(), list.data(), 5.0);
    section.setTrialSectionDeformation(vec({0.01, 0.002, 0.0, 0.0}));
    // Centroid y = (0.5*2 - 1.5*6)/8 = -1; strains 0.01 - 1.5*0.002 and 0.01 + 0.5*0.002.
    EXPECT_EQ(section.getNumFibers(), 2);
    EXPECT_EQ(section.getNumOutput(), 4);
    const std::vector<float> out = section.getFiberOutput();
    const std::vector<float> expected = {0.007f, 0.7f, 0.011f, 1.1f};
    ASSERT_EQ(out.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(section.getFibersLocation(), (std::vector<float>{0.5f, -0.25f, -1.5f, 0.75f}));
    EXPECT_EQ(section.getFibersCrossSectionArea(), (std::vector<float>{2.0f, 6.0f}));
    EXPECT_DOUBLE_EQ(section.getSectionArea(), 8.0);

    section.commitState();  // the elastic material counts its strain energy when committed
    const double se = (2.0 * list.fibres[0]->getMaterial()->getFiberEnergyDensity_SE_Incr() +
                       6.0 * list.fibres[1]->getMaterial()->getFiberEnergyDensity_SE_Incr()) /
                      8.0;
    (void)se;  // the fibres of the list are not those of the section: compare with the copies' own
    const double a = 0.5 * 100.0 * 0.007 * 0.007, c = 0.5 * 100.0 * 0.011 * 0.011;
    EXPECT_NEAR(section.getSectionEnergyDensity_SE_Incr(), (2.0 * a + 6.0 * c) / 8.0, 1e-15);

    // The elastic torsion stores 1/2 GJ e3^2 per unit length: a twist of
    // 0.02 on the fibres as they stand adds 1/2 x 5 x 0.02^2 = 1e-3, over
    // the area, 8; untwisting gives it back; the input work is the same.
    for (const double twist : {0.02, 0.0}) {
        section.setTrialSectionDeformation(vec({0.01, 0.002, 0.0, twist}));
        section.commitState();
        const double torsion = (twist != 0.0 ? 1.0 : -1.0) * 1e-3 / 8.0;
        EXPECT_NEAR(section.getSectionEnergyDensity_SE_Incr(), torsion, 1e-15) << twist;
        EXPECT_NEAR(section.getSectionEnergyDensity_IW_Incr(), torsion, 1e-15) << twist;
        EXPECT_EQ(section.getSectionEnergyDensity_PD_Incr(), 0.0);
    }

    std::ostringstream printed;
    section.Print(printed, 0);
    EXPECT_NE(printed.str().find("\tCentroid: (-1, 0.5)\n"), std::string::npos) << printed.str();
    EXPECT_NE(printed.str().find("\tSection code: 2 1 4 6 \n"), std::string::npos) << printed.str();
}

// A fibre of a material that counts no energies (steel01) makes the
// section's energies unknown, NaN, as a truss of that material writes them:
// summed as 0, a cantilever of steel01 fibres under a tip force and a torque
// told 1.5 J, the torsion's alone, where the bending stores 56.25 J more. A
// section whose every fibre counts them is unchanged (above).
TEST(FiberSections, AFibreThatCountsNoEnergyLeavesTheSectionsEnergiesUnknown) {
    ElasticMaterial elastic(1, 100.0, 0.0);
    Steel01 steel(2, 250e6, 200e9, 0.01, 0.0, 1.0, 0.0, 1.0);
    EXPECT_TRUE(elastic.countsFiberEnergy());
    EXPECT_FALSE(steel.countsFiberEnergy());
    FibreList list;
    list.add(elastic, 2.0, 0.5, -0.25);
    list.add(steel, 6.0, -1.5, 0.75);
    FiberSectionGJ section(1, list.size(), list.data(), 5.0);
    section.setTrialSectionDeformation(vec({1e-4, 2e-5, 0.0, 0.02}));
    section.commitState();
    EXPECT_TRUE(std::isnan(section.getSectionEnergyDensity_SE_Incr()));
    EXPECT_TRUE(std::isnan(section.getSectionEnergyDensity_IW_Incr()));
    EXPECT_TRUE(std::isnan(section.getSectionEnergyDensity_PF_Incr()));
    EXPECT_TRUE(std::isnan(section.getSectionEnergyDensity_PD_Incr()));
}

// A copy has materials of its own: driving it leaves the original where it
// was (each material's copy starts as the material's class says).
TEST(FiberSections, CopyIsIndependent) {
    Steel02 steel = steel02();
    FibreList list;
    scattered(list, steel);
    FiberSectionGJ section(4, list.size(), list.data(), 5.0);
    FiberSectionGJ untouched(5, list.size(), list.data(), 5.0);
    std::unique_ptr<SectionForceDeformation> copy(section.getCopy());
    EXPECT_EQ(copy->getTag(), 4);
    EXPECT_EQ(copy->getClassTag(), FiberSectionGJ::classTag);
    drive(*copy, cycle());
    const Vector e = vec({0.1 * eps, -7 * eps, 3 * eps, 0.0});
    section.setTrialSectionDeformation(e);
    untouched.setTrialSectionDeformation(e);
    copy->setTrialSectionDeformation(e);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(section.getStressResultant()(i), untouched.getStressResultant()(i)) << i;
        EXPECT_NE(copy->getStressResultant()(i), untouched.getStressResultant()(i)) << i;
    }
}

TEST_F(FibreSectionRecords, CycledSectionComesBackWithTheSameNextTrial) {
    Steel02 steel = steel02();
    FibreList list;
    scattered(list, steel);
    FiberSectionGJ section(6, list.size(), list.data(), 5.0);
    drive(section, cycle());
    drive(section, {vec({0.0, 0.0, 0.0, 0.004})});  // committed twist 0.004
    FiberSectionGJ back;
    EXPECT_EQ(back.getTorsionalStiffness(), 1.0);
    roundTrip(section, back);
    EXPECT_EQ(back.getTag(), 6);
    EXPECT_EQ(back.getNumFibers(), list.size());
    EXPECT_EQ(back.getTorsionalStiffness(), 5.0);
    const Vector e = vec({0.2 * eps, 9 * eps, -5 * eps, 0.003});
    section.setTrialSectionDeformation(e);
    back.setTrialSectionDeformation(e);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back.getStressResultant()(i), section.getStressResultant()(i)) << i;
    EXPECT_EQ(back.getFibersLocation(), section.getFibersLocation());

    // The record keeps the committed twist after (tag, n, GJ, 0), and -y:
    // the first triple follows the 5 doubles and the table.
    const auto content = bytes();
    ByteReader r{content};
    EXPECT_EQ(r.i32(), 5);
    r.i32();
    EXPECT_EQ(r.f64(), 6);
    EXPECT_EQ(r.f64(), list.size());
    EXPECT_EQ(r.f64(), 5.0);
    r.f64();
    EXPECT_EQ(r.f64(), 0.004);
    EXPECT_EQ(r.u64(), 2u * list.size());
    for (int i = 0; i < 2 * list.size(); ++i) r.i32();
    EXPECT_EQ(r.i32(), 3 * list.size());
    r.i32();
    double y, z;
    list.fibres[0]->getFiberLocation(y, z);
    EXPECT_EQ(r.f64(), -y);
    EXPECT_EQ(r.f64(), z);
}

TEST_F(FibreSectionRecords, EmptySectionWritesFiveDoubles) {
    FiberSectionGJ empty(3, 0, nullptr, 7.0);
    FiberSectionGJ back;
    roundTrip(empty, back);
    EXPECT_EQ(bytes().size(), 8u + 5u * 8u);
    EXPECT_EQ(back.getTorsionalStiffness(), 7.0);
    EXPECT_EQ(back.getNumFibers(), 0);
}

TEST_F(FibreSectionRecords, MaterialTheBrokerCannotMakeFailsTheRead) {
    Unknown unknown;
    FibreList list;
    list.add(unknown, 1.0, 0.0, 0.0);
    FiberSectionGJ section(3, list.size(), list.data(), 7.0);
    write([&](Channel& out) { ASSERT_EQ(section.sendSelf(0, out), 0); });
    FiberSectionGJ back;
    testing::internal::CaptureStderr();
    Serialization_input_Channel in(file);
    EXPECT_LT(back.receiveSelf(0, in, the_serialize_broker), 0);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("no UniaxialMaterial type exists for class tag"), std::string::npos) << printed;
    EXPECT_EQ(back.getNumFibers(), 0);
    EXPECT_EQ(back.setTrialSectionDeformation(vec({1, 1, 1, 1})), 0);
}

TEST_F(FibreSectionRecords, FibreCountTheFileCannotHoldIsRefused) {
    write([&](Channel& out) { out.sendVector(0, 0, vec({3, 1e8, 7.0, 0})); });
    FiberSectionGJ back;
    testing::internal::CaptureStderr();
    Serialization_input_Channel in(file);
    EXPECT_LT(back.receiveSelf(0, in, the_serialize_broker), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(back.getNumFibers(), 0);
}

// ---------------------------------------------------------------- the section without torsion

TEST(FiberSection3d, GrowsByDoublingFromAtLeastOne) {
    ElasticMaterial elastic(1, 1.0, 0.0);
    UniaxialFiber3d fibre(1, elastic, 1.0, vec({0.0, 0.0}));
    FiberSection3d empty;
    ASSERT_EQ(empty.addFiber(fibre), 0);
    EXPECT_GE(empty.getFiberCapacity(), 1);

    FiberSection3d section(1, 3);
    EXPECT_EQ(section.getFiberCapacity(), 3);
    for (int i = 0; i < 3; ++i) section.addFiber(fibre);
    EXPECT_EQ(section.getFiberCapacity(), 3);
    section.addFiber(fibre);
    EXPECT_EQ(section.getFiberCapacity(), 6);
}

// More fibres than any fixed scratch size, and a state update of all.
TEST(FiberSection3d, TakesManyFibres) {
    ElasticMaterial elastic(1, 3.0, 0.0);
    UniaxialFiber3d fibre(1, elastic, 0.5, vec({1.0, 2.0}));
    FiberSection3d section;
    for (int i = 0; i < 12000; ++i) section.addFiber(fibre);
    section.setTrialSectionDeformation(vec({1.0, 0.0, 0.0}));
    EXPECT_DOUBLE_EQ(section.getSectionTangent()(0, 0), 3.0 * 0.5 * 12000);
    EXPECT_DOUBLE_EQ(section.getStressResultant()(0), 3.0 * 0.5 * 12000);
}

namespace {
// Two points at (+-1, 0.5) with weights 2 and 3, whatever the fibres say.
class TwoPoints : public SectionIntegration {
public:
    SectionIntegration* getCopy() override { return new TwoPoints(); }
    void fillFiberLocations(int n, double* y, double* z) override {
        for (int i = 0; i < n; ++i) {
            y[i] = i == 0 ? 1.0 : -1.0;
            z[i] = 0.5;
        }
    }
    void fillFiberWeights(int n, double* w) override {
        for (int i = 0; i < n; ++i) w[i] = i == 0 ? 2.0 : 3.0;
    }
};
}  // namespace

TEST(FiberSection3d, IntegrationPointsAreUsedForEveryUpdate) {
    ElasticMaterial elastic(1, 1.0, 0.0);
    UniaxialMaterial* materials[] = {&elastic, &elastic};
    TwoPoints points;
    FiberSection3d section(1, 2, materials, points);
    std::unique_ptr<SectionForceDeformation> copy(section.getCopy());
    for (SectionForceDeformation* s : {static_cast<SectionForceDeformation*>(&section), copy.get()}) {
        s->setTrialSectionDeformation(vec({0.0, 1.0, 0.0}));
        // Centroid y = (2 - 3)/5 = -0.2; du = -(y + 0.2): -1.2 and 0.8.
        const Matrix& k = s->getSectionTangent();
        EXPECT_NEAR(k(0, 0), 5.0, 1e-15);
        EXPECT_NEAR(k(1, 1), 2.0 * 1.44 + 3.0 * 0.64, 1e-14);
        EXPECT_NEAR(k(0, 1), 2.0 * -1.2 + 3.0 * 0.8, 1e-14);
        EXPECT_NEAR(k(2, 2), 0.0, 1e-15);
    }
}

TEST(FiberSection3d, PrintFlagTwoAndNoRecord) {
    ElasticMaterial elastic(1, 1.0, 0.0);
    FibreList list;
    list.add(elastic, 1.0, 0.5, 0.25);
    list.add(elastic, 2.0, -0.5, 0.25);
    FiberSection3d section(1, list.size(), list.data());
    std::ostringstream printed;
    section.Print(printed, 2);
    EXPECT_EQ(printed.str(), "0.5 0.25 1 0 0\n-0.5 0.25 2 0 0\n");

    testing::internal::CaptureStderr();
    const std::string file = testing::TempDir() + "fibersection3d_record.bin";
    {
        Serialization_output_Channel out(file);
        EXPECT_EQ(section.sendSelf(0, out), -1);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("FiberSection3d::sendSelf"), std::string::npos);
    std::filesystem::remove(file);
}

// A fibre of a material that holds less of the section than the others and
// lies farther outside their box than twice the box's size is named; bars
// inside or at the edge of a concrete, the steel of a composite girder below
// its slab and a section of one material are not.
TEST(FiberSectionGJ, NamesAFibreFarOutsideTheFibresOfTheOtherMaterials) {
    ElasticMaterial concrete(1, 30e9, 0.0), steel(2, 200e9, 0.0);
    struct Case {
        const char* what;
        std::function<void(FibreList&)> fibres;
        const char* named;  // the start of the text, or null for none
    } cases[] = {
        {"bars inside a 0.3 x 0.5 concrete",
         [&](FibreList& f) {
             f.rectangle(concrete, 0.3, 0.5, 10, 6);
             f.add(steel, 9.4e-4, 0.2, 0.0);
             f.add(steel, 9.4e-4, -0.2, 0.0);
         },
         nullptr},
        {"a bar without cover, beyond the outermost concrete fibres",
         [&](FibreList& f) {
             f.rectangle(concrete, 0.3, 0.5, 10, 6);
             f.add(steel, 9.4e-4, 0.25, 0.15);
         },
         nullptr},
        {"a bar at 2 m, typed for 0.2 m",
         [&](FibreList& f) {
             f.rectangle(concrete, 0.3, 0.5, 10, 6);
             f.add(steel, 9.4e-4, -0.2, 0.0);
             f.add(steel, 9.4e-4, 2.0, 0.0);
         },
         "fibre 62 (in the order added) of material # 2 at (y, z) = (2, 0) m lies 1.775 m outside"},
        {"a bar at 200 m (mm typed as m)",
         [&](FibreList& f) {
             f.add(steel, 9.4e-4, 200.0, 0.0);
             f.rectangle(concrete, 0.3, 0.5, 10, 6);
         },
         "fibre 1 (in the order added) of material # 2 at (y, z) = (200, 0) m"},
        {"a steel girder 1.5 m deep below a 2 m slab",
         [&](FibreList& f) {
             f.rectangle(concrete, 2.0, 0.2, 2, 10, 0.1, 0.0);
             f.rectangle(steel, 0.02, 1.5, 15, 1, -0.75, 0.0);
         },
         nullptr},
        {"one material", [&](FibreList& f) { f.rectangle(steel, 0.3, 0.5, 2, 2); f.add(steel, 1e-4, 9.0, 0.0); },
         nullptr},
    };
    for (const Case& c : cases) {
        FibreList list;
        c.fibres(list);
        FiberSectionGJ section(1, list.size(), list.data(), 1e6);
        const std::string found = section.outlyingFibre();
        if (c.named == nullptr)
            EXPECT_EQ(found, "") << c.what;
        else
            EXPECT_EQ(found.rfind(c.named, 0), 0u) << c.what << ": " << found;
    }
}

// Fibres on one line give the section no bending stiffness about that line
// (each fibre adds E A d^2, d its distance from it): what is missing is named
// by where the fibres lie; fibres spread in y and z miss nothing.
TEST(FiberSections, FibresOnOneLineNameTheBendingTheyMiss) {
    ElasticMaterial unit(1, 2.0, 0.0);
    struct Row {
        std::vector<std::array<double, 3>> fibres;  // y, z, A
        const char* missing;                        // empty: none
    };
    const Row rows[] = {
        {{{{0, 0.1, 1e-3}}, {{0, -0.1, 1e-3}}}, "its 2 fibres all lie on the line y = 0 m, so it has no bending stiffness about its z axis"},
        {{{{0.1, 0.2, 1e-3}}}, "its one fibre lies at (y, z) = (0.1, 0.2) m, so it has no bending stiffness about either axis"},
        {{{{-0.2, 0.05, 1e-3}}, {{0, 0.05, 2e-3}}, {{0.3, 0.05, 1e-3}}}, "its 3 fibres all lie on the line z = 0.05 m, so it has no bending stiffness about its y axis"},
        {{{{0, 0, 1e-3}}, {{0.1, 0.1, 1e-3}}, {{0.2, 0.2, 1e-3}}}, "its 3 fibres all lie on one line, through (y, z) = (0.1, 0.1) m along (0.707107, 0.707107), so it has no bending stiffness about that line"},
        {{{{0.2, 0.1, 1e-3}}, {{0.2, -0.1, 1e-3}}, {{-0.2, 0.1, 1e-3}}, {{-0.2, -0.1, 1e-3}}}, ""},
        {{}, ""},
    };
    for (const Row& r : rows) {
        FiberSectionGJ section(1, 0, nullptr, 10.0);
        for (const auto& f : r.fibres) {
            Vector p = vec({f[0], f[1]});
            UniaxialFiber3d fibre(1, unit, f[2], p);
            ASSERT_EQ(section.addFiber(fibre), 0);
        }
        EXPECT_EQ(section.missingBending(), r.missing);
    }
}
