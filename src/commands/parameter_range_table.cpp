// The admissible range of every parameter of the statements that make
// materials, sections, fibres, contact laws and the other elements with
// constants, damping, random variables and fields, the loads that follow a
// time series, and wave fields (parameter_ranges.h).
// Each range comes from the model's equations: the reason given with it is
// what the user reads when a value falls outside it.
#include <sstream>
#include <string>
#include <vector>

#include "commands/parameter_ranges.h"
#include <cmath>
#include <string_view>

#include "commands/contact_command.h"
#include "commands/contact_ranges.h"
#include "elements/contact/AutoContact.h"
#include "elements/contact/ContactClasses.h"

namespace parameter_ranges {

namespace {

// Turns degrees into radians in the two angle advices and bounds the radian angles at pi / 2.
// Although it sits in an unnamed namespace inside parameter_ranges, the functions of
// contact_ranges at the end read it too, through their using directive.
constexpr double pi = 3.14159265358979323846;

// ------------------------------------------------------------ shared rules

constexpr Rule kDensity = number(" kg/m^3").atLeast(0).because(
    "the density times the volume is the mass: 0 gives no mass (a static analysis needs none), and a negative mass "
    "turns the inertia into a push along the motion, which the dynamic steps then amplify");
// Being constexpr, this rule cannot change after it is made: a later kModulus.because(...) yields
// another rule with the same unit and bound and a new reason. A change of the bound here therefore
// also moves the rules derived from it, such as the beams' shear modulus and the layered shell's
// transverse shear modulus.
constexpr Rule kModulus = number(" Pa").above(0).because(
    "an elastic stiffness: at 0 the stiffness matrix it makes is singular and the object carries no load, and a "
    "negative one gives energy back where it should store it");
// An isotropic solid's bulk modulus E / (3 (1 - 2 nu)) and shear modulus
// E / (2 (1 + nu)): 1 - 2 nu = 0 at 0.5, 1 + nu = 0 at -1.
constexpr Rule kPoisson = number().above(-1).below(0.5).because(
    "the bulk modulus E / (3 (1 - 2 nu)) and the shear modulus E / (2 (1 + nu)) of an isotropic solid stay positive "
    "and finite only there: at 0.5 the bulk modulus is infinite (an incompressible solid, 0.49 is nearly one), at -1 "
    "the shear modulus is infinite");
// A plane-stress layer's stiffness E / (1 - nu^2) and shear modulus
// E / (2 (1 + nu)): 1 - nu^2 = 0 at -1 and 1.
constexpr Rule kPlaneStressPoisson = number().above(-1).below(1).because(
    "the plane-stress stiffness E / (1 - nu^2) and the shear modulus E / (2 (1 + nu)) stay positive and finite only "
    "there");
// Also the base of the shell thicknesses, of the units that multiply the layer thicknesses and of
// the random fields' correlation length. Those that need another explanation replace the reason
// and keep the unit and the open bound at 0.
constexpr Rule kLength = number(" m").above(0).because(
    "a length: the stiffness and the mass grow with it, and at 0 the object has neither");
// For scale: a bar of 200e9 Pa, 0.01 m^2 and 2 m has E A / L = 200e9 * 0.01 / 2 = 1e9 N/m. The
// stiffness falls in proportion to the area, so a tiny positive area passes here although it makes
// a very soft member.
constexpr Rule kArea = number(" m^2").above(0).because(
    "the cross section: the axial stiffness E A / L and the mass are proportional to it, and at 0 the member carries "
    "nothing along its axis");
// The elastic beams take their torsion constant from this rule as well, with the reason replaced,
// because the unit m^4 and the bound above 0 are the same.
constexpr Rule kInertia = number(" m^4").above(0).because(
    "a second moment of area: the bending stiffness E I / L^3 is made of it, and at 0 the member bends without "
    "resistance (its stiffness matrix singular)");
// Used by the elastic beam section. The beam elements do not use it: theirs comes from kInertia,
// and the corotational beam has a rule of its own that admits 0.
constexpr Rule kTorsion = number(" m^4").above(0).because(
    "a torsion constant: the torsional stiffness G J / L is made of it, and at 0 a twist meets no resistance (the "
    "stiffness matrix singular)");
// The lists it multiplies have rules on sign and order of their own. A positive factor keeps both:
// sizes 1, 2, 3 times 1e3 Pa stay positive and in rising order, where a negative factor would turn
// the signs and the order round.
constexpr Rule kScaleUnit = number(" Pa").above(0).because(
    "it multiplies the numbers of its list, and a list of sizes or moduli of 0 or of the other sign has no meaning");
// A parameter without a bound still gets a row, with its unit and the reason why no bound is set.
// The coordinates of fibres, random variables, wave sources and the soil surface share it.
constexpr Rule kCoordinate = any("a coordinate takes any value", " m");
// A zero component is ordinary, as in the direction (0, 0, 1). What must not happen is that the
// three vanish together, a condition on three parameters that a rule on one of them cannot state.
constexpr Rule kDirection = any("a component of a direction; the command refuses a direction of zero length");
constexpr Rule kOffset = any("a component of a joint offset, any length", " m");
// With a reference of 100e3 Pa, a pressure of 200e3 Pa and an exponent of 0.5, the moduli grow by
// (200 / 100)^0.5 = 1.41. Soils with different exponents share this rule, since the division does
// not depend on the exponent.
constexpr Rule kReferencePressure = number(" Pa").above(0).because(
    "the model scales the pressure by it, as p / reference: it divides by it, and a negative one turns compression "
    "into tension");

// The cone q = k p of a Drucker-Prager soil in triaxial compression.
constexpr Rule kConeSlope = number().above(0).below(3).because(
    "the cone q = druckerprager_k p in triaxial compression has no strength at 0 or less, where no plastic step "
    "can flow (a strength without friction is the VonMises model's), and q / p reaches 3 only at a friction angle "
    "of 90 degrees (6 sin phi / (3 - sin phi)), so a k of 3 or more is no soil (80 is 0.8 typed as a percentage)");
// The start of a cohesionless cone.
constexpr Rule kConeStart = number(" Pa").atLeast(0).because(
    "a mean tension lies outside the cohesionless Drucker-Prager cone, whose apex is at zero stress (give the "
    "compression the soil starts at, or 0)");
// The lower end is inclusive, so that a flow of constant volume can be asked for. No upper bound
// is set here, unlike the stress ratio that accompanies it in the non-associated statements.
constexpr Rule kFlowXi = number().atLeast(0).because("the rate of plastic volume change; 0 gives no volume change");
constexpr Rule kFlowKd = number().atLeast(0).below(3).because(
    "the stress ratio |s|/p = sqrt(2/3) plastic_flow_kd between compaction and dilation: q / p in triaxial "
    "compression, which no stress takes to 3 (a friction angle of 90 degrees)");
// In the Armstrong-Frederick law the back stress grows in proportion to ha and is recalled in
// proportion to cr, and it levels off in proportion to ha / cr. With ha = 0 it has nothing to grow
// from and the kinematic hardening is switched off, which is why 0 is admitted.
constexpr Rule kAFHa = number(" Pa").atLeast(0).because(
    "the back stress's hardening: a negative one turns the hardening into an unbounded softening");
// With cr = 0 the recall is gone and the back stress grows linearly without a limit, a valid
// special case. The value has no unit: ha / cr keeps the unit of ha, for instance 2e7 Pa / 100 =
// 2e5 Pa.
constexpr Rule kAFCr = number().atLeast(0).because(
    "the back stress's recall: a negative one turns the hardening into an unbounded softening");
// The base of the slope rates below, which keep its open range and its unit and add, through
// readAs, how the model reads the number and a warning. It is used as it stands where the rate
// really is a stress, as in the Cosserat von Mises material.
constexpr Rule kLinearHardening = any(
    "a linear hardening rate; a negative one is a linear softening, which the model integrates as given", " Pa");
// A von Mises material's plastic modulus against its elastic shear modulus
// G = E / (2 (1 + nu)): the return to the surface divides the trial
// overstress by 2 G + kinematic_hardening_rate + (2/3)
// isotropic_hardening_rate, so that a softening that takes this to 0 or
// below leaves no return (the stress then runs away from the surface as the
// strain grows: 1e21 Pa in a simple shear of 1 %).
double elasticShearModulus(Named of, const void* values) {
    // The lookup goes by name, so a rule that calls this fits a statement that lists both
    // elastic_modulus and poisson_ratio. Poisson's ratio must lie above -1, which kPoisson demands
    // in those lists, or the division is by zero. With E = 200e9 Pa and nu = 0.3, G = 200e9 / 2.6
    // = 76.9e9 Pa.
    return of(values, "elastic_modulus") / (2.0 * (1.0 + of(values, "poisson_ratio")));
}
// The factors are those of the return's denominator times 1.5: from 2 G + Hk + (2/3) Hi > 0
// follows 3 G + 1.5 Hk + Hi > 0, with Hk the kinematic and Hi the isotropic rate. Text and bound
// must be changed together, since the user reads one and is held to the other.
constexpr const char* kSofteningWhy =
    "the plastic modulus of the two hardenings together, isotropic_hardening_rate + 1.5 kinematic_hardening_rate, "
    "must stay above -3 G, three times the elastic shear modulus: a softening of -3 G leaves the return to the yield "
    "surface a division by zero, and a steeper one drives the stress away from the surface as the strain grows";
// The bound stands on the isotropic rate and takes in the kinematic one, so that the pair is
// tested once. The kinematic rate's own row sets no bound and points here. The formula carries its
// printed form next to the function, so a refusal can show how the limit is made up.
constexpr Rule kVonMisesSoftening =
    number(" Pa")
        .above(Formula{[](Named of, const void* values) {
                           // With E = 200e9 Pa, nu = 0.3 and a kinematic rate of -10e9 Pa, the
                           // limit is -230.8e9 + 15e9 = -215.8e9 Pa: a kinematic softening narrows
                           // the room left to the isotropic one. A kinematic hardening of +10e9 Pa
                           // widens it to -245.8e9 Pa.
                           return -3.0 * elasticShearModulus(of, values) - 1.5 * of(values, "kinematic_hardening_rate");
                       },
                       "-3 G - 1.5 kinematic_hardening_rate", "G = elastic_modulus / (2 (1 + poisson_ratio))"})
        .because(kSofteningWhy);
// The same with an Armstrong-Frederick back stress, whose modulus falls to 0
// as the back stress saturates.
constexpr Rule kVonMisesSofteningAF =
    number(" Pa")
        .above(Formula{[](Named of, const void* values) { return -3.0 * elasticShearModulus(of, values); },
                       "-3 G", "G = elastic_modulus / (2 (1 + poisson_ratio))"})
        .because("a softening of -3 G, three times the elastic shear modulus, leaves the return to the yield surface a "
                 "division by zero once the back stress saturates, and a steeper one drives the stress away from "
                 "the surface as the strain grows");
// The rates of a Drucker-Prager cone's dimensionless slope k and back
// stress ratio that its statements ask in Pa but whose models read the
// number of Pa as a plain number. A stress typed for such a rate (1*MPa)
// lifts k by 1e6 per unit of plastic strain, past its range within 3e-6:
// a rate that takes the slope out of its range within this plastic strain
// is warned of at the statement (a soil's hardening takes percents of
// plastic strain to change k by a fraction of 1).
constexpr double kSmallPlasticStrain = 1e-3;
// What the model reads a slope's rate as, and what to give: a stress typed
// for a hardening (1*MPa) keeps the soil from yielding, one typed for a
// softening takes its strength away at once.
constexpr const char* kPlainRateHardening =
    "the model reads the number of Pa as a plain number, what k gains per unit of equivalent plastic strain, "
    "not a stress (1*MPa lifts k by 1e6 per unit of plastic strain, and the soil does not yield); for k to "
    "change by dk over a plastic strain e, give dk / e Pa (1*Pa changes k by 0.01 over 1 %), or 0 to keep k";
// Chosen for a negative rate by slopeRateCaution, as its counterpart above is for a positive one.
// The example in it checks out as -1 * 0.01 = -0.01: a rate of -1*Pa over a plastic strain of 1 %.
constexpr const char* kPlainRateSoftening =
    "the model reads the number of Pa as a plain number, what k loses per unit of equivalent plastic strain, "
    "not a stress (the slope reaches 0 and the soil loses its strength within that plastic strain); for k to "
    "fall by dk over a plastic strain e, give -dk / e Pa (-1*Pa lowers k by 0.01 over 1 %), or 0 to keep k";
// The warning of a rate that takes the slope k from k0 out of its range,
// up to `top` or down to 0, within the small plastic strain; `atTop` and
// `atZero` say what the ends are.
std::string slopeRateCaution(double rate, double k0, double top, const char* atTop, const char* atZero) {
    // An empty string means that there is nothing to warn of. A rate of 0 keeps k at its start and
    // would divide by zero two lines below, and a rate or a start that is not finite gives no
    // strain worth printing.
    if (!std::isfinite(rate) || !std::isfinite(k0) || rate == 0.0) return {};
    // The sign of the rate decides which end of the range k runs towards. The same test on the
    // sign picks the texts further down, so that the end, its description and the advice belong
    // together.
    const double end = rate > 0.0 ? top : 0.0;
    // The slope moves linearly, k = k0 + rate * strain, solved here for the strain at the end.
    // From k0 = 1.2 towards 3 at a rate of 1e6 this is 1.8 / 1e6 = 1.8e-6. Towards 0 at -1e4 it is
    // -1.2 / -1e4 = 1.2e-4, positive again because both signs are negative.
    const double strain = (end - k0) / rate;
    // The threshold is inclusive, and a result that is not a number leaves here as well, since the
    // comparison is then false. A rate of 100 from k0 = 1.2 needs a strain of 0.018 to reach 3 and
    // draws no warning, while a rate of 1e4 needs 1.8e-4 and does.
    if (!(strain <= kSmallPlasticStrain)) return {};
    std::ostringstream s;
    // The strain is not positive when a softening starts from k0 = 0, as a friction angle of 0
    // gives: (0 - 0) / rate. There is then no distance to report, so this sentence names no strain
    // and speaks of the first plastic strain instead.
    if (!(strain > 0.0))
        s << "lowers the slope k below 0 (" << atZero << ") from the first plastic strain";
    else
        s << (rate > 0.0 ? "lifts" : "lowers") << " the slope k from " << k0 << " to " << end << " ("
          << (rate > 0.0 ? atTop : atZero) << ") within a plastic strain of " << strain;
    // The first half of the message says what happens and when, this half why the number was read
    // that way and what to give instead. The rate was shown to differ from 0 at the top, so the
    // two cases cover it.
    s << ": " << (rate > 0.0 ? kPlainRateHardening : kPlainRateSoftening) << ".";
    return s.str();
}
// The slope k of a hyperbolic cone of the friction angle (radians).
double hyperbolicSlope(double friction_angle) {
    // The slope is that of sqrt(J2) over p. At 30 degrees tan^2 is 1/3, so k = 1.732 / sqrt(9 + 4)
    // = 0.480, a q / p of sqrt(3) * 0.480 = 0.83. As the angle nears 90 degrees k tends to 3 /
    // sqrt(12) = 0.866, still below the sqrt(3) that the warning takes as the top.
    const double t = std::tan(friction_angle);
    // Numerator and denominator both grow with the tangent, which keeps the ratio bounded where
    // the tangent itself is not. The 9 under the root keeps the division defined at an angle of 0,
    // where the slope is 0.
    return 3.0 * t / std::sqrt(9.0 + 12.0 * t * t);
}
// The slope q / p of a cone fitted to the Mohr-Coulomb surface of the
// friction angle (radians) on its compression meridian.
double compressionMeridianSlope(double friction_angle) {
    // At 30 degrees this gives 6 * 0.5 / 2.5 = 1.2 and at 90 degrees 6 / 2 = 3, the top used with
    // it. The slope is a q / p, not the sqrt(J2) / p of hyperbolicSlope: the two functions must
    // not be exchanged, since each goes with a top in its own measure.
    const double s = std::sin(friction_angle);
    return 6.0 * s / (3.0 - s);
}
// Shared by the two rates whose slope is a q / p. The hyperbolic rate measures sqrt(J2) / p and
// describes its top in its own words.
constexpr const char* kConeTop = "q / p = 3 in triaxial compression, a friction angle of 90 degrees";
// The text for k = 0 of a cone whose slope is typed in directly. The cones that start from a
// friction angle say the same end in terms of that angle, because their users give no k.
constexpr const char* kConeZero = "where the cone holds no shear stress";
// A Drucker-Prager cone's isotropic rate, read as dk / de_p of q = k p.
const Rule kConeSlopeRate = kLinearHardening.readAs(
    "a plain number: what k (q = k p in triaxial compression) gains per unit of equivalent plastic strain",
    [](double rate, Named of, const void* values) {
        // The start is looked up by name, so this rule belongs in lists that carry
        // druckerprager_k, as the linear, the Armstrong-Frederick and the Duncan-Chang cone do. A
        // k of 1.2 with 1e6 typed for the rate leaves the range after a plastic strain of 1.8e-6
        // and is warned of; the value is not refused for it.
        return slopeRateCaution(rate, of(values, "druckerprager_k"), 3.0, kConeTop, kConeZero);
    });
// The same of a cone whose k starts at the compression-meridian fit of the
// friction angle (q = k p + the cohesion term in triaxial compression).
const Rule kMeridianSlopeRate = kLinearHardening.readAs(
    "a plain number: what k (q = k p + the cohesion term in triaxial compression, starting at 6 sin(friction_angle) "
    "/ (3 - sin(friction_angle))) gains per unit of equivalent plastic strain",
    [](double rate, Named of, const void* values) {
        // Here the user gives an angle, so the start has to be computed: 0.5236 rad gives k0 =
        // 1.2, and a rate of 1e4 then reaches 3 after 1.8 / 1e4 = 1.8e-4, which is warned of. The
        // angle must be the one in radians that the statement takes.
        return slopeRateCaution(rate, compressionMeridianSlope(of(values, "friction_angle")), 3.0, kConeTop,
                                "a friction angle of 0, below which the strength falls as the pressure grows");
    });
// The hyperbolic cones on the J2 meridian report a negative rate of either
// kind as they are made, and take it.
constexpr Rule kHyperbolicLinearHardening = kLinearHardening.because(
    "a linear hardening rate; a negative one is a linear softening: the statement prints \"User's Hardening "
    "Parameters should be greater than 0!\", and the model integrates the softening all the same");
// A hyperbolic cone's isotropic rate, read as dk / de_p of sqrt(J2) = k p + ...
const Rule kHyperbolicSlopeRate = kHyperbolicLinearHardening.readAs(
    "a plain number: what the friction slope k (sqrt(J2) = k p + the cohesion term) gains per unit of "
    "equivalent plastic strain",
    [](double rate, Named of, const void* values) {
        // The top is sqrt(3) because q = sqrt(3) sqrt(J2): k = sqrt(3) is a q / p of 3. From the
        // 0.480 of a 30 degree angle a rate of 1e3 needs a strain of 1.25e-3 and passes quietly,
        // while 2e3 needs 6.3e-4 and is warned of.
        return slopeRateCaution(rate, hyperbolicSlope(of(values, "friction_angle")), std::sqrt(3.0),
                                "q = sqrt(3) k p reaches 3 p in triaxial compression",
                                "a friction angle of 0, below which the strength falls as the pressure grows");
    });
// A hyperbolic cone's linear back stress: the dimensionless ratio alpha
// (the cone's axis at p alpha) moves at the rate, so that q / p in
// triaxial compression gains 1.5 times it per unit of plastic strain.
const Rule kHyperbolicBackStressRate = kHyperbolicLinearHardening.readAs(
    "a plain number: the rate of the dimensionless back stress ratio, which moves q / p in triaxial compression "
    "by 1.5 times it per unit of equivalent plastic strain",
    [](double rate, Named of, const void* values) -> std::string {
        // A rate of 0 moves nothing and would divide by zero below. The return type is spelled out
        // because the lambda returns an empty brace list in one place and a string in another,
        // from which the compiler could not deduce one type.
        if (!std::isfinite(rate) || rate == 0.0) return {};
        // The distance is a whole q / p of 3, whatever the start, and the sign is dropped because
        // the axis can move to either side. The quotient is 2 / |rate|: 1e6 gives 2e-6, and the
        // warning begins at a rate of 2000 in size, where it reaches 1e-3.
        const double strain = 3.0 / (1.5 * std::fabs(rate));
        if (!(strain <= kSmallPlasticStrain)) return {};
        // Read for the message alone; the decision to warn has been made without it. The lookup
        // needs initial_confining_stress in the same statement, which the hyperbolic lists with a
        // linear back stress append through hyperStart.
        const double p = of(values, "initial_confining_stress");
        std::ostringstream s;
        s << "moves q / p in triaxial compression by 3 within a plastic strain of " << strain
          << ": the model reads the number of Pa as a plain number, the rate of the dimensionless back stress "
             "ratio per unit of equivalent plastic strain, not a stress (q / p gains 1.5 times the number per "
             "unit of plastic strain";
        // The rate acts on a ratio, so its plastic modulus in Pa depends on the pressure: at 1e5
        // Pa and a rate of 1e6 it is 1.5 * 1e5 * 1e6 = 1.5e11 Pa. A cohesive cone may start at 0
        // or in tension, where that product would tell nothing, and the clause is then left out.
        if (p > 0.0) s << ", a plastic modulus of " << 1.5 * p * rate << " Pa at the starting " << p << " Pa";
        // The inverse of the product above: a wanted modulus of 1.5e7 Pa at a mean pressure of 1e5
        // Pa asks for a rate of 1.5e7 / 1.5e5 = 100. The sentence is built in pieces, and this one
        // closes the bracket opened in the first piece.
        s << "); for a plastic modulus H_q at a mean pressure p, give H_q / (1.5 p) Pa, or 0 for none.";
        return s.str();
    });
constexpr Rule kVonMisesRadius = number(" Pa").above(0).because(
    "the uniaxial yield stress: a surface of radius 0 has no elastic range and no direction to flow in");
// An angle read in degrees: from a whole turn one way to a whole turn the
// other (1e30 is no angle of anything); a whole number of degrees written in
// radians (90*pi/180) is warned of.
constexpr Rule kAngleInDegrees = number().atLeast(-360).atMost(360).inDegrees();
// Friction and dilatancy angles read in radians.
Rule angleInRadians(const char* why) { return number().atLeast(0).below(pi / 2).because(why); }
// A number of degrees typed for radians passes wherever its tangent is
// positive (35 is 35 rad, 2005 degrees, whose tangent 0.47 stands for 25
// degrees): the refusal names the radians of the same number of degrees.
std::string degreesAdvice(double value) {
    // The advice starts at 2, above the bound of pi / 2 = 1.571, so that a value just past the
    // bound is not taken for degrees. At 90 and above no angle in this rule's range would come
    // out. The negated test also sends a value that is not a number to the empty string.
    if (!(value >= 2.0 && value < 90.0)) return {};
    std::ostringstream s;
    // For 35 this prints 35 * 3.14159 / 180 = 0.610865 radians, a number that can be typed in
    // place of the first one.
    s << value << " degrees are " << value * pi / 180.0 << " radians";
    return s.str();
}
// Zero is admitted as a soil without cohesion, and the cone's apex then sits at zero stress. The
// sign differs from the multi-surface soils, whose constant of the same name is the pressure at
// the apex and is held at or below 0 by a rule of its own.
constexpr Rule kCohesion = number(" Pa").atLeast(0).because("a cohesion holds a mean tension; it cannot be negative");
constexpr Rule kRounding = number(" Pa").atLeast(0).because("the rounding of the cone's apex, none at 0");
// The bounds are the ends of the quoted fraction: 1 at phi = 0 and (3 - 1) / (3 + 1) = 0.5 at 90
// degrees, the latter excluded. A friction angle of 30 degrees gives 2.5 / 3.5 = 0.714. The sands,
// the rounded Mohr-Coulomb cone and its multi-surface form share the rule.
constexpr Rule kExtensionRatio = number().above(0.5).atMost(1).because(
    "the ratio of the strength in triaxial extension to that in compression: a Mohr-Coulomb soil's "
    "(3 - sin phi) / (3 + sin phi) lies there at every friction angle; 1 is a circular section");
// A modulus growing as (p / pref)^n: above 1 it grows faster than the
// pressure itself, and a compression reaches an infinite pressure at a
// finite strain (dp / de = K0 (p / pref)^n).
constexpr const char* kExponentWhy =
    "the moduli grow as (p / reference pressure)^n, 0.5 for most sands; above 1 they grow faster than the pressure "
    "itself, and a compression then reaches an infinite pressure at a finite strain";
constexpr Rule kPressureExponent = number().atLeast(0).atMost(1).because(kExponentWhy);
// The critical (peak) stress ratio q / p of a soil in triaxial compression.
constexpr Rule kCriticalRatio = number().above(0).below(3).because(
    "the stress ratio q / p in triaxial compression: 6 sin phi / (3 - sin phi) reaches 3 only at a friction angle "
    "of 90 degrees, and at 0 the soil has no strength");
// Zero is admitted here. The older sand statements do not use this rule, because their yield cone
// has closed at p = 0: they set a bound of their own that leaves 0 out.
constexpr Rule kSandConfinement = number(" Pa").atLeast(0).because(
    "the sand starts under this isotropic compression; a mean tension is outside every cohesionless sand's surfaces");
// The shared bound for counts. Its general reason is replaced where a row can say what is counted,
// such as the layers, the sub-increments or the polynomial chaos terms.
constexpr Rule kCount = whole().atLeast(1).because("a count of what the model makes or does, of which it needs one at least");

// One row for the statements that name an earlier material by its tag, such as the shells, the
// trusses and the fibres. The name is the word of the statement, so statements with another word,
// such as uniaxial_material, write their own row.
const Parameter kMaterialTag{"material", tag()};

// The isotropic elastic constants in the order E, nu, rho.
std::vector<Parameter> elasticENuRho() {
    // Made for the linear elastic solid, whose density comes last. The sequence is the one
    // difference from densityENu, so the two helpers are not interchangeable in a list.
    return {{"elastic_modulus", kModulus}, {"poisson_ratio", kPoisson}, {"mass_density", kDensity}};
}

// The same constants in the order rho, E, nu.
std::vector<Parameter> densityENu() {
    // Made for the multi-surface soils, which begin with the density and go on with further
    // constants after Poisson's ratio.
    return {{"mass_density", kDensity}, {"elastic_modulus", kModulus}, {"poisson_ratio", kPoisson}};
}

// Joins partial lists in the sequence given and takes out no duplicates, so two parts that hold
// the same parameter would list it twice. The parts are copied, since the elements of an
// initializer list are const and cannot be moved from.
std::vector<Parameter> concat(std::initializer_list<std::vector<Parameter>> parts) {
    std::vector<Parameter> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// ------------------------------------------------------------ three-dimensional materials

std::vector<Statement> materials() {
    // Friction and dilatancy share the range from 0 to below pi / 2 and differ in what the slope
    // belongs to, the yield cone here and the flow's cone in the next rule.
    const Rule frictionAngle = angleInRadians(
        "the angle is read in radians, and its tangent is the cone's slope: pi/2 is a friction of 90 degrees");
    const Rule dilatancyAngle = angleInRadians(
        "the angle is read in radians, and its tangent is the slope of the flow's cone: pi/2 is 90 degrees");
    // The rule is copied because the advice is a field set after the rule is made, not a step of
    // the builder chain. The advice turns the refusal of 35 into a hint of 0.610865 radians.
    Rule friction = frictionAngle;
    friction.advice = degreesAdvice;
    Rule dilatancy = dilatancyAngle;
    dilatancy.advice = degreesAdvice;
    // The upper limit is the value of another parameter, so this rule fits a list that also has
    // friction_angle, as those that begin with cone do. A dilatancy of 0.52 beside a friction of
    // 0.61 passes and 0.70 does not. Equality is allowed: it is the associated case.
    dilatancy = dilatancy.atMost(the("friction_angle"))
                    .because("the angle is read in radians; a dilatancy above the friction angle takes more work "
                             "out of the soil than its friction puts in (a negative plastic dissipation)");
    // Two statements with different makers share this list. Its isotropic rate takes the limit
    // without a kinematic term, because an Armstrong-Frederick back stress gives no lasting
    // modulus to count on.
    const std::vector<Parameter> vonMisesAF{{"mass_density", kDensity},
                                            {"elastic_modulus", kModulus},
                                            {"poisson_ratio", kPoisson},
                                            {"von_mises_radius", kVonMisesRadius},
                                            {"armstrong_frederick_ha", kAFHa},
                                            {"armstrong_frederick_cr", kAFCr},
                                            {"isotropic_hardening_rate", kVonMisesSofteningAF}};
    // The kinematic rate is taken as it is, whereas the isotropic rate carries the warning about
    // its reading as a plain number. That warning looks up druckerprager_k, so the slope has to
    // stay in the list under this name.
    const std::vector<Parameter> dpLinear{{"mass_density", kDensity},          {"elastic_modulus", kModulus},
                                          {"poisson_ratio", kPoisson},         {"druckerprager_k", kConeSlope},
                                          {"kinematic_hardening_rate", kLinearHardening},
                                          {"isotropic_hardening_rate", kConeSlopeRate},
                                          {"initial_confining_stress", kConeStart}};
    // The linear list with the one kinematic rate replaced by the pair ha and cr. The slope, its
    // rate and the start keep the same rules, so the warning about the rate works here as well.
    const std::vector<Parameter> dpAF{{"mass_density", kDensity},
                                      {"elastic_modulus", kModulus},
                                      {"poisson_ratio", kPoisson},
                                      {"druckerprager_k", kConeSlope},
                                      {"armstrong_frederick_ha", kAFHa},
                                      {"armstrong_frederick_cr", kAFCr},
                                      {"isotropic_hardening_rate", kConeSlopeRate},
                                      {"initial_confining_stress", kConeStart}};
    // Appended after dpLinear, dpAF and the hyperbolic list to make their non-associated forms.
    // The flow constants are independent of the yield constants: no rule here compares
    // plastic_flow_kd with the cone's slope.
    const std::vector<Parameter> nonAssociated{{"plastic_flow_xi", kFlowXi}, {"plastic_flow_kd", kFlowKd}};
    // The hyperbolic cone's start is checked against its apex with the
    // cohesion and the friction angle (a rule of three constants).
    const Rule hyperbolicStart = any(
        "the start must lie inside the surface, at least at its apex -cohesion / tan(friction_angle); the command "
        "checks it with the cone's constants",
        " Pa");
    // The common beginning of the five hyperbolic statements. The name friction_angle is looked up
    // by the dilatancy rule and by both slope rate warnings, so renaming it here means renaming it
    // in those rules too.
    const std::vector<Parameter> cone{{"mass_density", kDensity},    {"elastic_modulus", kModulus},
                                      {"poisson_ratio", kPoisson},   {"friction_angle", friction},
                                      {"cohesion", kCohesion},       {"rounded_distance", kRounding}};
    // Kept apart from the cone because some statements place the dilatancy angle between the cone
    // and these two constants.
    const std::vector<Parameter> af{{"armstrong_frederick_ha", kAFHa}, {"armstrong_frederick_cr", kAFCr}};
    // Both rates are plain numbers to the model, yet their warnings measure different things: the
    // first a shift of q / p by 3, the second the way of the slope from its start to an end of its
    // range.
    const std::vector<Parameter> linear{{"kinematic_hardening_rate", kHyperbolicBackStressRate},
                                        {"isotropic_hardening_rate", kHyperbolicSlopeRate}};
    // The isotropic rate by itself, for the Armstrong-Frederick forms, which take it after ha and
    // cr. One of those forms does not use it: its slope starts from the compression meridian and
    // takes kMeridianSlopeRate.
    const Parameter iso{"isotropic_hardening_rate", kHyperbolicSlopeRate};
    // Also what the back stress warning reads to turn its rate into a modulus, so the linear
    // hardening lists need this row for more than the start itself.
    const Parameter hyperStart{"initial_confining_stress", hyperbolicStart};
    const Parameter dilatancyParameter{"dilatancy_angle", dilatancy};

    // The multi-surface soils.
    const Rule surfaceCount = kCount.because("the number of nested yield surfaces");
    // The conditions hold for the list as a whole: its entries are positive and no entry is
    // smaller than the one before. Sizes 1, 2, 2 pass, with two surfaces that coincide, while 2, 1
    // does not.
    const Rule radii = list().above(0).notFalling().because(
        "the surfaces are nested, each at least as large as the one inside it");
    // The order runs against that of the sizes: 3e7, 1e7, 0 passes, and 1e7, 3e7 does not. A
    // modulus of 0 is meant for an outermost surface, because after it the list can hold nothing
    // but further zeros.
    const Rule hardening = list().atLeast(0).notRising().because(
        "each surface's plastic modulus, the slope of the backbone beyond it: a negative one makes the stress fall "
        "as the strain grows, and a backbone that grows steeper with strain is no soil's (0 is a failure surface "
        "without hardening)");
    // The count takes in the starting point, so three points give two intervals of the backbone
    // after the origin.
    const Rule shearModulusCount = whole().atLeast(3).because(
        "the points of the curve: the first (G/Gmax = 1 at gamma = 0) and at least two more");
    // The list 1, 0.9, 0.5 passes. One that begins with 0.99 does not, because the first ratio
    // belongs to a strain of 0, where the modulus is the initial one by definition. Equal
    // neighbours are allowed, a stretch over which the modulus is not reduced.
    const Rule ratios = list().above(0).atMost(1).notRising().startingAt(1).because(
        "the shear modulus reduction G/Gmax falls from 1 at gamma = 0 as the strain grows");
    // Strictly rising, unlike the ratios: two points at one strain would leave the slope of the
    // curve between them undefined. The strains pair with the ratios by position, so both lists
    // begin with the point at rest, 0 with 1.
    const Rule strains = list().atLeast(0).rising().startingAt(0).because(
        "the engineering shear strains of the curve's points rise from 0");
    // Zero is left out, because the sizes are quotients by this pressure. The list forms give
    // their sizes directly and use the wider rule further down, which may reach into tension.
    const Rule surfaceStart = number(" Pa").above(0).because(
        "the surfaces' sizes are the curve's radii over it, the mean pressure the soil starts at, which must be a "
        "compression");
    // A cohesion of 10 kPa is entered as -10e3 Pa. At p = 0 the cone's size then reads p -
    // cohesion = 10e3 Pa, so the soil holds shear without any compression, and it vanishes at p =
    // -10e3 Pa.
    const Rule mysCohesion = number(" Pa").atMost(0).because(
        "the cones' apex lies at the mean pressure p = cohesion (|s - p alpha| = sqrt(2/3) r (p - cohesion), p "
        "positive in compression): a soil's cohesion c puts it at the mean tension -c, so give cohesion = -c (0 for "
        "a cohesionless soil); above 0 the soil would have no strength at all below that compression");
    // The non-associated flow of the curve forms, m = dev(n) + D
    // dilation_scale delta with D = (q^2 - (p eta)^2) / (q^2 + (p eta)^2) / 3:
    // it reads the ratio through its square and divides by neither.
    const Rule dilationRatio = number().atLeast(0).because(
        "the stress ratio q / p at which the plastic flow turns from compaction to dilation, D = (q^2 - (p "
        "dilation_angle_eta)^2) / (q^2 + (p dilation_angle_eta)^2) / 3: 0 dilates at every shear, a ratio the surfaces "
        "never reach compacts at every shear, and a negative one is no q / p of a stress (the flow reads its square)");
    // The correction divides by n : Ee : m + H = 2 G + 3 K D dilation_scale
    // tr(n) + H, which a large scale takes through 0 on the compaction side;
    // where depends on the moduli and the outermost surface, which the
    // command knows once it has made the surfaces of the curve: it warns
    // there (the surface's hardening H keeps the denominator positive at low
    // pressures, so a larger scale is not refused).
    const Rule dilationScale = number().atLeast(0).because(
        "the plastic flow's volume change per unit of shear: its trace 3 D dilation_scale runs from -dilation_scale "
        "(compaction, below dilation_angle_eta) to dilation_scale (dilation, above it), 0 keeps the volume, and a "
        "negative scale would dilate the soil below that ratio and compact it above");
    // The list forms' flow is associated (the normal of the surface): it
    // reads neither.
    const std::vector<Parameter> unusedDilation{
        {"dilation_angle_eta",
         any("not read: the list form's plastic flow is associated, along the yield surface's normal, which sets the "
             "volume change itself (the curve forms' non-associated flow reads it)")},
        {"dilation_scale",
         any("not read: the list form's plastic flow is associated, along the yield surface's normal, which sets the "
             "volume change itself (the curve forms' non-associated flow reads it)")}};
    // The list forms start anywhere inside the cones; the curve forms scale
    // the curve's radii by the starting pressure, which must be a compression.
    const Rule listStart = number(" Pa").atLeast(the("cohesion")).because(
        "the soil starts at this isotropic mean pressure (positive in compression), which must lie at or above the "
        "cones' apex p = cohesion, where no cone holds a stress");
    // The four pressure constants of the multi-surface cones. The start comes in as an argument
    // because the list forms and the curve forms differ in that rule alone.
    const auto pressureDependence = [&](const Rule& start) {
        // The list form's start refers to the cohesion, which stands after it: such references go
        // by name, not by position. With a cohesion of -10e3 Pa a start of -5e3 Pa passes there
        // and -20e3 Pa does not.
        return std::vector<Parameter>{{"initial_confining_stress", start},
                                      {"reference_pressure", kReferencePressure},
                                      {"pressure_exponential_n", kPressureExponent},
                                      {"cohesion", mysCohesion}};
    };
    // The cones' sizes are stress ratios q / (p - cohesion) in triaxial
    // compression, the listed numbers times the scale unit's number of Pa
    // taken as a plain factor: their product lies below 3 as the single
    // cone's slope does.
    const Rule slopes =
        list()
            .above(0)
            .below(Formula{[](Named of, const void* values) { return 3.0 / of(values, "yield_surface_scale_unit"); },
                           "3 / yield_surface_scale_unit", "its number of Pa taken as a plain factor"})
            .notFalling()
            .because("each size times yield_surface_scale_unit is the stress ratio q / (p - cohesion) at which its "
                     "cone meets triaxial compression, which reaches 3 only at a friction angle of 90 degrees, and "
                     "the surfaces are nested, each at least as large as the one inside it (\"50\" with 1*kPa is a "
                     "ratio of 50000: give the ratios with yield_surface_scale_unit = 1*Pa)");
    // The unit's number goes into the bound of the sizes: with 1 Pa the sizes must lie below 3,
    // with 10 Pa below 0.3. The rule itself asks no more than a positive unit; whether the product
    // suits a soil is judged at the sizes.
    const Rule slopeScale = kScaleUnit.readAs(
        "a plain factor: the sizes times its number of Pa are the cones' stress ratios q / (p - cohesion)");
    // The sizes' bound looks up yield_surface_scale_unit, the row after it, so the two must stay
    // in one statement. The von Mises form does not use this list, because its sizes are stresses
    // and have no such upper bound.
    const std::vector<Parameter> listSurfaces{
        {"total_number_of_yield_surface", surfaceCount},
        {"sizes_of_yield_surfaces", slopes},
        {"yield_surface_scale_unit", slopeScale},
        {"hardening_parameters_of_yield_surfaces", hardening},
        {"hardening_parameters_scale_unit", kScaleUnit},
    };
    // Stands in for the lists of sizes and hardening moduli: in these forms the surfaces are made
    // from the curve. The von Mises and the Drucker-Prager curve forms share it.
    const std::vector<Parameter> curve{{"total_number_of_shear_modulus", shearModulusCount},
                                       {"GoverGmax", ratios},
                                       {"ShearStrainGamma", strains}};
    // Has the same two names as the unused pair above but bounds their values, since the curve
    // forms do read them. Which of the two goes into a statement tells whether its flow is
    // associated.
    const std::vector<Parameter> dilation{{"dilation_angle_eta", dilationRatio}, {"dilation_scale", dilationScale}};

    // SANISAND: the critical state line e_c = ec_ref - lambda_c (p / Pat)^xi.
    const Rule voidRatio = number().above(0).because("a void ratio, the volume of the voids over that of the grains");
    // G0 has no unit, the stress comes from Pat. With G0 = 125, e = 0.8 and p = Pat = 1e5 Pa the
    // modulus is 125 * 1e5 * 2.17^2 / 1.8 = 3.27e7 Pa.
    const Rule sandG0 = number().above(0).because("the shear modulus G0 Pat (2.97 - e)^2 / (1 + e) sqrt(p / Pat)");
    // Not given through kReferencePressure although the bound is the same: this one also scales
    // the critical state line, and its reason says so.
    const Rule atmospheric = number(" Pa").above(0).because("the moduli and the critical state line scale p by it");
    // A base without an upper limit. The two models name the critical void ratio differently, so
    // each derives its own rule from this one. A slope of 0 is a critical void ratio that does not
    // depend on the pressure.
    const Rule criticalSlope = number().atLeast(0).because("the slope of the critical state line");
    // With ec_ref = 0.934, lambda_c = 0.019 and xi = 0.7, a pressure of ten times Pat gives e_c =
    // 0.934 - 0.019 * 5.01 = 0.839, against 0.915 at Pat itself.
    const Rule criticalExponent = number().above(0).atMost(1).because(
        "the exponent of the critical state line e_c = ec_ref - lambda_c (p / Pat)^xi, 0.7 for most sands: at 0 the "
        "critical void ratio would not fall with the pressure, and above 1 it would fall faster the higher the "
        "pressure, where a sand's critical state line flattens (70 is 0.7 typed as a percentage)");
    // The size is proportional to the pressure: m = 0.01 at 1e5 Pa opens the cone by sqrt(2/3) *
    // 0.01 * 1e5 = 816 Pa. That is also why a positive m does not help at p = 0, and why the older
    // sand forms ask for a positive starting pressure.
    const Rule yieldSize = number().above(0).because(
        "the opening of the yield cone, sqrt(2/3) m p: a cone of no opening has no elastic range, and no step can "
        "be integrated on it");
    // A limit that 0 itself must not meet, unlike most of the factors that follow: a factor of 0
    // there switches an effect off, whereas here the plastic strain would have no bound.
    const Rule hardeningH0 = number().above(0).because(
        "the hardening h = G0 h0 (1 - ch e) / ...: at 0 the back stress does not move and the plastic strain of "
        "the first yield is unbounded");
    // The bare bound, to which the constants below add what a negative value would do. Used
    // without a unit, since these constants are plain factors.
    const Rule notNegative = number().atLeast(0);
    // Zero is admitted and means no floor above zero pressure. The older 2004 statement does not
    // take this rule, because there the same name is a factor of Pat and not a pressure.
    const Rule pCut = number(" Pa").atLeast(0).because("the pressure below which the elasticity stops softening");
    // The constants both SANISAND models share.
    const Rule sandCh = notNegative.because("the void ratio's factor in the hardening G0 h0 (1 - ch e)");
    // With Mc = 1.25 and nb = 1.1 a dense sand at psi = -0.1 has the bounding ratio 1.25 *
    // exp(0.11) = 1.40, a loose one at psi = +0.1 has 1.25 * exp(-0.11) = 1.12.
    const Rule sandNb = notNegative.because(
        "the bounding ratio Mc exp(-nb psi) follows the state parameter psi by it: a dense sand (psi < 0) peaks "
        "above Mc and a loose one stays below it; a negative nb would turn that round, a loose sand stronger than "
        "at the critical state, and 0 peaks every sand at Mc");
    // The sign convention behind this: a positive D is contraction and a negative one dilation,
    // which the fabric law below relies on as well when it takes the positive part of -D.
    const Rule sandA0 = notNegative.because(
        "the dilatancy D = A0 (1 + <z : n>) (alpha_d - alpha) : n scales with it: a negative A0 would make the sand "
        "contract inside the dilatancy surface and dilate outside it, against its sign, and 0 gives no plastic "
        "volume change");
    // The exponent has the sign opposite to that of the bounding ratio. With Mc = 1.25, nd = 3.5
    // and psi = -0.1 the ratio is 1.25 * exp(-0.35) = 0.88, below the critical 1.25, so a dense
    // sand turns to dilation early.
    const Rule sandNd = notNegative.because(
        "the dilatancy ratio Mc exp(nd psi) follows the state parameter psi by it: below Mc for a dense sand "
        "(psi < 0), which so dilates before its peak, above it for a loose one, which contracts; a negative nd would "
        "turn that round, and 0 puts the turn from contraction to dilation at Mc");
    // The fabric tends to z_max n, so with a value of 0 a fabric that starts at zero stays there
    // and the term <z : n> of the dilatancy vanishes.
    const Rule sandZmax = notNegative.because("the fabric's largest value");
    // The brackets take the positive part: while the sand contracts, D is positive, <-D> is 0 and
    // the fabric rests. The step grows with the distance z_max n + z still to go, which is what
    // makes the limit one that is approached.
    const Rule sandCz = notNegative.because(
        "the fabric grows only as the sand dilates, dz = -cz <-D> (z_max n + z), towards z_max n: a negative cz "
        "would drive it away from that limit without bound, and 0 keeps the fabric at its start");
    // With ec_ref = 0.934 a slope of 0.019 leaves 0.915 at p = Pat, while 0.95 would leave -0.016
    // and is refused. The limit excludes equality, which would leave a void ratio of 0.
    const Rule sandLambda = criticalSlope.below(the("sanisand2004_ec_ref")).because(
        "the slope of the critical state line e_c = ec_ref - lambda_c (p / Pat)^xi, which at p = Pat leaves "
        "ec_ref - lambda_c: a slope of ec_ref or more gives no positive critical void ratio there");
    // The same bound as for the 2004 model. It is a rule of its own because the reference goes by
    // the parameter's full name, and that name belongs to the 2008 statement.
    const Rule sand2008Lambda = criticalSlope.below(the("sanisand2008_ec_ref")).because(
        "the slope of the critical state line e_c = ec_ref - lambda (p / Pat)^xi, which at p = Pat leaves "
        "ec_ref - lambda: a slope of ec_ref or more gives no positive critical void ratio there");
    // Serves two statements. The newer one takes the list whole, in this sequence; the older one
    // picks single rows by name through of2004 and replaces those whose meaning or bound differs,
    // namely e0, p_cut and the starting pressure.
    const std::vector<Parameter> sanisand2004{
        {"mass_density", kDensity},
        {"initial_confining_stress", kSandConfinement},
        {"sanisand2004_G0", sandG0},
        {"sanisand2004_Pat", atmospheric},
        {"poisson_ratio", kPoisson},
        {"sanisand2004_h0", hardeningH0},
        {"sanisand2004_ch", sandCh},
        {"sanisand2004_c", kExtensionRatio},
        {"sanisand2004_Mc", kCriticalRatio},
        {"sanisand2004_ec_ref", voidRatio.because(
                                    "the critical void ratio at p = 0; the command checks it against the loosest "
                                    "void ratio the laws hold, with sanisand2004_ch")},
        {"sanisand2004_lambda_c", sandLambda},
        {"sanisand2004_xi", criticalExponent},
        {"sanisand2004_nb", sandNb},
        {"sanisand2004_A0", sandA0},
        {"sanisand2004_cz", sandCz},
        {"sanisand2004_z_max", sandZmax},
        {"sanisand2004_nd", sandNd},
        {"sanisand2004_m", yieldSize},
        {"e0", voidRatio.because(
                   "a void ratio, the volume of the voids over that of the grains; the command checks it against "
                   "the loosest the laws hold, with sanisand2004_ch")},
        {"sanisand2004_p_cut", pCut},
    };
    // The legacy form of SANISAND 2004 takes the same constants in another
    // order (its p_cut a factor of Pat).
    const auto of2004 = [&sanisand2004](const char* name) {
        // The search compares characters, not the addresses of the names, and returns a copy of
        // the row. The list is captured by reference, so the lambda may be called while this
        // function runs, as it is in the table below, and must not be kept beyond it.
        for (const Parameter& p : sanisand2004)
            if (std::string_view(p.name) == name) return p;
        return Parameter{name, number()};  // a name the list lacks: a number without a bound, which a test refuses
    };

    // Pisano: E = E0 (p / patm)^a, the bounding and dilatancy surfaces M and
    // kd, the dilatancy D = xi (alpha_d - alpha) : n, the hardening
    // H = beta^m p h.
    const std::vector<Parameter> pisano{
        {"mass_density", kDensity},
        {"elastic_modulus", kModulus},
        {"poisson_ratio", kPoisson},
        {"M_in", kCriticalRatio},
        // A negative kd_in selects the alternative flow rule with the ratio -kd_in.
        {"kd_in", number().above(-3).below(3).because(
                      "the dilatancy surface's stress ratio, a q / p in triaxial compression, which no stress takes "
                      "to 3, a friction angle of 90 degrees (90 is 0.9 typed as a percentage); a negative one "
                      "selects the alternative flow rule with the ratio -kd_in, which the model is not meant for in "
                      "analyses")},
        {"xi_in", number().atLeast(0).atMost(3).because(
                      "the dilatancy D = xi_in (alpha_d - alpha) : n, Cam-Clay's stress-dilatancy at 1: its plastic "
                      "volume change per unit of plastic shear; 3 triples it already, and a larger factor (60 for "
                      "0.6 as a percentage) drives a compressed sand into mean tension")},
        {"h_in", number().above(0).because(
                     "the hardening H = beta^m_in p h_in: at 0 the first yield's plastic strain is unbounded")},
        {"m_in", number().above(0).because(
                     "the exponent of the hardening beta^m_in: only a positive one makes the hardening vanish at "
                     "the bounding surface (beta = 0), which the stress ratio then cannot pass")},
        {"initial_confining_stress", kSandConfinement},
        {"n_in", number().atLeast(0).because("the exponent of the Lode-angle shape of the surfaces; 0 makes them "
                                             "circles")},
        {"a_in", kPressureExponent.because("the modulus grows as (p / patm)^a_in, 0.5 for most sands; above 1 it "
                                           "grows faster than the pressure itself, and a compression then reaches an "
                                           "infinite pressure at a finite strain")},
        {"eplcum_cr_in", number().atLeast(0).because("a cumulated plastic strain, a magnitude")},
    };

    // The Tsinghua liquefaction sands.
    const std::vector<Parameter> tsinghua{
        {"mass_density", kDensity},
        {"poisson_ratio", kPoisson},
        {"initial_confining_stress", kSandConfinement},
        {"liquefaction_G0", number().above(0).because("the shear modulus G = G0 pa (p / pa)^EXPN")},
        {"liquefaction_EXPN", kPressureExponent},
        {"liquefaction_c_h0", number().above(0).because(
                                  "the plastic modulus coefficient: at 0 the plastic modulus vanishes and the sand "
                                  "carries no shear beyond its first yield")},
        {"liquefaction_mfc", kCriticalRatio.because(
                                 "the peak stress ratio q / p: at 0 the sand carries no shear, and 6 sin phi / "
                                 "(3 - sin phi) reaches 3 only at a friction angle of 90 degrees")},
        // The dilatancy reads mdc only as dre1 (mdc - eta) where that is
        // negative, eta the stress ratio, which never passes mfc.
        {"liquefaction_mdc", number().atLeast(0).atMost(the("liquefaction_mfc")).because(
                                 "the phase transformation ratio q / p, where the dilatancy dre1 (mdc - eta) turns "
                                 "the sand from contraction to dilation as the stress ratio eta passes it: eta never "
                                 "passes the peak ratio liquefaction_mfc, so mdc = mfc is a sand that only contracts "
                                 "and a ratio above it is one no stress reaches (give mfc), and a negative one is no "
                                 "q / p of a stress")},
        {"liquefaction_dre1", notNegative.because("the reversible dilatancy generated")},
        {"liquefaction_Dre2", notNegative.because("the reversible dilatancy released")},
        {"liquefaction_Dir", notNegative.atMost(1).because(
                                 "the irreversible contraction per unit of plastic shear strain at its start, "
                                 "decaying as (1 + gamma_p / gamar)^-2: it does not exceed the shear strain that "
                                 "drives it (1.8 is 0.8 typed as 1 + x)")},
        {"liquefaction_Alpha", notNegative.because("the limit of the accumulated irreversible volume strain")},
        {"liquefaction_gamar", notNegative.because(
                                   "the reference shear strain of the irreversible dilatancy's decay; 0 switches "
                                   "the irreversible dilatancy off")},
        {"liquefaction_pa", kReferencePressure},
        {"liquefaction_pmin", number(" Pa").above(0).because(
                                  "the floor of the mean pressure, at which the moduli G0 pa (p / pa)^n are taken "
                                  "where the sand's pressure falls below it: they vanish at p = 0, where a "
                                  "liquefied sand would have no stiffness, and a floor of 0 or less leaves them "
                                  "none")},
    };

    // Faria-Oliver-Cervera: d+ = 1 - (r0+/r+) exp(A+ (1 - r+/r0+)) and
    // d- = 1 - (r0-/r-)(1 - A-) - A- exp(B- (1 - r-/r0-)).
    const std::vector<Parameter> faria{
        {"mass_density", kDensity},
        {"elastic_modulus", kModulus},
        {"poisson_ratio", kPoisson},
        {"plastic_rate_intensity_beta", number().atLeast(0).atMost(1).because(
                                            "the plastic part of a compressive strain increment is beta times it at "
                                            "most: 0 gives no plastic strain, 1 all of the increment")},
        {"compressive_K", number().atLeast(0).below(0.70710678118654752).because(
                              "K = sqrt(2) (fb/fc - 1) / (2 fb/fc - 1) from the ratio fb/fc of the biaxial to the "
                              "uniaxial compressive strength (1.16 for most concretes, K = 0.17): a negative K leaves "
                              "no compressive equivalent stress (its root is not a number), and K reaches "
                              "sqrt(2)/2 = 0.7071 only as fb/fc grows without bound")},
        {"initial_damage_radius_tensile", number().above(0).because(
                                              "the damage laws divide by it (f_t / sqrt(E) in sqrt(Pa))")},
        {"initial_damage_radius_compressive", number().above(0).because("the damage laws divide by it")},
        {"mesh_objective_tensile_A", number().atLeast(0).because(
                                         "d+ = 1 - (r0/r) exp(A+ (1 - r/r0)) lies from 0 up to below 1 only for "
                                         "A+ of 0 or more")},
        {"mesh_objective_compressive_A", number().atLeast(0).atMost(1).because(
                                             "d- = 1 - (r0/r)(1 - A-) - A- exp(B- (1 - r/r0)) lies from 0 to 1 at "
                                             "every radius only there: above 1 it exceeds 1 at large strains, and the "
                                             "compressed concrete would pull")},
        {"mesh_objective_compressive_B", number().above(0).because(
                                             "the rate at which d- grows: at 0 the compressive damage stays 0 for A- "
                                             "of 1, the concrete then crushing never")},
    };

    // Cosserat: sigma = lambda tr(e) I + (mu + chi) e + mu e^T; the stored
    // energy is positive for 3 lambda + 2 mu + chi > 0, 2 mu + chi > 0 and
    // chi >= 0 (the command checks the combinations).
    const std::vector<Parameter> cosserat{
        {"mass_density", kDensity},
        {"lambda", any("Lame's first constant may be negative; the command checks 3 lambda + 2 mu + chi > 0", " Pa")},
        {"mu", number(" Pa").above(0).because(
                   "the shear modulus of the force stress: at 0 the Cosserat coupling number chi / (2 mu + chi) "
                   "reaches its limit 1, where the rotations carry the whole shear")},
        {"chi", number(" Pa").atLeast(0).because("the skew part of the stored energy, chi skew(e) : skew(e)")},
        {"pi1", any("the command checks 3 pi1 + pi2 + pi3 >= 0, the volumetric twist energy", " N")},
        {"pi2", any("the command checks pi3 >= |pi2|", " N")},
        {"pi3", number(" N").atLeast(0).because("the twist modulus; the command checks pi3 >= |pi2|")},
    };

    // A row holds the statement names that share one list of constants, the name of the maker or a
    // null pointer where there is none, and the list. A name put into an existing brace takes over
    // the ranges of its neighbours, so it must read the same constants under the same names.
    return {
        // Elastic materials.
        {{"add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d",
          "add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d_LT",
          "add_constitutive_model_NDMaterialST_linear_elastic_isotropic_3d",
          "add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d"},
         nullptr,
         elasticENuRho()},
        {{"add_constitutive_model_NDMaterial_linear_elastic_crossanisotropic"},
         nullptr,
         {{"elastic_modulus_horizontal", kModulus},
          {"elastic_modulus_vertical", kModulus},
          {"poisson_ratio_h_v", any("bounded with the other constants: the command checks 1 - poisson_ratio_h_h - 2 "
                                    "poisson_ratio_h_v^2 elastic_modulus_horizontal / elastic_modulus_vertical > 0")},
          {"poisson_ratio_h_h", number().above(-1).below(1).because(
                                    "the in-plane Poisson's ratio of a transversely isotropic solid: its in-plane "
                                    "shear modulus E_h / (2 (1 + nu_hh)) and its compliance stay positive only there")},
          {"shear_modulus_h_v", kModulus},
          {"mass_density", kDensity}}},
        {{"add_constitutive_model_NDMaterialLT_Duncan_Chang_nonlinear_elastic_isotropic_3d"},
         nullptr,
         {{"mass_density", kDensity},
          {"initial_elastic_modulus", kModulus},
          {"poisson_ratio", kPoisson},
          {"DuncanChang_K", number().above(0).because("the modulus number of E = K pa (sigma3 / pa)^n")},
          {"DuncanChang_pa", kReferencePressure},
          {"DuncanChang_n", number().atLeast(0).atMost(1).because(
                                "Janbu's exponent of E = K pa (sigma3 / pa)^n lies from 0 (a modulus independent of "
                                "the confinement) to 1 (proportional to it): a negative one softens the soil as it is "
                                "confined")}}},
        {{"add_constitutive_model_NDMaterial_Cosserat_linear_elastic_isotropic_3d"}, nullptr, cosserat},
        {{"add_constitutive_model_NDMaterial_Cosserat_von_Mises"},
         nullptr,
         concat({cosserat,
                 {{"plastic_internal_length", number(" m").atLeast(0).because(
                                                  "the length that weighs the couple stress in the yield function; 0 "
                                                  "leaves the couple stress out")},
                  {"von_mises_radius", kVonMisesRadius},
                  {"isotropic_hardening_rate", kLinearHardening}}})},

        // Elastoplastic materials made through their statement makers.
        {{"add_constitutive_model_NDMaterialLT_vonmises_linear_hardening"},
         "VonMisesLinearHardeningIndependent",
         {{"mass_density", kDensity},
          {"elastic_modulus", kModulus},
          {"poisson_ratio", kPoisson},
          {"von_mises_radius", kVonMisesRadius},
          {"kinematic_hardening_rate",
           any("the back stress's linear hardening rate; a softening (a negative rate) is held together with "
               "isotropic_hardening_rate's, which bounds the two",
               " Pa")},
          {"isotropic_hardening_rate", kVonMisesSoftening}}},
        {{"add_constitutive_model_NDMaterialLT_von_mises_armstrong_frederick_independent"},
         "VonMisesArmstrongFrederickIndependent",
         vonMisesAF},
        {{"add_constitutive_model_NDMaterialLT_vonMises_ArmstrongFrederick"}, "VonMisesArmstrongFrederick", vonMisesAF},
        {{"add_constitutive_model_NDMaterialLT_druckerprager_linear_hardening"},
         "DruckerPragerAssociateLinearHardeningIndependent",
         dpLinear},
        {{"add_constitutive_model_NDMaterialLT_druckerprager_vonmises_linear_hardening"},
         "DruckerPragerVonMisesLinearHardening",
         dpLinear},
        {{"add_constitutive_model_NDMaterialLT_druckerprager_non_associate_linear_hardening"},
         "DruckerPragerNonAssociateLinearHardeningIndependent",
         concat({dpLinear, nonAssociated})},
        {{"add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_le"},
         "DruckerPragerAssociateArmstrongFrederickIndependent",
         dpAF},
        {{"add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_ne"},
         "DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent",
         {{"mass_density", kDensity},
          {"DuncanChang_K", number().above(0).because("the modulus number of E = K pa (sigma3 / pa)^n")},
          {"DuncanChang_pa", kReferencePressure},
          {"DuncanChang_n", number().atLeast(0).atMost(1).because(
                                "Janbu's exponent of E = K pa (sigma3 / pa)^n lies from 0 (a modulus independent of "
                                "the confinement) to 1 (proportional to it): a negative one softens the soil as it is "
                                "confined")},
          {"DuncanChang_sigma3_max", number(" Pa").below(0).because(
                                         "it caps the least principal stress sigma3 from above (tension positive), "
                                         "so that the modulus never falls below its value there: at 0 or above the "
                                         "modulus of a stress-free point vanishes")},
          {"DuncanChang_nu", kPoisson},
          {"druckerprager_k", kConeSlope},
          {"armstrong_frederick_ha", kAFHa},
          {"armstrong_frederick_cr", kAFCr},
          {"isotropic_hardening_rate", kConeSlopeRate},
          {"initial_confining_stress", kConeStart}}},
        {{"add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick",
          "add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick_independent"},
         "DruckerPragerNonAssociateArmstrongFrederickIndependent",
         concat({dpAF, nonAssociated})},
        {{"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick_independent"},
         "HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent",
         concat({cone, af, {{"isotropic_hardening_rate", kMeridianSlopeRate}, hyperStart}, nonAssociated})},
        {{"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_armstrong_frederick"},
         "HyperbolicDruckerPragerArmstrongFrederick",
         concat({cone, af, {iso, hyperStart}})},
        {{"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_linear_hardening"},
         "HyperbolicDruckerPragerLinearHardening",
         concat({cone, linear, {hyperStart}})},
        {{"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick"},
         "HyperbolicDruckerPragerNonAssociateArmstrongFrederick",
         concat({cone, {dilatancyParameter}, af, {iso, hyperStart}})},
        {{"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_linear_hardening"},
         "HyperbolicDruckerPragerNonAssociateLinearHardening",
         concat({cone, {dilatancyParameter}, linear, {hyperStart}})},
        {{"add_constitutive_model_NDMaterialLT_camclay"},
         "CamClayLT",
         {{"mass_density", kDensity},
          {"M", kCriticalRatio.because("the critical state's q / p: 6 sin phi / (3 - sin phi) reaches 3 only at a "
                                       "friction angle of 90 degrees, and at 0 the clay has no strength")},
          {"lambda", number().above(the("kappa")).because(
                         "the normal compression line is steeper than the swelling line: at lambda = kappa no "
                         "plastic volume change hardens the clay")},
          {"kappa", number().above(0).because("the swelling line's slope: the bulk modulus (1 + e) p / kappa")},
          {"e0", number().above(0).because(
                     "a void ratio (that on the swelling line at 1 Pa), the volume of the voids over that of the "
                     "grains")},
          {"p0", number(" Pa").above(0).because("the preconsolidation pressure, the size of the yield surface")},
          {"poisson_ratio", kPoisson},
          {"initial_confining_stress", number(" Pa").above(0).because(
                                           "the Cam-Clay elasticity has no stiffness at a mean pressure at or below "
                                           "zero")}}},
        {{"add_constitutive_model_NDMaterialLT_roundedMohrCoulomb"},
         "RoundedMohrCoulombIndependent",
         {{"mass_density", kDensity},
          {"elastic_modulus", kModulus},
          {"poisson_ratio", kPoisson},
          {"RMC_m", number().atLeast(0).because(
                        "0 gives a straight meridian, a positive exponent bends it towards the pressure axis")},
          {"RMC_qa", number(" Pa").above(0).because("the meridian's bending scales q by it: (1 + q / RMC_qa)")},
          {"RMC_pc", number(" Pa").atMost(0).because(
                         "the apex of the meridian q (1 + q/qa)^m = eta0 (p - RMC_pc), p positive in compression: a "
                         "soil's cohesion puts it at a mean tension, below 0, and above 0 the soil would have no "
                         "strength below that compression")},
          {"RMC_e", kExtensionRatio.because(
                        "the ratio of the extension to the compression meridian: the rounded section is convex and "
                        "smooth only there; 1 is a circle")},
          {"RMC_Heta", any("kept by the model, which no equation reads", " Pa")},
          {"RMC_eta0", kCriticalRatio.because(
                           "the slope of the meridian, the soil's friction: q / p, which reaches 3 only at a friction "
                           "angle of 90 degrees")},
          // A cohesive soil may start in a mean tension, within its apex.
          {"initial_confining_stress", number(" Pa").above(the("RMC_pc")).because(
                                           "the mean pressure the soil starts at, positive in compression, which must "
                                           "lie beyond the meridian's apex RMC_pc")}}},

        // Multi-surface soils.
        {{"add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface"},
         nullptr,
         {{"mass_density", kDensity},
          {"elastic_modulus", kModulus},
          {"poisson_ratio", kPoisson},
          {"total_number_of_yield_surface", surfaceCount},
          {"radiuses_of_yield_surface", radii},
          {"radiuses_scale_unit", kScaleUnit},
          {"hardening_parameters_of_yield_surfaces", hardening},
          {"hardening_parameters_scale_unit", kScaleUnit}}},
        {{"add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax"},
         nullptr,
         concat({{{"mass_density", kDensity}, {"initial_shear_modulus", kModulus}, {"poisson_ratio", kPoisson}}, curve})},
        {{"add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax_E2G"},
         nullptr,
         concat({densityENu(), curve})},
        {{"add_constitutive_model_NDMaterialLT_RoundedMohrCoulombMultipleYieldSurface"},
         nullptr,
         concat({densityENu(), pressureDependence(listStart), {{"RMC_shape_k", kExtensionRatio}}, unusedDilation,
                 listSurfaces})},
        {{"add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface"},
         nullptr,
         concat({densityENu(), pressureDependence(listStart), unusedDilation, listSurfaces})},
        {{"add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax"},
         nullptr,
         concat({{{"mass_density", kDensity}, {"initial_shear_modulus", kModulus}, {"poisson_ratio", kPoisson}},
                 pressureDependence(surfaceStart), dilation, curve})},
        {{"add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax_E2G"},
         nullptr,
         concat({densityENu(), pressureDependence(surfaceStart), dilation, curve})},

        // Sands.
        {{"add_constitutive_model_NDMaterialLT_sanisand_2004"}, "SANISAND2004Independent", sanisand2004},
        {{"add_constitutive_model_NDMaterial_sanisand_2004"},
         nullptr,
         {{"algorithm", whole().atLeast(0).atMost(3).because(
                            "0 explicit, 1 implicit, 2 implicit with sub-step doubling, 3 scaled explicit")},
          {"mass_density", kDensity},
          {"e0", voidRatio.because("a void ratio; the command checks it against the loosest the laws hold, with "
                                   "sanisand2004_ch")},
          of2004("sanisand2004_G0"),
          {"poisson_ratio", kPoisson},
          of2004("sanisand2004_Pat"),
          {"sanisand2004_p_cut", number().atLeast(0).because(
                                     "a factor of sanisand2004_Pat: the pressure below which the elasticity stops "
                                     "softening")},
          of2004("sanisand2004_Mc"),
          of2004("sanisand2004_c"),
          of2004("sanisand2004_lambda_c"),
          of2004("sanisand2004_xi"),
          of2004("sanisand2004_ec_ref"),
          of2004("sanisand2004_m"),
          of2004("sanisand2004_h0"),
          of2004("sanisand2004_ch"),
          of2004("sanisand2004_nb"),
          of2004("sanisand2004_A0"),
          of2004("sanisand2004_nd"),
          of2004("sanisand2004_z_max"),
          of2004("sanisand2004_cz"),
          {"initial_confining_stress", number(" Pa").above(0).because(
                                           "the sand starts under this isotropic pressure, and its yield cone, of "
                                           "the size m p around the back stress, closes at p = 0, where its first "
                                           "step has no value")},
          {"number_of_subincrements", kCount.because("each strain increment is integrated in this many equal parts, one at least")},
          {"maximum_number_of_iterations", kCount.because("the implicit integration iterates at most this many times, once at least")},
          {"tolerance_1", number().above(0).because("an iteration stops where its residual falls below it")},
          {"tolerance_2", number().above(0).because("an iteration stops where its residual falls below it")}}},
        {{"add_constitutive_model_NDMaterial_sanisand_2008"},
         nullptr,
         {{"algorithm", whole().atLeast(0).atMost(3).because(
                            "0 explicit, 1 implicit, 2 implicit with sub-step doubling, 3 scaled explicit")},
          {"mass_density", kDensity},
          {"e0", voidRatio.because("a void ratio; the command checks it against the loosest the laws hold, with "
                                   "sanisand2008_ch")},
          {"sanisand2008_G0", sandG0},
          {"sanisand2008_K0", number().above(0).because("the bulk modulus constant")},
          {"sanisand2008_Pat", atmospheric},
          {"sanisand2008_k_c", notNegative.because(
                                   "the moduli's floor k_c Pat: p_c = max(p, k_c Pat) enters (p_c / Pat)^(1/2) and "
                                   "(p_c / Pat)^(2/3), and a negative floor lets a mean tension under the root")},
          {"sanisand2008_alpha_cc", kCriticalRatio},
          {"sanisand2008_c", kExtensionRatio},
          {"sanisand2008_xi", criticalExponent},
          {"sanisand2008_lambda", sand2008Lambda},
          {"sanisand2008_ec_ref", voidRatio.because(
                                      "the critical void ratio at p = 0; the command checks it against the loosest "
                                      "void ratio the laws hold, with sanisand2008_ch")},
          {"sanisand2008_m", yieldSize},
          {"sanisand2008_h0", hardeningH0},
          {"sanisand2008_ch", sandCh},
          {"sanisand2008_nb", sandNb},
          {"sanisand2008_A0", sandA0},
          {"sanisand2008_nd", sandNd},
          {"sanisand2008_p_r", number(" Pa").atLeast(0).because(
                                   "the pressure below which the cap's hardening reads p / (e^(-1/rho_c) p_r); a "
                                   "negative one is a tension, which no sand's cap starts from")},
          {"sanisand2008_rho_c", number().above(0).because(
                                     "the cap's compression index: its hardening raises the void ratio to "
                                     "-1/rho_c and divides by rho_c less the swelling index (p0 / Pat)^(1/3) / K0, "
                                     "which the command holds it above")},
          {"sanisand2008_theta_c", number().above(0).because(
                                       "the cap's exponent: its hardening divides by 1 - V^theta_c, which is 0 at "
                                       "theta_c = 0")},
          {"sanisand2008_X", notNegative.because(
                                 "the factor of the flow's shear term (3/2 / p) X w s near the isotropic axis: a "
                                 "negative one turns that plastic shear against the stress, a negative dissipation")},
          {"sanisand2008_z_max", sandZmax},
          {"sanisand2008_cz", sandCz},
          {"sanisand2008_p0", number(" Pa").above(0).because("the cap closes the yield surface at this pressure")},
          {"sanisand2008_p_in", number(" Pa").above(0).atMost(the("sanisand2008_p0")).because(
                                    "the sand starts under the isotropic pressure p_in, and its yield cone, of the "
                                    "size m p around the back stress, closes at p = 0, where its first step has no "
                                    "value; the cap closes the surface at sanisand2008_p0, beyond which a start lies "
                                    "outside it")},
          {"number_of_subincrements", kCount.because("each strain increment is integrated in this many equal parts, one at least")},
          {"maximum_number_of_iterations", kCount.because("the implicit integration iterates at most this many times, once at least")},
          {"tolerance_1", number().above(0).because("an iteration stops where its residual falls below it")},
          {"tolerance_2", number().above(0).because("an iteration stops where its residual falls below it")}}},
        {{"add_constitutive_model_NDMaterialLT_New_Pisano"}, "NewPisanoLT", pisano},
        {{"add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelCirclePiPlane",
          "add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelNonCirclePiPlane"},
         nullptr,
         tsinghua},
        {{"add_constitutive_model_NDMaterialLT_faria_concrete_damage"}, nullptr, faria},
    };
}


// ------------------------------------------------------------ uniaxial and plane-stress materials

std::vector<Statement> uniaxialAndPlaneStress() {
    // Steel01 and Steel02: the isotropic hardening a1 to a4 widens the
    // envelope by a1 (a3) times the yield strength after a plastic strain
    // of a2 (a4) times the yield strain.
    const std::vector<Parameter> steel{
        {"yield_strength", number(" Pa").above(0).because(
                              "the yield stress: the rule measures its strains in yield strains fy / E0, and at 0 it "
                              "divides by zero")},
        {"elastic_modulus", kModulus},
        {"strain_hardening_ratio", number().below(1).because(
                                       "the post-yield slope over the elastic one: at 1 or more the steel never "
                                       "yields (a negative ratio softens it)")},
    };
    // Zero switches a widening off through a1 or a3, but a2 and a4 must be positive even then,
    // because the rule divides by them regardless. The two pairs are independent, so compression
    // and tension can harden differently. Steel01 and Steel02 share the list, in Steel02 after the
    // constants of its transition curve.
    const std::vector<Parameter> isotropicHardening{
        {"a1", number().atLeast(0).because("the widening of the compression envelope, a fraction of the yield "
                                           "strength; 0 switches it off")},
        {"a2", number().above(0).because("the plastic strain, in yield strains, over which the widening a1 grows; "
                                         "the rule divides by it")},
        {"a3", number().atLeast(0).because("the widening of the tension envelope, a fraction of the yield "
                                           "strength; 0 switches it off")},
        {"a4", number().above(0).because("the plastic strain, in yield strains, over which the widening a3 grows; "
                                         "the rule divides by it")},
    };
    // Held positive like the scale units above, but with the reason of a random constant: the
    // spread and the sign belong to the random variable, the unit to this factor.
    const Rule scale = number(" Pa").above(0).because(
        "the random constant is this scale times the random variable's expansion");
    // Serves both the plain elastic material and its stochastic form. The dashpot adds to the
    // spring's stress, so 0 leaves the elastic material unchanged.
    const Rule viscosity = number(" Pa*s").atLeast(0).because("a dashpot in parallel; 0 is none");
    // The default form of the stochastic Armstrong-Frederick material leaves out the three counts
    // that use this rule; the full form asks for them.
    const Rule pcTerms = kCount.because("a count of polynomial chaos terms");
    // Several bounds in Concrete02 hang on one another. With a strength of -30e6 Pa at a strain of
    // -0.002 the modulus Ec0 is 2 * 30e6 / 0.002 = 3e10 Pa, the crushing strength may lie from
    // -30e6 Pa to 0, and its strain must be below -0.002, such as -0.006. Since compression is
    // negative, beyond the peak means a smaller number.
    return {
        {{"add_constitutive_model_uniaxial_elastic"},
         "ElasticMaterial",
         {{"elastic_modulus", number(" Pa").atLeast(0).because("the material's stiffness; 0 carries nothing")},
          {"viscoelastic_modulus", viscosity}}},
        {{"add_constitutive_model_uniaxial_steel01"}, "Steel01", concat({steel, isotropicHardening})},
        {{"add_constitutive_model_uniaxial_steel02"},
         "Steel02",
         concat({steel,
                 {{"R0", number().above(0).because(
                             "the exponent R of the transition from the elastic to the plastic slope starts at R0, "
                             "and the curve (1 + |r|^R)^(1/R) divides by it")},
                  // R = R0 (1 - cR1 xi / (cR2 + xi)) for the excursion xi >= 0,
                  // where xi / (cR2 + xi) runs from 0 up to below 1: R stays
                  // above 0 for every xi while cR1 <= 1.
                  {"cR1", number().atLeast(0).atMost(1).because(
                              "the transition exponent R = R0 (1 - cR1 xi / (cR2 + xi)) falls with the excursion xi "
                              "from R0 towards R0 (1 - cR1), and stays positive for every xi up to cR1 = 1 (R0 cR2 / "
                              "(cR2 + xi) there); above 1 it reaches 0 at xi = cR2 / (cR1 - 1), where the curve "
                              "divides by it, and below 0 it would grow with the excursion instead of falling")},
                  {"cR2", number().above(0).because(
                              "the transition exponent reads xi / (cR2 + xi), xi = 0 at the first yield: 0 / 0 at "
                              "cR2 = 0, and a negative cR2 makes cR2 + xi vanish at xi = -cR2")}},
                 isotropicHardening})},
        {{"add_constitutive_model_uniaxial_concrete02"},
         "Concrete02",
         {{"compressive_strength", number(" Pa").below(0).because(
                                       "a compression, given negative: the initial modulus Ec0 = 2 "
                                       "compressive_strength / strain_at_compressive_strength is made of it, and at 0 "
                                       "the concrete has no stiffness")},
          {"strain_at_compressive_strength", number().below(0).because(
                                                 "a compression, given negative: the envelope's parabola reads "
                                                 "strain / strain_at_compressive_strength, which divides by it")},
          {"crushing_strength", number(" Pa").atMost(0).atLeast(the("compressive_strength")).because(
                                    "a compression, given negative, not larger than compressive_strength: the "
                                    "envelope softens from its peak to the crushing strength (0 crushes the "
                                    "concrete to nothing), and a tension would lift it past the stress-free line")},
          {"strain_at_crushing_strength", number().below(the("strain_at_compressive_strength")).because(
                                              "the envelope reaches the crushing strength beyond the peak")},
          {"lambda", number().atLeast(0).below(1).because(
                         "the unloading slope at the crushing strain is lambda times the initial modulus; the "
                         "unloading rule divides by 1 - lambda")},
          {"tensile_strength", number(" Pa").atLeast(0).because(
                               "the tension envelope rises to it at the strain tensile_strength / Ec0 and softens "
                               "from it (0 is a concrete without tension): a negative one puts the crack on the "
                               "compression side")},
          {"tension_softening_stiffness", number(" Pa").above(0).because(
                                          "the slope at which the cracked concrete's tension falls to 0: the "
                                          "strain where it ends, tensile_strength (1 / "
                                          "tension_softening_stiffness + 1 / Ec0), divides by it")}}},
        {{"add_material_stochastic_uniaxial_elastic"},
         nullptr,
         {{"uncertain_elastic_modulus", tag()}, {"elastic_modulus_scale_factor", scale}}},
        {{"add_material_stochastic_uniaxial_elastic_viscosity"},
         nullptr,
         {{"uncertain_elastic_modulus", tag()}, {"elastic_modulus_scale_factor", scale},
          {"viscoelastic_modulus", viscosity}}},
        {{"add_material_stochastic_uniaxial_armstrong_frederick"},
         nullptr,
         {{"constitutive triple product", tag()},
          {"armstrong_frederick_ha", tag()},
          {"armstrong_frederick_ha_scale_unit", scale},
          {"armstrong_frederick_cr", tag()},
          {"Polynomial_chaos_terms_ha", pcTerms},
          {"polynomial_chaos_terms_cr", pcTerms},
          {"polynomial_chaos_terms_incremental_strain", pcTerms}}},
        {{"add_material_stochastic_uniaxial_armstrong_frederick_default"},
         nullptr,
         {{"constitutive triple product", tag()},
          {"armstrong_frederick_ha", tag()},
          {"armstrong_frederick_ha_scale_unit", scale},
          {"armstrong_frederick_cr", tag()}}},
        // The plane-stress plastic-damage concrete: dp = 1 - (ft / tau) exp(Ap
        // (1 - tau / ft)) and dn = 1 - (1 - An) sqrt(r0 / tau) - An exp(Bn (1
        // - sqrt(tau / r0))), each held below 1.
        {{"add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress"},
         nullptr,
         {{"elastic_modulus", kModulus},
          {"poisson_ratio", kPlaneStressPoisson},
          {"tensile_yield_strength", number(" Pa").above(0).because(
                                     "the damage law dp = 1 - (ft / tau) exp(Ap (1 - tau / ft)) divides by it")},
          {"compressive_yield_strength", number(" Pa").above(0).because(
                                         "the compressive damage threshold r0, which the damage law dn divides by")},
          {"plastic_deformation_rate", number().atLeast(0).atMost(1).because(
                                           "the plastic part of a compressive strain increment is this fraction of "
                                           "it at most: 0 gives no plastic strain, 1 all of the increment")},
          {"damage_parameter_Ap", number().atLeast(0).because(
                                      "dp = 1 - (ft / tau) exp(Ap (1 - tau / ft)) lies from 0 up to below 1 only for "
                                      "Ap of 0 or more")},
          {"damage_parameter_An", number().atLeast(0).because("the compressive damage law's first shape factor")},
          {"damage_parameter_Bn", number().above(0).because(
                                      "the rate at which the compressive damage grows; the command checks that it "
                                      "keeps the damage from starting negative (Bn at least 1 - 1/An)")}}},
        {{"add_constitutive_model_NDMaterial_PlaneStressRebarMaterial"},
         nullptr,
         {{"uniaxial_material", tag()},
          {"angle", kAngleInDegrees.because(
                        "the bars' direction in the plane of the layer, read in degrees (90 for bars across those "
                        "at 0): a turn beyond a whole one either way is no direction a bar takes")}}},
        {{"add_constitutive_model_NDMaterial_PlaneStressLayeredMaterial"},
         nullptr,
         {{"number_of_layers", kCount.because("the layers through the thickness, one at least")},
          {"thickness_array", list().above(0).because("each layer's thickness (times thickness_scale_unit)")},
          {"thickness_scale_unit", kLength.because("it multiplies the thicknesses of thickness_array")},
          {"material", text()}}},
    };
}

// ------------------------------------------------------------ sections and fibres

std::vector<Statement> sections() {
    // A name for the plain length rule, so that the two shell sections that use it could take a
    // stricter thickness without touching the other lengths.
    const Rule shellThickness = kLength;
    // The elastic plate section uses the plane-stress range of Poisson's ratio, up to 1, and not
    // the solid's, which ends at 0.5: a ratio of 0.6 passes here and is refused for a solid. The
    // torsional stiffness of a fibre section may be 0, whereas the elastic beam section asks for a
    // positive torsion constant.
    return {
        {{"add_section_elastic_to_beam"},
         nullptr,
         {{"elastic_modulus", kModulus},
          {"cross_section", kArea},
          {"bending_Iz", kInertia},
          {"bending_Iy", kInertia},
          {"shear_modulus", kModulus},
          {"torsion_Jx", kTorsion}}},
        {{"add_section_to_model"},
         nullptr,
         {{"TorsionConstant_GJ", number(" N*m^2").atLeast(0).because(
                                     "the section's torsional stiffness, which its fibres do not give: 0 leaves "
                                     "torsion free, a negative one gives energy")}}},
        {{"add_section_membrane_plate_fiber_to_shell"}, nullptr, {kMaterialTag, {"thickness", shellThickness}}},
        {{"add_section_elastic_membrane_plate_to_shell"},
         nullptr,
         {{"elastic_modulus", kModulus},
          {"poisson_ratio", kPlaneStressPoisson},
          {"thickness", shellThickness},
          {"mass_density", kDensity}}},
        {{"add_section_layered_shell_fiber"},
         nullptr,
         {{"number_of_layers", kCount.because("the layers through the thickness, one at least")},
          {"thickness_array", list().above(0).because("each layer's thickness (times thickness_scale_unit)")},
          {"material", text()},
          {"thickness_scale_unit", kLength.because("it multiplies the thicknesses of thickness_array")},
          {"outofplane_shear_modulus", kModulus.because("the transverse shear stiffness of the layers")}}},
        {{"add_single_fiber_to_section"},
         nullptr,
         {{"section", tag()},
          kMaterialTag,
          {"fiber_cross_section", kArea},
          {"fiber_location_y", kCoordinate},
          {"fiber_location_z", kCoordinate}}},
    };
}

// ------------------------------------------------------------ damping, random variables and fields

std::vector<Statement> dampingAndRandomObjects() {
    // Each element takes C_e = M_e c(M_e^-1 K_e), c(lambda) = a0 + a1 lambda
    // + a2 lambda^2 + a3 lambda^3: a coefficient of either sign makes a
    // damping, which takes energy from every mode where c is positive. The
    // statement warns of the frequencies where c is negative.
    const char* dampingWhy =
        "a coefficient of either sign makes a damping; the statement warns where the damping function is negative";
    // The units of the four follow from one count: lambda is a squared frequency in 1/s^2 and c a
    // rate in 1/s, so that each power of lambda adds s^2 to the coefficient.
    const Rule a0 = any(dampingWhy, " 1/s");
    // For a mode of frequency w the damping ratio is c(w^2) / (2 w). With a0 = 0.5 1/s, a1 = 0.001
    // s and w = 10 1/s it is (0.5 + 0.1) / 20 = 0.03.
    const Rule a1 = any(dampingWhy, " s");
    // In the forms that have it, a negative a2 can outweigh a0 and a1 at high frequencies, since
    // it is multiplied by the fourth power of the frequency. A sign rule on one coefficient could
    // not see that.
    const Rule a2 = any(dampingWhy, " s^3");
    // Read by the fourth-order form alone. It multiplies the sixth power of the frequency and
    // therefore decides the sign of the damping function at the highest ones, unless it is 0.
    const Rule a3 = any(dampingWhy, " s^5");
    // A word of the statement and not a number, so it has no range. It closes the list of the
    // three damping forms.
    const Parameter stiffness{"stiffness_to_use", text()};
    // Shared by the Gaussian variables, by those given through their own mean and deviation, and
    // by the logarithm's deviation of the lognormal ones.
    const Rule deviation = number().above(0).because(
        "a variable of no spread is a constant, which has no distribution to expand");
    // Needed where the mean is that of the variable itself. The mean of its logarithm, further
    // down, has no such bound.
    const Rule positiveMean = number().above(0).because("the variable takes positive values only");
    // One shape rule serves two distributions, which is why its reason quotes both densities. A
    // shape of 1 makes either of them the exponential density exp(-x / theta) / theta.
    const Rule shape = number().above(0).because(
        "the gamma density x^(k-1) exp(-x / theta) / (Gamma(k) theta^k) and the Weibull density (k / theta) "
        "(x / theta)^(k-1) exp(-(x / theta)^k) integrate to 1 only for a shape k above 0: at 0 or below Gamma(k) "
        "has no value and the gamma density no finite integral, and the Weibull density is not positive");
    // For the gamma variable a shape of 2 and a scale of 3 give a mean of 6. The rule has no unit,
    // because the variable may stand for a quantity of any kind.
    const Rule scale = number().above(0).because(
        "both densities read x / theta, dividing by the scale theta, and are positive densities of positive "
        "values only for a positive theta (the mean is k theta for the gamma variable)");
    // A mean of 0 is ordinary, and the negative side is as good as the positive one because the
    // density reaches over both.
    const Rule mean = any("a Gaussian variable's mean takes any value");
    // The sign is free because the variable is the exponential of a Gaussian one: a mean of 0 for
    // the logarithm puts the median at exp(0) = 1, a mean of -2 at 0.135, positive in either case.
    const Rule logMean = any("the mean of the variable's logarithm takes any value");
    // Added to the variables that have a place in space. The forms whose names end in _plain take
    // the same constants without it.
    const std::vector<Parameter> at{{"x", kCoordinate}, {"y", kCoordinate}, {"z", kCoordinate}};
    // The distance enters as a ratio to this length: two points 5 m apart with a length of 10 m
    // stand at 0.5. A length of 0 would divide by zero even for a point with itself.
    const Rule length = kLength.because("the correlation divides the distance between two points by it");
    // Puts x, y and z after the variable's own constants, so the located and the plain form of a
    // distribution come from one list and cannot drift apart.
    const auto located = [&at](std::vector<Parameter> p) { return concat({p, at}); };
    // The mean is free here, in contrast to the next list, which has the same two names but
    // describes variables that take positive values.
    const std::vector<Parameter> gaussian{{"mean", mean}, {"standard_deviation", deviation}};
    // The mean and deviation of the variable itself, as opposed to those of its logarithm in the
    // next list. The gamma variables given through the same two names use it too.
    const std::vector<Parameter> lognormal{{"mean", positiveMean}, {"standard_deviation", deviation}};
    // A mean m and a deviation s of the logarithm give the variable the mean exp(m + s^2 / 2): 0
    // and 0.5 make 1.133. Mixing this list up with the one above would let a negative mean of the
    // variable through.
    const std::vector<Parameter> lognormalParameters{{"lognormal_mean", logMean},
                                                     {"lognormal_standard_deviation", deviation}};
    // The gamma and the Weibull statements share a row each for the located and the plain form,
    // since the bounds of both constants are the same for the two distributions.
    const std::vector<Parameter> shapeScale{{"Shape_parameter", shape}, {"Scale_parameter", scale}};
    // File names have no range; they are listed so that the statement's parameters are complete.
    // The three marginal distributions that read such files share the list.
    const std::vector<Parameter> files{{"marginal_mean_file", text()},
                                       {"marginal_standard_deviation_file", text()},
                                       {"correlation_file", text()}};
    // A statement without constants, such as the uncorrelated field, still has a row, with an
    // empty list. Fields of different correlation laws share one row, because what they ask is the
    // correlation length alone.
    return {
        {{"add_damping_rayleigh"}, nullptr, {{"a0", a0}, {"a1", a1}, stiffness}},
        {{"add_damping_caughey3rd"}, nullptr, {{"a0", a0}, {"a1", a1}, {"a2", a2}, stiffness}},
        {{"add_damping_caughey4th"}, nullptr, {{"a0", a0}, {"a1", a1}, {"a2", a2}, {"a3", a3}, stiffness}},
        {{"add_random_variable_gaussian"}, nullptr, located(gaussian)},
        {{"add_random_variable_gaussian_plain"}, nullptr, gaussian},
        {{"add_random_variable_lognormal"}, nullptr, located(lognormal)},
        {{"add_random_variable_lognormal_plain"}, nullptr, lognormal},
        {{"add_random_variable_lognormal_lognormalpara"}, nullptr, located(lognormalParameters)},
        {{"add_random_variable_lognormal_lognormalpara_plain"}, nullptr, lognormalParameters},
        {{"add_random_variable_gamma_marginal_mean_variance_parameter"}, nullptr, located(lognormal)},
        {{"add_random_variable_gamma_marginal_mean_variance_parameter_plain"}, nullptr, lognormal},
        {{"add_random_variable_gamma_shape_scale_parameter", "add_random_variable_weibull"},
         nullptr,
         located(shapeScale)},
        {{"add_random_variable_gamma_shape_scale_parameter_plain", "add_random_variable_weibull_plain"},
         nullptr,
         shapeScale},
        {{"add_random_field_exponential", "add_random_field_gaussian", "add_random_field_triangular",
          "add_random_field_exponential_damped_cosine"},
         nullptr,
         {{"correlation_length", length}}},
        {{"add_random_field_uncorrelated"}, nullptr, {}},
        {{"add_random_field_with_dimension_order"},
         nullptr,
         {{"dimension", kCount.because("the count of the field's standard normal variables")},
          {"order", whole().atLeast(0).because("the order of its Hermite polynomials")}}},
        {{"add_random_field_with_Hermite_polynomial_chaos_hdf5_file",
          "add_random_field_with_Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_file"},
         nullptr,
         {{"hdf5_file", text()}}},
        {{"add_random_field_gaussian_marginal_and_correlation_input",
          "add_random_field_lognormal_marginal_and_correlation_input",
          "add_random_field_gamma_marginal_and_correlation_input"},
         nullptr,
         files},
    };
}

// ------------------------------------------------------------ line elements and shells

std::vector<Statement> lineElementsAndShells() {
    // Earlier objects are named by tag and have no numeric range of their own. The elements below
    // take two, three or four of these rows, in this sequence.
    const Parameter node1{"node1", tag()}, node2{"node2", tag()}, node3{"node3", tag()}, node4{"node4", tag()};
    // Nine values that the beams take after their other constants: a vector that fixes the turn of
    // the cross section about the beam's axis, then an offset at each end. None of them is bounded
    // on its own, and zero offsets are the plain beam.
    const std::vector<Parameter> frame{
        {"xz_plane_vector_x", kDirection}, {"xz_plane_vector_y", kDirection}, {"xz_plane_vector_z", kDirection},
        {"joint_1_offset_x", kOffset},     {"joint_1_offset_y", kOffset},     {"joint_1_offset_z", kOffset},
        {"joint_2_offset_x", kOffset},     {"joint_2_offset_y", kOffset},     {"joint_2_offset_z", kOffset},
    };
    // The elastic beams: A, E, G, J, Iy, Iz, the nodes and the density.
    const Rule torsion = kInertia.because(
        "the torsion constant: the beam's torsional stiffness G J / L, without which a twist meets no resistance");
    // The bound is that of the elastic moduli; the reason tells of the two places in a beam where
    // the shear modulus enters. No rule ties it to the elastic modulus, as a Poisson's ratio
    // would.
    const Rule shearModulus = kModulus.because(
        "the beam's torsional stiffness G J / L (and a Timoshenko beam's shear stiffness k G A) are made of it");
    // The torsion rule is an argument because the corotational beam admits 0 where the other beams
    // do not. The nodes stand inside the list, between the inertias and the density, so the list
    // cannot be put together from a block of constants followed by a block of nodes.
    const auto elasticBeam = [&](const Rule& J) {
        return std::vector<Parameter>{{"cross_section", kArea}, {"elastic_modulus", kModulus},
                                      {"shear_modulus", shearModulus}, {"torsion_Jx", J},
                                      {"bending_Iy", kInertia}, {"bending_Iz", kInertia},
                                      node1, node2, {"mass_density", kDensity}};
    };
    // A rectangle of 0.06 m^2 with k = 5/6 shears over 0.05 m^2. The directional beam applies the
    // rule twice, once for each transverse axis, because a profile may have a different shear area
    // along each.
    const Rule shearCorrection = number().above(0).atMost(1).because(
        "the shear area over the cross section, k = A_s / A (5/6 for a rectangle, about 0.9 for a circle, less for "
        "a thin-walled profile): a beam's shear stresses, which are not uniform, give it no more shear area than "
        "its cross section (83.3 is 0.833 typed as a percentage)");
    // The corotational beam's zero torsion constant stands for a stiff torsion (the beam sets 1e10).
    const Rule corotationalTorsion = number(" m^4").atLeast(0).because(
        "the torsion constant; 0 gives the beam its stiff torsion (1e10), a negative one gives energy");
    // The Lobatto rule places a section at each end: it takes 2 to 10 points.
    const Rule sectionCount = whole().atLeast(2).atMost(10).because(
        "the count of the sections along the beam, the points of its Lobatto rule, both ends among them");
    // Shared by the displacement-based beam and its corotational form. The stiffness constants are
    // missing on purpose of the section, whose tag stands in for them; the density is still given
    // here.
    const std::vector<Parameter> beamColumn{node1, node2, {"number_of_integration_points", sectionCount},
                                            {"section", tag()}, {"mass_density", kDensity}};
    // The same length rule for the thickness of the shells and plane elements. The shell element
    // that takes a section tag has no thickness row.
    const Rule thickness = kLength;
    // The place of a part in concat is its place in the statement: the shear correction stands
    // between the elastic constants and the frame. For the bearing, a strength of 1e5 N over a
    // stiffness of 1e7 N/m gives a yield displacement of 0.01 m, and alpha1 = 0.1 leaves 1e6 N/m
    // after it, which is why the stiffness must be positive while the strength may be 0.
    return {
        {{"add_element_beam_elastic", "add_element_beam_elastic_lumped_mass",
          "add_element_rank_one_deficient_elastic_pinned_fixed_beam"},
         nullptr,
         concat({elasticBeam(torsion), frame})},
        {{"add_element_beam_elastic_corotational"}, nullptr, concat({elasticBeam(corotationalTorsion), frame})},
        {{"add_element_beam_elastic_timoshenko"},
         nullptr,
         concat({elasticBeam(torsion), {{"shear_correction_coefficient", shearCorrection}}, frame})},
        {{"add_element_beam_elastic_timoshenko_directional"},
         nullptr,
         concat({elasticBeam(torsion),
                 {{"shear_correction_coefficient_y", shearCorrection},
                  {"shear_correction_coefficient_z", shearCorrection}},
                 frame})},
        {{"add_element_DispBeamColumn3d", "add_element_DispBeamColumn3d_corotational"},
         nullptr,
         concat({beamColumn, frame})},
        {{"add_element_truss"},
         nullptr,
         {node1, node2, kMaterialTag, {"cross_section", kArea}, {"mass_density", kDensity}}},
        {{"add_element_stochastic_truss"},
         nullptr,
         {node1, node2, kMaterialTag, {"triple product", tag()}, {"cross_section", kArea},
          {"mass_density", kDensity}}},
        {{"add_element_shear_beam"}, nullptr, {node1, node2, {"cross_section", kArea}, kMaterialTag}},
        {{"add_element_dashpot_kelvin_voigt"},
         nullptr,
         {node1, node2,
          {"axial_stiffness", number(" N/m").atLeast(0).because("a spring alone or a dashpot alone is meaningful, "
                                                                "a negative spring is not")},
          {"axial_viscous_damping", number(" N*s/m").atLeast(0).because(
                                        "a spring alone or a dashpot alone is meaningful, a negative dashpot is "
                                        "not")}}},
        {{"add_element_inerter"},
         nullptr,
         {node1, node2, {"inertance", number(" kg").atLeast(0).because("a negative inertance gives energy")}}},
        {{"add_element_BearingElastomericPlasticity3d"},
         nullptr,
         {node1, node2, kMaterialTag,
          {"mass", number(" kg").atLeast(0).because(
                      "the bearing's mass, lumped at its nodes: 0 is none, and a negative mass pushes the motion on "
                      "instead of resisting it")},
          {"initial_elastic_modulus", number(" N/m").above(0).because(
                                          "the yield displacement divides the strength by the initial stiffness")},
          {"characteristic_strength", number(" N").atLeast(0).because(
                                        "the force at which the bearing yields: 0 makes it a hardening spring alone, "
                                        "and a negative strength yields against the displacement")},
          {"alpha1", number().atLeast(0).below(1).because(
                         "the post-yield stiffness is alpha1 times initial_elastic_modulus, and 1 - alpha1 of it "
                         "yields")},
          {"alpha2", number().atLeast(0).below(1).because(
                         "the nonlinear hardening spring is alpha2 times initial_elastic_modulus")},
          {"mu", number().above(0).because("the exponent of the hardening spring alpha2 k |u|^mu")},
          {"torsional_stiffness", number(" N*m").atLeast(0).because(
                                    "the bearing's torsion spring, the moment per unit of twist about its axis: "
                                    "0 leaves the twist free, a negative one gives energy")},
          {"moment_x_stiffness", number(" N*m").atLeast(0).because(
                                   "a spring of the bearing: 0 leaves the rotation free, a negative one gives "
                                   "energy")},
          {"moment_y_stiffness", number(" N*m").atLeast(0).because(
                                   "a spring of the bearing: 0 leaves the rotation free, a negative one gives "
                                   "energy")},
          {"local_y_vector_x", kDirection}, {"local_y_vector_y", kDirection}, {"local_y_vector_z", kDirection},
          {"local_z_vector_x", kDirection}, {"local_z_vector_y", kDirection}, {"local_z_vector_z", kDirection},
          {"shear_length_ratio", number().atLeast(0).atMost(1).because(
                                     "the shear point's place from node 1 as a fraction of the length")}}},
        {{"add_element_shell_MITC4", "add_element_shell_NewMITC4", "add_element_fourNodeQuad",
          "add_element_shell_andes_4node"},
         nullptr,
         {node1, node2, node3, node4, {"thickness", thickness}, kMaterialTag}},
        {{"add_element_shell_andes_3node"}, nullptr, {node1, node2, node3, {"thickness", thickness}, kMaterialTag}},
        {{"add_element_shell_NLDKGQ"}, nullptr, {node1, node2, node3, node4, {"section", tag()}}},
        {{"add_element_NonlinearFourNodeQuad"}, nullptr, {node1, node2, node3, node4, kMaterialTag}},
    };
}

// ------------------------------------------------------------ loads that follow a time series

// The loads whose values follow a series of a file (a force's factors, a
// record of motion, the paths of a random load): the series' time step and
// the penalty spring that imposes a random motion. A force's size, a
// record's scale and a starting velocity take every value, their sign being
// a direction.
std::vector<Statement> timeSeries() {
    // The loads act on one node, named by tag, and the degree of freedom is a word of the
    // statement, so neither has a numeric range.
    const Parameter node{"node", tag()};
    const Parameter dof{"dof", text()};
    // Given where the file holds values alone. A step of 0 would put the whole series at one
    // instant, and a negative one would run it backwards.
    const Parameter timeStep{"time_step", number(" s").above(0).because("the time between the series' values")};
    // The load at a time is this force times the series' factor there: 1000 N with a factor of
    // -0.5 acts with 500 N against the direction.
    const Parameter force{"Fx", any("the force the series' factors multiply; its sign is its direction", " N")};
    const Parameter series{"series_file", text()};
    // Tag of the earlier object that the random loads refer to. The deterministic loads of this
    // list do not have it.
    const Parameter product{"double product", tag()};
    // Makes the row for a record's scale from its name and unit, with one shared reason. A scale
    // of -1 turns the record round, and 0 passes as well, giving no motion.
    const auto scale = [](const char* name, const char* unit) {
        return Parameter{name, any("the record's values are multiplied by it; its sign turns the motion's "
                                   "direction",
                                   unit)};
    };
    // The displacement, the velocity and the acceleration come in this sequence, each as a scale
    // followed by its file. The three describe one motion, so the scales should be changed
    // together, or the velocity no longer is the rate of the displacement.
    const std::vector<Parameter> records{scale("displacement_scale_unit", " m"), {"displacement_file", text()},
                                         scale("velocity_scale_unit", " m/s"),   {"velocity_file", text()},
                                         scale("acceleration_scale_unit", " m/s^2"), {"acceleration_file", text()}};
    // In the forms with a penalty given by the user. The motion is imposed through a spring, so
    // the node follows it closely when the spring is stiff against the model around it, and lags
    // behind when it is soft. The form with the default penalty has no such row.
    const Parameter penalty{"penalty_stiffness",
                            number(" N/m").above(0).because(
                                "the spring that imposes the motion on the DOF: at 0 it imposes nothing, and a "
                                "negative one gives the model energy")};
    // Taken out as a row of its own for the random motions, which read the displacement alone and
    // not the three records.
    const Parameter displacementScale = scale("displacement_scale_unit", " m");
    // add_imposed_motion has two rows, one with a time_step and one without, so a statement name
    // does not identify a row by itself: code that searches this table must allow for several rows
    // of one name and tell them apart by their parameters.
    return {
        {{"add_force_time_history_path_time_series"}, nullptr, {node, dof, force, series}},
        {{"add_force_time_history_path_series"}, nullptr, {node, dof, timeStep, force, series}},
        {{"add_stochastic_force_time_history_path_series"}, nullptr, {node, dof, timeStep, force, product, series}},
        {{"add_imposed_motion"}, nullptr, concat({{node, dof, timeStep}, records})},
        {{"add_imposed_motion"}, nullptr, concat({{node, dof}, records})},
        {{"imposed_random_motion_series_default_penalty"},
         nullptr,
         {node, dof, timeStep, displacementScale, product, {"displacement_file", text()}}},
        {{"imposed_random_motion_series_usr_specified_penalty"},
         nullptr,
         {node, dof, timeStep, displacementScale, penalty, product, {"displacement_file", text()}}},
        {{"imposed_random_motion_process_usr_specified_penalty"},
         nullptr,
         {node, dof, timeStep, displacementScale, {"uncertain_displacement", tag()}, penalty, product}},
        {{"add_time_history_of_ground_motion_for_uniform_excitation"},
         nullptr,
         {timeStep,
          {"scale_factor", any("the record's accelerations are multiplied by it; its sign turns the motion's "
                               "direction",
                               " m/s^2")},
          {"initial_velocity", any("the velocity every node free along the direction is given, relative to the "
                                   "ground, in either direction (0 keeps the velocities)",
                                   " m/s")},
          {"acceleration_file", text()},
          dof}},
    };
}

// ------------------------------------------------------------ contacts

std::vector<Statement> contacts() {
    // Unlike the other parts of the table, these rows are not written out. They come from the
    // lists of contact classes, so a class added to one of those lists gets its row without a
    // change here.
    std::vector<Statement> list;
// The class lists are macros that apply the macro handed to them to each of their entries. The
// dots take up the further columns of an entry, which the range row has no use for.
#define VESK_CONTACT_ROW(Class, ...) list.push_back(contact_ranges::statementOf<Class>());
// The child's name is used twice: as the type whose ranges are taken over, and pasted between
// Auto_ and Traits to find the traits type that holds the container's name. A child without a
// traits type of that exact spelling does not compile.
#define VESK_CONTAINER_ROW(Child) \
    list.push_back(contact_ranges::containerOf<Child>(auto_contact_traits::Auto_##Child##Traits::name));
    // The two expansions are runs of push_back statements, the plain contacts first. The helper
    // macros are undefined right after, so their names cannot collide with others later in the
    // file.
    VESK_CONTACT_CLASSES(VESK_CONTACT_ROW)
    VESK_AUTO_CONTACT_CLASSES(VESK_CONTAINER_ROW)
#undef VESK_CONTACT_ROW
#undef VESK_CONTAINER_ROW
    return list;
}

// The wave fields: the records' and the soil profile's units, the
// compensation time and depth, the inclined waves' angle, frequency and
// steps. The files are read after the values pass.
std::vector<Statement> waveFields() {
    // One reason for the units of the records and of the soil profile. A unit multiplies the
    // numbers of a file, so 0 would wipe them out and a negative one would turn their sign.
    const char* const unitWhy = "the file's numbers are read in this unit: 0 or a negative unit is none";
    // A record in g is read with a unit of 9.81 m/s^2: an entry of 0.3 then means 2.94 m/s^2.
    const Parameter accelerationUnit{"unit_of_acceleration", number(" m/s^2").above(0).because(unitWhy)};
    const Parameter displacementUnit{"unit_of_displacement", number(" m").above(0).because(unitWhy)};
    // Zero is admitted and adds nothing. The harmonic fields do not have this row, because they
    // read no record that a rest could be put in front of.
    const Parameter compensation{
        "add_compensation_time",
        number(" s").atLeast(0).because("the time of rest added before the record, 0 for none")};
    // An array so that the two names can be placed apart, each followed by its unit in the lists
    // below: index 0 is the acceleration file, 1 the displacement file.
    const Parameter files[] = {{"acceleration_filename", text()}, {"displacement_filename", text()}};
    // The damping's unit is a word and not a number, so it has no bound, in contrast to the
    // density and the thickness on either side. The unit of the wave speeds is left out because
    // its name and place differ between the fields.
    const std::vector<Parameter> profileUnits{{"unit_of_rho", number(" kg/m^3").above(0).because(unitWhy)},
                                              {"unit_of_damping", text()},
                                              {"unit_of_thickness", number(" m").above(0).because(unitWhy)}};
    const Parameter profile{"soil_profile_filename", text()};
    // Used by the fields that read both wave speeds from the profile. The plain add_wave_field
    // names its unit for Vs alone and writes that row itself.
    const Parameter speeds{"unit_of_Vs_and_Vp", number(" m/s").above(0).because(unitWhy)};
    // The common part of the two vertical fields, which differ in the wave speed unit that
    // follows. The monitoring location has no range: it is a word to this table.
    const std::vector<Parameter> vertical{files[0], accelerationUnit, files[1], displacementUnit, compensation,
                                          {"acceleration_depth", number(" m").atLeast(0).because(
                                                                     "a depth below the soil surface: a negative "
                                                                     "one lies above it")},
                                          {"monitoring_location", text()}, profile};
    // The plane of incidence and the surface: its axis and angle, the surface's axis and place.
    const std::vector<Parameter> plane{
        {"Anticlockwise_Angle_From", text()},
        {"anticlockwise_angle", kAngleInDegrees.because(
                                    "the rotation of the plane of incidence about the axis after "
                                    "Anticlockwise_Angle_From, read in degrees (90 turns a plane along x to y): a "
                                    "turn beyond a whole one either way is no angle of a plane")}};
    // The soil surface is given by the axis it is normal to or named after and a coordinate along
    // it, so its place may be negative. This block ends with the wave speed unit, and the other
    // profile units follow it in the statements.
    const std::vector<Parameter> surface{profile,
                                         {"soil_surface", text()},
                                         {"soil_surface_at", kCoordinate},
                                         speeds};
    // The name is an argument because the SV and the P fields call the same angle differently,
    // while range and reason are the same for both.
    const auto angle = [](const char* name) {
        // The phase velocity shows why both ends are open: with V = 200 m/s an angle of 30 degrees
        // gives 200 / 0.5 = 400 m/s along the surface, 0.01 degrees about 1.1e6 m/s, and 0 no
        // finite value. The range is in degrees, unlike the friction angles, which are read in
        // radians.
        return Parameter{name, number().above(0).below(90).inDegrees().because(
                                   "the angle of incidence in degrees from the vertical: 90 is a wave along the "
                                   "surface, and the field carries its waves by their horizontal phase velocity "
                                   "V / sin(angle), which vertical incidence (0) does not have: for a vertical wave "
                                   "use the one-dimensional wave field (add wave field), or a small angle such as "
                                   "0.01 degrees")};
    };
    // The SV and the P field differ in the names of three parameters, so these are the arguments.
    // The motion is computed and not read, which is why this form asks for a step and a count of
    // steps where the signal form names files: 0.01 s and 2000 steps make 20 s.
    const auto harmonic = [&](const char* magnitude, const char* incident, const char* frequency) {
        return concat({plane,
                       {{magnitude, any("the incident wave's amplitude; its sign is the wave's polarity", " m^2")},
                        angle(incident),
                        {frequency, number(" Hz").above(0).because("a harmonic wave's frequency")},
                        {"motion_time_step", number(" s").above(0).because("the time between the motion's values")},
                        {"no_time_step", whole().atLeast(1).because("the number of the motion's steps")}},
                       surface, profileUnits});
    };
    // The form that reads a record. Its angle stands between the record's units and the
    // compensation time, and the source location has three free coordinates. The plane, the
    // surface and the profile units are the same parts as in the harmonic form.
    const auto signal = [&](const char* incident) {
        return concat({plane,
                       {files[0], accelerationUnit, files[1], displacementUnit, angle(incident), compensation,
                        {"source_location_x", kCoordinate},
                        {"source_location_y", kCoordinate},
                        {"source_location_z", kCoordinate}},
                       surface, profileUnits});
    };
    // The pairs differ as little as they look: the vertical fields in the wave speed unit, the
    // harmonic and the signal fields in the names that the two helpers are given. Spelling and
    // capitals of the names vary between SV and P and are part of the statements.
    return {
        {{"add_wave_field"},
         nullptr,
         concat({vertical, {{"unit_of_Vs", number(" m/s").above(0).because(unitWhy)}}, profileUnits})},
        {{"add_wave_field_1C"}, nullptr, concat({vertical, {speeds}, profileUnits})},
        {{"add_wave_field_inclined_plane_wave"},
         nullptr,
         harmonic("SV_Incident_Magnitude", "SV_Incident_Angle", "sv_incident_frequency")},
        {{"add_wave_field_inclined_plane_waveP"},
         nullptr,
         harmonic("P_incident_magnitude", "P_Incident_Angle", "P_incident_frequency")},
        {{"add_wave_field_inclined_plane_wave_input_signal"}, nullptr, signal("SV_Incident_Angle")},
        {{"add_wave_field_inclined_plane_P_wave_input_signal"}, nullptr, signal("P_Incident_Angle")},
    };
}

// Gathers the parts into one table. A new group of statements takes effect once its function is
// named in this list; the rows keep the sequence of the parts.
std::vector<Statement> everyStatement() {
    std::vector<Statement> all;
    // The elements of the braced list are const, so the loop takes each part by value, a copy of
    // its own from which the inner loop may then move the rows.
    for (std::vector<Statement> part :
         {materials(), uniaxialAndPlaneStress(), sections(), dampingAndRandomObjects(), lineElementsAndShells(),
          timeSeries(), contacts(), waveFields()})
        for (Statement& s : part) all.push_back(std::move(s));
    return all;
}

}  // namespace

}  // namespace parameter_ranges

namespace contact_ranges {

using namespace parameter_ranges;

// Finds the range of one contact constant by comparing the member pointer with the fields of
// ContactData. The flag picks the units and, for some fields, the name: a stress-based contact
// measures its stiffness per area and strain, in Pa, the other in N/m. The branches return at
// once, so their sequence does not matter.
Parameter constantOf(RecordConstant field, bool stressBased) {
    const char* stiffness = stressBased ? " Pa" : " N/m";
    const char* viscous = stressBased ? " Pa*s" : " N*s/m";
    // The bound of 10 is the tangent of 84.3 degrees, beyond any ordinary friction and below most
    // angles a user would type in degrees. It separates a ratio from an angle, which the advice
    // below then converts.
    Rule friction = number().atLeast(0).atMost(10).because(
        "the ratio of the shear force to the normal force that the contact carries, the tangent of the friction "
        "angle, not the angle (0 makes a frictionless contact)");
    friction.advice = [](double value) -> std::string {
        // Values up to 10 lie inside the range and need no advice, and from 90 on no friction
        // angle is meant. A value that is not a number fails the comparison and gets the empty
        // string too. For 30 the text gives tan(30*pi/180) = 0.57735.
        if (!(value > 10.0 && value < 90.0)) return {};
        std::ostringstream s;
        s << "an angle of " << value << " degrees is a ratio of tan(" << value << "*pi/180) = "
          << std::tan(value * pi / 180.0);
        return s.str();
    };
    // Asked before the branches and used by most of them. The shear zone, the peak plateau and the
    // peak friction limit do not use it and write the statement's word themselves.
    const char* name = contact_command::notNegativeConstantName(field, stressBased);
    if (field == &ContactData::axial_stiffness)
        return {name, number(stiffness).above(0).because("the normal stiffness: at 0 or less the contact would not "
                                                         "push back")};
    // Positive like the normal stiffness, yet with another reason: a bond holds in tension as well
    // as in compression and has no friction, so this one spring stiffness is the whole connection.
    if (field == &ContactData::penalty_stiffness)
        return {name, number(stiffness).above(0).because(
                          "the bond ties the two nodes by springs of this stiffness in the normal and both shear "
                          "directions: at 0 it ties nothing, and a negative one pushes them apart, giving energy")};
    if (field == &ContactData::initial_axial_stiffness)
        return {name, number(stiffness).above(0).because("the normal stiffness grows from it")};
    // The rate multiplies the closure of the contact. That is a length in the force-based form,
    // hence 1/m, and a strain in the stress-based one, hence no unit, so that the product is a
    // plain number in both.
    if (field == &ContactData::stiffening_rate)
        return {name, number(stressBased ? "" : " 1/m").above(0).because(
                          "the normal stiffness grows from initial_axial_stiffness to max_axial_stiffness at this "
                          "rate; a contact of constant stiffness is a hard contact")};
    // The bound is another parameter of the same statement, looked up by name, so the statement
    // must list initial_axial_stiffness too. Equality is allowed and makes a stiffness that does
    // not grow. No positive bound is needed besides, since the initial stiffness is itself held
    // above 0.
    if (field == &ContactData::max_axial_stiffness)
        return {name, number(stiffness).atLeast(the("initial_axial_stiffness")).because(
                          "the normal stiffness grows from initial_axial_stiffness to it")};
    // Zero is admitted here, in contrast to the bond's penalty: the normal tie of the fluid may be
    // left out, while a bond without stiffness would be no connection.
    if (field == &ContactData::axial_penalty_stiffness)
        return {name, number(stiffness).atLeast(0).because(
                          "the penalty that ties node 1's fluid to node 2 along the normal; a negative one gives "
                          "energy")};
    // Zero is admitted and leaves the contact without shear resistance, as a friction ratio of 0
    // does.
    if (field == &ContactData::shear_stiffness)
        return {name, number(stiffness).atLeast(0).because("the shear spring that carries the friction")};
    // One branch for both directions, since the bound and the unit agree; the name found above
    // tells the two apart in messages.
    if (field == &ContactData::axial_viscous_damping || field == &ContactData::shear_viscous_damping)
        return {name, number(viscous).atLeast(0).because("a dashpot; 0 is none, a negative one gives energy")};
    if (field == &ContactData::friction_ratio) return {name, friction};
    // A thickness that turns gaps into strains by division: a slip of 1 mm over a zone of 5 mm is
    // a shear strain of 0.2. This is why 0 is refused.
    if (field == &ContactData::shear_zone)
        return {"shear_zone_thickness", number(" m").above(0).because("the contact divides its gaps by it")};
    if (field == &ContactData::softening_rate)
        return {name, number().atLeast(0).because("the rate of the friction's softening from its peak")};
    // A whole number, unlike the other softening constants, with 1 as the smallest value admitted.
    if (field == &ContactData::peak_plateau)
        return {"size_of_peak_plateau", whole().atLeast(1).because("the softening rate has no value below 1")};
    // Starts from the friction rule, with its warning about angles, and ties the lower end to the
    // residual value: with a residual of 0.5 a peak limit of 0.8 passes and 0.4 does not. At
    // equality there is no softening left between the two.
    if (field == &ContactData::mu_p_limit)
        return {"peak_friction_coefficient_limit",
                friction.atLeast(the("residual_friction_coefficient"))
                    .because("the friction softens from the peak to the residual value, each the tangent of a "
                             "friction angle, not the angle")};
    if (field == &ContactData::mu_p_decay_rate)
        return {name, number().atLeast(0).because("the rate at which the peak friction decays")};
    // Reached for a field that no branch above knows. The caller gets a row without a bound whose
    // name in brackets marks the gap, so a field added to ContactData needs a branch here to get a
    // range.
    return {"(a contact constant without a statement name)", any("a constant no statement names")};
}

// Kept out of constantOf because it belongs to the pairing of faces by the automatic contacts and
// not to the contact law, so no field of ContactData stands for it.
Parameter pairingTolerance() {
    // With 0.01, faces of 1.00 and 1.005 m^2 still pair and those of 1.00 and 1.05 m^2 do not.
    // Zero asks for exact agreement, which rounding in the nodes' coordinates can already break.
    return {"surface_vector_relative_tolerance",
            number().atLeast(0).below(1).because(
                "a fraction (0.01 for 1 %) by which the areas of two faces and the directions of their normals may "
                "differ and the faces still pair, and at 1 the side faces of two blocks pair with each other")};
}

// The axis counts from 0 for x to 2 for z and is used as an index as it stands, so the caller must
// keep it in that range.
Parameter planeVector(int axis) {
    // Static, with names that are string literals: the pointer handed out in the parameter stays
    // valid after the function returns.
    static const char* const names[] = {"contact_plane_vector_x", "contact_plane_vector_y",
                                        "contact_plane_vector_z"};
    return {names[axis], any("a component of the contact's normal; the command refuses a normal of zero length")};
}

}  // namespace contact_ranges

namespace parameter_ranges {

// The table's one entry point. Callers get a reference to a single table that lives until the
// program ends, so they may keep pointers to its rows; nothing changes the table after it is
// built.
const std::vector<Statement>& statements() {
    // Built on the first call, which the language runs once even if several threads arrive
    // together. Some of the rules it copies, such as kConeSlopeRate, are set up when the program
    // starts, so the first call belongs in the running program and not in the initialiser of a
    // global in another source file.
    static const std::vector<Statement> table = everyStatement();
    return table;
}

}  // namespace parameter_ranges
