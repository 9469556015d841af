// The template elastoplastic material with a small von Mises set of
// components (linear isotropic hardening of the radius): explicit and
// implicit steps against the closed forms of linear hardening, the
// consistent tangent against finite differences, the state record's
// lifecycle and restart record, and the refusals.

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "materials/legacy/AcceleratedModel.h"
#include "TangentCheck.h"
#include "materials/legacy/Template3Dep.h"
#include "materials/nd/ElasticIsotropic3D.h"

namespace {

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;

const double c23 = std::sqrt(2.0 / 3.0);
constexpr double E = 2.5e4, nu = 0.25, G = 1e4, H = 3000.0, k0 = 100.0, p0 = 50.0;

stresstensor stressOf(const Tensor2& t) { return stresstensor(t.v); }

// F = |s| - sqrt(2/3) k, k the first scalar variable.
struct VonMisesSurface : YieldSurface {
    VonMisesSurface() : YieldSurface(9001) {}
    YieldSurface* newObj() override { return new VonMisesSurface(*this); }
    double yieldValue(const EPState* s) const override {
        return elastoplastic::norm(elastoplastic::dev(legacy::toTensor2(s->getStress()))) - c23 * s->getScalarVar(1);
    }
    stresstensor dYieldDStress(const EPState* s) const override {
        const Tensor2 d = elastoplastic::dev(legacy::toTensor2(s->getStress()));
        return stressOf((1.0 / elastoplastic::norm(d)) * d);
    }
    double dYieldDScalarVar(int, const EPState*) const override { return -c23; }
};

struct VonMisesPotential : PotentialSurface {
    VonMisesPotential() : PotentialSurface(9002) {}
    PotentialSurface* newObj() override { return new VonMisesPotential(*this); }
    stresstensor dPotentialDStress(const EPState* s) const override { return VonMisesSurface().dYieldDStress(s); }
    ZQtensor d2PotentialDStress2(const EPState* s) const override {
        const Tensor2 d = elastoplastic::dev(legacy::toTensor2(s->getStress()));
        const double length = elastoplastic::norm(d);
        const Tensor2 n = (1.0 / length) * d;
        const Tensor4 D = (1.0 / length) * (elastoplastic::deviatoricProjector() - elastoplastic::outer(n, n));
        return ZQtensor(4, def_dim_4, D.a);
    }
};

// dk = sqrt(2/3) H per unit multiplier: H per unit equivalent plastic strain.
struct LinearRadius : EvolutionLaw_S {
    LinearRadius() : EvolutionLaw_S(9003) {}
    EvolutionLaw_S* newObj() override { return new LinearRadius(*this); }
    double h_s(EPState*, PotentialSurface*) override { return c23 * H; }
};

std::unique_ptr<Template3Dep> makeMaterial(int integratorFlag) {
    ElasticIsotropic3D elastic(1, E, nu, 0.0);
    VonMisesSurface ys;
    VonMisesPotential ps;
    LinearRadius law;
    const double k[1] = {k0};
    EPState state(stressOf(legacy::hydrostatic(-p0)), straintensor(0.0), straintensor(0.0), straintensor(0.0), 1, k,
                  0, nullptr, 0.85, 0.05, integratorFlag, 0);
    return std::make_unique<Template3Dep>(7, elastic, &ys, &ps, &state, &law, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
}

Tensor2 stressNow(Template3Dep& m) { return legacy::toTensor2(m.getStressTensor()); }

Tensor2 sample() {
    Tensor2 d;
    d[0] = 0.004;
    d[4] = -0.001;
    d[8] = 0.0005;
    d[1] = d[3] = 0.003;
    d[2] = d[6] = -0.002;
    return d;
}

TEST(Template3Dep, ShearFollowsTheLinearHardeningLineWithEitherIntegrator) {
    const double tauY = k0 / std::sqrt(3.0), gammaY = tauY / G;
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        auto m = makeMaterial(flag);
        Tensor2 d;
        d[2] = d[6] = 1.5 * gammaY;  // gamma = 3 gamma_y in one step through the crossing
        ASSERT_EQ(m->setTrialStrain(straintensor(d.v)), 0);
        EXPECT_NEAR(stressNow(*m)[2], tauY + G * H / (3.0 * G + H) * 2.0 * gammaY, 1e-7 * tauY);
        EXPECT_NEAR(m->getEPS()->getScalarVar(1), std::sqrt(3.0) * stressNow(*m)[2], 1e-7 * k0);
    }
}

TEST(Template3Dep, BackwardEulerIsTheRadialReturn) {
    auto m = makeMaterial(1);
    const Tensor2 d = sample();
    ASSERT_EQ(m->setTrialStrain(straintensor(d.v)), 0);
    // By hand: the elastic trial deviator scaled back onto the hardened surface.
    const double K = E / (3.0 * (1.0 - 2.0 * nu));
    const Tensor2 trial = legacy::hydrostatic(-p0) + legacy::isotropicElasticity(E, nu) * d;
    const Tensor2 sTrial = elastoplastic::dev(trial);
    const double len = elastoplastic::norm(sTrial);
    const double dLambda = (len - c23 * k0) / (2.0 * G + 2.0 / 3.0 * H);
    ASSERT_GT(dLambda, 0.0);
    const Tensor2 expected = (1.0 - 2.0 * G * dLambda / len) * sTrial + legacy::hydrostatic(-p0 + K * elastoplastic::trace(d));
    const Tensor2 got = stressNow(*m);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], expected[i], 1e-8 * k0) << i;
    EXPECT_NEAR(m->getEPS()->getScalarVar(1), k0 + c23 * H * dLambda, 1e-8 * k0);
    // Elastic plus plastic strain is the total strain.
    const Tensor2 sum = legacy::toTensor2(m->getEPS()->getElasticStrain()) + legacy::toTensor2(m->getEPS()->getPlasticStrain());
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(sum[i], d[i], 1e-15);
}

TEST(Template3Dep, SemiBackwardEulerFromThePredictorIsTheRadialReturnOfVonMises) {
    // The normal at the von Mises predictor is the normal at the return, so
    // one correction from there lands where the implicit step does.
    auto semi = makeMaterial(0);
    auto implicit = makeMaterial(1);
    const Tensor2 d = sample();
    ASSERT_EQ(implicit->setTrialStrain(straintensor(d.v)), 0);
    const EPState r = semi->SemiBackwardEulerEPState(straintensor(d.v));
    const Tensor2 s = legacy::toTensor2(r.getStress());
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(s[i], stressNow(*implicit)[i], 1e-8 * k0) << i;
    EXPECT_NEAR(r.getScalarVar(1), implicit->getEPS()->getScalarVar(1), 1e-8 * k0);
    // The material's own record is untouched; an elastic increment gives the predictor.
    EXPECT_DOUBLE_EQ(stressNow(*semi)[0], -p0);
    const EPState elastic = semi->SemiBackwardEulerEPState(straintensor((1e-3 * d).v));
    EXPECT_NEAR(legacy::toTensor2(elastic.getStress())[1], 2.0 * G * 1e-3 * d[1], 1e-12 * k0);
}

TEST(Template3Dep, ConsistentTangentMatchesFiniteDifferences) {
    auto m = makeMaterial(1);
    const Tensor2 d = sample();
    ASSERT_EQ(m->setTrialStrain(straintensor(d.v)), 0);
    const Tensor4 T = [&] {
        Tensor4 t;
        const ZQtensor& z = m->getTangentTensor();
        for (int i = 0; i < 81; ++i) t.a[i] = z.data()[i];
        return t;
    }();
    expectTangentMatchesDifferences(
        [&](const Tensor2& strain) {
            EXPECT_EQ(m->setTrialStrain(straintensor(strain.v)), 0);
            return stressNow(*m);
        },
        T, d, 1e-5 * E);
}

TEST(Template3Dep, IncrementsStartFromTheCommittedState) {
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        auto iterated = makeMaterial(flag);
        auto once = makeMaterial(flag);
        const Tensor2 d = sample();
        for (double f : {1.6, 0.3, 1.0, 1.0}) ASSERT_EQ(iterated->setTrialStrain(straintensor((f * d).v)), 0);
        ASSERT_EQ(once->setTrialStrain(straintensor(d.v)), 0);
        for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(stressNow(*iterated)[i], stressNow(*once)[i]);
        EXPECT_DOUBLE_EQ(iterated->getEPS()->getScalarVar(1), once->getEPS()->getScalarVar(1));
        // Commit, then a revert of a further trial returns to the commit.
        iterated->commitState();
        const Tensor2 committed = stressNow(*iterated);
        ASSERT_EQ(iterated->setTrialStrain(straintensor((2.0 * d).v)), 0);
        iterated->revertToLastCommit();
        for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(stressNow(*iterated)[i], committed[i]);
        // Sub-increments of an explicit step: ten parts approach the implicit result.
        if (flag == 0) {
            auto implicit = makeMaterial(1);
            ASSERT_EQ(implicit->setTrialStrain(straintensor(d.v)), 0);
            auto parts = makeMaterial(0);
            const EPState sub = parts->FESubIncrementation(straintensor(d.v), 200);
            EXPECT_TRUE(sub.getConverged());
            const Tensor2 s = legacy::toTensor2(sub.getStress());
            for (int i = 0; i < 9; ++i) EXPECT_NEAR(s[i], stressNow(*implicit)[i], 2e-3 * k0) << i;
            // The material's own record is left as it was.
            EXPECT_DOUBLE_EQ(stressNow(*parts)[0], -p0);
        }
    }
}

TEST(Template3Dep, RefusalsEndNothing) {
    auto bad = makeMaterial(2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(bad->setTrialStrain(straintensor(sample().v)), -1);
    EXPECT_EQ(bad->getCopy("ThreeDimensional"), nullptr);
    VonMisesSurface ys;
    ElasticIsotropic3D elastic(1, E, nu, 0.0);
    Template3Dep incomplete(3, elastic, &ys, nullptr, nullptr);
    EXPECT_FALSE(incomplete.isComplete());
    EXPECT_EQ(incomplete.setTrialStrainIncr(straintensor(sample().v)), -1);
    EXPECT_EQ(incomplete.getCopy(), nullptr);
    EPState state;
    EXPECT_EQ(state.getScalarVar(5), 0.0);
    EXPECT_EQ(state.setScalarVar(5, 1.0), -1);
    EXPECT_EQ(state.setTensorVar(0, stresstensor(0.0)), -1);
    EXPECT_EQ(state.setScalarVar(static_cast<const double*>(nullptr)), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("error when getting integrator flag"), std::string::npos);
    EXPECT_NE(said.find("failed to get model: ThreeDimensional"), std::string::npos);
    // A copy of the right kind starts from the record's initial state.
    auto m = makeMaterial(0);
    ASSERT_EQ(m->setTrialStrain(straintensor(sample().v)), 0);
    m->commitState();
    std::unique_ptr<NDMaterial> copy(m->getCopy("Template3Dep"));
    ASSERT_NE(copy, nullptr);
    auto& t = static_cast<Template3Dep&>(*copy);
    EXPECT_DOUBLE_EQ(stressNow(t)[0], -p0);
    EXPECT_DOUBLE_EQ(t.getEPS()->getScalarVar(1), k0);
}

std::string scratchFile(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / ("vesk_template3dep_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

TEST(Template3Dep, StateRecordRoundTrip) {
    auto m = makeMaterial(1);
    ASSERT_EQ(m->setTrialStrain(straintensor(sample().v)), 0);
    m->commitState();
    ASSERT_EQ(m->setTrialStrain(straintensor((1.5 * sample()).v)), 0);
    EPState& original = *m->getEPS();
    original.setTag(12);
    const std::string file = scratchFile("eps");
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(original.sendSelf(4, out), 0);
        out.close();
    }
    EPState back;
    FEM_ObjectBroker broker;
    {
        Serialization_input_Channel in(file);
        ASSERT_EQ(back.receiveSelf(4, in, broker), 0);
        in.close();
    }
    EXPECT_EQ(back.getTag(), 12);
    EXPECT_EQ(back.getNScalarVar(), 1);
    EXPECT_EQ(back.getNTensorVar(), 0);
    EXPECT_EQ(back.getIntegratorFlag(), 1);
    EXPECT_EQ(back.getConverged(), original.getConverged());
    EXPECT_EQ(back.getScalarVar(1), original.getScalarVar(1));
    EXPECT_EQ(back.getScalarVar_commit(1), original.getScalarVar_commit(1));
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            EXPECT_EQ(back.getStress().cval(i, j), original.getStress().cval(i, j));
            EXPECT_EQ(back.getStress_commit().cval(i, j), original.getStress_commit().cval(i, j));
            EXPECT_EQ(back.getPlasticStrain().cval(i, j), original.getPlasticStrain().cval(i, j));
            EXPECT_EQ(back.getElasticStrain_commit().cval(i, j), original.getElasticStrain_commit().cval(i, j));
        }
    for (int i = 0; i < 81; ++i) EXPECT_EQ(back.getEep().data()[i], original.getEep().data()[i]);
    EXPECT_EQ(back.getObjectSize(), 140 + 8 * (11 * 9 + 3 * 81 + 12 * 9));
    // The material's record: the state and the elastic part come back; the
    // broker knows no surface, so the restored material is incomplete.
    const std::string materialFile = scratchFile("material");
    {
        Serialization_output_Channel out(materialFile);
        ASSERT_EQ(m->sendSelf(5, out), 0);
        out.close();
    }
    std::unique_ptr<NDMaterial> restored(broker.getNewNDMaterial(Template3Dep::classTag));
    ASSERT_NE(restored, nullptr);
    testing::internal::CaptureStderr();
    {
        Serialization_input_Channel in(materialFile);
        EXPECT_EQ(restored->receiveSelf(5, in, broker), 0);
        in.close();
    }
    testing::internal::GetCapturedStderr();
    auto& t = static_cast<Template3Dep&>(*restored);
    EXPECT_FALSE(t.isComplete());
    EXPECT_EQ(t.getTag(), 7);
    EXPECT_EQ(stressNow(t)[1], stressNow(*m)[1]);
    std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}

}  // namespace
