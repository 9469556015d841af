// The stack of plane-stress layers: thickness-weighted sums of its layers'
// stresses and tangents, averaged energies, the damage indices of its first
// three layers, its copies, and its refusal to be saved.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../domain/restart_files.h"
#include "PlaneStressPoints.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/planestress/PlaneStressLayeredMaterial.h"
#include "materials/planestress/PlaneStressRebarMaterial.h"
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"
#include "materials/uniaxial/ElasticMaterial.h"

namespace {
// Gives a stack and its loose layers the same strain and checks the stack's answers against sums
// formed from the layers. Control follows a material point: set a trial strain, read stress,
// tangent and energies, then commit before damage or a revert is looked at. The concretes share Ec
// and nu and differ in tensile strength, so the strength decides how much damage a layer shows.
// Later tests use a stack as a layer, copy one, and check the messages on stderr.
constexpr double Ec = 30e9, nu = 0.2;
// A test chooses ft alone; in uniaxial tension damage starts at the strain ft / Ec, which is 1e-4
// for 3e6.
PlasticDamageConcretePlaneStress concrete(double ft) { return {1, Ec, nu, ft, 30e6, 0.1, 0.5, 2.0, 0.75}; }
}  // namespace

TEST(PlaneStressLayered, StackSumsItsLayersByThickness) {
    auto c = concrete(3e6);
    ElasticMaterial steel(2, 200e9, 0.0);
    PlaneStressRebarMaterial bars(3, steel, 0.0);
    NDMaterial* layers[2] = {&c, &bars};
    const double t[2] = {0.1, 0.3};
    PlaneStressLayeredMaterial stack(9, 2, t, layers);
    EXPECT_DOUBLE_EQ(stack.getMaterialThickness(), 0.4);
    EXPECT_STREQ(stack.getType(), "PlaneStressLayeredMaterial");
    EXPECT_EQ(stack.getOrder(), 3);

    // Past the concrete's tensile strength, so both layers do something of their own.
    const Vector strain = vec({2e-4, 0.5e-4, 1e-4});
    ASSERT_EQ(stack.setTrialStrain(strain), 0);
    // The loose layers take the same strain, so the weighted sums below can be formed from their
    // own answers.
    c.setTrialStrain(strain);
    bars.setTrialStrain(strain);
    const Matrix D = planeStressD(Ec, nu);
    for (int i = 0; i < 3; ++i) {
        // Thickness times stress is summed and not divided by the total 0.4, so the result is a
        // force per unit length, unlike the averaged energies below.
        EXPECT_NEAR(stack.getStress()(i), 0.1 * c.getStress()(i) + 0.3 * bars.getStress()(i), 1e-9);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(stack.getTangent()(i, j), 0.1 * c.getTangent()(i, j) + 0.3 * bars.getTangent()(i, j), 1e-3);
            // The initial tangents: elastic concrete and the bar's modulus.
            const double bar = i == 0 && j == 0 ? 200e9 : 0.0;
            // The trial is past the strength, yet this must stay the undamaged stiffness. Entry
            // (0, 0) is 0.1 * 31.25e9 + 0.3 * 200e9 = 6.3125e10.
            EXPECT_NEAR(stack.getInitialTangent()(i, j), 0.1 * D(i, j) + 0.3 * bar, 1e-3);
        }
    }
    EXPECT_NEAR(stack.getEnergyDensity_IW_Incr(),
                (0.1 * c.getEnergyDensity_IW_Incr() + 0.3 * bars.getEnergyDensity_IW_Incr()) / 0.4, 1e-9);
    // The elastic bar adds nothing to this energy, but its thickness still counts in the divisor.
    EXPECT_NEAR(stack.getEnergyDensity_PF_Incr(), 0.1 * c.getEnergyDensity_PF_Incr() / 0.4, 1e-9);
    EXPECT_EQ(stack.getPlasticStrain().Norm(), 0.0);

    // Revert: the stack's strain is the first layer's again.
    ASSERT_EQ(stack.commitState(), 0);
    // This trial is never committed, so the revert has to discard it.
    stack.setTrialStrain(vec({1e-3, 0.0, 0.0}));
    ASSERT_EQ(stack.revertToLastCommit(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stack.getStrain()(i), strain(i));
    stack.revertToStart();
    EXPECT_EQ(stack.getStrain().Norm(), 0.0);
}

TEST(PlaneStressLayered, DamageIndicesComeFromTheFirstThreeLayers) {
    // Four concretes of rising tensile strength all take the same tension.
    PlasticDamageConcretePlaneStress c[4] = {concrete(2e6), concrete(3e6), concrete(4e6), concrete(5e6)};
    NDMaterial* layers[4] = {&c[0], &c[1], &c[2], &c[3]};
    const double t[4] = {0.05, 0.05, 0.05, 0.05};
    // The second stack gets the same arrays with a count of 1, so it consists of c[0] alone.
    PlaneStressLayeredMaterial four(1, 4, t, layers), one(2, 1, t, layers);
    // The lateral strain -nu * 3e-4 keeps the stress across at zero, so the effective stress is Ec
    // * 3e-4 = 9e6, above even the largest strength of 5e6.
    const Vector strain = vec({3e-4, -nu * 3e-4, 0.0});
    for (PlaneStressLayeredMaterial* stack : {&four, &one}) {
        stack->setTrialStrain(strain);
        stack->commitState();
    }
    for (auto& m : c) {
        m.setTrialStrain(strain);
        m.commitState();
    }
    const Vector& d = four.getDamageIndices();
    ASSERT_EQ(d.size(), 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(d(2 * i), 0.0);
        // Slot 2i is layer i's tensile index and 2i + 1 its compressive one. The tensile values
        // differ, about 0.96, 0.88 and 0.76, so a mix-up of layers would show. The fourth layer
        // has no slot.
        EXPECT_EQ(d(2 * i), c[i].getDamageIndices()(0)) << "layer " << i;
        EXPECT_EQ(d(2 * i + 1), 0.0);
    }
    const Vector& single = one.getDamageIndices();
    EXPECT_EQ(single(0), c[0].getDamageIndices()(0));
    // Slots without a layer behind them must read zero.
    for (int i = 2; i < 6; ++i) EXPECT_EQ(single(i), 0.0);
}

TEST(PlaneStressLayered, StackOfStacksSumsWithoutOverwritingItself) {
    ElasticMaterial steel(2, 200e9, 0.0);
    PlaneStressRebarMaterial along(3, steel, 0.0), across(4, steel, 90.0);
    NDMaterial* inner[2] = {&along, &across};
    const double ti[2] = {0.01, 0.02};
    PlaneStressLayeredMaterial mesh(5, 2, ti, inner);
    NDMaterial* outer[2] = {&mesh, &along};
    const double to[2] = {0.5, 0.25};
    // The outer sum asks an object of its own class for stress and tangent. If the stacks kept
    // their results in shared storage, the inner sum would overwrite the outer one halfway.
    PlaneStressLayeredMaterial stack(6, 2, to, outer);
    stack.setTrialStrain(vec({1e-3, 2e-3, 0.0}));
    // 0.5 (0.01 E e0, 0.02 E e1, 0) + 0.25 (E e0, 0, 0).
    EXPECT_NEAR(stack.getStress()(0), 200e9 * (0.5 * 0.01 * 1e-3 + 0.25 * 1e-3), 1e-6);
    EXPECT_NEAR(stack.getStress()(1), 200e9 * 0.5 * 0.02 * 2e-3, 1e-6);
    EXPECT_NEAR(stack.getTangent()(0, 0), 200e9 * (0.5 * 0.01 + 0.25), 1e-3);
    EXPECT_NEAR(stack.getTangent()(1, 1), 200e9 * 0.5 * 0.02, 1e-3);
}

TEST(PlaneStressLayered, CopiesAreNewStacksAndOnlyOfPlaneStressKinds) {
    auto c = concrete(3e6);
    NDMaterial* layers[1] = {&c};
    const double t[1] = {0.2};
    PlaneStressLayeredMaterial stack(3, 1, t, layers);
    std::unique_ptr<NDMaterial> copy(stack.getCopy("PlaneStress"));
    ASSERT_NE(copy, nullptr);
    auto& other = static_cast<PlaneStressLayeredMaterial&>(*copy);
    EXPECT_EQ(other.getNumLayers(), 1);
    EXPECT_EQ(other.getLayerThickness(0), 0.2);
    EXPECT_NE(other.getLayer(0), stack.getLayer(0));
    stack.setTrialStrain(vec({1e-3, 0.0, 0.0}));
    stack.commitState();
    // The stack has just committed a strain far past cracking; a copy that shared its layer would
    // show that damage here.
    EXPECT_EQ(other.getDamageIndices()(0), 0.0);

    testing::internal::CaptureStderr();
    EXPECT_EQ(stack.getCopy("PlateFiber"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PlaneStressLayeredMaterial::getCopy() - type: PlateFiber not known\n");
    EXPECT_EQ(stack.getCopyOrder("PlaneStress2D"), 3);
    EXPECT_EQ(stack.getCopyOrder("PlateFiber"), 0);
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the test that needs the restart
// file has a fixture of its own.
class LayeredRecords : public RestartFileTest {};

TEST_F(LayeredRecords, StackRefusesToBeSavedAndTheBrokerCannotMakeOne) {
    auto c = concrete(3e6);
    NDMaterial* layers[1] = {&c};
    const double t[1] = {0.2};
    PlaneStressLayeredMaterial stack(3, 1, t, layers);
    testing::internal::CaptureStderr();
    write([&](Channel& out) { EXPECT_EQ(stack.sendSelf(0, out), -1); });
    FEM_ObjectBroker broker;
    EXPECT_EQ(broker.getNewNDMaterial(43), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    // One capture covers both the refused save and the broker call, so each message is searched
    // for within the text instead of compared whole.
    EXPECT_NE(said.find("PlaneStressLayeredMaterial::sendSelf() - not implemented"), std::string::npos) << said;
    EXPECT_NE(said.find("no NDMaterial type exists for class tag 43"), std::string::npos) << said;
}
