#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "elements/bricks/EightNodeBrick.h"
#include "materials/elastoplastic/DruckerPragerNonAssociateLinearHardeningIndependent.h"
#include "materials/elastoplastic/VonMisesLinearHardeningIndependent.h"
#include "BrickModel.h"
#include "RestartChannels.h"

// A brick on a von Mises model of the hand-derived family keeps its points'
// states in blocks apart from material objects; a twin whose points hold
// objects of their own must show the same bits through yielding, unloading,
// reverts, a refused increment, a reset to the start and a restart record.
// So must one on a cone of non-associated flow, whose yielded tangents are
// not symmetric (kept in other forms than the von Mises model's).

namespace {

using Field = std::array<double, 3>;

template <class T>
bool sameBits(const T* a, const T* b, std::size_t n) {
    return std::memcmp(a, b, sizeof(T) * n) == 0;
}

// A uniaxial yield stress of 1e4 Pa on E = 2e7 Pa (yield strain 5e-4), with
// kinematic and isotropic hardening, so that the back stress moves too.
struct PlasticBrick : BrickModel<EightNodeBrick, VonMisesLinearHardeningIndependent> {
    explicit PlasticBrick(const Coords8& x) : BrickModel(x, made, rho, E, nu, 1.0e4, 3.0e5, 5.0e5) {}
    // A shear that grows with y and z (the points reach yield one after
    // another) and a bending, scaled by f.
    void impose(double f) {
        BrickModel::impose([f](double x, double y, double z) {
            return Field{f * (1.0e-3 * y + 8.0e-4 * y * z), -f * 3.0e-4 * x * z, -f * 5.0e-4 * x * x};
        });
    }
};

// A Drucker-Prager cone (k0 = 0.8) under 100 kPa of confinement with a
// dilatancy of its own (xi = 0.8, Kd = 0.6), kinematic and isotropic
// hardening, sheared by the same field (no change of volume: the flow's
// alone moves the pressure).
struct ConeBrick : BrickModel<EightNodeBrick, DruckerPragerNonAssociateLinearHardeningIndependent> {
    explicit ConeBrick(const Coords8& x) : BrickModel(x, made, rho, 1.0e8, 0.3, 0.8, 2.0e5, 1.0e4, 1.0e5, 0.8, 0.6) {}
    void impose(double f) {
        BrickModel::impose([f](double x, double y, double z) {
            return Field{f * (1.0e-3 * y + 8.0e-4 * y * z), -f * 3.0e-4 * x * z, -f * 5.0e-4 * x * x};
        });
    }
};

// What a brick shows of its points: resisting force, tangent, Gauss-point
// output (strain, plastic strain, stress) and energy densities.
struct View {
    std::vector<double> force, tangent;
    std::vector<float> gauss, energy;
    explicit View(EightNodeBrick& brick) {
        const Vector& P = brick.getResistingForce();
        force.assign(P.getData(), P.getData() + P.size());
        const Matrix& K = brick.getTangentStiff();
        tangent.assign(K.getData(), K.getData() + 24 * 24);
        gauss = brick.getGaussOutput();
        energy = brick.getEnergyDensityGPOutput();
    }
};

void expectSame(EightNodeBrick& kept, EightNodeBrick& own, const char* step) {
    const View a(kept), b(own);
    EXPECT_TRUE(sameBits(a.force.data(), b.force.data(), a.force.size())) << step;
    EXPECT_TRUE(sameBits(a.tangent.data(), b.tangent.data(), a.tangent.size())) << step;
    EXPECT_TRUE(sameBits(a.gauss.data(), b.gauss.data(), a.gauss.size())) << step;
    EXPECT_TRUE(sameBits(a.energy.data(), b.energy.data(), a.energy.size())) << step;
}

// The largest plastic strain component of the brick's Gauss-point output.
double largestPlasticStrain(EightNodeBrick& brick) {
    const std::vector<float>& out = brick.getGaussOutput();
    double largest = 0.0;
    for (int g = 0; g < 8; ++g)
        for (int c = 0; c < 6; ++c) largest = std::max(largest, std::fabs(double(out[18 * g + 6 + c])));
    return largest;
}

// The process's integration settings for the test's span, restored after.
struct BackwardEuler {
    IntegrationSettings before = IntegrationSettings::processDefault();
    BackwardEuler() {
        IntegrationSettings& s = IntegrationSettings::processDefault();
        s.method = 2;
        s.f_relative_tol = s.stress_relative_tol = 1e-10;
        s.n_max_iterations = 100;
    }
    ~BackwardEuler() { IntegrationSettings::processDefault() = before; }
};

}  // namespace

// The twins through a path of yielding, unloading, reverts and a reset to
// the start, then a point's material asked for.
template <class Model>
void expectTwinsAlikeThroughYieldingUnloadingAndReverts() {
    BackwardEuler settings;
    Model kept(shearedFrustum()), own(shearedFrustum());
    ASSERT_TRUE(kept.brick->keepsPointStates());
    own.brick->pointMaterial(0);
    ASSERT_FALSE(own.brick->keepsPointStates());
    enum Action { Update, Commit, Revert, Restart };
    const struct {
        double factor;
        Action action;
        const char* name;
    } steps[] = {
        {0.05, Update, "elastic trial"},      {0.05, Commit, "elastic commit"},
        {1.5, Update, "first yield"},         {2.5, Update, "further trial"},
        {2.5, Commit, "plastic commit"},      {4.0, Update, "trial past the commit"},
        {0.0, Revert, "reverted"},            {2.5, Update, "no increment since the commit"},
        {4.0, Commit, "second plastic commit"}, {1.0, Update, "unloading"},
        {1.0, Commit, "unloaded commit"},     {-2.0, Commit, "reverse yield"},
        {0.0, Restart, "tangent reset"},      {-2.5, Update, "trial after the reset"},
        {-2.5, Commit, "commit after the reset"},
    };
    double largest = 0.0;
    for (const auto& step : steps) {
        if (step.action != Revert && step.action != Restart) {
            kept.impose(step.factor);
            own.impose(step.factor);
        }
        for (Model* m : {&kept, &own}) {
            EightNodeBrick* brick = m->brick;
            switch (step.action) {
                case Update: ASSERT_EQ(brick->update(), 0) << step.name; break;
                case Commit:
                    ASSERT_EQ(brick->update(), 0) << step.name;
                    ASSERT_EQ(brick->commitState(), 0) << step.name;
                    m->commitNodes();
                    break;
                case Revert: ASSERT_EQ(brick->revertToLastCommit(), 0); break;
                case Restart: ASSERT_EQ(brick->revertToStart(), 0); break;
            }
        }
        EXPECT_TRUE(kept.brick->keepsPointStates()) << step.name;
        expectSame(*kept.brick, *own.brick, step.name);
        if (std::string(step.name) == "elastic commit") {
            EXPECT_EQ(largestPlasticStrain(*own.brick), 0.0);
        }
        largest = std::max(largest, largestPlasticStrain(*own.brick));
    }
    // Far past yield (plastic strains of the order of the yield strain).
    EXPECT_GT(largest, 1e-4);
    // A point's material asked for gives the kept brick objects of their own,
    // in the same state.
    kept.impose(-1.0);
    own.impose(-1.0);
    ASSERT_EQ(kept.brick->update(), 0);
    ASSERT_EQ(own.brick->update(), 0);
    kept.brick->pointMaterial(3);
    EXPECT_FALSE(kept.brick->keepsPointStates());
    expectSame(*kept.brick, *own.brick, "objects made from the kept states");
}

TEST(KeptPlasticPoints, GiveWhatObjectsOfTheirOwnGiveThroughYieldingUnloadingAndReverts) {
    expectTwinsAlikeThroughYieldingUnloadingAndReverts<PlasticBrick>();
}

TEST(KeptPlasticPoints, OnANonAssociatedConeGiveWhatObjectsOfTheirOwnGive) {
    expectTwinsAlikeThroughYieldingUnloadingAndReverts<ConeBrick>();
}

// An increment the material refuses (no integration method set) stops the
// brick's update at its first point; the points after it keep the trial
// states of the update before, as their own objects do.
TEST(KeptPlasticPoints, ARefusedIncrementLeavesThePointsAfterTheFailedOneAsTheirObjectsAre) {
    BackwardEuler settings;
    PlasticBrick kept(shearedFrustum()), own(shearedFrustum());
    own.brick->pointMaterial(0);
    for (EightNodeBrick* brick : {kept.brick, own.brick}) {
        (brick == kept.brick ? kept : own).impose(3.0);
        ASSERT_EQ(brick->update(), 0);
    }
    ASSERT_TRUE(kept.brick->keepsPointStates());
    IntegrationSettings::processDefault().method = 0;
    testing::internal::CaptureStderr();
    kept.impose(3.5);
    own.impose(3.5);
    EXPECT_NE(kept.brick->update(), 0);
    EXPECT_NE(own.brick->update(), 0);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("the update failed at Gauss Point # 0"), std::string::npos) << messages;
    IntegrationSettings::processDefault().method = 2;
    EXPECT_FALSE(kept.brick->keepsPointStates());
    expectSame(*kept.brick, *own.brick, "after the refused increment");
    for (EightNodeBrick* brick : {kept.brick, own.brick}) {
        ASSERT_EQ(brick->update(), 0);
        ASSERT_EQ(brick->commitState(), 0);
    }
    expectSame(*kept.brick, *own.brick, "committed after the refused increment");
}

// The restart record of a brick that keeps its points' states is its twin's
// byte for byte, with a plastic trial on top of a plastic commit; read back,
// the brick resists as the first.
TEST(KeptPlasticPoints, WriteTheRestartRecordOfObjectsOfTheirOwn) {
    BackwardEuler settings;
    PlasticBrick kept(shearedFrustum()), own(shearedFrustum());
    own.brick->pointMaterial(0);
    std::string records[2];
    for (int twin = 0; twin < 2; ++twin) {
        PlasticBrick& m = twin == 0 ? kept : own;
        m.impose(3.0);
        ASSERT_EQ(m.brick->update(), 0);
        ASSERT_EQ(m.brick->commitState(), 0);
        m.impose(4.5);
        ASSERT_EQ(m.brick->update(), 0);
        records[twin] = recordBytes(*m.brick, "vesk_kept_plastic_record_");
    }
    ASSERT_TRUE(kept.brick->keepsPointStates());
    EXPECT_FALSE(records[0].empty());
    EXPECT_EQ(records[0], records[1]);
    std::unique_ptr<Element> back = restoredThroughFile(*kept.brick, "vesk_kept_plastic_back_");
    ASSERT_NE(back, nullptr);
    auto& brick = static_cast<EightNodeBrick&>(*back);
    Domain domain;
    ASSERT_TRUE(addOnNodesAtRest(domain, shearedFrustum(), back.release()));
    // On nodes at rest, the committed stresses alone.
    kept.brick->revertToLastCommit();
    const Vector& expected = kept.brick->getResistingForce();
    const std::vector<double> keptForce(expected.getData(), expected.getData() + 24);
    const Vector& P = brick.getResistingForce();
    EXPECT_TRUE(sameBits(P.getData(), keptForce.data(), 24));
}
