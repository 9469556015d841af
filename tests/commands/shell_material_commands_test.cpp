// The shell-section and plane-stress material commands build their classes
// from SI values, and refuse every layer or section material they cannot use
// (by its class, without asking it for a copy) with a message and -1.
#include <gtest/gtest.h>

#include <functional>

#include "CommandFixture.h"
#include "commands/materials.h"
#include "commands/shell_materials.h"
#include "commands/uniaxial_materials.h"
#include "materials/planestress/PlaneStressLayeredMaterial.h"
#include "materials/planestress/PlaneStressRebarMaterial.h"
#include "materials/sections/ElasticMembranePlateSection.h"
#include "materials/sections/LayeredShellFiberSection.h"

namespace {
// Sets up the materials that both tests draw on: 1 and 2 are plane-stress materials that can serve
// as layers, 5 is the uniaxial steel inside material 2, and 9 exists but is of a kind the layer
// commands must turn down. The refusal table counts on numbers 7, 8, 20 and 77 staying undefined.
class ShellMaterialCommands : public CommandTest {
protected:
    void SetUp() override {
        // The base fixture's own set-up has to run before a material is added. A failed ASSERT in
        // SetUp makes GoogleTest skip the test body, so the tests can take these materials for
        // granted.
        CommandTest::SetUp();
        ASSERT_EQ(add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress(1, 30e9, 0.2, 3e6, 30e6, 0.4, 0.5,
                                                                                     2.0, 0.75),
                  0);
        ASSERT_EQ(add_constitutive_model_uniaxial_steel01(5, 415e6, 200e9, 0.01, 0.0, 1.0, 0.0, 1.0), 0);
        // The arguments are the new number, the uniaxial material and the bar angle in degrees.
        // Material 5 must already exist; the refusal table shows the same command failing with the
        // undefined number 77.
        ASSERT_EQ(add_constitutive_model_NDMaterial_PlaneStressRebarMaterial(2, 5, 90.0), 0);
        // A three-dimensional elastic material, which answers every kind of copy with six components.
        ASSERT_EQ(add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d(9, 30e9, 0.2, 2500.0), 0);
    }
};
}  // namespace

TEST_F(ShellMaterialCommands, EachCommandStoresItsClassWithItsConstants) {
    auto* rebar = theDomain.getNDMaterial<PlaneStressRebarMaterial>(2);
    // The class numbers are written out here instead of taken from the classes, so a changed
    // number makes the test fail rather than pass unnoticed.
    EXPECT_EQ(rebar->getClassTag(), 44);
    EXPECT_EQ(rebar->getAngle(), 90.0);
    EXPECT_EQ(theDomain.getNDMaterial(1)->getClassTag(), 45);

    // The scale 0.01 turns the listed 10 and 1 into thicknesses of 0.1 m and 0.01 m. The second
    // list names one material for each layer, in the same order as the thicknesses.
    ASSERT_EQ(add_constitutive_model_NDMaterial_PlaneStressLayeredMaterial(3, 2, "10, 1", 0.01, "1 2"), 0);
    auto* stack = theDomain.getNDMaterial<PlaneStressLayeredMaterial>(3);
    ASSERT_EQ(stack->getNumLayers(), 2);
    EXPECT_DOUBLE_EQ(stack->getLayerThickness(0), 0.1);
    EXPECT_DOUBLE_EQ(stack->getLayerThickness(1), 0.01);

    ASSERT_EQ(add_section_elastic_membrane_plate_to_shell(101, 30e9, 0.2, 0.2, 2500.0), 0);
    auto* elastic = theDomain.getSection<ElasticMembranePlateSection>(101);
    EXPECT_EQ(elastic->getClassTag(), 14);
    // The section's density is a mass per area: 2500 kg/m^3 times the thickness 0.2 m gives 500
    // kg/m^2.
    EXPECT_DOUBLE_EQ(elastic->getRho(), 500.0);
    // The membrane stiffness is h * E / (1 - nu^2). With nu = 0.2 the divisor is 1 - 0.04 = 0.96,
    // so the entry is 6.25e9.
    EXPECT_DOUBLE_EQ(elastic->getSectionTangent()(0, 0), 0.2 * 30e9 / 0.96);

    // The thickness list reads commas and blanks; the scale multiplies it.
    ASSERT_EQ(add_section_layered_shell_fiber(102, 3, "5, 10 5", "1,2, 1", 0.01, 4e9), 0);
    auto* layered = theDomain.getSection<LayeredShellFiberSection>(102);
    EXPECT_EQ(layered->getClassTag(), 18);
    ASSERT_EQ(layered->getNumLayers(), 3);
    // The total is (5 + 10 + 5) * 0.01 = 0.2 m.
    EXPECT_DOUBLE_EQ(layered->getThickness(), 0.2);
    // Weights are relative to a thickness coordinate from -1 to 1, so together they make 2. The
    // middle layer is 0.1 m of 0.2 m and gets 2 * 0.1 / 0.2 = 1.
    EXPECT_DOUBLE_EQ(layered->getWeight(1), 1.0);
    // Layers count from 0, so layer 1 is the middle one, made of material 2 in the list "1,2, 1".
    EXPECT_EQ(layered->getLayer(1)->getClassTag(), 44);
    EXPECT_EQ(layered->getShearStiffness(), 4e9);
    // A stack of layers is a plane-stress material too.
    ASSERT_EQ(add_section_layered_shell_fiber(103, 1, "0.2", "3", 1.0, 4e9), 0);
}

TEST_F(ShellMaterialCommands, RefusalsNameTheirCauseAndMakeNothing) {
    // One row holds a piece of the expected message and the call that should print it. The piece
    // may leave out the start or the end of the message, since the loop only searches for it.
    struct Refusal {
        const char* says;
        std::function<int()> run;
    };
    // The rows try to make section 110 or material 20 over and over, which works only because a
    // refusal stores nothing. Both kinds of layered object are tried, since each reports under its
    // own heading, "Section" or "Material". List lengths are tested in both directions, too short
    // and too long. Only the rows on numbers already taken use section 111, which is made after
    // this table but before the first call runs.
    const Refusal refusals[] = {
        // Layers of a section and of a stack.
        {"Section 110: number_of_layers must be at least 1 (number_of_layers = 0)",
         [] { return add_section_layered_shell_fiber(110, 0, "0.1", "1", 1.0, 4e9); }},
        {"Material 20: number_of_layers must be at least 1 (number_of_layers = -2)",
         [] { return add_constitutive_model_NDMaterial_PlaneStressLayeredMaterial(20, -2, "0.1", 1.0, "1"); }},
        {"Section 110: thickness_array holds 2 thicknesses for 3 layers",
         [] { return add_section_layered_shell_fiber(110, 3, "0.1 0.2", "1 1 1", 1.0, 4e9); }},
        {"Section 110: material holds 1 material numbers for 2 layers",
         [] { return add_section_layered_shell_fiber(110, 2, "0.1 0.2", "1", 1.0, 4e9); }},
        // A list longer than the count: its last layer was left out.
        {"Section 110: thickness_array holds 3 thicknesses for 2 layers: give one thickness a layer "
         "(number_of_layers = 2); the section is not made.",
         [] { return add_section_layered_shell_fiber(110, 2, "0.05 0.1 0.05", "1 1 1", 1.0, 4e9); }},
        {"Section 110: material holds 3 material numbers for 2 layers: give one material a layer",
         [] { return add_section_layered_shell_fiber(110, 2, "0.05 0.1", "1 1 1", 1.0, 4e9); }},
        {"Material 20: thickness_array holds 2 thicknesses for 1 layers",
         [] { return add_constitutive_model_NDMaterial_PlaneStressLayeredMaterial(20, 1, "0.1 0.01", 1.0, "1"); }},
        {"Material 20: material holds 2 material numbers for 1 layers",
         [] { return add_constitutive_model_NDMaterial_PlaneStressLayeredMaterial(20, 1, "0.1", 1.0, "1 1"); }},
        {"Section 110: every entry of thickness_array must be positive (entry 2 is 0; thickness_array = \"0.1 0\"): "
         "each layer's thickness (times thickness_scale_unit)",
         [] { return add_section_layered_shell_fiber(110, 2, "0.1 0", "1 1", 1.0, 4e9); }},
        {"Material 20: thickness_scale_unit must be positive (thickness_scale_unit = -1 m): it multiplies the "
         "thicknesses of thickness_array",
         [] { return add_constitutive_model_NDMaterial_PlaneStressLayeredMaterial(20, 1, "0.1", -1.0, "1"); }},
        {"Section 110: material 7 of layer 2 does not exist",
         [] { return add_section_layered_shell_fiber(110, 2, "0.1 0.1", "1 7", 1.0, 4e9); }},
        {"Section 110: material 9 of layer 1 (ThreeDimensional) is not a plane-stress material",
         [] { return add_section_layered_shell_fiber(110, 1, "0.1", "9", 1.0, 4e9); }},
        {"Material 20: material 9 of layer 1 (ThreeDimensional) is not a plane-stress material",
         [] { return add_constitutive_model_NDMaterial_PlaneStressLayeredMaterial(20, 1, "0.1", 1.0, "9"); }},
        // The membrane-plate fibre section.
        {"Error: (add section type Membrane_Plate_Fiber) Section 110: material 8 does not exist: add it (add "
         "material No 8 type ...) before the section; the section is not made.\n",
         [] { return add_section_membrane_plate_fiber_to_shell(110, 8, 0.2); }},
        {"Section 110: thickness must be positive (thickness = 0 m)",
         [] { return add_section_membrane_plate_fiber_to_shell(110, 9, 0.0); }},
        {"Section 110: material 9 (ThreeDimensional) gives no plate-fibre material point",
         [] { return add_section_membrane_plate_fiber_to_shell(110, 9, 0.2); }},
        {"Section 110: material 1 (a plane-stress material) gives no plate-fibre material point",
         [] { return add_section_membrane_plate_fiber_to_shell(110, 1, 0.2); }},
        // Constants.
        {"Section 110: elastic_modulus must be positive (elastic_modulus = 0 Pa)",
         [] { return add_section_elastic_membrane_plate_to_shell(110, 0.0, 0.2, 0.2, 2500.0); }},
        // A plate in plane stress: E / (1 - nu^2) ends at nu = 1, not at 0.5.
        {"Section 110: poisson_ratio must lie between -1 and 1, both excluded (poisson_ratio = 1)",
         [] { return add_section_elastic_membrane_plate_to_shell(110, 30e9, 1.0, 0.2, 2500.0); }},
        {"Section 110: poisson_ratio must lie between -1 and 1, both excluded (poisson_ratio = -1)",
         [] { return add_section_elastic_membrane_plate_to_shell(110, 30e9, -1.0, 0.2, 2500.0); }},
        {"Section 110: thickness must be positive (thickness = -0.2 m)",
         [] { return add_section_elastic_membrane_plate_to_shell(110, 30e9, 0.2, -0.2, 2500.0); }},
        {"Section 110: mass_density must not be negative (mass_density = -1 kg/m^3)",
         [] { return add_section_elastic_membrane_plate_to_shell(110, 30e9, 0.2, 0.2, -1.0); }},
        {"Material 20: elastic_modulus must be positive (elastic_modulus = -3e+10 Pa)",
         [] {
             // This row and the three after it repeat the valid call of SetUp with one constant
             // spoiled, so the message can only come from that constant. Here it is the sign of
             // the elastic modulus.
             return add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress(20, -30e9, 0.2, 3e6, 30e6, 0.4,
                                                                                       0.5, 2, 0.75);
         }},
        {"Material 20: poisson_ratio must lie between -1 and 1, both excluded (poisson_ratio = 1.2)",
         [] {
             // The limit is the one of the elastic plate above: at 1.2 the term 1 - nu^2 is
             // already negative, 1 - 1.44 = -0.44.
             return add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress(20, 30e9, 1.2, 3e6, 30e6, 0.4,
                                                                                       0.5, 2, 0.75);
         }},
        {"Material 20: tensile_yield_strength must be positive (tensile_yield_strength = 0 Pa)",
         [] {
             // Zero is refused as well as negative values: the strength must be strictly positive.
             return add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress(20, 30e9, 0.2, 0.0, 30e6, 0.4,
                                                                                       0.5, 2, 0.75);
         }},
        {"Material 20: compressive_yield_strength must be positive (compressive_yield_strength = -3e+07 Pa)",
         [] {
             // The compressive strength is given as a positive size, 30e6 in SetUp. A value with
             // the sign of a compressive stress is refused, not turned round.
             return add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress(20, 30e9, 0.2, 3e6, -30e6, 0.4,
                                                                                       0.5, 2, 0.75);
         }},
        {"User Input ERROR!!! UniaxialMaterial # 77 is not defined yet!\nError: (add material type "
         "PlaneStressRebarMaterial) Material 20: uniaxial material No 77 does not exist: add it",
         [] { return add_constitutive_model_NDMaterial_PlaneStressRebarMaterial(20, 77, 0.0); }},
        // A number already taken.
        {"Error: add section # 111: a section 111 exists already: give the section a number of its own; it is not "
         "added.\n",
         [] { return add_section_elastic_membrane_plate_to_shell(111, 30e9, 0.2, 0.2, 2500.0); }},
        {"Error: add section # 111: a section 111 exists already: give the section a number of its own; it is not "
         "added.\n",
         [] { return add_section_layered_shell_fiber(111, 1, "0.1", "1", 1.0, 4e9); }},
    };
    // Section 111 is made with other values than the calls that try to take its number: 20e9 and
    // 0.1 against 30e9 and 0.2. An overwritten section would therefore show in the stiffness
    // checked at the end. It also shows that a density of exactly 0 is accepted, as only negative
    // ones are refused.
    ASSERT_EQ(add_section_elastic_membrane_plate_to_shell(111, 20e9, 0.2, 0.1, 0.0), 0);
    for (const Refusal& r : refusals) {
        // Starting from 0, the value of success, means that the -1 checked below must come from
        // the call itself.
        int result = 0;
        const std::string printed = quiet([&] { result = r.run(); });
        // These checks are EXPECTs, so one failing row does not hide the rows after it; the
        // expected text printed with a failure tells which row it was.
        EXPECT_EQ(result, -1) << r.says;
        EXPECT_NE(printed.find(r.says), std::string::npos) << printed;
    }
    // After some thirty attempts neither number holds anything, so no call stored its object first
    // and refused it afterwards.
    EXPECT_EQ(theDomain.getSection(110), nullptr);
    EXPECT_EQ(theDomain.getNDMaterial(20), nullptr);
    // The first entry is still 0.1 * 20e9 / 0.96, about 2.08e9. The refused elastic plate would
    // have given 6.25e9.
    EXPECT_DOUBLE_EQ(theDomain.getSection(111)->getSectionTangent()(0, 0), 0.1 * 20e9 / 0.96);
}
