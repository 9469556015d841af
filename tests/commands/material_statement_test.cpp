// A material statement added the way docs/architecture.md shows, built into
// this test program only: a statement row beside the class, and the generic
// material command a statement rule binds to it by the class's name.

#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "commands/materials.h"
#include "domain/ParameterChecks.h"
#include "domain/StatementMaker.h"
#include "materials/uniaxial/ElasticMaterial.h"

namespace {

// A spring of one stiffness in tension and another in compression, no
// viscosity; both stiffnesses must be positive.
using ExampleBilinearSpring = ElasticMaterial;

}  // namespace

VESK_STATEMENT(UniaxialMaterial, ExampleBilinearSpring,
               [](int number, double tension, double compression) -> statement_maker::Made<UniaxialMaterial> {
                   ParameterChecks checks;
                   checks.positive("tension_modulus", tension, " Pa").positive("compression_modulus", compression, " Pa");
                   if (checks.hasFault()) return checks.faultText();
                   return new ExampleBilinearSpring(number, tension, 0.0, compression);
               });

namespace {

constexpr auto addSpring = add_uniaxial_material<"ExampleBilinearSpring", "add_example_spring", double, double>;

using MaterialStatement = CommandTest;

// The spring answers sigma = E+ eps in tension and E- eps in compression.
TEST_F(MaterialStatement, MakesTheNamedClassIntoItsStore) {
    ASSERT_EQ(addSpring(7, 2.0e9, 5.0e8), 0);
    UniaxialMaterial* spring = theDomain.getUniaxialMaterial(7);
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->getClassTag(), ElasticMaterial::classTag);
    struct Case {
        double strain, stress, tangent;
    };
    for (const Case& c : {Case{1e-3, 2.0e6, 2.0e9}, Case{-1e-3, -5.0e5, 5.0e8}}) {
        ASSERT_EQ(spring->setTrialStrain(c.strain), 0);
        EXPECT_DOUBLE_EQ(spring->getStress(), c.stress) << c.strain;
        EXPECT_DOUBLE_EQ(spring->getTangent(), c.tangent) << c.strain;
    }
}

// Numbers the maker refuses, a class no maker answers, a count the maker
// does not take: each is refused with the rule's label and makes nothing.
TEST_F(MaterialStatement, RefusesWhatTheMakerCannotMake) {
    const RefusedCommand cases[] = {
        {[] { return addSpring(7, 2.0e9, -1.0); },
         "Error: (add_example_spring) Material 7: compression_modulus must be positive (compression_modulus = -1 "
         "Pa); the material is not made."},
        {[] { return add_uniaxial_material<"NoSuchSpring", "add_nothing", double>(7, 1.0); },
         "Error: (add_nothing) Material 7: no material class NoSuchSpring takes 1 numbers"},
        {[] { return add_uniaxial_material<"ExampleBilinearSpring", "add_example_spring", double>(7, 1.0); },
         "Error: (add_example_spring) Material 7: no material class ExampleBilinearSpring takes 1 numbers"},
        // A uniaxial maker is not found among the three-dimensional ones.
        {[] { return add_nd_material<"ExampleBilinearSpring", "add_example_spring", double, double>(7, 1.0, 1.0); },
         "no material class ExampleBilinearSpring takes 2 numbers"},
    };
    expectEachRefusedLeaving(cases, [] { return theDomain.getUniaxialMaterial(7) != nullptr; });
}

// A number taken is refused by the store, and the material stored first stays.
TEST_F(MaterialStatement, RefusesANumberTaken) {
    ASSERT_EQ(addSpring(7, 2.0e9, 5.0e8), 0);
    UniaxialMaterial* first = theDomain.getUniaxialMaterial(7);
    int result = 0;
    const std::string out = quiet([&] { result = addSpring(7, 3.0e9, 5.0e8); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("Error: add material # 7: a uniaxial material 7 exists already"), std::string::npos)
        << out;
    EXPECT_EQ(theDomain.getUniaxialMaterial(7), first);
}

}  // namespace
