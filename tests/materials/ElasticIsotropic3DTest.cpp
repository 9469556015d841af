/*
 * Checks one linear elastic material through its two strain interfaces, six-component vectors and
 * 3x3 tensors, against stresses worked out by hand. Both ways use E = 100 and nu = 0.25, so their
 * results can be compared directly. The later tests cover the answers the material gives as a
 * general 3-D material, the state its copies carry, and a write and read through a restart file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "materials/nd/ElasticIsotropic3D.h"

namespace {

// Takes six values, the three normal strains first and then the engineering shears. The count is
// not checked here: a seventh value would index past the end of the vector.
Vector voigt(std::initializer_list<double> values) {
    Vector v(6);
    int k = 0;
    for (double x : values) v(k++) = x;
    return v;
}

}  // namespace

TEST(ElasticIsotropic3D, VectorWayFollowsHookesLawOnEngineeringStrains) {
    // G = 100 / (2 * 1.25) and lambda = 100 * 0.25 / (1.25 * 0.5), so the normal diagonal lambda +
    // 2 G is 120.
    ElasticIsotropic3D m(1, 100.0, 0.25, 0.0);  // G = 40, lambda = 40
    const Matrix& D = m.getTangent();
    EXPECT_NEAR(D(0, 0), 120.0, 1e-12);
    EXPECT_NEAR(D(0, 1), 40.0, 1e-12);
    EXPECT_NEAR(D(3, 3), 40.0, 1e-12);
    EXPECT_EQ(D(0, 3), 0.0);

    // 0.01 gives 120 * 0.01 = 1.2 along its own axis and 40 * 0.01 = 0.4 across it.
    m.setTrialStrain(voigt({0.01, 0, 0, 0, 0, 0}));
    const double expected[6] = {1.2, 0.4, 0.4, 0, 0, 0};
    for (int a = 0; a < 6; ++a) EXPECT_NEAR(m.getStress()(a), expected[a], 1e-14) << a;
    // A total strain replaces the previous one, so the normal stress must return to exactly zero.
    m.setTrialStrain(voigt({0, 0, 0, 0.02, 0, 0}));
    EXPECT_NEAR(m.getStress()(3), 0.8, 1e-14) << "G times the engineering shear strain";
    EXPECT_EQ(m.getStress()(0), 0.0);

    // Increments add to the last trial strain; commit and revert change nothing.
    m.setTrialStrain(voigt({0, 0, 0, 0, 0, 0}));
    m.setTrialStrainIncr(voigt({0.001, 0, 0, 0, 0, 0}));
    m.setTrialStrainIncr(voigt({0.001, 0, 0, 0, 0, 0}));
    // Nothing was committed after the two increments, yet the strain stays 0.002 and the stress
    // 120 * 0.002 = 0.24.
    EXPECT_EQ(m.revertToLastCommit(), 0);
    EXPECT_NEAR(m.getStrain()(0), 0.002, 1e-18);
    EXPECT_NEAR(m.getCommittedStress()(0), 0.24, 1e-14) << "the committed stress is the trial one";
}

TEST(ElasticIsotropic3D, TensorWayContractsTheStiffnessTensor) {
    ElasticIsotropic3D m(1, 100.0, 0.25, 0.0);
    straintensor strain(0.0);
    // Both halves of the shear are set because the contraction sums them: 40 * 0.01 + 40 * 0.01 =
    // 0.8, the stress that an engineering shear of 0.02 gives.
    strain.val(1, 2) = strain.val(2, 1) = 0.01;
    strain.val(3, 3) = -0.01;
    m.setTrialStrain(strain);
    const stresstensor& s = m.getStressTensor();
    EXPECT_NEAR(s.cval(1, 2), 0.8, 1e-14) << "2 G times the tensor shear strain";
    EXPECT_NEAR(s.cval(2, 1), 0.8, 1e-14);
    EXPECT_NEAR(s.cval(3, 3), -1.2, 1e-14);
    EXPECT_NEAR(s.cval(1, 1), -0.4, 1e-14);
    strain.val(1, 2) = 5.0;
    EXPECT_NEAR(m.getStressTensor().cval(1, 2), 0.8, 1e-14) << "the material keeps its own copy of the strain";
    // The increment is a separate copy of the current strain, so it doubles every component: 120 *
    // -0.02 = -2.4.
    m.setTrialStrainIncr(straintensor(m.getStrainTensor()));
    EXPECT_NEAR(m.getStressTensor().cval(3, 3), -2.4, 1e-14) << "increments add to the last trial tensor";
    EXPECT_EQ(m.getTangentTensor().cval(1, 1, 1, 1), 120.0);
    EXPECT_EQ(m.getTangentTensor().cval(1, 2, 2, 1), 40.0);
    EXPECT_EQ(m.getPlasticStrainTensor().Frobenius_norm(), 0.0);
}

TEST(ElasticIsotropic3D, InterfaceAnswersAndCopies) {
    ElasticIsotropic3D m(5, 1000.0, 0.25, 2000.0);
    EXPECT_EQ(m.getOrder(), 6);
    EXPECT_STREQ(m.getType(), "ThreeDimensional");
    EXPECT_EQ(m.getDamageIndices().size(), 2);
    EXPECT_EQ(m.getDamageIndices().Norm(), 0.0);
    EXPECT_EQ(m.getMaterialThickness(), 1.0);
    EXPECT_EQ(m.getRho(), 2000.0);
    // Capture starts before the three calls, and the expected text depends on their order.
    testing::internal::CaptureStderr();
    m.getPlasticStrain();
    EXPECT_EQ(m.getEnergyDensity_SE_Incr(), 0.0);
    EXPECT_EQ(m.setTrialF(straintensor(0.0)), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "NDMaterial::getPlasticStrain -- subclass responsibility\n"
              "NDMaterial::getEnergyDensity_SE_Incr -- subclass responsibility\n"
              "NDMaterial::setTrialF -- subclass responsibility\n");

    m.setTrialStrain(voigt({0.001, 0, 0, 0, 0, 0}));
    std::unique_ptr<NDMaterial> copy(m.getCopy());
    EXPECT_EQ(copy->getStrain()(0), 0.001) << "a copy carries the strains";
    // Unlike the plain copy, one asked for by kind takes the constants but starts unstrained,
    // although m holds 0.001.
    std::unique_ptr<NDMaterial> kind(m.getCopy("PlaneStrain"));
    ASSERT_NE(dynamic_cast<ElasticIsotropic3D*>(kind.get()), nullptr) << "any kind gives a 3-D copy";
    EXPECT_EQ(kind->getE(), 1000.0);
    EXPECT_EQ(kind->getStrain()(0), 0.0);
}

TEST(ElasticIsotropic3D, RestartRecordRebuildsTheStiffness) {
    // The process id keeps test processes running at the same time from sharing a file.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("vesk_elastic3d_restart_" + std::to_string(::getpid()))).string();
    ElasticIsotropic3D m(5, 1000.0, 0.25, 2000.0);
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(m.sendSelf(0, out), 0);
        // Closed before the file is opened again for reading, so that the whole record is there.
        out.close();
    }
    FEM_ObjectBroker broker;
    std::unique_ptr<NDMaterial> back(broker.getNewNDMaterial(ElasticIsotropic3D::classTag));
    ASSERT_NE(back, nullptr);
    {
        Serialization_input_Channel in(file);
        ASSERT_EQ(back->receiveSelf(0, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(file);
    EXPECT_EQ(back->getTag(), 5);
    EXPECT_EQ(back->getE(), 1000.0);
    EXPECT_EQ(back->getnu(), 0.25);
    EXPECT_EQ(back->getRho(), 2000.0);
    // Compares the stiffness itself, which matching constants alone would not prove was rebuilt.
    EXPECT_EQ(back->getTangentTensor() == m.getTangentTensor(), 1);
}
