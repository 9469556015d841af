// The two linear elastic beam sections: resultants, stiffness and
// flexibility by hand, their state, copies and restart records.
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

TEST(ElasticSections, ElasticSectionKeepsNoCommittedState) {
    ElasticSection3d section(1, 2, 3, 4, 5, 1, 6);
    Vector e(4);
    e(1) = 0.5;
    section.setTrialSectionDeformation(e);
    section.commitState();
    e(1) = 0.7;
    section.setTrialSectionDeformation(e);
    section.revertToLastCommit();
    EXPECT_DOUBLE_EQ(section.getSectionDeformation()(1), 0.7);
    std::unique_ptr<SectionForceDeformation> copy(section.getCopy());
    EXPECT_EQ(copy->getSectionDeformation().Norm(), 0.0);
    EXPECT_EQ(copy->getTag(), 1);
    EXPECT_DOUBLE_EQ(section.getCrossSectionArea(), 3.0);

    std::ostringstream quiet;
    section.Print(quiet, 2);
    EXPECT_TRUE(quiet.str().empty());
    section.Print(quiet, 0);
    EXPECT_EQ(quiet.str(), "ElasticSection3d, tag: 1\n\t E: 2\n\t A: 3\n\tIz: 4\n\tIy: 5\n\t G: 1\n\t J: 6\n");
}

TEST(ElasticSections, ShearSectionCommitsRevertsAndCopiesItsCommittedState) {
    ElasticShearSection3d section(3, 2, 3, 4, 5, 1, 6, 0.5);
    Vector e = ones(6);
    section.setTrialSectionDeformation(e);
    section.commitState();
    section.setTrialSectionDeformation(2.0 * e);
    std::unique_ptr<SectionForceDeformation> copy(section.getCopy());
    EXPECT_EQ(copy->getSectionDeformation().Norm(), 0.0);  // a copy's trial starts at zero
    copy->revertToLastCommit();
    EXPECT_DOUBLE_EQ(copy->getSectionDeformation()(2), 1.0);

    section.revertToLastCommit();
    EXPECT_DOUBLE_EQ(section.getSectionDeformation()(4), 1.0);
    section.revertToStart();  // zeroes the committed deformation only
    EXPECT_DOUBLE_EQ(section.getSectionDeformation()(4), 1.0);
    section.setTrialSectionDeformation(2.0 * e);
    section.revertToLastCommit();
    EXPECT_EQ(section.getSectionDeformation().Norm(), 0.0);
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

TEST_F(ElasticRecords, RecordsRestoreConstantsAndCommittedDeformation) {
    ElasticSection3d plain(7, 2, 3, 4, 5, 1, 6);
    ElasticSection3d plainBack;
    roundTrip(plain, plainBack);
    EXPECT_EQ(plainBack.getTag(), 7);
    plainBack.setTrialSectionDeformation(ones(4));
    const Vector s = plainBack.getStressResultant();
    EXPECT_DOUBLE_EQ(s(0), 6);
    EXPECT_DOUBLE_EQ(s(3), 6);
    EXPECT_EQ(bytes().size(), 8u + 7u * 8u);

    ElasticShearSection3d shear(8, 2, 3, 4, 5, 1, 6, 0.5);
    Vector e(6);
    for (int i = 0; i < 6; ++i) e(i) = 0.1 * (i + 1);
    shear.setTrialSectionDeformation(e);
    shear.commitState();
    ElasticShearSection3d shearBack;
    roundTrip(shear, shearBack);
    EXPECT_EQ(shearBack.getTag(), 8);
    EXPECT_EQ(shearBack.getSectionDeformation().Norm(), 0.0);  // the trial stays
    shearBack.revertToLastCommit();
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(shearBack.getSectionDeformation()(i), e(i));
    shearBack.setTrialSectionDeformation(ones(6));
    EXPECT_DOUBLE_EQ(shearBack.getStressResultant()(4), 1.5);
}
