// Every element statement that takes a section, walked against a section of
// every class the program registers: a beam-column takes the beam sections
// (responses axial force, two bending moments and torque, with or without
// shears) and a shell the shell sections (eight responses); each refuses the
// other kinds, naming the section's kind and what the element takes, and
// makes nothing. A beam-column made on a beam section carries a tip load as
// a cantilever does, P L^3 / (3 E I_y).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "../materials/sections/ElasticPlateFibre.h"
#include "../materials/sections/FibreSections.h"
#include "CommandFixture.h"
#include "commands/four_node_elements.h"
#include "commands/line_elements.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "domain/ClassRegistry.h"
#include "domain/Node.h"
#include "materials/planestress/PlaneStressRebarMaterial.h"
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"
#include "materials/sections/Bidirectional.h"
#include "materials/sections/ElasticMembranePlateSection.h"
#include "materials/sections/ElasticPlateSection.h"
#include "materials/sections/ElasticSection3d.h"
#include "materials/sections/ElasticShearSection3d.h"
#include "materials/sections/FiberSection3d.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/sections/GenericSection1d.h"
#include "materials/sections/LayeredShellFiberSection.h"
#include "materials/sections/MembranePlateFiberSection.h"
#include "materials/sections/SectionAggregator.h"
#include "materials/uniaxial/ElasticMaterial.h"

namespace {

constexpr double E = 200e9, Iy = 2e-5;

enum class Kind { Beam, Shell, Neither };

struct SectionRow {
    Kind kind;
    const char* named;  // how a refusal names it
    double EIy;         // a beam section's bending stiffness about local y
    std::function<std::unique_ptr<SectionForceDeformation>(int tag)> make;
};

// One section of each registered class, by the class's registered name.
const std::map<std::string, SectionRow>& rows() {
    using P = std::unique_ptr<SectionForceDeformation>;
    static const std::map<std::string, SectionRow> all = {
        {"ElasticSection3d",
         {Kind::Beam, "an elastic3d section", E * Iy,
          [](int t) { return P(new ElasticSection3d(t, E, 0.01, 8e-5, Iy, 80e9, 3e-5)); }}},
        {"ElasticShearSection3d",
         {Kind::Beam, "an elastic beam section with shear", E * Iy,
          [](int t) { return P(new ElasticShearSection3d(t, E, 0.01, 8e-5, Iy, 80e9, 3e-5, 0.833)); }}},
        // Four fibres of 1e-3 m^2 at z = +-0.1 m: E I_y = E sum A z^2.
        {"FiberSectionGJ",
         {Kind::Beam, "a FiberSection section", E * 4 * 1e-3 * 0.01,
          [](int t) {
              ElasticMaterial steel(3, E, 0.0);
              FibreList list;
              for (double y : {-0.1, 0.1})
                  for (double z : {-0.1, 0.1}) list.add(steel, 1e-3, y, z);
              return P(new FiberSectionGJ(t, list.size(), list.data(), 5e6));
          }}},
        // The axial force and both moments, without the torque.
        {"FiberSection3d",
         {Kind::Neither, "a section of 3 responses", 0.0,
          [](int t) {
              ElasticMaterial steel(3, E, 0.0);
              FibreList list;
              list.add(steel, 1e-3, 0.1, 0.1);
              list.add(steel, 1e-3, -0.1, -0.1);
              return P(new FiberSection3d(t, list.size(), list.data()));
          }}},
        // Uniaxial materials for the four beam responses.
        {"SectionAggregator",
         {Kind::Beam, "", E * Iy,
          [](int t) -> P {
              ElasticMaterial axial(1, E * 0.01, 0.0), bendZ(2, E * 8e-5, 0.0), bendY(3, E * Iy, 0.0),
                  twist(4, 80e9 * 3e-5, 0.0);
              UniaxialMaterial* const parts[] = {&axial, &bendZ, &bendY, &twist};
              ID codes(4);
              codes(0) = SectionCode::P, codes(1) = SectionCode::MZ, codes(2) = SectionCode::MY,
              codes(3) = SectionCode::T;
              return SectionAggregator::create(t, 4, parts, codes);
          }}},
        {"GenericSection1d",
         {Kind::Neither, "a section of 1 response", 0.0,
          [](int t) -> P {
              ElasticMaterial axial(1, E * 0.01, 0.0);
              return GenericSection1d::create(t, axial, SectionCode::P);
          }}},
        {"Bidirectional",
         {Kind::Neither, "a section of 2 responses", 0.0,
          [](int t) { return P(new Bidirectional(t, E, 250e6, 1e9, 1e9)); }}},
        {"ElasticPlateSection",
         {Kind::Neither, "an elastic plate section", 0.0,
          [](int t) { return P(new ElasticPlateSection(t, 30e9, 0.2, 0.2)); }}},
        {"ElasticMembranePlateSection",
         {Kind::Shell, "an Elastic_Membrane_Plate section, a shell section", 0.0,
          [](int t) { return P(new ElasticMembranePlateSection(t, 30e9, 0.2, 0.2, 2500.0)); }}},
        {"LayeredShellFiberSection",
         {Kind::Shell, "a LayeredShellFiber section, a shell section", 0.0,
          [](int t) {
              PlasticDamageConcretePlaneStress concrete(1, 3e10, 0.2, 3e6, 30e6, 0.1, 0.5, 2.0, 0.75);
              ElasticMaterial steel(3, E, 0.0);
              PlaneStressRebarMaterial bars(4, steel, 30.0);
              NDMaterial* layers[3] = {&concrete, &bars, &concrete};
              const double thickness[3] = {0.1, 0.005, 0.1};
              return P(new LayeredShellFiberSection(t, 3, thickness, 5e9, layers));
          }}},
        {"MembranePlateFiberSection",
         {Kind::Shell, "a Membrane_Plate_Fiber section, a shell section", 0.0,
          [](int t) {
              ElasticPlateFibre plate(4, 30e9, 0.2, 2500.0);
              return P(new MembranePlateFiberSection(t, 0.2, plate));
          }}},
    };
    return all;
}

struct Taker {
    const char* statement;
    Kind takes;
    // Makes element 1 on section 10; the command's result.
    int (*make)();
};

const Taker takers[] = {
    {"add element type BeamColumnDispFiber3d", Kind::Beam,
     [] { return add_element_DispBeamColumn3d(1, 1, 2, 5, 10, 0.0, 0, 0, 1, 0, 0, 0, 0, 0, 0); }},
    {"add element type BeamColumnDispFiber3d_Corotational", Kind::Beam,
     [] { return add_element_DispBeamColumn3d_corotational(1, 1, 2, 5, 10, 0.0, 0, 0, 1, 0, 0, 0, 0, 0, 0); }},
    {"add element type 4NodeShell_NLDKGQ", Kind::Shell, [] { return add_element_shell_NLDKGQ(1, 1, 2, 3, 4, 10); }},
};

class ElementsTakingSections : public CommandTest {};

}  // namespace

TEST_F(ElementsTakingSections, EachTakesItsKindAndRefusesTheOthersNamingThem) {
    // Every section class the program registers has its row.
    std::set<std::string> registered;
    for (const auto& r : class_registry::registeredClasses())
        if (std::string(r.kind) == "SEC") registered.insert(r.name);
    for (const std::string& name : registered) EXPECT_EQ(rows().count(name), 1u) << name << " has no row";

    int stage = 0;
    for (const Taker& taker : takers)
        for (const auto& [name, row] : rows()) {
            SCOPED_TRACE(std::string(taker.statement) + " on " + name);
            wipe_model();
            removeSectionsAndLayouts();
            ASSERT_EQ(start_new_stage("s" + std::to_string(++stage)), 0);
            const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int n = 0; n < 4; ++n) ASSERT_EQ(add_node(n + 1, 6, corners[n][0], corners[n][1], 0.0), 0);
            std::unique_ptr<SectionForceDeformation> section = row.make(10);
            ASSERT_NE(section, nullptr);
            ASSERT_EQ(theDomain.addSection(*section), 0);
            section.release();
            testing::internal::CaptureStderr();
            const int result = taker.make();
            const std::string err = testing::internal::GetCapturedStderr();
            if (row.kind == taker.takes) {
                EXPECT_EQ(result, 0) << err;
                EXPECT_NE(theDomain.getElement(1), nullptr);
                continue;
            }
            EXPECT_EQ(result, -1);
            EXPECT_EQ(theDomain.getElement(1), nullptr);
            const bool beam = taker.takes == Kind::Beam;
            const std::string named = std::string("Error: (") + taker.statement +
                                      ") Element 1: section No 10 is " +
                                      (*row.named != '\0' ? row.named : "a section");
            EXPECT_NE(err.find(named), std::string::npos) << err;
            EXPECT_NE(err.find(beam ? "which a beam-column cannot take: it takes a beam section, FiberSection (with "
                                      "its fibres) or elastic3d"
                                    : "which the shell cannot take: it takes a shell section, "
                                      "Elastic_Membrane_Plate or LayeredShellFiber"),
                      std::string::npos)
                << err;
            EXPECT_NE(err.find("the element is not made."), std::string::npos) << err;
        }
}

// A 1 m cantilever of one beam-column on each beam section, held at node 1
// and loaded by Fz = 1 kN at node 2: the displacement-based element is exact
// for an end load (its curvature is linear), tip deflection P L^3 / (3 E I_y)
// about local y (xz_plane_vector (0, 0, 1): local z is global z).
TEST_F(ElementsTakingSections, ABeamColumnOnABeamSectionCarriesItsCantileverLoad) {
    int stage = 0;
    for (const auto& [name, row] : rows()) {
        if (row.kind != Kind::Beam) continue;
        for (bool corotational : {false, true}) {
            SCOPED_TRACE(name + (corotational ? " corotational" : ""));
            wipe_model();
            removeSectionsAndLayouts();
            ASSERT_EQ(add_node(1, 6, 0.0, 0.0, 0.0), 0);
            ASSERT_EQ(add_node(2, 6, 1.0, 0.0, 0.0), 0);
            add_support_to_all_dofs_of_node(1);
            std::unique_ptr<SectionForceDeformation> section = row.make(10);
            ASSERT_EQ(theDomain.addSection(*section), 0);
            section.release();
            ASSERT_EQ(corotational ? add_element_DispBeamColumn3d_corotational(1, 1, 2, 5, 10, 0.0, 0, 0, 1, 0, 0, 0,
                                                                                0, 0, 0)
                                   : add_element_DispBeamColumn3d(1, 1, 2, 5, 10, 0.0, 0, 0, 1, 0, 0, 0, 0, 0, 0),
                      0);
            ASSERT_EQ(start_new_stage("s" + std::to_string(++stage)), 0);
            const double P = 1e3;
            ASSERT_EQ(add_load(1, 2, 0.0, 0.0, P, 0.0, 0.0, 0.0), 0);
            define_static_solution_advancement_integrator_load_control(1.0);
            define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-9, 20);
            define_algorithm_newton_for_analysis();
            define_solver_umfpack_for_analysis();
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int result = simulate_using_static_multistep(1);
            testing::internal::GetCapturedStdout();
            const std::string err = testing::internal::GetCapturedStderr();
            ASSERT_EQ(result, 0) << err;
            const double w = theDomain.getNode(2)->getDisp()(2);
            // The corotational beam turns with its small rotation (P L^2 /
            // (2 E I) of 1e-4 rad and less): within 1e-6 of the linear value.
            EXPECT_NEAR(w, P / (3.0 * row.EIy), 1e-6 * P / (3.0 * row.EIy));
        }
    }
}
