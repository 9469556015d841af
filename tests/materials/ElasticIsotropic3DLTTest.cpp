/*
 * Checks a double-precision linear elastic material against closed-form answers, through its
 * public interface alone. The helpers build 3x3 tensors, compute Hooke's law independently of the
 * material's own tangent, and compare component by component. Most tests follow one path: apply a
 * trial strain, read stress and strain, then commit or revert and see which state the next
 * increment starts from. The restart tests send a material through a temporary file into another
 * object, and have to close the output channel before the input channel opens that file. The
 * tangent tests compare object addresses as well as values, because a copy reads its source's
 * tensor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

// The array's extents are part of the parameter type, so a table of another shape does not
// compile. Entries are copied as given, without symmetrizing, and some tests rely on that.
DTensor2 tensorOf(const double (&v)[3][3]) {
    DTensor2 t(3, 3, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t(i, j) = v[i][j];
    return t;
}

// Hooke's law written from E and nu directly:
// sigma = E/(1+nu) (eps + nu/(1-2nu) tr(eps) I).
DTensor2 hooke(double E, double nu, const DTensor2& eps) {
    // With E = 100, nu = 0.25 and a single strain of 0.01 along x, the trace is 0.01 and the
    // factor nu/(1-2nu) is 0.5, so sigma_xx = 80 (0.01 + 0.005) = 1.2 and sigma_yy = 80 (0.005) =
    // 0.4.
    const double tr = eps(0, 0) + eps(1, 1) + eps(2, 2);
    DTensor2 s(3, 3, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s(i, j) = E / (1.0 + nu) * (eps(i, j) + (i == j ? nu / (1.0 - 2.0 * nu) * tr : 0.0));
    return s;
}

void expectTensorNear(const DTensor2& a, const DTensor2& b, double tol) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a(i, j), b(i, j), tol) << "component " << i << "," << j;
}

// Symmetric, with six different nonzero components and a trace of 1.2e-3, so swapped indices or a
// missing volumetric term change the result.
const double kGeneralStrain[3][3] = {{1e-3, 2e-4, -3e-4}, {2e-4, -5e-4, 4e-4}, {-3e-4, 4e-4, 7e-4}};

}  // namespace

TEST(ElasticIsotropic3DLT, StressFollowsHookesLaw) {
    struct Case {
        double E, nu;
    } cases[] = {{100.0, 0.25}, {2.1e11, 0.3}, {5e7, 0.0}, {1e6, 0.49}};
    // The pairs include nu = 0, where lambda vanishes, and nu = 0.49, where 1/(1-2nu) = 50 makes
    // the volumetric term dominate.
    for (const Case& c : cases) {
        ElasticIsotropic3DLT m(1, c.E, c.nu, 0.0);
        const DTensor2 eps = tensorOf(kGeneralStrain);
        ASSERT_EQ(m.setTrialStrainIncr(eps), 0);
        // Stress grows in proportion to E, so a fixed tolerance would be too loose for E = 100 or
        // too tight for E = 2.1e11.
        expectTensorNear(m.getStressTensor(), hooke(c.E, c.nu, eps), 1e-12 * c.E);
        expectTensorNear(m.getStrainTensor(), eps, 0.0);
    }
}

TEST(ElasticIsotropic3DLT, HandExampleUniaxialStrainAndSixBySixForm) {
    ElasticIsotropic3DLT m(1, 100.0, 0.25, 0.0);  // G = 40, lambda = 40
    DTensor2 d(3, 3, 0.0);
    d(0, 0) = 0.01;
    m.setTrialStrainIncr(d);
    // The loaded direction gets (2G + lambda) 0.01 = 120 x 0.01, and the two transverse ones get
    // lambda x 0.01 = 40 x 0.01.
    EXPECT_NEAR(m.getStressTensor()(0, 0), 1.2, 1e-14);
    EXPECT_NEAR(m.getStressTensor()(1, 1), 0.4, 1e-14);
    EXPECT_NEAR(m.getStressTensor()(2, 2), 0.4, 1e-14);
    EXPECT_EQ(m.getStressTensor()(0, 1), 0.0);
    const DTensor2& D = m.getTangent();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            double expected = 0.0;
            if (i < 3 && j < 3) expected = i == j ? 120.0 : 40.0;
            // The shear diagonal is G and not 2G, because these columns multiply engineering
            // shears, which are twice the tensor components.
            if (i >= 3 && i == j) expected = 40.0;
            EXPECT_NEAR(D(i, j), expected, 1e-12) << i << "," << j;
        }
}

TEST(ElasticIsotropic3DLT, TangentTensorContractsStrainIntoStressAndHasBothSymmetries) {
    ElasticIsotropic3DLT m(1, 3e7, 0.2, 0.0);
    const DTensor2 eps = tensorOf(kGeneralStrain);
    const DTensor4 E = m.getTangentTensor();
    const DTensor2 expected = hooke(3e7, 0.2, eps);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) {
                    // The sum runs over all nine (k, l) pairs, so each shear strain enters twice,
                    // once as (k, l) and once as (l, k).
                    s += E(i, j, k, l) * eps(k, l);
                    // The strain is symmetric, so the contraction cannot reveal a part of E that
                    // is antisymmetric in k and l. The exact checks on pair exchange and on i and
                    // j cover that, since together they also imply symmetry in k and l.
                    EXPECT_EQ(E(i, j, k, l), E(k, l, i, j));
                    EXPECT_EQ(E(i, j, k, l), E(j, i, k, l));
                }
            EXPECT_NEAR(s, expected(i, j), 1e-9);
        }
}

TEST(ElasticIsotropic3DLT, IncrementsAreMeasuredFromTheCommittedState) {
    ElasticIsotropic3DLT m(1, 100.0, 0.25, 0.0);
    DTensor2 d(3, 3, 0.0);
    d(0, 1) = d(1, 0) = 0.002;  // pure shear: 2 G g, no normal stress
    m.setTrialStrainIncr(d);
    m.setTrialStrainIncr(d);  // replaces, does not accumulate
    EXPECT_NEAR(m.getStressTensor()(0, 1), 2 * 40 * 0.002, 1e-14);
    EXPECT_EQ(m.getStressTensor()(0, 0), 0.0);
    // Committing moves the base to a shear of 0.002, so the same increment now gives a total of
    // 0.004 and a stress of 0.32 instead of 0.16.
    m.commitState();
    m.setTrialStrainIncr(d);
    EXPECT_NEAR(m.getStressTensor()(0, 1), 4 * 40 * 0.002, 1e-14);
    EXPECT_NEAR(m.getStrainTensor()(0, 1), 0.004, 1e-16);
    EXPECT_EQ(m.revertToLastCommit(), 0);
    EXPECT_NEAR(m.getStressTensor()(0, 1), 2 * 40 * 0.002, 1e-14);
    // A total strain equal to the committed one is a zero increment.
    DTensor2 total(3, 3, 0.0);
    total(0, 1) = total(1, 0) = 0.002;
    m.setTrialStrain(total);
    EXPECT_NEAR(m.getStressTensor()(0, 1), 2 * 40 * 0.002, 1e-14);
    // Unlike the revert above, this also drops the committed strain and stress, so nothing of the
    // 0.16 remains.
    EXPECT_EQ(m.revertToStart(), 0);
    expectTensorNear(m.getStressTensor(), DTensor2(3, 3, 0.0), 0.0);
}

TEST(ElasticIsotropic3DLT, StrainEnergyIncrementIsTrapezoidalOverTheCommittedStep) {
    ElasticIsotropic3DLT m(1, 100.0, 0.25, 0.0);
    EXPECT_EQ(m.getEnergyDensity_SE_Incr(), 0.0);
    DTensor2 d(3, 3, 0.0);
    d(0, 0) = 0.01;
    m.setTrialStrainIncr(d);
    EXPECT_EQ(m.getEnergyDensity_SE_Incr(), 0.0);  // nothing committed yet
    m.commitState();
    // The stress rises from 0 to 1.2 during the step, so its mean of 0.6 times 0.01 gives 0.006.
    EXPECT_NEAR(m.getEnergyDensity_SE_Incr(), 0.5 * 1.2 * 0.01, 1e-15);
    // Second equal step: mean stress (1.2 + 2.4)/2 times 0.01; the total
    // elastic energy 1/2 sigma:eps at 2x strain is 4 times the first step's.
    m.setTrialStrainIncr(d);
    m.commitState();
    // The value belongs to the last step alone and is not a running total: 0.018 here, which with
    // the first step's 0.006 makes 0.024.
    EXPECT_NEAR(m.getEnergyDensity_SE_Incr(), 1.8 * 0.01, 1e-15);
}

TEST(ElasticIsotropic3DLT, ImposedStressAndZeroStrainKeepTheStress) {
    ElasticIsotropic3DLT m(1, 100.0, 0.25, 0.0);
    DTensor2 s(3, 3, 0.0);
    s(2, 2) = -50.0;
    // The imposed stress becomes the base for later increments although no strain goes with it, so
    // stress is no longer a function of total strain alone.
    m.setStressTensor(s);
    DTensor2 d(3, 3, 0.0);
    d(0, 0) = 0.01;
    m.setTrialStrainIncr(d);
    EXPECT_NEAR(m.getStressTensor()(2, 2), -50.0 + 0.4, 1e-12);
    m.commitState();
    // Only the strain is reset. The next increment adds 1.2 to the stress of 1.2 already there,
    // while the strain counts from zero again and ends at 0.01.
    m.zeroStrain();
    EXPECT_EQ(m.getStrainTensor()(0, 0), 0.0);
    EXPECT_NEAR(m.getStressTensor()(0, 0), 1.2, 1e-12);
    m.setTrialStrainIncr(d);
    EXPECT_NEAR(m.getStressTensor()(0, 0), 2.4, 1e-12);
    EXPECT_NEAR(m.getStrainTensor()(0, 0), 0.01, 1e-16);
}

TEST(ElasticIsotropic3DLT, CopyCarriesConstantsButNoState) {
    ElasticIsotropic3DLT m(7, 100.0, 0.25, 2000.0);
    DTensor2 d(3, 3, 0.0);
    d(0, 0) = 0.01;
    m.setTrialStrainIncr(d);
    m.commitState();
    // The caller owns what getCopy returns, hence the unique_ptr.
    std::unique_ptr<NDMaterialLT> made(m.getCopy());
    auto* copy = dynamic_cast<ElasticIsotropic3DLT*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getClassTag(), 4004);
    EXPECT_EQ(copy->getE(), 100.0);
    EXPECT_EQ(copy->getv(), 0.25);
    EXPECT_EQ(copy->getRho(), 2000.0);
    expectTensorNear(copy->getStressTensor(), DTensor2(3, 3, 0.0), 0.0);
    expectTensorNear(copy->getStrainTensor(), DTensor2(3, 3, 0.0), 0.0);
    EXPECT_EQ(copy->getEnergyDensity_SE_Incr(), 0.0);
    EXPECT_STREQ(copy->getType(), "ThreeDimensional");
}


TEST(ElasticIsotropic3DLT, RestartRecordRestoresConstantsAndCommittedStateExactly) {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::string file =
        (std::filesystem::temp_directory_path() / ("vesk_elastic_restart_" + std::to_string(::getpid()))).string();
    ElasticIsotropic3DLT m(12, 3.1e7, 0.27, 1950.0);
    DTensor2 d(3, 3, 0.0);
    // Components such as (0,1) = 2e-4 and (1,0) = -5e-4 differ, so a record that stored only six
    // of the nine values would fail the exact comparison below.
    const double nonSymmetric[3][3] = {{1e-3, 2e-4, 0}, {-5e-4, 3e-4, 1e-4}, {7e-5, 0, -2e-4}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) d(i, j) = nonSymmetric[i][j];
    m.setTrialStrainIncr(d);
    m.commitState();
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(m.sendSelf(3, out), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    // The broker picks the concrete class from the class tag alone. Tag, constants and state come
    // from the record afterwards.
    std::unique_ptr<NDMaterialLT> made(broker.getNewNDMaterialLT(4004));
    auto* back = dynamic_cast<ElasticIsotropic3DLT*>(made.get());
    ASSERT_NE(back, nullptr);
    {
        Serialization_input_Channel in(file);
        ASSERT_EQ(back->receiveSelf(3, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(file);
    EXPECT_EQ(back->getTag(), 12);
    EXPECT_EQ(back->getE(), 3.1e7);
    EXPECT_EQ(back->getv(), 0.27);
    EXPECT_EQ(back->getRho(), 1950.0);
    expectTensorNear(back->getStressTensor(), m.getStressTensor(), 0.0);
    expectTensorNear(back->getStrainTensor(), d, 0.0);
    EXPECT_EQ(back->getEnergyDensity_SE_Incr(), 0.0);
    back->commitState();  // trial equals committed: the step did nothing
    expectTensorNear(back->getStressTensor(), m.getStressTensor(), 0.0);
}

// Each object holds its own tangent: reading a second object's tangent leaves
// the first one's as it was (a tangent kept once for the whole class would
// give both objects the last one computed).
TEST(ElasticIsotropic3DLT, EveryObjectKeepsItsOwnTangent) {
    ElasticIsotropic3DLT soft(1, 100.0, 0.25, 0.0);  // G = 40, lambda = 40
    ElasticIsotropic3DLT stiff(2, 1000.0, 0.0, 0.0);  // G = 500, lambda = 0
    std::unique_ptr<NDMaterialLT> copy(soft.getCopy());
    // These are references held across the later strain on the stiff object, so the checks read
    // the tensors as they stand after that call.
    const DTensor4& a = soft.getTangentTensor();
    const DTensor4& b = stiff.getTangentTensor();
    const DTensor4& c = copy->getTangentTensor();
    DTensor2 d(3, 3, 0.0);
    d(0, 0) = 1e-3;
    stiff.setTrialStrainIncr(d);
    EXPECT_EQ(a(0, 0, 0, 0), 120.0);
    EXPECT_EQ(a(0, 0, 1, 1), 40.0);
    EXPECT_EQ(a(0, 1, 0, 1), 40.0);
    EXPECT_EQ(b(0, 0, 0, 0), 1000.0);
    EXPECT_EQ(b(0, 0, 1, 1), 0.0);
    // With indices (0,1,1,0) this reads the d_il d_jk half of the shear term, where the soft
    // object's check reads the d_ik d_jl half.
    EXPECT_EQ(b(0, 1, 1, 0), 500.0);
    EXPECT_EQ(c(0, 0, 0, 0), 120.0);
}

// The copies made for Gauss points read their source's constant tangent
// instead of holding 81 values each; an object that computes a tangent of
// its own (here, reading another material's restart record) never changes
// the one its siblings read.
TEST(ElasticIsotropic3DLT, CopiesShareTheConstantTangentUntilOneComputesItsOwn) {
    ElasticIsotropic3DLT soft(1, 100.0, 0.25, 0.0);
    ElasticIsotropic3DLT stiff(2, 1000.0, 0.0, 0.0);
    std::unique_ptr<NDMaterialLT> first(soft.getCopy());
    std::unique_ptr<NDMaterialLT> second(soft.getCopy());
    // Addresses are compared because equal values alone would not show that the storage is shared.
    EXPECT_EQ(&first->getTangentTensor(), &soft.getTangentTensor());
    EXPECT_EQ(&second->getTangentTensor(), &soft.getTangentTensor());

    const std::string file =
        (std::filesystem::temp_directory_path() / ("vesk_elastic_shared_" + std::to_string(::getpid()))).string();
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(stiff.sendSelf(3, out), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    {
        Serialization_input_Channel in(file);
        // The receiving copy still shares the soft tangent at this point. It has to switch to
        // storage of its own, since writing in place would change the soft object and its other
        // copy too.
        ASSERT_EQ(second->receiveSelf(3, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(file);
    EXPECT_NE(&second->getTangentTensor(), &soft.getTangentTensor());
    EXPECT_EQ(second->getTangentTensor()(0, 0, 0, 0), 1000.0);
    EXPECT_EQ(second->getTangentTensor()(0, 1, 0, 1), 500.0);
    EXPECT_EQ(soft.getTangentTensor()(0, 0, 0, 0), 120.0);
    EXPECT_EQ(first->getTangentTensor()(0, 0, 0, 0), 120.0);
    EXPECT_EQ(first->getTangentTensor()(0, 1, 0, 1), 40.0);

    // A strain on a sharing copy gives the stress of its own constants.
    DTensor2 d(3, 3, 0.0);
    d(0, 0) = 1e-3;
    ASSERT_EQ(first->setTrialStrainIncr(d), 0);
    EXPECT_DOUBLE_EQ(first->getStressTensor()(0, 0), 0.12);
    EXPECT_DOUBLE_EQ(first->getStressTensor()(1, 1), 0.04);
}

// The stress increment is the full contraction of the tangent with the
// strain increment, also after the object's tangent was computed again with
// other constants (here from a restart record: Poisson's ratio 0 leaves the
// lambda terms zero, 0.25 does not).
TEST(ElasticIsotropic3DLT, StressIncrementFollowsTheTangentAfterItIsComputedAgain) {
    ElasticIsotropic3DLT m(1, 100.0, 0.0, 0.0);
    ElasticIsotropic3DLT other(1, 80.0, 0.25, 0.0);
    const double nonSymmetric[3][3] = {{1e-3, 2e-4, -1e-4}, {-5e-4, 3e-4, 1e-4}, {7e-5, 2e-5, -2e-4}};
    const DTensor2 d = tensorOf(nonSymmetric);
    // The comparison holds only while the committed stress is zero and d is the current trial
    // increment, because it sets the whole stress against a single contraction.
    auto expectContraction = [&](const NDMaterialLT& material) {
        const DTensor4& E = material.getTangentTensor();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double sum = 0.0;
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) sum += E(i, j, k, l) * d(k, l);
                EXPECT_DOUBLE_EQ(material.getStressTensor()(i, j), sum) << i << "," << j;
            }
    };
    ASSERT_EQ(m.setTrialStrainIncr(d), 0);
    expectContraction(m);
    EXPECT_EQ(m.getStressTensor()(1, 1), 2.0 * 50.0 * 3e-4);  // no lambda term

    const std::string file =
        (std::filesystem::temp_directory_path() / ("vesk_elastic_recomputed_" + std::to_string(::getpid()))).string();
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(other.sendSelf(3, out), 0);
        out.close();
    }
    FEM_ObjectBroker broker;
    {
        Serialization_input_Channel in(file);
        ASSERT_EQ(m.receiveSelf(3, in, broker), 0);
        in.close();
    }
    std::filesystem::remove(file);
    // The record came from a material that was never strained, so the increment again starts from
    // zero stress.
    ASSERT_EQ(m.setTrialStrainIncr(d), 0);
    expectContraction(m);
    // Both constants come to 32, so the expected stress is 32 x 1.1e-3 + 64 x 3e-4 = 0.0544.
    // Without the lambda terms it would be 0.0192.
    const double lambda = 80.0 * 0.25 / (1.25 * 0.5), G = 80.0 / 2.5;
    EXPECT_NEAR(m.getStressTensor()(1, 1), lambda * (1e-3 + 3e-4 - 2e-4) + 2.0 * G * 3e-4, 1e-15);
}
