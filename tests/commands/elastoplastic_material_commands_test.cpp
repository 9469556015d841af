// The commands of the hand-derived elastoplastic materials: each builds its
// class with its constants in the roles of the material's parameters, two
// names of one command build the same material, and elastic constants that
// cannot be are refused with their value.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "commands/materials.h"
#include "materials/elastoplastic/DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent.h"
#include "materials/elastoplastic/DruckerPragerAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/DruckerPragerAssociateLinearHardeningIndependent.h"
#include "materials/elastoplastic/DruckerPragerNonAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/DruckerPragerNonAssociateLinearHardeningIndependent.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/RoundedMohrCoulombIndependent.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/VonMisesLinearHardeningIndependent.h"

namespace {

// The fixture adds nothing to CommandTest; it only groups these tests under one suite name, so
// setup and teardown are those of the base class.
class ElastoplasticMaterialCommands : public CommandTest {};

// Looks the material up by tag as an M and returns a copy of its parameters in the order the
// material holds them. A lookup that gives null is recorded as a failure and yields an empty list,
// so the caller's comparison with a full list fails too instead of the test reading through a null
// pointer.
template <class M>
std::vector<double> parametersOf(int tag) {
    const M* m = theDomain.getNDMaterialLT<M>(tag);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function returning a vector. The explicit return after the null check does that job.
    EXPECT_NE(m, nullptr) << tag;
    if (m == nullptr) return {};
    // The material must also report the tag of class M itself, so the check covers its run-time
    // identity as well as its type.
    EXPECT_EQ(m->getClassTag(), M::classTag);
    // The braces hold two iterators, not two values: iterators do not convert to double, so the
    // vector's range constructor is chosen and the list has as many entries as the material has
    // parameters.
    return {m->parameters().begin(), m->parameters().end()};
}

}  // namespace

// Ten materials are made under tags 1 to 10 and stay in the domain together, then each is read
// back by its tag. Within each call no constant occurs twice, so two constants exchanged on the
// way to the material would show in the comparison. When changing a value, keep it distinct from
// the others of its call.
TEST_F(ElastoplasticMaterialCommands, EachCommandBuildsItsClassWithItsConstants) {
    // Isotropic rates of a soil (k gains 0.04 per 0.1 % of plastic strain),
    // which no statement warns of.
    const std::string out = quiet([] {
        // The last two constants are the kinematic rate (2e9) and then the isotropic rate (1e9),
        // the order the softening test below relies on.
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_vonmises_linear_hardening(1, 7800, 2e11, 0.3, 2.5e8, 2e9, 1e9), 0);
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_von_mises_armstrong_frederick_independent(2, 7800, 2e11, 0.3,
                                                                                                 2.5e8, 2e10, 200, 5e2),
                  0);
        // The 40 is the isotropic rate of the opening 0.8: over a plastic strain of 0.001 it adds
        // 40 * 0.001 = 0.04. The last constant, 1e5 Pa, is the initial confining stress, positive
        // in compression.
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_druckerprager_linear_hardening(3, 2000, 1e8, 0.25, 0.8, 3e3, 40,
                                                                                     1e5),
                  0);
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_le(4, 2000, 1e8, 0.25, 0.8, 1e6,
                                                                                           10, 40, 1e5),
                  0);
        // Five elastic constants, 1000 to 0.3, stand where the other cones take a modulus and a
        // Poisson ratio. Among them 101325 is DuncanChang_pa and 0.3 is DuncanChang_nu, so the
        // cone's opening 0.8 comes only after them.
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_ne(
                      5, 2000, 1000, 101325, 0.5, -1e4, 0.3, 0.8, 1e6, 10, 40, 1e5),
                  0);
        // The non-associate statements take two more constants, 1.5 and 0.6, after the confining
        // stress, which is therefore third from the end here and not last.
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_druckerprager_non_associate_linear_hardening(
                      6, 2000, 1e8, 0.25, 0.8, 3e3, 40, 1e5, 1.5, 0.6),
                  0);
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick(
                      7, 2000, 1e8, 0.25, 0.8, 1e6, 10, 40, 1e5, 1.5, 0.6),
                  0);
        // The same constants as material 7 under the longer command name; the tags must differ so
        // that both materials can be read back and compared.
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick_independent(
                      8, 2000, 1e8, 0.25, 0.8, 1e6, 10, 40, 1e5, 1.5, 0.6),
                  0);
        // Here 0.5 is the friction angle in radians and 2e4 Pa the cohesion; this surface has no
        // druckerprager_k.
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick_independent(
                      9, 2000, 1e8, 0.25, 0.5, 2e4, 5e3, 1e6, 10, 40, 1e5, 1.5, 0.6),
                  0);
        // RMC_Heta (5e3) before RMC_eta0 (1.2).
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_roundedMohrCoulomb(10, 2000, 1e8, 0.25, 0.3, 2e5, -1e4, 0.7, 5e3,
                                                                         1.2, 1e5),
                  0);
    });
    // Return codes alone would not show a warning, so the printed text of all ten commands must be
    // empty as well.
    EXPECT_EQ(out, "");
    using V = std::vector<double>;
    // The expected lists leave out the tag and begin with the density. For most of the materials
    // the rest follows the order of the command's arguments; the hyperbolic cone and the rounded
    // Mohr-Coulomb material are the exceptions.
    EXPECT_EQ(parametersOf<VonMisesLinearHardeningIndependent>(1), (V{7800, 2e11, 0.3, 2.5e8, 2e9, 1e9}));
    EXPECT_EQ(parametersOf<VonMisesArmstrongFrederickIndependent>(2), (V{7800, 2e11, 0.3, 2.5e8, 2e10, 200, 5e2}));
    EXPECT_EQ(parametersOf<DruckerPragerAssociateLinearHardeningIndependent>(3), (V{2000, 1e8, 0.25, 0.8, 3e3, 40, 1e5}));
    EXPECT_EQ(parametersOf<DruckerPragerAssociateArmstrongFrederickIndependent>(4),
              (V{2000, 1e8, 0.25, 0.8, 1e6, 10, 40, 1e5}));
    EXPECT_EQ(parametersOf<DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent>(5),
              (V{2000, 1000, 101325, 0.5, -1e4, 0.3, 0.8, 1e6, 10, 40, 1e5}));
    EXPECT_EQ(parametersOf<DruckerPragerNonAssociateLinearHardeningIndependent>(6),
              (V{2000, 1e8, 0.25, 0.8, 3e3, 40, 1e5, 1.5, 0.6}));
    // The two names build the same material.
    EXPECT_EQ(parametersOf<DruckerPragerNonAssociateArmstrongFrederickIndependent>(7),
              (V{2000, 1e8, 0.25, 0.8, 1e6, 10, 40, 1e5, 1.5, 0.6}));
    // Two failed lookups would give two empty lists that compare equal; the check of material 7
    // against its constants just above keeps this comparison from passing on nothing.
    EXPECT_EQ(parametersOf<DruckerPragerNonAssociateArmstrongFrederickIndependent>(8),
              parametersOf<DruckerPragerNonAssociateArmstrongFrederickIndependent>(7));
    // This material holds 14 parameters while its command gives 12 constants besides the tag, so
    // the list cannot be compared whole.
    const V hyperbolic = parametersOf<HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent>(9);
    // Fatal on purpose: the fixed indices below would read past the end of a shorter list, such as
    // the empty one a failed lookup returns.
    ASSERT_EQ(hyperbolic.size(), 14u);
    // Indices 3 and 13 are skipped, as they are not among the command's constants. What remains
    // must match the command in order: index 4 is the friction angle 0.5, index 12 the final 0.6.
    EXPECT_EQ((V{hyperbolic[0], hyperbolic[1], hyperbolic[2], hyperbolic[4], hyperbolic[5], hyperbolic[6], hyperbolic[7],
                 hyperbolic[8], hyperbolic[9], hyperbolic[10], hyperbolic[11], hyperbolic[12]}),
              (V{2000, 1e8, 0.25, 0.5, 2e4, 5e3, 1e6, 10, 40, 1e5, 1.5, 0.6}));
    // The command takes 5e3 and then 1.2, but the material holds 1.2 and then 5e3. Passing the
    // arguments on in their own order would exchange the two, and this line would catch it.
    EXPECT_EQ(parametersOf<RoundedMohrCoulombIndependent>(10), (V{2000, 1e8, 0.25, 0.3, 2e5, -1e4, 0.7, 1.2, 5e3, 1e5}));
    // The densities reach the elements.
    EXPECT_EQ(theDomain.getNDMaterialLT(1)->getRho(), 7800);
    // The first and last materials are read through the lookup without a class, which is enough to
    // ask for a density.
    EXPECT_EQ(theDomain.getNDMaterialLT(10)->getRho(), 2000);
}

// Each case spoils one constant of an otherwise plausible statement and pairs it with the text
// expected in the refusal. Some texts begin at "Error:" to fix the statement's name as well,
// others are a fragment naming the parameter, its bound and the value given.
TEST_F(ElastoplasticMaterialCommands, ElasticConstantsThatCannotBeAreRefused) {
    const RefusedCommand cases[] = {
        {[] { return add_constitutive_model_NDMaterialLT_vonmises_linear_hardening(1, 7800, 0.0, 0.3, 2.5e8, 0, 0); },
         "Error: (add material type VonMises) Material 1: elastic_modulus must be "
         "positive (elastic_modulus = 0 Pa): an elastic stiffness: at 0 the stiffness matrix it makes is singular"},
        {[] {
             // The limit itself is excluded: at a ratio of 0.5 the bulk modulus E / (3 (1 - 2 nu))
             // divides by zero.
             return add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick_independent(
                 1, 2000, 1e8, 0.5, 0.8, 1e6, 10, 4e3, 1e5, 1.5, 0.6);
         },
         "Material 1: poisson_ratio must lie between -1 and 0.5, both excluded (poisson_ratio = 0.5)"},
        {[] {
             // The same limit on the ratio, reached through the Duncan-Chang constants: the
             // refusal must use the name this statement gives the parameter, not poisson_ratio.
             return add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_ne(1, 2000, 1000, 101325, 0.5,
                                                                                           -1e4, 0.5, 0.8, 1e6, 10, 4e3,
                                                                                           1e5);
         },
         "Error: (add material type DruckerPragerArmstrongFrederickNE) Material 1: DuncanChang_nu "
         "must lie between -1 and 0.5"},
        {[] {
             return add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_ne(1, 2000, 1000, 0.0, 0.5,
                                                                                           -1e4, 0.3, 0.8, 1e6, 10, 4e3,
                                                                                           1e5);
         },
         "DuncanChang_pa must be positive (DuncanChang_pa = 0 Pa)"},
        {[] {
             // Only a density below zero is refused by this wording, "must not be negative"; the
             // elastic moduli, by contrast, must be strictly positive.
             return add_constitutive_model_NDMaterialLT_roundedMohrCoulomb(1, -1.0, 1e8, 0.25, 0.3, 2e5, -1e4, 0.7, 5e3,
                                                                           1.2, 1e5);
         },
         "Error: (add material type roundedMohrCoulomb) Material 1: mass_density must not be negative"},
    };
    expectEachRefused(cases);
}

// A linear softening of the von Mises materials as steep as three times the
// elastic shear modulus (G = 2e11 / 2.6 = 7.69e10 Pa) leaves the return to
// the yield surface a division by zero, and a steeper one drove the stress
// away from the surface (1e21 Pa in a simple shear of 1 %): refused, naming
// the bound, with the kinematic softening counted at 1.5 times; just inside,
// the material is made.
TEST_F(ElastoplasticMaterialCommands, SofteningAsSteepAsThreeShearModuliIsRefused) {
    // The same modulus and ratio as in the statements below, so multiples of G land exactly where
    // intended around the bound: 3 G = 2.30769e11 Pa.
    const double G = 2e11 / (2.0 * (1.0 + 0.3));
    // The first case sits on the bound, which is itself excluded. The second has no isotropic
    // softening at all, yet a kinematic rate of -2.1 G moves the bound to -3 G + 3.15 G = 0.15 G =
    // 1.15385e10 Pa, and an isotropic rate of 0 lies below that.
    const RefusedCommand cases[] = {
        {[G] { return add_constitutive_model_NDMaterialLT_vonmises_linear_hardening(1, 7800, 2e11, 0.3, 2.5e8, 0, -3 * G); },
         "Error: (add material type VonMises) Material 1: isotropic_hardening_rate must be above -3 G - 1.5 "
         "kinematic_hardening_rate (-2.30769e+11 Pa, G = elastic_modulus / (2 (1 + poisson_ratio))) "
         "(isotropic_hardening_rate = -2.30769e+11 Pa)"},
        {[G] { return add_constitutive_model_NDMaterialLT_vonmises_linear_hardening(1, 7800, 2e11, 0.3, 2.5e8, -2.1 * G, 0); },
         "isotropic_hardening_rate must be above -3 G - 1.5 kinematic_hardening_rate (1.15385e+10 Pa"},
        {[G] {
             // For this material the bound is -3 G alone: its kinematic constants, 2e10 and 200,
             // do not enter, and -3.1 G is just past it.
             return add_constitutive_model_NDMaterialLT_von_mises_armstrong_frederick_independent(1, 7800, 2e11, 0.3,
                                                                                                  2.5e8, 2e10, 200,
                                                                                                  -3.1 * G);
         },
         "isotropic_hardening_rate must be above -3 G (-2.30769e+11 Pa, G = elastic_modulus / (2 (1 + poisson_ratio)))"},
    };
    expectEachRefused(cases);
    EXPECT_EQ(quiet([G] {
                  // With a kinematic rate of -G the bound is -3 G + 1.5 G = -1.5 G, so -1.4 G is
                  // just inside and the material is made, without a word printed.
                  EXPECT_EQ(add_constitutive_model_NDMaterialLT_vonmises_linear_hardening(1, 7800, 2e11, 0.3, 2.5e8,
                                                                                          -G, -1.4 * G),
                            0);
                  EXPECT_EQ(add_constitutive_model_NDMaterialLT_von_mises_armstrong_frederick_independent(
                                2, 7800, 2e11, 0.3, 2.5e8, 2e10, 200, -2.9 * G),
                            0);
              }),
              "");
}

// A cone of opening 0 has no strength (its first plastic step had no
// direction to flow: "CEP - den = 0" under forward Euler, a singular
// Jacobian under backward Euler): every statement of the Drucker-Prager cone
// refuses it, naming why, as the hyperbolic cone refuses one with neither
// friction nor cohesion.
TEST_F(ElastoplasticMaterialCommands, ConeWithoutOpeningIsRefused) {
    // One text serves all five statements, since it starts after the part of the message that
    // names the statement.
    const std::string noStrength =
        "Material 1: druckerprager_k must lie between 0 and 3, both excluded (druckerprager_k = 0): the cone "
        "q = druckerprager_k p in triaxial compression has no strength at 0 or less, where no plastic step can flow "
        "(a strength without friction is the VonMises model's)";
    // Only the opening is at fault in each case; the confining stress is a compression of 1e5 Pa,
    // so no refusal can come from the starting stress.
    const RefusedCommand cases[] = {
        {[] { return add_constitutive_model_NDMaterialLT_druckerprager_linear_hardening(1, 2000, 1e8, 0.25, 0, 0, 10, 1e5); },
         noStrength},
        {[] {
             return add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_le(1, 2000, 1e8, 0.25, 0, 1e6,
                                                                                           10, 0, 1e5);
         },
         noStrength},
        {[] {
             // The opening is the 0 after the five Duncan-Chang constants; the later 0 is the
             // isotropic rate, which is allowed.
             return add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_ne(
                 1, 2000, 1000, 101325, 0.5, -1e4, 0.3, 0, 1e6, 10, 0, 1e5);
         },
         noStrength},
        {[] {
             return add_constitutive_model_NDMaterialLT_druckerprager_non_associate_linear_hardening(
                 1, 2000, 1e8, 0.25, 0, 0, 0, 1e5, 1.5, 0.6);
         },
         noStrength},
        {[] {
             return add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick_independent(
                 1, 2000, 1e8, 0.25, 0, 1e6, 10, 0, 1e5, 1.5, 0.6);
         },
         noStrength},
    };
    expectEachRefused(cases);
    // The smallest opening is a soil.
    quiet([] { EXPECT_EQ(add_constitutive_model_NDMaterialLT_druckerprager_linear_hardening(1, 2000, 1e8, 0.25, 1e-3, 0, 0, 1e5), 0); });
}

// A start outside the yield surface is refused: a mean tension on a cone
// without cohesion (its apex at zero stress), on every Drucker-Prager
// statement of that cone; on the hyperbolic cone a mean tension beyond its
// apex, -cohesion / tan(friction_angle), and a surface of no strength at all.
TEST_F(ElastoplasticMaterialCommands, StartsOutsideTheConeAreRefused) {
    // The text gives the value -10000 Pa, so every case that shares it must start at -1e4.
    const std::string tension =
        "Material 1: initial_confining_stress must not be negative (initial_confining_stress = -10000 Pa): a mean "
        "tension lies outside the cohesionless Drucker-Prager cone, whose apex is at zero stress (give the "
        "compression the soil starts at, or 0); the material is not made.";
    const RefusedCommand cases[] = {
        {[] { return add_constitutive_model_NDMaterialLT_druckerprager_linear_hardening(1, 2000, 1e8, 0.25, 0.8, 0, 0, -1e4); },
         tension},
        {[] {
             return add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_le(1, 2000, 1e8, 0.25, 0.8,
                                                                                           1e6, 10, 0, -1e4);
         },
         tension},
        {[] {
             // -1e4 occurs twice: the first is a Duncan-Chang constant, also present in the
             // accepted statement above, and only the last one is the confining stress being
             // refused.
             return add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_ne(
                 1, 2000, 1000, 101325, 0.5, -1e4, 0.3, 0.8, 1e6, 10, 0, -1e4);
         },
         tension},
        {[] {
             return add_constitutive_model_NDMaterialLT_druckerprager_non_associate_linear_hardening(
                 1, 2000, 1e8, 0.25, 0.8, 0, 0, -1e4, 1.5, 0.6);
         },
         tension},
        {[] {
             // Both names of this command are tried, here and in the next case, so the check must
             // hold whichever name a script uses.
             return add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick(
                 1, 2000, 1e8, 0.25, 0.8, 1e6, 10, 0, -1e4, 1.5, 0.6);
         },
         tension},
        {[] {
             return add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick_independent(
                 1, 2000, 1e8, 0.25, 0.8, 1e6, 10, 0, -1e4, 1.5, 0.6);
         },
         tension},
        // -2e4 Pa / tan(0.5) = -36.6 kPa.
        {[] {
             // -4e4 Pa is a tension beyond the apex at -36609.8 Pa. Cohesion lets this cone start
             // in some tension, so the bound is the apex and not zero.
             return add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick_independent(
                 1, 2000, 1e8, 0.25, 0.5, 2e4, 5e3, 1e6, 10, 0, -4e4, 1.5, 0.6);
         },
         "Material 1: initial_confining_stress must be at least the surface's apex, -cohesion / tan(friction_angle) = "
         "-36609.8 Pa: a greater mean tension starts the material outside its yield surface (initial_confining_stress "
         "= -40000 Pa)"},
        {[] {
             // With friction angle and cohesion both 0 the apex formula would be 0 / 0, so this
             // surface is refused by a rule of its own. The start is a compression of 1e5 Pa,
             // which leaves the missing strength as the only reason.
             return add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick_independent(
                 1, 2000, 1e8, 0.25, 0.0, 0.0, 5e3, 1e6, 10, 0, 1e5, 1.5, 0.6);
         },
         "Material 1: cohesion must be positive where friction_angle is 0: the surface sqrt(J2) = cohesion would "
         "have no strength (cohesion = 0 Pa)"},
    };
    expectEachRefused(cases);
    // At the apex, and in tension within it, the cones start.
    quiet([] {
        // Zero stress is the apex of the cohesionless cone and is included in the permitted range.
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_druckerprager_linear_hardening(1, 2000, 1e8, 0.25, 0.8, 0, 0, 0), 0);
        // -3e4 Pa is a tension, but above the apex at -36609.8 Pa, so it is accepted where the
        // -4e4 Pa of the refused case is not.
        EXPECT_EQ(add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick_independent(
                      2, 2000, 1e8, 0.25, 0.5, 2e4, 5e3, 1e6, 10, 0, -3e4, 1.5, 0.6),
                  0);
    });
}
