// The shell sections: the elastic membrane-plate and plate sections against
// their closed forms, the layered and the membrane-plate fibre sections
// against the thickness integrals of their points worked out by hand, their
// copies and restart records.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../domain/TestSpring.h"
#include "../../domain/restart_files.h"
#include "../planestress/PlaneStressPoints.h"
#include "ElasticPlateFibre.h"
#include "domain/LoadPattern.h"
#include "domain/patterns/LinearSeries.h"
#include "materials/planestress/PlaneStressLayeredMaterial.h"
#include "materials/planestress/PlaneStressRebarMaterial.h"
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"
#include "materials/sections/ElasticMembranePlateSection.h"
#include "restart/RestartFile.h"
#include "materials/sections/ElasticPlateSection.h"
#include "materials/sections/LayeredShellFiberSection.h"
#include "materials/sections/MembranePlateFiberSection.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "numerics/ID.h"

namespace {

constexpr double Ec = 30e9, nu = 0.2;
// Returned by value, so each test starts from an undamaged point. With 3e6 and 30e9 the tensile
// strength is reached at a strain of about 1e-4.
PlasticDamageConcretePlaneStress concrete() { return {1, Ec, nu, 3e6, 30e6, 0.1, 0.5, 2.0, 0.75}; }

// Eight entries are read in the order of three membrane strains, three curvatures and two
// transverse shears. The plate section takes the last five in the same order.
Vector deformation(std::initializer_list<double> values) { return vec(values); }

// Entry (r, c) of a against b with a relative tolerance on b's largest entry.
void expectMatrixNear(const Matrix& a, const Matrix& b, double relative, const std::string& what) {
    // The tolerance is one absolute number for the whole matrix, so entries expected to be 0 get
    // room for rounding too. With a largest entry of 64/3 and 1e-15 it is about 2e-14. For an
    // expected matrix of zeros it would be 0.
    const double tol = relative * maxAbs(b);
    for (int r = 0; r < b.rowCount(); ++r)
        for (int c = 0; c < b.columnCount(); ++c)
            EXPECT_NEAR(a(r, c), b(r, c), tol) << what << " (" << r << "," << c << ")";
}

// The broker makes the test's plate-fibre point while the fixture lives.
class ShellRecords : public RestartFileTest {
protected:
    // The base fixture is set up first. Sections that read a record ask the broker for their
    // fibres by class tag, so the entry must be there before a test restores one.
    void SetUp() override {
        RestartFileTest::SetUp();
        BrokerEntries<NDMaterial>::add(ElasticPlateFibre::classTag,
                                       []() -> NDMaterial* { return new ElasticPlateFibre(); });
    }
    // Undone in the reverse order of SetUp. The broker entry is global, and leaving it would let
    // later tests in the same process make this point.
    void TearDown() override {
        BrokerEntries<NDMaterial>::remove(ElasticPlateFibre::classTag);
        RestartFileTest::TearDown();
    }
};

}  // namespace

// ---------------------------------------------------------------- elastic sections

TEST(ElasticShellSections, MembranePlateStiffnessIsTheClosedForm) {
    // The second case worked out: E h / (1 - nu²) = 20 / 0.9375 = 64/3, and nu times that is 16/3.
    // The shear modulus is 80, which gives 80 x 0.1 = 8 in plane and 5/6 of it, 20/3, across the
    // thickness. The bending stiffness D is 200 x 0.001 / (12 x 0.9375) = 4/225, and the twisting
    // entry is D (1 - nu) / 2 = 1/150. The bending block is negative by this section's sign
    // convention.
    const struct {
        double E, nu, h;
        std::vector<std::vector<double>> entries;  // (row, column, value), the rest 0
    } cases[] = {
        {1.0, 0.0, 1.0,
         {{0, 0, 1.0}, {1, 1, 1.0}, {2, 2, 0.5}, {3, 3, -1.0 / 12}, {4, 4, -1.0 / 12}, {5, 5, -1.0 / 24},
          {6, 6, 5.0 / 12}, {7, 7, 5.0 / 12}}},
        {200.0, 0.25, 0.1,
         {{0, 0, 64.0 / 3}, {1, 1, 64.0 / 3}, {0, 1, 16.0 / 3}, {1, 0, 16.0 / 3}, {2, 2, 8.0}, {3, 3, -4.0 / 225},
          {4, 4, -4.0 / 225}, {3, 4, -1.0 / 225}, {4, 3, -1.0 / 225}, {5, 5, -1.0 / 150}, {6, 6, 20.0 / 3},
          {7, 7, 20.0 / 3}}},
    };
    for (const auto& c : cases) {
        ElasticMembranePlateSection section(1, c.E, c.nu, c.h, 2500.0);
        Matrix expected(8, 8);
        // Row and column are stored as doubles beside the value, so they are cast back to indices
        // here.
        for (const auto& e : c.entries) expected(static_cast<int>(e[0]), static_cast<int>(e[1])) = e[2];
        // Asked before a deformation is set: the stiffness of an elastic section does not depend
        // on its state.
        expectMatrixNear(section.getSectionTangent(), expected, 1e-15, "E = " + std::to_string(c.E));
        expectMatrixNear(section.getInitialTangent(), expected, 1e-15, "initial");

        // Resultants: the stiffness times the deformation.
        const Vector e = deformation({1e-3, -2e-3, 3e-3, 0.4, -0.5, 0.6, 2e-3, -1e-3});
        section.setTrialSectionDeformation(e);
        const Vector& s = section.getStressResultant();
        for (int r = 0; r < 8; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 8; ++k) sum += expected(r, k) * e(k);
            // The resultants grow with E, so the tolerance does as well: 2e-12 for E = 200.
            EXPECT_NEAR(s(r), sum, 1e-14 * c.E) << r;
        }
    }
    // A curvature 11 alone: M11 = -D, M22 = -nu D, nothing else.
    ElasticMembranePlateSection section(1, 200.0, 0.25, 0.1, 0.0);
    section.setTrialSectionDeformation(deformation({0, 0, 0, 1, 0, 0, 0, 0}));
    const Vector& s = section.getStressResultant();
    for (int r = 0; r < 8; ++r)
        EXPECT_NEAR(s(r), r == 3 ? -4.0 / 225 : r == 4 ? -1.0 / 225 : 0.0, 1e-16) << r;
}

TEST(ElasticShellSections, PlateSectionIsTheBendingAndShearBlock) {
    ElasticMembranePlateSection full(1, 31e9, 0.17, 0.35, 2400.0);
    ElasticPlateSection plate(2, 31e9, 0.17, 0.35);
    // The membrane strains are nonzero on purpose. The plate section has no such entries, so equal
    // moments also show that the membrane part does not leak into bending.
    const Vector e = deformation({1e-4, 2e-4, -3e-4, 0.01, -0.02, 0.015, 1e-3, 2e-3});
    full.setTrialSectionDeformation(e);
    plate.setTrialSectionDeformation(deformation({0.01, -0.02, 0.015, 1e-3, 2e-3}));
    const Matrix& k8 = full.getSectionTangent();
    const Matrix& k5 = plate.getSectionTangent();
    // Entry (r, c) of the plate is entry (3 + r, 3 + c) of the full section. Equality is exact, so
    // both classes have to form these terms with the same arithmetic; reordering the factors in
    // one of them may change the last bit and fail here.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(k5(r, c), k8(3 + r, 3 + c)) << r << c;
    const Vector& s8 = full.getStressResultant();
    const Vector& s5 = plate.getStressResultant();
    for (int r = 0; r < 5; ++r) EXPECT_EQ(s5(r), s8(3 + r)) << r;
    EXPECT_EQ(plate.getRho(), 0.0);
    EXPECT_EQ(plate.getOrder(), 5);
    EXPECT_EQ(full.getOrder(), 8);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(plate.getType()(i), 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(full.getType()(i), 0);
}

TEST(ElasticShellSections, MassPerAreaCopiesAndState) {
    ElasticMembranePlateSection section(4, 30e9, 0.2, 0.2, 2500.0);
    // Mass per area, not per volume: 2500 x 0.2 = 500. The printed text below shows the density as
    // it was given.
    EXPECT_DOUBLE_EQ(section.getRho(), 500.0);
    std::ostringstream printed;
    section.Print(printed);
    EXPECT_NE(printed.str().find("  Density rho = 2500\n"), std::string::npos) << printed.str();

    const Vector e = deformation({1e-4, 0, 0, 0.01, 0, 0, 0, 0});
    section.setTrialSectionDeformation(e);
    std::unique_ptr<SectionForceDeformation> copy(section.getCopy());
    EXPECT_DOUBLE_EQ(copy->getRho(), 500.0);
    EXPECT_EQ(copy->getTag(), 4);
    // Copied into a vector of its own, as the later calls on the section are compared with this
    // first answer.
    const Vector first(section.getStressResultant());
    // The copy was given no deformation of its own, so equal resultants show that getCopy carries
    // the trial deformation along.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(copy->getStressResultant()(i), first(i));
    section.commitState();
    // For this elastic section going back to the start does not clear the trial deformation; the
    // resultants stay what they were.
    section.revertToStart();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(section.getStressResultant()(i), first(i));
}

// ---------------------------------------------------------------- layered section

TEST(LayeredShellSection, EqualLayersOfConcreteGiveTheThicknessIntegrals) {
    const double h = 0.3, shear = 4e9;
    const Matrix D = planeStressD(Ec, nu);
    // One layer is the special case without bending stiffness. The others approach the full
    // thickness integral as N grows.
    for (int N : {1, 2, 3, 10}) {
        // The inner loops below use the name c for a column index, which hides this material
        // there.
        auto c = concrete();
        std::vector<double> t(N, h / N);
        // The same material object is passed for each of the N layers, which makes the section
        // uniform through its thickness.
        std::vector<NDMaterial*> layers(N, &c);
        LayeredShellFiberSection section(1, N, t.data(), shear, layers.data());
        // Small membrane strains and curvatures: every layer below its thresholds.
        const Vector e = deformation({2e-5, -1e-5, 1.5e-5, 1e-4, 2e-4, -1e-4, 3e-4, -2e-4});
        // At N = 10 the outermost layer middle is 0.135 from the mid-surface, so strain 11 reaches
        // 2e-5 + 0.135 x 1e-4 = 3.35e-5, about a third of the strain of 1e-4 at which the concrete
        // would crack.
        ASSERT_EQ(section.setTrialSectionDeformation(e), 0);
        // Each layer is sampled once, at its middle, so the sum of t z² falls short of h³/12 by
        // the factor 1 - 1/N². For N = 2 the middles lie at ±0.075 with t = 0.15, which gives 2 x
        // 0.15 x 0.075² = 0.0016875 = 0.75 x 0.00225. The minus sign follows the section's
        // convention for moments.
        const double bend = -(h * h * h / 12) * (1.0 - 1.0 / (N * N));
        const Matrix& k = section.getSectionTangent();
        const std::string name = std::to_string(N) + " layers";
        Matrix membrane(3, 3), bending(3, 3), coupling(3, 3), expectedMembrane(3, 3), expectedBending(3, 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                membrane(r, c) = k(r, c);
                bending(r, c) = k(3 + r, 3 + c);
                coupling(r, c) = k(r, 3 + c);
                expectedMembrane(r, c) = h * D(r, c) * (1 + 1e-12);
                expectedBending(r, c) = bend * D(r, c) * (1 + 1e-12);
                // The coupling blocks sum t z D. Layers at +z and -z cancel in this symmetric
                // stack, so both blocks vanish to rounding, measured against h² times the largest
                // entry of D.
                EXPECT_NEAR(k(3 + r, c), k(r, 3 + c), 1e-12 * h * h * maxAbs(D)) << name;
                EXPECT_NEAR(coupling(r, c), 0.0, 1e-12 * h * h * maxAbs(D)) << name;
            }
        expectMatrixNear(membrane, expectedMembrane, 1e-12, name + " membrane");
        // With one layer at the mid-surface the expected bending block is zero, and a tolerance
        // relative to it would be zero too. That case is therefore measured against h³ times the
        // largest entry of D.
        if (N > 1) expectMatrixNear(bending, expectedBending, 1e-12, name + " bending");
        else EXPECT_LT(maxAbs(bending), 1e-12 * h * h * h * maxAbs(D)) << name;
        // Rows and columns 6 and 7 hold the given shear stiffness on the diagonal and exact zeros
        // elsewhere, since the layers contribute nothing to them.
        for (int i = 0; i < 8; ++i)
            for (int j = 6; j < 8; ++j) {
                EXPECT_EQ(k(i, j), i == j ? shear : 0.0) << name;
                EXPECT_EQ(k(j, i), i == j ? shear : 0.0) << name;
            }
        // Resultants: h D e_m and bend D kappa, the shear stiffness on e6, e7.
        const Vector& s = section.getStressResultant();
        for (int r = 0; r < 3; ++r) {
            double n = 0.0, m = 0.0;
            for (int c = 0; c < 3; ++c) {
                n += h * D(r, c) * e(c);
                m += bend * D(r, c) * e(3 + c);
            }
            // The tolerance follows the size of the largest membrane term, h times D times the
            // strain 2e-5; the moments use h³ and the curvature 2e-4 in the same way.
            EXPECT_NEAR(s(r), n, 1e-12 * std::fabs(h * maxAbs(D) * 2e-5)) << name;
            EXPECT_NEAR(s(3 + r), m, 1e-12 * h * h * h * maxAbs(D) * 2e-4) << name;
        }
        EXPECT_EQ(s(6), shear * 3e-4);
        EXPECT_EQ(s(7), shear * -2e-4);
    }
}

TEST(LayeredShellSection, LayerPositionsWeightsAndHeights) {
    ElasticMaterial steel(2, 200e9, 0.0);
    PlaneStressRebarMaterial bars(3, steel, 0.0);
    auto c = concrete();
    // The concrete appears twice around the bars, so the stack is symmetric and its middle layer
    // lies on the mid-surface.
    NDMaterial* layers[3] = {&c, &bars, &c};
    const double t[3] = {0.1, 0.2, 0.1};
    LayeredShellFiberSection section(5, 3, t, 1e9, layers);
    EXPECT_DOUBLE_EQ(section.getThickness(), 0.4);
    // Positions and weights are measured in half thicknesses, here 0.2. The first layer's middle
    // is at -0.15, so its position is -0.15 / 0.2 = -0.75 and its weight 0.1 / 0.2 = 0.5. The
    // weights add up to 2.
    const double positions[3] = {-0.75, 0.0, 0.75}, weights[3] = {0.5, 1.0, 0.5}, heights[3] = {-0.15, 0.0, 0.15};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(section.getPosition(i), positions[i], 1e-15) << i;
        EXPECT_NEAR(section.getWeight(i), weights[i], 1e-15) << i;
        EXPECT_NEAR(section.getHeight(i), heights[i], 1e-15) << i;
    }
    // The transverse shears do not reach the layers; a curvature does.
    section.setTrialSectionDeformation(deformation({0, 0, 0, 1e-3, 0, 0, 1.0, 1.0}));
    // A layer's strain is the membrane strain minus height times curvature: 0 - (-0.15) x 1e-3 =
    // 1.5e-4. A positive curvature therefore stretches the layers at negative height.
    EXPECT_NEAR(section.getLayer(0)->getStrain()(0), 0.15e-3, 1e-18);
    // At height 0 the curvature has no effect, so an exact zero here shows that the two shears of
    // 1.0 were kept away from the layer.
    EXPECT_EQ(section.getLayer(1)->getStrain().Norm(), 0.0);
    EXPECT_EQ(section.getStressResultant()(6), 1e9);

    // A copy carries the trial deformation and the same layers.
    std::unique_ptr<SectionForceDeformation> copy(section.getCopy());
    auto& other = static_cast<LayeredShellFiberSection&>(*copy);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(other.getSectionDeformation()(i), section.getSectionDeformation()(i));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(other.getPosition(i), positions[i], 1e-15);
        EXPECT_NEAR(other.getWeight(i), weights[i], 1e-15);
        // The copy must own separate layer objects; otherwise loading one section would change the
        // state of the other.
        EXPECT_NE(other.getLayer(i), section.getLayer(i));
    }
    std::ostringstream printed;
    section.Print(printed);
    // Print counts the layers from 1, so this is the layer with index 1.
    EXPECT_NE(printed.str().find("Layer 2, thickness h = 0.2\n"), std::string::npos) << printed.str();
}

// ---------------------------------------------------------------- membrane-plate fibre section

TEST(MembranePlateFiberSection, ElasticFibresGiveTheElasticSectionUpToTheRulesLiterals) {
    const double E = 31e9, v = 0.2, h = 0.25, rho = 2400.0;
    ElasticPlateFibre point(1, E, v, rho);
    MembranePlateFiberSection section(2, h, point);
    ElasticMembranePlateSection elastic(3, E, v, h, rho);
    const Vector e = deformation({1e-4, -2e-4, 5e-5, 1e-3, 2e-3, -1e-3, 4e-4, -3e-4});
    // Both sections get the same deformation, so the resultants can be compared entry by entry
    // with the same factors as the tangents.
    section.setTrialSectionDeformation(e);
    elastic.setTrialSectionDeformation(e);
    const Matrix& k = section.getSectionTangent();
    const Matrix ke(elastic.getSectionTangent());
    // The fibres sit at the points of the five-point Lobatto rule, written with a limited number
    // of digits: sqrt(3/7) stands as 0.65465367. The rounded literals leave the integrals a little
    // short. The weights add up to 1.9999999999 instead of 2, so membrane and shear terms are
    // 0.99999999995 of the closed form, and bending, which also uses the squared positions, is
    // 0.9999999984288229 of it.
    const double membrane = 0.99999999995, bending = 0.9999999984288229;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // Rows and columns 3 to 5 form the bending block; the membrane and transverse shear
            // entries share the other factor.
            const bool bend = r >= 3 && r < 6 && c >= 3 && c < 6;
            const double factor = bend ? bending : membrane;
            // 1e-12 of each entry; the entries that are 0 to rounding.
            const double tol = ke(r, c) != 0.0 ? 1e-12 * std::fabs(ke(r, c)) : 1e-15 * maxAbs(ke);
            EXPECT_NEAR(k(r, c), factor * ke(r, c), tol) << r << "," << c;
        }
    const Vector& s = section.getStressResultant();
    const Vector se(elastic.getStressResultant());
    for (int r = 0; r < 8; ++r) {
        const double factor = r >= 3 && r < 6 ? bending : membrane;
        EXPECT_NEAR(s(r), factor * se(r), 1e-12 * std::fabs(se(r))) << r;
    }
    // The mass is summed over the fibres with the same weights, so it is short by the membrane
    // factor as well.
    EXPECT_NEAR(section.getRho(), membrane * h * rho, 1e-12 * h * rho);

    // The point strains of a curvature and of a transverse shear alone.
    section.setTrialSectionDeformation(deformation({0, 0, 0, 1, 0, 0, 0, 0}));
    // Under a unit curvature the strain 11 runs from +h/2 = 0.125 at fibre 0 to -0.125 at fibre 4.
    // The order fixes which face fibre 0 lies on.
    const double first[5] = {h / 2, h * 0.65465367 / 2, 0.0, -h * 0.65465367 / 2, -h / 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(section.getFibre(i)->getStrain()(0), first[i], 1e-16) << i;
        for (int j = 1; j < 5; ++j) EXPECT_EQ(section.getFibre(i)->getStrain()(j), 0.0);
    }
    // Entry 6 of the deformation reaches entry 3 of the point strain, equal through the thickness
    // and scaled by root56. This goes with the factor 5/6 on the transverse shear stiffness of the
    // closed form.
    section.setTrialSectionDeformation(deformation({0, 0, 0, 0, 0, 0, 1, 0}));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(section.getFibre(i)->getStrain()(j), j == 3 ? MembranePlateFiberSection::root56 : 0.0);
}

TEST(MembranePlateFiberSection, CopyTakesFibreZeroFiveTimes) {
    ElasticPlateFibre point(1, 31e9, 0.2, 2400.0);
    MembranePlateFiberSection section(2, 0.25, point);
    section.setTrialSectionDeformation(deformation({0, 0, 0, 1, 0, 0, 0, 0}));
    std::unique_ptr<SectionForceDeformation> copy(section.getCopy());
    auto& other = static_cast<MembranePlateFiberSection&>(*copy);
    // The copy is not a snapshot of the section. Its deformation starts at zero, while its five
    // fibres repeat the state of fibre 0, strain 0.125 in this test, even where the original fibre
    // 4 has -0.125. Code that needs current answers from the copy should set a trial deformation
    // first.
    EXPECT_EQ(other.getSectionDeformation().Norm(), 0.0);
    EXPECT_EQ(other.getThickness(), 0.25);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(other.getFibre(i)->getStrain()(0), section.getFibre(0)->getStrain()(0)) << i;
}

// ---------------------------------------------------------------- records

TEST_F(ShellRecords, ElasticSectionsComeBackWhole) {
    ElasticMembranePlateSection membrane(7, 31e9, 0.2, 0.3, 2400.0);
    ElasticPlateSection plate(8, 31e9, 0.2, 0.3);
    const Vector e = deformation({1e-4, 2e-4, 3e-4, 1e-3, 2e-3, 3e-3, 4e-4, 5e-4});
    SectionForceDeformation* sent[2] = {&membrane, &plate};
    for (SectionForceDeformation* s : sent) {
        // A blank object is made from the class tag alone, so the tag, stiffness, thickness and
        // density must come from the record.
        std::unique_ptr<SectionForceDeformation> back(the_serialize_broker.getNewSection(s->getClassTag()));
        ASSERT_NE(back, nullptr) << s->getClassTag();
        roundTrip(*s, *back);
        EXPECT_EQ(back->getTag(), s->getTag());
        EXPECT_EQ(back->getRho(), s->getRho());
        const int n = s->getOrder();
        Vector part(n);
        // For the plate n is 5 and the index starts at 3, which skips the membrane strains; for
        // the full section it starts at 0.
        for (int i = 0; i < n; ++i) part(i) = e(8 - n + i);
        s->setTrialSectionDeformation(part);
        // Both objects get the deformation after the restore, so the comparison rests on the
        // restored constants and does not ask whether the trial state was saved.
        back->setTrialSectionDeformation(part);
        const Matrix k(s->getSectionTangent());
        const Vector r(s->getStressResultant());
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(back->getStressResultant()(i), r(i));
            for (int j = 0; j < n; ++j) EXPECT_EQ(back->getSectionTangent()(i, j), k(i, j));
        }
    }
}

TEST_F(ShellRecords, FibreSectionComesBackWithItsThickness) {
    ElasticPlateFibre point(1, 31e9, 0.2, 2400.0);
    MembranePlateFiberSection section(2, 0.25, point);
    section.setTrialSectionDeformation(deformation({1e-4, 0, 0, 1e-3, 0, 0, 0, 0}));
    // The tag 15 must be the one the broker maps to the membrane-plate fibre section, as the cast
    // below relies on it.
    std::unique_ptr<SectionForceDeformation> back(the_serialize_broker.getNewSection(15));
    ASSERT_NE(back, nullptr);
    roundTrip(section, *back);
    auto& restored = static_cast<MembranePlateFiberSection&>(*back);
    EXPECT_EQ(restored.getTag(), 2);
    EXPECT_EQ(restored.getThickness(), 0.25);
    const Vector e = deformation({2e-4, 1e-4, 0, 2e-3, -1e-3, 0, 1e-4, 0});
    // A new deformation is set on both, different from the one held when the section was written.
    section.setTrialSectionDeformation(e);
    restored.setTrialSectionDeformation(e);
    const Matrix k(section.getSectionTangent());
    const Vector s(section.getStressResultant());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(restored.getStressResultant()(i), s(i));
        for (int j = 0; j < 8; ++j) EXPECT_EQ(restored.getSectionTangent()(i, j), k(i, j));
    }
    EXPECT_EQ(restored.getRho(), section.getRho());
}

TEST_F(ShellRecords, DamagedLayeredSectionComesBackWithTheSameNextUpdate) {
    auto c = concrete();
    // The yield strain is 400e6 / 200e9 = 0.002. The two bar layers run at 30 and 120 degrees, at
    // right angles to each other.
    Steel01 steel(3, 400e6, 200e9, 0.01, 0.0, 1.0, 0.0, 1.0);
    PlaneStressRebarMaterial bars(4, steel, 30.0), ties(5, steel, 120.0);
    NDMaterial* layers[5] = {&c, &bars, &c, &ties, &c};
    const double t[5] = {0.04, 0.005, 0.2, 0.005, 0.04};
    LayeredShellFiberSection section(6, 5, t, 5e9, layers);
    // Bending past cracking and past the bars' yield, committed twice.
    section.setTrialSectionDeformation(deformation({1e-3, 2e-4, 5e-4, -0.02, 0.005, 0.01, 1e-4, 0}));
    section.commitState();
    // The total thickness is 0.29, so the middle of the last layer lies at 0.145 - 0.02 = 0.125.
    // Its strain 11 was 1e-3 + 0.125 x 0.02 = 3.5e-3 in the first step and grows to 2e-3 + 0.125 x
    // 0.03 = 5.75e-3 here.
    section.setTrialSectionDeformation(deformation({2e-3, 1e-4, 8e-4, -0.03, 0.004, 0.015, 2e-4, 0}));
    section.commitState();
    // Guards the test itself: without damage in the concrete the round trip would carry no history
    // worth comparing.
    ASSERT_GT(static_cast<PlasticDamageConcretePlaneStress*>(section.getLayer(0))->getDamageIndices()(0), 0.0);

    std::unique_ptr<SectionForceDeformation> back(the_serialize_broker.getNewSection(18));
    ASSERT_NE(back, nullptr);
    roundTrip(section, *back);
    auto& restored = static_cast<LayeredShellFiberSection&>(*back);
    ASSERT_EQ(restored.getNumLayers(), 5);
    EXPECT_EQ(restored.getShearStiffness(), 5e9);
    // This step partly unloads: strain 11 in the last layer drops from 5.75e-3 to 2.25e-3. The
    // response then depends on the committed damage and plastic strains, so a history value lost
    // in the record would show up below.
    const Vector next = deformation({1e-3, 3e-4, 1e-4, -0.01, 0.008, 0.0, 3e-4, 1e-4});
    section.setTrialSectionDeformation(next);
    restored.setTrialSectionDeformation(next);
    const Matrix k(section.getSectionTangent());
    const Vector s(section.getStressResultant());
    for (int i = 0; i < 8; ++i) {
        // Exact equality asks that the record keep the doubles unrounded and that the restored
        // layers take the same path through the material update.
        EXPECT_EQ(restored.getStressResultant()(i), s(i)) << i;
        for (int j = 0; j < 8; ++j) EXPECT_EQ(restored.getSectionTangent()(i, j), k(i, j)) << i << "," << j;
    }
}

TEST_F(ShellRecords, RecordsWithCountsOrClassesThatCannotBeAreRefused) {
    auto c = concrete();
    NDMaterial* layers[2] = {&c, &c};
    const double t[2] = {0.1, 0.1};
    LayeredShellFiberSection section(6, 2, t, 5e9, layers);
    // Writes a layered record by hand in the order in which receiveSelf reads it: the head with
    // tag, layer count, shear stiffness and thickness, then the layer table, then the layer data.
    // The count is a double because it travels inside a Vector.
    auto layeredRecord = [&](double count, int layerClass) {
        write([&](Channel& out) {
            Vector head(5);
            head(0) = 6;
            head(1) = count;
            head(2) = 5e9;
            head(3) = 0.2;
            out.sendVector(0, 0, head);
            // For a count of -2 the tables are left out, as their size would be negative. The
            // reader must refuse the count from the head alone.
            if (count > 0) {
                ID table(2 * static_cast<int>(count));
                // The table holds two entries per layer, the class tag first; the second stays 0.
                for (int i = 0; i < count; ++i) table(2 * i) = layerClass;
                out.sendID(0, 0, table);
                Vector layerData(2 * static_cast<int>(count));
                out.sendVector(0, 0, layerData);
            }
        });
    };
    auto readInto = [&](SectionForceDeformation& s) {
        // A new channel starts at the beginning of the file, so one written record can be read
        // into several objects in turn.
        Serialization_input_Channel in(file);
        return s.receiveSelf(0, in, the_serialize_broker);
    };
    const struct {
        const char* name;
        double count;
        int layerClass;
        const char* message;
    } refusals[] = {
        {"negative layer count", -2, 45, "layer count -2 is negative"},
        {"layer class without a broker entry", 2, 987654, "failed to create new NDMaterial for layers/fibers"},
        {"layered material as a layer", 1, 43, "failed to create new NDMaterial for layers/fibers"},
    };
    for (const auto& r : refusals) {
        layeredRecord(r.count, r.layerClass);
        // Each record is read into a blank section and into one that already has two layers, since
        // receiving may have to replace existing layers. The filled section is reused for the next
        // record, so a refusal must leave it fit for another call.
        for (bool empty : {true, false}) {
            LayeredShellFiberSection blank;
            SectionForceDeformation& into = empty ? static_cast<SectionForceDeformation&>(blank) : section;
            testing::internal::CaptureStderr();
            EXPECT_LT(readInto(into), 0) << r.name;
            // The capture is ended before the text is checked, which also gives the error stream
            // back to the test's own output.
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(r.message), std::string::npos) << r.name << ": " << said;
        }
    }
    // No layers: only the five-entry vector.
    layeredRecord(0, 0);
    LayeredShellFiberSection blank;
    // With a count of 0 the read must stop after the head, as no table follows it in the file.
    // This is accepted, not refused.
    read([&](Channel& in) { EXPECT_EQ(blank.receiveSelf(0, in, the_serialize_broker), 0); });
    EXPECT_EQ(blank.getNumLayers(), 0);

    // A fibre section whose first fibre's class the broker cannot make.
    ElasticPlateFibre point(1, 31e9, 0.2, 2400.0);
    MembranePlateFiberSection fibres(2, 0.25, point);
    write([&](Channel& out) {
        // Eleven entries: five class tags, five that stay 0, and the section's tag last. The
        // thickness follows as a vector of its own.
        ID id(11);
        for (int i = 0; i < 5; ++i) id(i) = 987654;
        id(10) = 2;
        out.sendID(0, 0, id);
        Vector thickness(1);
        thickness(0) = 0.25;
        out.sendVector(0, 0, thickness);
    });
    for (bool empty : {true, false}) {
        MembranePlateFiberSection blankFibres;
        // The filled section holds fibres of another class than the record names, so it has to ask
        // the broker for new ones just as the blank one does.
        SectionForceDeformation& into = empty ? static_cast<SectionForceDeformation&>(blankFibres) : fibres;
        testing::internal::CaptureStderr();
        EXPECT_EQ(readInto(into), -1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Broker could not create NDMaterial of class type 987654"), std::string::npos) << said;
    }
}

// ---------------------------------------------------------------- saving a model

namespace {
// A spring that carries a shell section in its record, as a shell element will.
class SpringWithSection : public TestSpring {
public:
    // In the initialiser the name inside the parentheses is the parameter, which hides the member.
    // The spring keeps its own copy, so the caller's section may change or go away.
    SpringWithSection(int tag, SectionForceDeformation& section)
        : TestSpring(tag, 1, 2, 1.0, 1.0), section(section.getCopy()) {}
    // Sends the section in place of the spring's own data, so a failure in the section becomes the
    // element's return value and reaches the save.
    int sendSelf(int commitTag, Channel& channel) override { return section->sendSelf(commitTag, channel); }

private:
    std::unique_ptr<SectionForceDeformation> section;
};
}  // namespace

TEST_F(ShellRecords, ModelHoldingALayeredPlaneStressMaterialIsNotSaved) {
    auto c = concrete();
    NDMaterial* inner[1] = {&c};
    const double ti[1] = {0.1};
    PlaneStressLayeredMaterial stack(3, 1, ti, inner);
    // The layered material may be built into a section and copied; it is the sending of its record
    // that fails. The plain concrete comes first, so the failure arises partway through the
    // layers.
    NDMaterial* layers[2] = {&c, &stack};
    const double t[2] = {0.1, 0.1};
    LayeredShellFiberSection section(6, 2, t, 5e9, layers);

    Domain d;
    // The nodes go in before the element, which is tied to nodes 1 and 2. The domain takes over
    // the objects made with new.
    ASSERT_TRUE(d.addNode(new Node(1, 3, 0.0, 0.0, 0.0)));
    ASSERT_TRUE(d.addNode(new Node(2, 3, 1.0, 0.0, 0.0)));
    ASSERT_TRUE(d.addElement(new SpringWithSection(1, section)));
    d.set_analysis_type(1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The failure comes from deep inside: stack, section, spring, domain. Each level has to pass
    // it on for the save to return -1.
    EXPECT_EQ(restart::save(d, path("m"), "s"), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("PlaneStressLayeredMaterial::sendSelf() - not implemented"), std::string::npos) << said;
    EXPECT_NE(said.find("no restart file was kept"), std::string::npos) << said;
    // Success is reported on standard output and errors on the error stream, which is why both are
    // captured. A failed save must not print the success line.
    EXPECT_EQ(out.find("Model saved"), std::string::npos) << out;
    // The return value alone would not show a half-written file left behind, so the disk is
    // checked as well.
    EXPECT_FALSE(std::filesystem::exists(path("m") + "_s_at_load_factor_0._RESTART.vesk"));
}
