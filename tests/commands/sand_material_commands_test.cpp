// The sand and perfectly plastic material commands: each builds its class
// with its constants in its constructor's places (SANISAND 2004 gets
// c * Mc as its extension ratio), and a saved model brings every class back
// with its constants and state.
#include <gtest/gtest.h>

#include <filesystem>

#include "CommandFixture.h"
#include "commands/control.h"
#include "commands/elements.h"
#include "commands/model.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "elements/bricks/EightNodeBrick.h"
#include "commands/materials.h"
#include "materials/elastoplastic/NewPisanoLT.h"
#include "materials/elastoplastic/PisanoLT.h"
#include "materials/elastoplastic/SANISAND2004Independent.h"
#include "materials/elastoplastic/vonMisesPPLT.h"

namespace {

using SandMaterialCommands = CommandTest;

// Gives materials 1 to 4 in the order SANISAND 2004, New Pisano, Pisano, von Mises. The
// saved-model test relies on that order: brick b + 1 takes material b + 1, and its list of class
// tags runs the same way. A failed ASSERT_EQ returns from this helper only, so the calling test
// goes on.
void addAll() {
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_sanisand_2004(1, 2000, 1e5, 125, 101e3, 0.05, 7.05, 0.968, 0.7, 1.25,
                                                                0.934, 0.019, 0.7, 1.1, 0.704, 600, 4, 3.5, 0.01, 0.8,
                                                                100),
              0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_New_Pisano(2, 1900, 5e7, 0.25, 1.25, 0.9, 0.6, 2, 1.5, 1e5, 0, 0.5,
                                                             0.1),
              0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_pisano(3, 1e5, 0.3, 1.2, 0.9, 0.7, 3, 2, 1800, 100, 1e-6), 0);
    ASSERT_EQ(add_constitutive_model_NDMaterialLT_vonmises_perfectly_plastic(4, 1700, 2e8, 0.25, 3e5, 1e5, 30, 1e-9,
                                                                             1e-3),
              0);
}

void expectEachClass() {
    // The lookup goes through the common base class and the cast then tests the real class, so a
    // material of the wrong class gives a null pointer. The ASSERT_NE must stop the function there
    // because the next lines dereference it.
    auto* sand = dynamic_cast<SANISAND2004Independent*>(theDomain.getNDMaterialLT<NDMaterialLT>(1));
    ASSERT_NE(sand, nullptr);
    // Me is not an argument of the command: it comes from 0.7 * 1.25 = 0.875, the ratio times Mc.
    EXPECT_DOUBLE_EQ(sand->constants().Me, 0.875);
    EXPECT_DOUBLE_EQ(sand->constants().Mc, 1.25);
    EXPECT_DOUBLE_EQ(sand->constants().G0, 125);
    EXPECT_DOUBLE_EQ(sand->constants().p_cut, 100);
    EXPECT_DOUBLE_EQ(sand->constants().cz, 600);
    EXPECT_DOUBLE_EQ(sand->getRho(), 2000);
    EXPECT_DOUBLE_EQ(sand->committedState().e, 0.8);
    // The command was given 1e5 as a positive pressure; the stress tensor counts compression as
    // negative.
    EXPECT_DOUBLE_EQ(sand->getStressTensor()(1, 1), -1e5);

    auto* newPisano = dynamic_cast<NewPisanoLT*>(theDomain.getNDMaterialLT<NDMaterialLT>(2));
    ASSERT_NE(newPisano, nullptr);
    EXPECT_DOUBLE_EQ(newPisano->getRho(), 1900);
    // With Poisson's ratio 0.25, K0 = 0.25 / 0.75 = 1/3. The vertical stress is then -3 * p0 / (1
    // + 2 * K0) = -3e5 / (5/3) = -1.8e5, and two horizontal stresses of a third of that bring the
    // mean back to -1e5. A third has no exact double, hence the tolerance.
    EXPECT_NEAR(newPisano->getStressTensor()(2, 2), -1.8e5, 1e-9);  // K0 = 1/3, p0 = 1e5

    auto* pisano = dynamic_cast<PisanoLT*>(theDomain.getNDMaterialLT<NDMaterialLT>(3));
    ASSERT_NE(pisano, nullptr);
    EXPECT_DOUBLE_EQ(pisano->getRho(), 1800);
    EXPECT_DOUBLE_EQ(pisano->getStressTensor()(0, 0), -100);
    // The shear entry of the elastic tangent is E / (2 * (1 + nu)) = 1e5 / (2 * 1.3), about
    // 38461.5.
    EXPECT_NEAR(pisano->getTangentTensor()(0, 1, 0, 1), 1e5 / 2.6, 1e-9);

    auto* vm = dynamic_cast<vonMisesPPLT*>(theDomain.getNDMaterialLT<NDMaterialLT>(4));
    ASSERT_NE(vm, nullptr);
    EXPECT_DOUBLE_EQ(vm->getE(), 2e8);
    EXPECT_DOUBLE_EQ(vm->getk(), 3e5);
    EXPECT_DOUBLE_EQ(vm->getRho(), 1700);
    EXPECT_DOUBLE_EQ(vm->getInitialConfiningStress(), 1e5);
}

}  // namespace

TEST_F(SandMaterialCommands, EachCommandBuildsItsClass) {
    addAll();
    expectEachClass();
    // A tag already taken is refused; the domain keeps the first material.
    int result = 0;
    const std::string said = quiet([&] {
        // The refused material is of another class than the one holding tag 1, so a silent
        // replacement would show in the cast at the end of the test.
        result = add_constitutive_model_NDMaterialLT_pisano(1, 1e5, 0.3, 1.2, 0.9, 0.7, 3, 2, 1800, 100, 1e-6);
    });
    EXPECT_EQ(result, -1);
    EXPECT_NE(said.find("Error: add material # 1: a three-dimensional material 1 exists already"), std::string::npos)
        << said;
    EXPECT_NE(dynamic_cast<SANISAND2004Independent*>(theDomain.getNDMaterialLT<NDMaterialLT>(1)), nullptr);
}

// A model of four bricks, one of each class, sheared and committed, saved
// and restarted: every Gauss point comes back with its class, constants and
// committed state.
TEST_F(SandMaterialCommands, SavedModelBringsEveryClassBack) {
    ModelName = "sand";
    int result = -1;
    quiet([&] { result = start_new_stage("one"); });
    addAll();
    // This is a reference to the process-wide defaults, so the changes below act beyond this test;
    // the copy in saved is what the last line puts back.
    IntegrationSettings& settings = IntegrationSettings::processDefault();
    const IntegrationSettings saved = settings;
    settings.method = 1;
    settings.n_max_iterations = 50;
    settings.stress_relative_tol = 1e-8;
    for (int b = 0; b < 4; ++b) {
        // Nodes are numbered 1-8, 11-18, 21-28 and 31-38. The four bricks fill the same unit cube
        // but share no node, so each one deforms by itself.
        const int first = 10 * b + 1;
        // The bits of a are the corner's coordinates: bit 0 is x, bit 1 is y, bit 2 is z, so a = 5
        // is (1, 0, 1). Counting this way zigzags over a face, which is why the element call swaps
        // the last two corners of each face.
        for (int a = 0; a < 8; ++a)
            ASSERT_EQ(add_node(first + a, 3, (a & 1) ? 1.0 : 0.0, (a & 2) ? 1.0 : 0.0, (a & 4) ? 1.0 : 0.0), 0);
        // Top face (z = 1) first, counterclockwise, then the bottom face.
        ASSERT_EQ(add_element_brick_8node(b + 1, first + 4, first + 5, first + 7, first + 6, first + 0, first + 1,
                                          first + 3, first + 2, b + 1),
                  0);
    }
    // A simple shear eps_02 = 2e-4 on every brick, committed.
    for (int b = 0; b < 4; ++b) {
        for (int a = 0; a < 8; ++a) {
            Node* node = theDomain.getNode(10 * b + 1 + a);
            Vector d(3);
            // The x displacement grows with z, from 0 at the bottom to 4e-4 at the top. The tensor
            // shear strain is half that gradient, 2e-4.
            d(0) = 4e-4 * node->getCrds()(2);
            node->setTrialDisp(d);
        }
        Element* brick = theDomain.getElement(b + 1);
        // All eight nodes need their trial displacements before the update, which turns them into
        // stresses; only then are element and nodes committed.
        ASSERT_EQ(brick->update(), 0) << b;
        brick->commitState();
        for (int a = 0; a < 8; ++a) theDomain.getNode(10 * b + 1 + a)->commitState();
    }
    auto pointStress = [](int element) {
        return elastoplastic::toTensor2(
            dynamic_cast<EightNodeBrick*>(theDomain.getElement(element))->pointMaterial(0).getStressTensor());
    };
    // These are copies of the stresses, taken before wipe_model removes the bricks they came from.
    elastoplastic::Tensor2 before[4];
    for (int b = 0; b < 4; ++b) before[b] = pointStress(b + 1);
    theDomain.set_analysis_type(1); // the state of a static run, which names the file
    quiet([&] { result = save_model(); });
    ASSERT_EQ(result, 0);
    const std::string file = restart_file_name();
    wipe_model();
    quiet([&] { result = restart_model(file); });
    ASSERT_EQ(result, 0);
    const int classes[4] = {SANISAND2004Independent::classTag, NewPisanoLT::classTag, PisanoLT::classTag,
                            vonMisesPPLT::classTag};
    for (int b = 0; b < 4; ++b) {
        auto* brick = dynamic_cast<EightNodeBrick*>(theDomain.getElement(b + 1));
        ASSERT_NE(brick, nullptr);
        EXPECT_EQ(brick->pointMaterial(0).getClassTag(), classes[b]);
        // Entry 2 is the sheared component 02. If it were zero, the comparison below would only
        // match unstrained initial states.
        EXPECT_NE(before[b][2], 0.0) << b;
        // Equality is exact on purpose: the stresses must survive the file without any rounding.
        for (int k = 0; k < 9; ++k) EXPECT_EQ(pointStress(b + 1)[k], before[b][k]) << b << " " << k;
    }
    EXPECT_DOUBLE_EQ(dynamic_cast<const SANISAND2004Independent&>(
                         dynamic_cast<EightNodeBrick*>(theDomain.getElement(1))->pointMaterial(0))
                         .constants()
                         .Me,
                     0.875);
    settings = saved;
}
