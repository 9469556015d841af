// The fibre of a three-dimensional section: its strain, its contributions
// worked out by hand, its copy and its restart record.
#include <gtest/gtest.h>

#include <memory>

#include "../../domain/record_checks.h"
#include "../../domain/restart_files.h"
#include "materials/sections/UniaxialFiber3d.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"

namespace {
Vector at(double y, double z) {
    Vector p(2);
    p(0) = y;
    p(1) = z;
    return p;
}
Vector deformation(double e0, double e1, double e2) {
    Vector e(3);
    e(0) = e0;
    e(1) = e1;
    e(2) = e2;
    return e;
}
class UniaxialFiberRecords : public RestartFileTest {};
}  // namespace

TEST(UniaxialFiber3d, StrainIsAxialMinusYTimesKzPlusZTimesKy) {
    ElasticMaterial unit(1, 1.0, 0.0);
    struct Row {
        double y, z, e0, e1, e2, strain;
    };
    const Row rows[] = {
        {0.5, 0.0, 1.0, 2.0, 0.0, 0.0},
        {0.0, 0.5, 1.0, 0.0, 2.0, 2.0},
        {1.0, 3.0, 0.1, 0.2, 0.3, 0.1 - 0.2 + 0.9},
    };
    for (const Row& r : rows) {
        UniaxialFiber3d fibre(1, unit, 1.0, at(r.y, r.z));
        ASSERT_EQ(fibre.setTrialFiberStrain(deformation(r.e0, r.e1, r.e2)), 0);
        EXPECT_NEAR(fibre.getMaterial()->getStrain(), r.strain, 1e-15);
        double y, z;
        fibre.getFiberLocation(y, z);
        EXPECT_EQ(y, r.y);
        EXPECT_EQ(z, r.z);
    }
}

TEST(UniaxialFiber3d, ContributionsAreAreaTimesStressAndTangent) {
    ElasticMaterial material(1, 10.0, 0.0);
    UniaxialFiber3d fibre(1, material, 2.0, at(1.0, 3.0));
    fibre.setTrialFiberStrain(deformation(1.0, 0.0, 0.0));  // strain 1, stress 10
    const Vector& f = fibre.getFiberStressResultants();
    EXPECT_DOUBLE_EQ(f(0), 20.0);
    EXPECT_DOUBLE_EQ(f(1), -20.0);
    EXPECT_DOUBLE_EQ(f(2), 60.0);

    ElasticMaterial unit(2, 1.0, 0.0);
    UniaxialFiber3d corner(2, unit, 1.0, at(1.0, 1.0));
    const Matrix& k = corner.getFiberTangentStiffContr();
    const double expected[3][3] = {{1, -1, 1}, {-1, 1, -1}, {1, -1, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(k(i, j), expected[i][j]);
}

TEST(UniaxialFiber3d, CopyHasItsOwnMaterial) {
    Steel01 steel(4, 2.0, 100.0, 0.1, 0.0, 1.0, 0.0, 1.0);
    UniaxialFiber3d fibre(3, steel, 0.25, at(-0.5, 0.75));
    std::unique_ptr<Fiber> copy(fibre.getCopy());
    EXPECT_EQ(copy->getTag(), 3);
    EXPECT_EQ(copy->getArea(), 0.25);
    double y, z;
    copy->getFiberLocation(y, z);
    EXPECT_EQ(y, -0.5);
    EXPECT_EQ(z, 0.75);
    EXPECT_NE(copy->getMaterial(), fibre.getMaterial());
    copy->setTrialFiberStrain(deformation(0.5, 0.0, 0.0));
    EXPECT_EQ(fibre.getMaterial()->getStrain(), 0.0);
}

TEST(UniaxialFiber3d, FibreWithoutMaterialRefusesATrial) {
    UniaxialFiber3d empty;
    testing::internal::CaptureStderr();
    EXPECT_EQ(empty.setTrialFiberStrain(deformation(1, 0, 0)), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "UniaxialFiber3d::setTrialFiberStrain() - no material!\n");
}

// A yielded fibre's record reads whole into the broker's empty fibre and
// writes the same bytes; a record cut after any item (its material's
// included) is refused by a fibre of another tag, area, place and material
// state, which keeps what it had.
TEST_F(UniaxialFiberRecords, RecordReadWholeWritesTheSameBytesAndACutOneChangesNothing) {
    Steel01 steel(4, 2.0, 100.0, 0.1, 0.0, 1.0, 0.0, 1.0);
    UniaxialFiber3d writer(3, steel, 0.25, at(-0.5, 0.75)), reader(9, steel, 1.0, at(0.1, 0.2));
    writer.setTrialFiberStrain(deformation(0.05, 0.0, 0.0));  // past yield
    writer.commitState();
    reader.setTrialFiberStrain(deformation(0.01, 0.0, 0.0));
    reader.commitState();
    std::unique_ptr<Fiber> fresh(the_serialize_broker.getNewFiber(UniaxialFiber3d::classTag));
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<Fiber>(writer, *fresh, reader, "UniaxialFiber3d");
}

// The fibre takes the recorded material (read into a new copy, whatever the
// class of the one it had) with the recorded tag, area and location.
TEST_F(UniaxialFiberRecords, RecordBringsBackTheMaterialOfTheRecordedClass) {
    Steel01 steel(4, 2.0, 100.0, 0.1, 0.0, 1.0, 0.0, 1.0);
    UniaxialFiber3d fibre(3, steel, 0.25, at(-0.5, 0.75));
    fibre.setTrialFiberStrain(deformation(0.05, 0.0, 0.0));  // past yield
    fibre.commitState();

    UniaxialFiber3d same(9, steel, 1.0, at(0.0, 0.0));
    roundTrip(fibre, same);
    EXPECT_EQ(same.getMaterial()->getClassTag(), Steel01::classTag);
    EXPECT_EQ(same.getTag(), 3);
    EXPECT_EQ(same.getArea(), 0.25);
    same.setTrialFiberStrain(deformation(0.05, 0.0, 0.0));
    fibre.setTrialFiberStrain(deformation(0.05, 0.0, 0.0));
    EXPECT_EQ(same.getMaterial()->getStress(), fibre.getMaterial()->getStress());

    ElasticMaterial other(5, 1.0, 0.0);
    UniaxialFiber3d replaced(9, other, 1.0, at(0.0, 0.0));
    roundTrip(fibre, replaced);
    EXPECT_EQ(replaced.getMaterial()->getClassTag(), Steel01::classTag);
    UniaxialFiber3d fresh;
    roundTrip(fibre, fresh);
    double y, z;
    fresh.getFiberLocation(y, z);
    EXPECT_EQ(y, -0.5);
    EXPECT_EQ(z, 0.75);
}
