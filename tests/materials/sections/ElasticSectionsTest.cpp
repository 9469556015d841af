// The two linear elastic beam sections: resultants, stiffness and
// flexibility by hand, their state, copies, strain energies and restart
// records.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "../../domain/restart_files.h"
#include "materials/sections/ElasticSection3d.h"
#include "materials/sections/ElasticShearSection3d.h"

namespace {

Vector ones(int n) {
    Vector v(n);
    for (int i = 0; i < n; ++i) v(i) = 1.0;
    return v;
}

struct Case {
    const char* name;
    std::function<SectionForceDeformation*()> make;
    std::vector<int> codes;
    std::vector<double> diagonal;  // the stiffness, worked out by hand
};

// E = 2, A = 3, Iz = 4, Iy = 5, G = 1, J = 6 (and alpha = 0.5).
const Case cases[] = {
    {"ElasticSection3d", [] { return new ElasticSection3d(1, 2, 3, 4, 5, 1, 6); }, {2, 1, 4, 6}, {6, 8, 10, 6}},
    {"ElasticShearSection3d", [] { return new ElasticShearSection3d(1, 2, 3, 4, 5, 1, 6, 0.5); },
     {2, 1, 3, 4, 5, 6}, {6, 8, 1.5, 10, 1.5, 6}},
};

class ElasticRecords : public RestartFileTest {};

}  // namespace

TEST(ElasticSections, DiagonalStiffnessFlexibilityAndResultants) {
    for (const Case& c : cases) {
        std::unique_ptr<SectionForceDeformation> section(c.make());
        const int n = static_cast<int>(c.diagonal.size());
        ASSERT_EQ(section->getOrder(), n) << c.name;
        for (int i = 0; i < n; ++i) EXPECT_EQ(section->getType()(i), c.codes[i]) << c.name;

        ASSERT_EQ(section->setTrialSectionDeformation(ones(n)), 0);
        const Vector& s = section->getStressResultant();
        for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(s(i), c.diagonal[i]) << c.name << " resultant " << i;

        const Matrix& k = section->getSectionTangent();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) EXPECT_DOUBLE_EQ(k(i, j), i == j ? c.diagonal[i] : 0.0) << c.name;
        // Stiffness and flexibility share one matrix of the section.
        const Matrix& f = section->getSectionFlexibility();
        EXPECT_EQ(&f, &k) << c.name;
        for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(k(i, i), 1.0 / c.diagonal[i]) << c.name;
        EXPECT_EQ(&section->getInitialTangent(), &k);
        EXPECT_DOUBLE_EQ(k(0, 0), c.diagonal[0]);
    }
}

TEST(ElasticSections, ElasticSectionGivesItsAreaAndPrintsItsConstants) {
    ElasticSection3d section(1, 2, 3, 4, 5, 1, 6);
    EXPECT_DOUBLE_EQ(section.getCrossSectionArea(), 3.0);
    std::ostringstream quiet;
    section.Print(quiet, 2);
    EXPECT_TRUE(quiet.str().empty());
    section.Print(quiet, 0);
    EXPECT_EQ(quiet.str(), "ElasticSection3d, tag: 1\n\t E: 2\n\t A: 3\n\tIz: 4\n\tIy: 5\n\t G: 1\n\t J: 6\n");
}

// Both sections keep a committed deformation: revertToLastCommit goes back
// to it, revertToStart zeroes it and the trial one, and a copy takes it with
// a trial deformation of zero. (Before, revertToStart left the trial
// deformation: an elastic load case's first step, from the unloaded model,
// met the resultants of the state before it, and one Newton iteration took a
// cantilever to -0.75 of its first step's deflection.)
TEST(ElasticSections, EachSectionCommitsRevertsAndCopiesItsCommittedState) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SectionForceDeformation> section(c.make());
        const int n = section->getOrder();
        const Vector e = ones(n);
        section->setTrialSectionDeformation(e);
        section->commitState();
        section->setTrialSectionDeformation(2.0 * e);
        std::unique_ptr<SectionForceDeformation> copy(section->getCopy());
        EXPECT_EQ(copy->getTag(), 1);
        EXPECT_EQ(copy->getSectionDeformation().Norm(), 0.0);  // a copy's trial starts at zero
        copy->revertToLastCommit();
        EXPECT_DOUBLE_EQ(copy->getSectionDeformation()(1), 1.0);

        section->revertToLastCommit();
        EXPECT_DOUBLE_EQ(section->getSectionDeformation()(n - 1), 1.0);
        section->revertToStart();
        EXPECT_EQ(section->getSectionDeformation().Norm(), 0.0);
        EXPECT_EQ(section->getStressResultant().Norm(), 0.0);
        section->setTrialSectionDeformation(2.0 * e);
        section->revertToLastCommit();
        EXPECT_EQ(section->getSectionDeformation().Norm(), 0.0);
    }
}

// A commit gives the change of the strain energy 1/2 e' D e over the
// committed step, per unit volume (over the area A = 3): from 0 to e = 1 in
// every response it is 1/2 sum(k) / 3 (15 / 3 = 5 for the stiffnesses 6, 8,
// 10, 6; 16.5 / 3 = 5.5 with the shears 1.5, 1.5), from 1 to 2 three times
// that; a step reverted adds nothing, and after revertToStart the energy
// counts from zero again. The input work is the same; nothing is plastic.
TEST(ElasticSections, ACommitGivesTheStrainEnergyGainedOverTheStep) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SectionForceDeformation> section(c.make());
        const int n = section->getOrder();
        double sumK = 0.0;
        for (double k : c.diagonal) sumK += k;
        const double first = 0.5 * sumK / 3.0;
        ASSERT_TRUE(section->givesEnergyIncrements());
        ASSERT_TRUE(section->givesCrossSectionArea());
        EXPECT_DOUBLE_EQ(section->getCrossSectionArea(), 3.0);
        const struct {
            double to;
            bool commit;
            double se;
        } steps[] = {{1.0, true, first}, {2.0, true, 3.0 * first}, {5.0, false, 3.0 * first}, {2.0, true, 0.0}};
        for (const auto& step : steps) {
            section->setTrialSectionDeformation(step.to * ones(n));
            if (step.commit)
                section->commitState();
            else
                section->revertToLastCommit();
            EXPECT_NEAR(section->getSectionEnergyDensity_SE_Incr(), step.se, 1e-12 * first) << "to " << step.to;
            EXPECT_NEAR(section->getSectionEnergyDensity_IW_Incr(), step.se, 1e-12 * first) << "to " << step.to;
            EXPECT_EQ(section->getSectionEnergyDensity_PF_Incr(), 0.0);
            EXPECT_EQ(section->getSectionEnergyDensity_PD_Incr(), 0.0);
        }
        section->revertToStart();
        EXPECT_EQ(section->getSectionEnergyDensity_SE_Incr(), 0.0);
        section->setTrialSectionDeformation(ones(n));
        section->commitState();
        EXPECT_NEAR(section->getSectionEnergyDensity_SE_Incr(), first, 1e-12 * first) << "after revertToStart";
    }
}

TEST(ElasticSections, ShearSectionReplacesConstantsThatAreNotPositive) {
    testing::internal::CaptureStderr();
    ElasticShearSection3d section(1, -5.0, 3, 4, 5, 0.0, 6, 0.5);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed,
              "ElasticShearSection3d::ElasticShearSection3d -- Input E <= 0.0 ... setting E to 1.0\n"
              "ElasticShearSection3d::ElasticShearSection3d -- Input G <= 0.0 ... setting G to 1.0\n");
    section.setTrialSectionDeformation(ones(6));
    EXPECT_DOUBLE_EQ(section.getStressResultant()(0), 3.0);        // E A with E = 1
    EXPECT_DOUBLE_EQ(section.getStressResultant()(2), 3.0 * 0.5);  // G A alpha with G = 1
}

TEST(ElasticSections, TheBrokerMakesEachClassFromItsOwnTag) {
    std::unique_ptr<SectionForceDeformation> plain(the_serialize_broker.getNewSection(ElasticSection3d::classTag));
    std::unique_ptr<SectionForceDeformation> shear(the_serialize_broker.getNewSection(ElasticShearSection3d::classTag));
    ASSERT_NE(dynamic_cast<ElasticSection3d*>(plain.get()), nullptr);
    ASSERT_NE(dynamic_cast<ElasticShearSection3d*>(shear.get()), nullptr);
    EXPECT_NE(ElasticShearSection3d::classTag, ElasticSection3d::classTag);
}

// A record restores the constants and the committed deformation (tag, the
// constants, then the deformation: 4 + 7 doubles, 6 + 8 with shear); the
// received section's trial deformation stays zero, and its next commit
// counts the energy from the committed deformation it read.
TEST_F(ElasticRecords, RecordsRestoreConstantsAndCommittedDeformation) {
    const std::size_t sizes[] = {8u + 11u * 8u, 8u + 14u * 8u};
    for (int k = 0; k < 2; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        std::unique_ptr<SectionForceDeformation> sent(c.make());
        const int n = sent->getOrder();
        Vector e(n);
        for (int i = 0; i < n; ++i) e(i) = 0.1 * (i + 1);
        sent->setTag(8);
        sent->setTrialSectionDeformation(e);
        sent->commitState();
        std::unique_ptr<SectionForceDeformation> back(the_serialize_broker.getNewSection(sent->getClassTag()));
        ASSERT_NE(back, nullptr);
        roundTrip(*sent, *back);
        EXPECT_EQ(bytes().size(), sizes[k]);
        EXPECT_EQ(back->getTag(), 8);
        EXPECT_EQ(back->getSectionDeformation().Norm(), 0.0);  // the trial stays
        back->revertToLastCommit();
        for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(back->getSectionDeformation()(i), e(i));
        back->setTrialSectionDeformation(ones(n));
        for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(back->getStressResultant()(i), c.diagonal[i]) << i;
        back->commitState();
        double gained = 0.0;
        for (int i = 0; i < n; ++i) gained += 0.5 * c.diagonal[i] * (1.0 - e(i) * e(i));
        EXPECT_NEAR(back->getSectionEnergyDensity_SE_Incr(), gained / 3.0, 1e-12 * gained);
    }
}

// A record written before the section kept its committed deformation holds
// the tag and the six constants alone. It still reads; the section takes the
// first trial deformation it is given (the restored model's, which its
// element sets when it joins the model) for the committed one, so that its
// first step counts the energy from there, not from zero.
TEST_F(ElasticRecords, ARecordWithoutTheCommittedDeformationTakesItFromTheFirstTrial) {
    write([&](Channel& out) {
        Vector older(7);
        const double values[7] = {7, 2, 3, 4, 5, 1, 6};
        for (int i = 0; i < 7; ++i) older(i) = values[i];
        ASSERT_EQ(out.sendVector(0, 0, older), 0);
    });
    ElasticSection3d back;
    read([&](Channel& in) { ASSERT_EQ(back.receiveSelf(0, in, the_serialize_broker), 0); });
    EXPECT_EQ(back.getTag(), 7);
    back.setTrialSectionDeformation(ones(4));  // the state the model was saved in
    EXPECT_DOUBLE_EQ(back.getStressResultant()(2), 10.0);
    Vector e = ones(4);
    e(1) = 2.0;
    back.setTrialSectionDeformation(e);
    back.commitState();
    // Only the curvature about z moved, from 1 to 2: 1/2 E Iz (4 - 1) / A.
    EXPECT_NEAR(back.getSectionEnergyDensity_SE_Incr(), 0.5 * 8.0 * 3.0 / 3.0, 1e-12);
    back.revertToLastCommit();
    EXPECT_DOUBLE_EQ(back.getSectionDeformation()(1), 2.0);
}
