// The section commands build their classes from SI values, fill fibre
// sections fibre by fibre and keep the model's store free of refused
// sections.
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "commands/sections.h"
#include "commands/uniaxial_materials.h"
#include "materials/sections/ElasticSection3d.h"
#include "materials/sections/ElasticShearSection3d.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/sections/repres/FiberSectionRepr.h"

namespace {
// The four entries follow the rows of the section tangent: axial, bending about z, bending about
// y, torsion.
Vector vec4(double a, double b, double c, double d) {
    Vector v(4);
    v(0) = a;
    v(1) = b;
    v(2) = c;
    v(3) = d;
    return v;
}

class SectionCommands : public CommandTest {};
}  // namespace

TEST_F(SectionCommands, EachCommandStoresItsClassWithItsConstants) {
    // The arguments after the number are E, A, Iz, Iy, G and J. Iz and Iy differ, so an exchange
    // of the two would show in the tangent.
    ASSERT_EQ(add_section_elastic_to_beam(1, 200e9, 0.01, 8e-6, 4e-6, 80e9, 1e-5), 0);
    ASSERT_EQ(add_section_elastic_shear_to_beam(2, 200e9, 0.01, 8e-6, 4e-6, 80e9, 1e-5, 5.0 / 6.0), 0);
    ASSERT_EQ(add_section_to_model(3, 2.5e6), 0);
    EXPECT_EQ(theDomain.getSection(1)->getClassTag(), ElasticSection3d::classTag);
    EXPECT_EQ(theDomain.getSection(2)->getClassTag(), ElasticShearSection3d::classTag);
    EXPECT_EQ(theDomain.getSection(3)->getClassTag(), FiberSectionGJ::classTag);

    // The diagonal is EA = 2e9, EIz = 1.6e6, EIy = 8e5 and GJ = 8e5.
    const Matrix& k = theDomain.getSection(1)->getSectionTangent();
    EXPECT_DOUBLE_EQ(k(0, 0), 200e9 * 0.01);
    EXPECT_DOUBLE_EQ(k(1, 1), 200e9 * 8e-6);
    EXPECT_DOUBLE_EQ(k(2, 2), 200e9 * 4e-6);
    EXPECT_DOUBLE_EQ(k(3, 3), 80e9 * 1e-5);
    // In the section with shear, index 2 is a shear force and not the bending about y as in
    // section 1. Its stiffness is G * A times the shape factor: 80e9 * 0.01 * 5/6, about 6.67e8.
    EXPECT_DOUBLE_EQ(theDomain.getSection(2)->getSectionTangent()(2, 2), 80e9 * 0.01 * 5.0 / 6.0);
    // Section 3 has no fibres yet; its torsional stiffness is the given GJ alone.
    EXPECT_DOUBLE_EQ(theDomain.getSection(3)->getSectionTangent()(3, 3), 2.5e6);
}

TEST_F(SectionCommands, FibresFillAFibreSection) {
    ASSERT_EQ(add_constitutive_model_uniaxial_elastic(1, 200e9, 0.0), 0);
    ASSERT_EQ(add_section_to_model(5, 1e6), 0);
    // The arguments are fibre number, section number, material number, area, y and z. The material
    // and the section must both exist before the fibre.
    ASSERT_EQ(add_single_fiber_to_section(1, 5, 1, 1e-4, 0.1, 0.0), 0);
    ASSERT_EQ(add_single_fiber_to_section(2, 5, 1, 1e-4, -0.1, 0.0), 0);
    ASSERT_EQ(add_single_fiber_to_section(3, 5, 1, 2e-4, 0.0, 0.05), 0);
    auto* section = theDomain.getSection<FiberSectionGJ>(5);
    EXPECT_EQ(section->getNumFibers(), 3);
    // The area is the sum over the fibres: 1e-4 + 1e-4 + 2e-4.
    EXPECT_DOUBLE_EQ(section->getCrossSectionArea(), 4e-4);
    // Locations come as one flat list of y, z pairs in the order the fibres were added. They are
    // floats, so the expected values need the f suffix: 0.1f and the double 0.1 are not equal.
    EXPECT_EQ(section->getFibersLocation(), (std::vector<float>{0.1f, 0.0f, -0.1f, 0.0f, 0.0f, 0.05f}));
}

TEST_F(SectionCommands, RefusalsNameTheirCauseAndChangeNothing) {
    ASSERT_EQ(add_constitutive_model_uniaxial_elastic(1, 200e9, 0.0), 0);
    ASSERT_EQ(add_section_elastic_to_beam(11, 200e9, 0.01, 8e-6, 4e-6, 80e9, 1e-5), 0);
    ASSERT_EQ(add_section_to_model(12, 1e6), 0);
    // Each row pairs a piece of the expected message with the call that should print it. Filling
    // the table runs nothing; the calls happen in the loop below.
    struct Refusal {
        const char* says;
        std::function<int()> run;
    };
    // Section 11 is elastic and section 12 a fibre section, both valid, while material 9 and
    // section 17 are never defined. The rows for section 14 each spoil one argument of the valid
    // call that made section 11. They can share the number because a refused section is not
    // stored; otherwise a later row would meet "exists already" instead of its own message.
    const Refusal refusals[] = {
        {"Error: (add fiber) fiber 1 of section # 12: no uniaxial material # 9 is defined: give the number of a "
         "uniaxial material, made before the fiber (add material No N type uniaxial_...); the fiber is not added.",
         [] { return add_single_fiber_to_section(1, 12, 9, 1e-4, 0, 0); }},
        {"fiber_cross_section must be positive (fiber_cross_section = -0.0001 m^2)",
         [] { return add_single_fiber_to_section(1, 12, 1, -1e-4, 0, 0); }},
        {"fiber_cross_section must be positive (fiber_cross_section = 0 m^2)",
         [] { return add_single_fiber_to_section(1, 12, 1, 0.0, 0, 0); }},
        {"fiber 1 of section # 17: no section # 17 is defined: add it before its fibers (add section No 17 type "
         "FiberSection TorsionConstant_GJ = ...;); the fiber is not added.",
         [] { return add_single_fiber_to_section(1, 17, 1, 1e-4, 0, 0); }},
        {"fiber 1 of section # 11: section # 11 is not a fiber section",
         [] { return add_single_fiber_to_section(1, 11, 1, 1e-4, 0, 0); }},
        {"Error: add section # 12: a section 12 exists already: give the section a number of its own; it is not "
         "added.\n",
         [] { return add_section_elastic_to_beam(12, 200e9, 0.01, 8e-6, 4e-6, 80e9, 1e-5); }},
        {"Error: add section # 11: a section 11 exists already: give the section a number of its own; it is not "
         "added.\n",
         [] { return add_section_to_model(11, 1e6); }},
        {"Section 13: TorsionConstant_GJ must not be negative (TorsionConstant_GJ = -5 N*m^2)",
         [] { return add_section_to_model(13, -5.0); }},
        {"Section 14: elastic_modulus must be positive (elastic_modulus = 0 Pa)",
         [] { return add_section_elastic_to_beam(14, 0.0, 0.01, 8e-6, 4e-6, 80e9, 1e-5); }},
        {"Section 14: cross_section must be positive (cross_section = -0.01 m^2)",
         [] { return add_section_elastic_to_beam(14, 200e9, -0.01, 8e-6, 4e-6, 80e9, 1e-5); }},
        {"Section 14: bending_Iz must be positive (bending_Iz = 0 m^4)",
         [] { return add_section_elastic_to_beam(14, 200e9, 0.01, 0.0, 4e-6, 80e9, 1e-5); }},
        {"Section 14: bending_Iy must be positive (bending_Iy = -4e-06 m^4)",
         [] { return add_section_elastic_to_beam(14, 200e9, 0.01, 8e-6, -4e-6, 80e9, 1e-5); }},
        {"Section 14: shear_modulus must be positive (shear_modulus = 0 Pa)",
         [] { return add_section_elastic_to_beam(14, 200e9, 0.01, 8e-6, 4e-6, 0.0, 1e-5); }},
        {"Section 14: torsion_Jx must be positive (torsion_Jx = 0 m^4)",
         [] { return add_section_elastic_to_beam(14, 200e9, 0.01, 8e-6, 4e-6, 80e9, 0.0); }},
    };
    for (const Refusal& r : refusals) {
        int result = 0;
        const std::string printed = quiet([&] { result = r.run(); });
        EXPECT_EQ(result, -1) << r.says;
        EXPECT_NE(printed.find(r.says), std::string::npos) << printed;
    }
    // The refused fibres left section 12 empty, and the calls that reused numbers 11 and 12 for
    // the other kind of section did not replace them.
    EXPECT_EQ(theDomain.getSection<FiberSectionGJ>(12)->getNumFibers(), 0);
    EXPECT_EQ(theDomain.getSection(11)->getClassTag(), ElasticSection3d::classTag);
    EXPECT_EQ(theDomain.getSection(12)->getClassTag(), FiberSectionGJ::classTag);
    EXPECT_EQ(theDomain.getSection(13), nullptr);
    EXPECT_EQ(theDomain.getSection(14), nullptr);
}

// ---------------------------------------------------------------- built from a representation

namespace {
// Registers an empty representation in the domain, apart from the finished sections: the number
// gives a section only after add_build_section succeeds. The check is an EXPECT because ASSERT_EQ
// returns without a value and does not compile in a function that returns one.
FiberSectionRepr& newRepresentation(int number) {
    auto* repr = new FiberSectionRepr(number, 1, 1);
    EXPECT_EQ(theDomain.addSectionRepres(*repr), 0);
    return *repr;
}
}  // namespace

// A 0.3 x 0.5 elastic rectangle with two layers of 3 bars of a stiffer
// material: the built section has the sums worked out by hand.
TEST_F(SectionCommands, BuildsAFibreSectionFromPatchesAndLayers) {
    // The depth h runs along y and the width b along z; the bars of area bar lie in two rows at y
    // = +d and y = -d.
    const double Ec = 30e9, Es = 200e9, b = 0.3, h = 0.5, bar = 3e-4, d = 0.2;
    ASSERT_EQ(add_constitutive_model_uniaxial_elastic(1, Ec, 0.0), 0);
    ASSERT_EQ(add_constitutive_model_uniaxial_elastic(2, Es, 0.0), 0);
    newRepresentation(21);
    // The rectangle is cut into 10 strips along y and 3 along z, which gives 30 fibres of 0.05 x
    // 0.1.
    ASSERT_EQ(add_patch_rectangle_to_section(21, 1, 10, 3, -h / 2, -b / 2, h / 2, b / 2), 0);
    // Three bars spread evenly between the two end points sit at z = -0.1, 0 and 0.1.
    ASSERT_EQ(add_reinforcing_bars_layer_to_section(21, 2, 3, bar, d, -0.1, d, 0.1), 0);
    ASSERT_EQ(add_reinforcing_bars_layer_to_section(21, 2, 3, bar, -d, -0.1, -d, 0.1), 0);
    ASSERT_EQ(add_build_section(21, 0, 4000), 0);

    auto* section = theDomain.getSection<FiberSectionGJ>(21);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getNumFibers(), 30 + 6);
    section->setTrialSectionDeformation(vec4(0, 0, 0, 0));
    const Matrix& k = section->getSectionTangent();
    // The bars are added on top of the full rectangle, whose area is not reduced for them: 4.5e9 +
    // 0.36e9 = 4.86e9.
    const double EA = Ec * b * h + Es * 6 * bar;
    // Each fibre acts at its centre and has no inertia of its own, so n equal strips give the
    // exact rectangle value times 1 - 1/n^2. With 10 strips that is 9.375e7 * 0.99, and the bars
    // add 1.44e7.
    const double EIz = Ec * b * h * h * h * (1.0 - 1.0 / 100.0) / 12.0 + Es * 6 * bar * d * d;
    // Across the width there are only 3 strips, so the factor is 1 - 1/9. Two of the six bars sit
    // at z = 0 and add nothing; the other four have z^2 = 0.01.
    const double EIy = Ec * h * b * b * b * (1.0 - 1.0 / 9.0) / 12.0 + Es * 4 * bar * 0.01;
    EXPECT_NEAR(k(0, 0), EA, 1e-12 * EA);
    EXPECT_NEAR(k(1, 1), EIz, 1e-12 * EIz);
    EXPECT_NEAR(k(2, 2), EIy, 1e-12 * EIy);
    // The fibres mirror each other about y = 0, so axial force and bending do not couple. A
    // relative tolerance is useless around zero, hence the scale EA * h.
    EXPECT_NEAR(k(0, 1), 0.0, 1e-12 * EA * h);
    EXPECT_EQ(k(3, 3), 4000.0);
}

TEST_F(SectionCommands, BuildRefusals) {
    ASSERT_EQ(add_constitutive_model_uniaxial_elastic(1, 30e9, 0.0), 0);
    newRepresentation(22);
    // The corners run counterclockwise, so the patch itself has positive area and cannot be what
    // the builds below are refused for.
    ASSERT_EQ(add_patch_quad_to_section(22, 1, 2, 2, 0, 0, 1, 0, 1, 1, 0, 1), 0);
    struct Refusal {
        const char* says;
        std::function<int()> run;
    };
    // Number 29 has no representation. The last row uses 22, which has one, but leaves out the
    // third argument that the successful build gave as 4000.
    const Refusal refusals[] = {
        {"WARNING: (add_patch_circle_to_section) cannot retrieve section\n",
         [] { return add_patch_circle_to_section(29, 1, 1, 4, 0, 0, 0.1, 0.2, 0, 360); }},
        {"WARNING: (add_reinforcing_bars_circle_to_section) cannot retrieve section\n",
         [] { return add_reinforcing_bars_circle_to_section(29, 1, 4, 1e-4, 0, 0, 0.1); }},
        {"Error: (add_build_section) cannot retrieve section!\n", [] { return add_build_section(29, 0, 1); }},
        {"WARNING: (add_build_section) - cannot construct section\n", [] { return add_build_section(22, 0); }},
    };
    for (const Refusal& r : refusals) {
        int result = 0;
        const std::string printed = quiet([&] { result = r.run(); });
        EXPECT_EQ(result, -1) << r.says;
        EXPECT_NE(printed.find(r.says), std::string::npos) << printed;
    }
    EXPECT_EQ(theDomain.getSection(22), nullptr);

    // Material 8 does not exist, yet adding the layer succeeds: the material number is looked up
    // only when the section is built.
    ASSERT_EQ(add_reinforcing_bars_arc_to_section(22, 8, 2, 1e-4, 0, 0, 0.1, 0, 90), 0);
    int result = 0;
    const std::string printed = quiet([&] { result = add_build_section(22, 0, 1); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(printed.find("Error: (add_build_section) invalid material ID for patch!"), std::string::npos);
    EXPECT_EQ(theDomain.getSection(22), nullptr);
}

// A patch whose corners run clockwise gives cells of negative area, which
// would pull where the section pushes: the build refuses the section.
TEST_F(SectionCommands, ANegativeFibreAreaRefusesTheBuild) {
    ASSERT_EQ(add_constitutive_model_uniaxial_elastic(1, 30e9, 0.0), 0);
    newRepresentation(23);
    // Against the patch of representation 22, the second and fourth corners are exchanged, which
    // reverses the sense of rotation. The unit square in 2 x 2 cells gives areas of -0.25, and the
    // first cell has its centre at (0.25, 0.25), the point the message names. Adding the patch
    // still returns 0; the area is judged at the build.
    ASSERT_EQ(add_patch_quad_to_section(23, 1, 2, 2, 0, 0, 0, 1, 1, 1, 1, 0), 0);
    int result = 0;
    const std::string printed = quiet([&] { result = add_build_section(23, 0, 1); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(printed.find("Error: (add_build_section) the fibre of material 1 at (y, z) = (0.25, 0.25) m has a "
                           "negative area (-0.25 m^2)"),
              std::string::npos)
        << printed;
    EXPECT_EQ(theDomain.getSection(23), nullptr);
}
