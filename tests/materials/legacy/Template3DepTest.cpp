// The template elastoplastic material with a small von Mises set of
// components (linear isotropic hardening of the radius): explicit and
// implicit steps against the closed forms of linear hardening, the
// consistent tangent against finite differences, the state record's
// lifecycle and restart record, and the refusals.

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "materials/legacy/AcceleratedModel.h"
#include "../../domain/record_checks.h"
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


// The records of the state and of the material, written after plastic
// steps, read whole into empty objects (the material's made by the broker)
// and write the same bytes; a record cut after any item (one of the state's
// tensors or of the elastic part's included) is refused by an object of
// another tag and state, which keeps what it had. The material written has
// no surface or law, which the broker could not make again.
TEST(Template3Dep, RecordsReadWholeWriteTheSameBytesAndACutOneChangesNothing) {
    auto strained = [](double by) {
        auto m = makeMaterial(1);
        EXPECT_EQ(m->setTrialStrain(straintensor((by * sample()).v)), 0);
        m->commitState();
        EXPECT_EQ(m->setTrialStrain(straintensor((1.5 * by * sample()).v)), 0);
        return m;
    };
    auto written = strained(1.0), other = strained(0.5);
    EPState& state = *written->getEPS();
    state.setTag(12);
    EPState emptyState;
    record_checks::expectRecordHolds<EPState>(state, emptyState, *other->getEPS(), "EPState");

    ElasticIsotropic3D elastic(1, E, nu, 0.0), softer(2, 0.5 * E, nu, 0.0);
    testing::internal::CaptureStderr();
    Template3Dep writer(7, elastic, nullptr, nullptr, &state), reader(9, softer, nullptr, nullptr, other->getEPS());
    testing::internal::GetCapturedStderr();
    std::unique_ptr<NDMaterial> fresh(the_serialize_broker.getNewNDMaterial(Template3Dep::classTag));
    ASSERT_NE(fresh, nullptr);
    testing::internal::CaptureStderr();
    {
        // The broker's messages for the surfaces it does not make.
        const std::string file = scratchFile("whole");
        {
            Serialization_output_Channel out(file);
            ASSERT_EQ(writer.sendSelf(3, out), 0);
        }
        Serialization_input_Channel in(file);
        EXPECT_EQ(fresh->receiveSelf(3, in, the_serialize_broker), 0);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no YieldSurface type exists for class tag 0"), std::string::npos) << said;
    fresh.reset(the_serialize_broker.getNewNDMaterial(Template3Dep::classTag));
    record_checks::expectRecordHolds<NDMaterial>(writer, *fresh, reader, "Template3Dep");
}

// ---------------------------------------------------------------- volume changes
// A cone: F = |s| + a tr(sigma) - sqrt(2/3) k with associated flow, so that
// plastic flow changes the volume (tr m = 3a).
constexpr double a = 0.1;

struct ConeSurface : YieldSurface {
    ConeSurface() : YieldSurface(9011) {}
    YieldSurface* newObj() override { return new ConeSurface(*this); }
    double yieldValue(const EPState* s) const override {
        const Tensor2 sigma = legacy::toTensor2(s->getStress());
        return elastoplastic::norm(elastoplastic::dev(sigma)) + a * elastoplastic::trace(sigma) -
               c23 * s->getScalarVar(1);
    }
    stresstensor dYieldDStress(const EPState* s) const override {
        const Tensor2 d = elastoplastic::dev(legacy::toTensor2(s->getStress()));
        return stressOf((1.0 / elastoplastic::norm(d)) * d + legacy::hydrostatic(a));
    }
    double dYieldDScalarVar(int, const EPState*) const override { return -c23; }
};

struct ConePotential : PotentialSurface {
    ConePotential() : PotentialSurface(9012) {}
    PotentialSurface* newObj() override { return new ConePotential(*this); }
    stresstensor dPotentialDStress(const EPState* s) const override { return ConeSurface().dYieldDStress(s); }
    ZQtensor d2PotentialDStress2(const EPState* s) const override { return VonMisesPotential().d2PotentialDStress2(s); }
};

// A tensor law with no hardening of its own that writes down every volume
// change it hears of, adds it to the void ratio and, at kPerVolume, to the
// radius k.
struct VolumeCall {
    double dVolume, dLambda, meanStress;
};
struct VolumeListener : EvolutionLaw_T {
    std::shared_ptr<std::vector<VolumeCall>> calls = std::make_shared<std::vector<VolumeCall>>();
    double kPerVolume = 0.0;
    VolumeListener() : EvolutionLaw_T(9013) {}
    EvolutionLaw_T* newObj() override { return new VolumeListener(*this); }
    stresstensor hardeningTensor(EPState*, PotentialSurface*) override { return stresstensor(0.0); }
    void updateForVolumeChange(EPState* s, double dVolume, double dLambda) override {
        calls->push_back({dVolume, dLambda, elastoplastic::trace(legacy::toTensor2(s->getStress())) / 3.0});
        s->sete(s->gete() + dVolume);
        s->setScalarVar(1, s->getScalarVar(1) + kPerVolume * dVolume);
    }
};

constexpr double e0 = 0.85;
const double K = E / (3.0 * (1.0 - 2.0 * nu));

// The listener sits in tensor slot `slot` (1 or 2).
std::unique_ptr<Template3Dep> makeCone(int integratorFlag, const VolumeListener& listener, int slot = 1) {
    ElasticIsotropic3D elastic(1, E, nu, 0.0);
    ConeSurface ys;
    ConePotential ps;
    LinearRadius law;
    VolumeListener copy = listener;
    const double k[1] = {k0};
    const stresstensor tensors[1] = {stresstensor(0.0)};
    EPState state(stressOf(legacy::hydrostatic(-p0)), straintensor(0.0), straintensor(0.0), straintensor(0.0), 1, k,
                  1, tensors, e0, 0.05, integratorFlag, 0);
    return std::make_unique<Template3Dep>(7, elastic, &ys, &ps, &state, &law, nullptr, nullptr, nullptr,
                                          slot == 1 ? &copy : nullptr, slot == 2 ? &copy : nullptr, nullptr, nullptr);
}

// A shear with a dilation: deviator e (|e| = 0.004 sqrt 2) and volume change v.
constexpr double gamma2 = 0.004, v = 0.001;
Tensor2 shearWithDilation(double scale = 1.0) {
    Tensor2 d;
    d[1] = d[3] = scale * gamma2;
    d[0] = d[4] = d[8] = scale * v / 3.0;
    return d;
}

// A plastic correction of the full shearWithDilation step with multiplier
// dLambda: tr(dLambda m) = 3a dLambda, heard at the corrected stress.
void expectPlasticCall(const VolumeCall& call, double dLambda) {
    EXPECT_NEAR(call.dVolume, 3.0 * a * dLambda, 1e-7 * 3.0 * a * dLambda);
    EXPECT_NEAR(call.dLambda, dLambda, 1e-7 * dLambda);
    EXPECT_NEAR(call.meanStress, -p0 + K * v - 3.0 * a * K * dLambda, 1e-7 * p0);
}

TEST(Template3DepVolumeChange, ExplicitStepTellsTheCrossingAndThePlasticVolume) {
    // By hand, from -p0 hydrostatic: along the path |s| = x 2G|e| and
    // tr sigma = -3 p0 + x 3K v, so F = 0 at x = (sqrt(2/3) k0 + 3a p0) / (2G|e| + 3aKv).
    // From there n = e/|e| + a I, n:E:n - H = 2G + 9K a^2 + 2/3 Hh, and the
    // multiplier is n:(remaining stress) over it.
    const double lenE = std::sqrt(2.0) * gamma2;
    const double drive = 2.0 * G * lenE + 3.0 * a * K * v;
    const double x = (c23 * k0 + 3.0 * a * p0) / drive;
    const double dLambda = (1.0 - x) * drive / (2.0 * G + 9.0 * K * a * a + 2.0 / 3.0 * H);
    ASSERT_GT(x, 0.5);
    ASSERT_LT(x, 1.0);

    VolumeListener listener;
    auto m = makeCone(0, listener);
    ASSERT_EQ(m->setTrialStrain(straintensor(shearWithDilation().v)), 0);
    const std::vector<VolumeCall>& calls = *listener.calls;
    ASSERT_EQ(calls.size(), 3u);
    // The crossing, to the result (still at the start stress) and to the
    // state the plastic step is taken at (at the crossing stress).
    EXPECT_NEAR(calls[0].dVolume, -x * v, 1e-9 * v);
    EXPECT_EQ(calls[0].dLambda, 0.0);
    EXPECT_NEAR(calls[0].meanStress, -p0, 1e-9 * p0);
    EXPECT_NEAR(calls[1].dVolume, -x * v, 1e-9 * v);
    EXPECT_EQ(calls[1].dLambda, 0.0);
    EXPECT_NEAR(calls[1].meanStress, -p0 + x * K * v, 1e-7 * p0);
    expectPlasticCall(calls[2], dLambda);
    // What the law did to the record stays: the result heard the crossing once.
    EXPECT_NEAR(m->getEPS()->gete(), e0 - x * v + 3.0 * a * dLambda, 1e-9);
    const Tensor2 plastic = legacy::toTensor2(m->getEPS()->getPlasticStrain());
    EXPECT_NEAR(elastoplastic::trace(plastic), 3.0 * a * dLambda, 1e-7 * 3.0 * a * dLambda);
}

TEST(Template3DepVolumeChange, ImplicitStepTellsItsConvergedPlasticVolumeOnce) {
    // The cone's normal is the same at the trial stress and at the return,
    // so the backward Euler multiplier is F(trial) / (2G + 9K a^2 + 2/3 Hh).
    const double fTrial = 2.0 * G * std::sqrt(2.0) * gamma2 + a * (-3.0 * p0 + 3.0 * K * v) - c23 * k0;
    const double dLambda = fTrial / (2.0 * G + 9.0 * K * a * a + 2.0 / 3.0 * H);
    ASSERT_GT(dLambda, 0.0);
    VolumeListener listener;
    auto m = makeCone(1, listener);
    ASSERT_EQ(m->setTrialStrain(straintensor(shearWithDilation().v)), 0);
    const std::vector<VolumeCall>& calls = *listener.calls;
    ASSERT_EQ(calls.size(), 1u);
    expectPlasticCall(calls[0], dLambda);
    EXPECT_NEAR(m->getEPS()->gete(), e0 + 3.0 * a * dLambda, 1e-9);
}

TEST(Template3DepVolumeChange, ElasticStepTellsMinusTheVolumetricStrain) {
    // An elastic step is heard once, with -tr(depsilon) and no multiplier,
    // by either integrator; what the law sets in an internal variable stays.
    const double scale = 0.01;
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        VolumeListener listener;
        listener.kPerVolume = 1e4;
        auto m = makeCone(flag, listener);
        ASSERT_EQ(m->setTrialStrain(straintensor(shearWithDilation(scale).v)), 0);
        ASSERT_EQ(listener.calls->size(), 1u);
        EXPECT_NEAR((*listener.calls)[0].dVolume, -scale * v, 1e-15);
        EXPECT_EQ((*listener.calls)[0].dLambda, 0.0);
        EXPECT_NEAR((*listener.calls)[0].meanStress, -p0 + K * scale * v, 1e-9 * p0);
        EXPECT_NEAR(m->getEPS()->gete(), e0 - scale * v, 1e-15);
        EXPECT_NEAR(m->getEPS()->getScalarVar(1), k0 - 1e4 * scale * v, 1e-12 * k0);
        // Trials start from the committed void ratio, as from the committed
        // stress; a commit keeps it, a revert goes back to it.
        ASSERT_EQ(m->setTrialStrain(straintensor(shearWithDilation(scale).v)), 0);
        EXPECT_NEAR(m->getEPS()->gete(), e0 - scale * v, 1e-15);
        m->commitState();
        ASSERT_EQ(m->setTrialStrain(straintensor(shearWithDilation(3.0 * scale).v)), 0);
        EXPECT_NEAR(m->getEPS()->gete(), e0 - 3.0 * scale * v, 1e-15);
        m->revertToLastCommit();
        EXPECT_NEAR(m->getEPS()->gete(), e0 - scale * v, 1e-15);
        m->revertToStart();
        EXPECT_EQ(m->getEPS()->gete(), e0);
        // Four explicit sub-increments: four quarters, the void ratio carried through.
        listener.calls->clear();
        const EPState parts = m->FESubIncrementation(straintensor(shearWithDilation(scale).v), 4);
        ASSERT_EQ(listener.calls->size(), 4u);
        for (const VolumeCall& c : *listener.calls) EXPECT_NEAR(c.dVolume, -scale * v / 4.0, 1e-15);
        EXPECT_NEAR(parts.gete(), e0 - scale * v, 1e-15);
    }
    // Only the first tensor law hears of it.
    VolumeListener second;
    auto m = makeCone(0, second, 2);
    ASSERT_EQ(m->setTrialStrain(straintensor(shearWithDilation().v)), 0);
    EXPECT_TRUE(second.calls->empty());
    EXPECT_EQ(m->getEPS()->gete(), e0);
}

}  // namespace
