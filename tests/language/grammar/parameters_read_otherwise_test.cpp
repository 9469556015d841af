// The parameters whose number their model reads in another unit than the
// one their statement asks it in (a rate asked in Pa that enters as a plain
// number), walked from the table of admissible ranges (commands/
// parameter_ranges.h), where each such parameter's rule says what the model
// reads. Each is listed here with the sentence of its statement's page that
// says so, and a value typed as the asked unit would suggest (a stress for
// the rate) is refused or warned of at the statement, naming the parameter,
// while the statement's own example and a value the reading means pass
// without a word. A parameter the table marks that the list lacks, or one
// the list holds that the table does not mark, fails the walk; so does a
// rate or scale asked in a unit that the table neither marks nor this file
// names as read in its unit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/parameter_ranges.h"
#include "ScriptInProcess.h"

namespace {

namespace fs = std::filesystem;
namespace pr = parameter_ranges;

struct ReadOtherwise {
    const char* parameter;
    const char* page;      // the sentence of the statement's page that says what the model reads
    const char* typed;     // a value typed as the asked unit suggests
    bool refused;          // refused (else made and warned of)
    const char* named;     // what the refusal or the warning names
    const char* meant;     // a value the reading means, which passes without a word
};

// What the cones' pages say of their rates and sizes.
constexpr const char* kConeRatePage =
    "isotropic_hardening_rate is asked as a pressure, but the number of Pa given is a plain number: what k (q = k p "
    "in triaxial compression) gains per unit of equivalent plastic strain";
constexpr const char* kHyperbolicRatePage =
    "isotropic_hardening_rate is asked as a pressure, but the number of Pa given is a plain number: what the friction "
    "slope k (sqrt(J2) = k p + the cohesion term, q = sqrt(3) k p without cohesion) gains per unit of equivalent "
    "plastic strain";
// The plastic_flow_xi form of the hyperbolic cone fits the compression
// meridian: its k is q / p as the Drucker-Prager cones' is.
constexpr const char* kMeridianRatePage =
    "isotropic_hardening_rate is asked as a pressure, but the number of Pa given is a plain number: what k (q = k p + "
    "the cohesion term in triaxial compression, k starting at 6 sin(friction_angle) / (3 - sin(friction_angle)), 1.2 "
    "at 30 degrees) gains per unit of equivalent plastic strain";
constexpr const char* kBackStressPage =
    "kinematic_hardening_rate is asked as a pressure too, but the number of Pa given is a plain number: the rate of "
    "the dimensionless back stress ratio";
constexpr const char* kScalePage = "yield_surface_scale_unit, which is asked as a pressure but taken as a plain factor";

// The line the hyperbolic cones on the J2 meridian print as they take a
// negative rate, and what their pages say of it.
constexpr const char* kNegativeRateLine = "User's Hardening Parameters should be greater than 0!";
constexpr const char* kNegativeRatePage =
    "is a softening: the statement prints \"User's Hardening Parameters should be greater than 0!\", and the model "
    "integrates the softening all the same";

const ReadOtherwise kConeRate{"isotropic_hardening_rate", kConeRatePage, "1*MPa", false,
                              "isotropic_hardening_rate = 1e+06 Pa", "40*Pa"};
const ReadOtherwise kHyperbolicRate{"isotropic_hardening_rate", kHyperbolicRatePage, "1*MPa", false,
                                    "isotropic_hardening_rate = 1e+06 Pa", "40*Pa"};
const ReadOtherwise kMeridianRate{"isotropic_hardening_rate", kMeridianRatePage, "1*MPa", false,
                                  "isotropic_hardening_rate = 1e+06 Pa lifts the slope k from", "40*Pa"};
const ReadOtherwise kBackStress{"kinematic_hardening_rate", kBackStressPage, "1*MPa", false,
                                "kinematic_hardening_rate = 1e+06 Pa", "1*Pa"};
// The sizes of the examples ("0.5 1.0") with 1*kPa are ratios of 500 and 1000.
const ReadOtherwise kSurfaceScale{"yield_surface_scale_unit", kScalePage, "1*kPa", true,
                                  "every entry of sizes_of_yield_surfaces must lie between 0 and 3 / "
                                  "yield_surface_scale_unit",
                                  "1*Pa"};

// By the command function the statement calls.
const std::multimap<std::string, ReadOtherwise>& readOtherwise() {
    static const std::multimap<std::string, ReadOtherwise> list = {
        {"add_constitutive_model_NDMaterialLT_druckerprager_linear_hardening", kConeRate},
        {"add_constitutive_model_NDMaterialLT_druckerprager_vonmises_linear_hardening", kConeRate},
        {"add_constitutive_model_NDMaterialLT_druckerprager_non_associate_linear_hardening", kConeRate},
        {"add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_le", kConeRate},
        {"add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_ne", kConeRate},
        {"add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick", kConeRate},
        {"add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick_independent",
         kConeRate},
        {"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_armstrong_frederick", kHyperbolicRate},
        {"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_linear_hardening", kHyperbolicRate},
        {"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_linear_hardening", kBackStress},
        {"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick",
         kHyperbolicRate},
        {"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick_independent",
         kMeridianRate},
        {"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_linear_hardening",
         kHyperbolicRate},
        {"add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_linear_hardening", kBackStress},
        {"add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface", kSurfaceScale},
        {"add_constitutive_model_NDMaterialLT_RoundedMohrCoulombMultipleYieldSurface", kSurfaceScale},
    };
    return list;
}

// Command functions of the list that no statement calls (a program calls
// them; DruckerPragerVonMises makes DruckerPrager's class): their rules are
// held to the typed value through the table, without a page.
const std::map<std::string, std::map<std::string, double>>& calledByNoStatement() {
    static const std::map<std::string, std::map<std::string, double>> list = {
        {"add_constitutive_model_NDMaterialLT_druckerprager_vonmises_linear_hardening",
         {{"mass_density", 2000},
          {"elastic_modulus", 1e8},
          {"poisson_ratio", 0.3},
          {"druckerprager_k", 0.8},
          {"kinematic_hardening_rate", 0},
          {"isotropic_hardening_rate", 0},
          {"initial_confining_stress", 1e5}}},
    };
    return list;
}

// Rates and scales asked in a unit whose models read them in it, by
// parameter name (every statement that has it), with how.
const std::map<std::string, std::string>& readInTheirUnit() {
    static const std::map<std::string, std::string> list = {
        {"isotropic_hardening_rate",
         "the von Mises materials' (VonMises, VonMisesArmstrongFrederick, Cosserat_von_Mises): a plastic modulus "
         "in Pa of the yield stress"},
        {"kinematic_hardening_rate",
         "the von Mises back stress's modulus in Pa; the Drucker-Prager cones' (not the hyperbolic ones) divided "
         "by 101325 Pa into the rate of their dimensionless back stress"},
        {"armstrong_frederick_ha",
         "a modulus in Pa: the von Mises back stress's, and the cones' divided by 101325 Pa (100000 Pa for the "
         "hyperbolic cones) into the rate of their dimensionless back stress"},
        {"hardening_parameters_scale_unit",
         "the surfaces' plastic moduli in Pa: the cones' back stress ratios move at them over p"},
        {"radiuses_scale_unit", "the von Mises surfaces' radii in Pa"},
        {"thickness_scale_unit", "the layers' thicknesses in m"},
        {"RMC_Heta", "kept by the model, which no equation reads"},
        {"armstrong_frederick_ha_scale_unit", "the stochastic uniaxial back stress's modulus in Pa"},
        {"displacement_scale_unit", "the record's displacements in m"},
        {"velocity_scale_unit", "the record's velocities in m/s"},
        {"acceleration_scale_unit", "the record's accelerations in m/s^2"},
        {"stiffning_rate", "the soft contact's stiffening per metre of closing, in 1/m"},
    };
    return list;
}

// Whether a parameter asked in a unit is of the kinds whose models may read
// them as something else: rates, moduli of hardening and scales of lists.
bool rateOrScale(const pr::Parameter& p) {
    static const std::regex kind(R"((_rate|_ha|_scale_unit|_Heta|hardening.*)$)");
    return *p.rule.unit != '\0' && std::regex_search(p.name, kind);
}

// The value of "name = value" in a statement, where it stands.
bool valueAt(const std::string& statement, const std::string& name, std::size_t& begin, std::size_t& end) {
    std::smatch m;
    if (!std::regex_search(statement, m, std::regex("(^| )" + name + R"( = ("[^"]*"|[^ ;]+))"))) return false;
    begin = static_cast<std::size_t>(m.position(2));
    end = begin + static_cast<std::size_t>(m.length(2));
    return true;
}

// The page of a statement in the language reference: the lines from its
// heading to its example.
std::string pageOf(const std::string& reference, const std::string& example) {
    const std::size_t at = reference.find("Example: `" + example);
    if (at == std::string::npos) return {};
    const std::size_t heading = reference.rfind("\n- **`", at);
    return reference.substr(heading == std::string::npos ? 0 : heading, at - heading);
}

class ParametersReadOtherwise : public script_in_process::ScratchTest {
protected:
    ParametersReadOtherwise() : ScratchTest("parameters_read_otherwise") {}
};

}  // namespace

TEST_F(ParametersReadOtherwise, EachIsListedWithItsPageAndATypedValueIsRefusedOrWarned) {
    // What the table marks, by command function and parameter.
    std::set<std::string> marked;
    int inTheirUnit = 0;
    for (const pr::Statement& s : pr::statements())
        for (const pr::Parameter& p : s.parameters) {
            if (p.rule.reads != nullptr) {
                EXPECT_NE(*p.rule.unit, '\0') << p.name << ": a number read otherwise is one asked in a unit";
                for (const char* f : s.functions) marked.insert(std::string(f) + " " + p.name);
                if (s.functions.empty()) marked.insert(std::string(s.maker) + " " + p.name);
            } else if (rateOrScale(p)) {
                ++inTheirUnit;
                EXPECT_EQ(readInTheirUnit().count(p.name), 1u)
                    << p.name << " of " << (s.functions.empty() ? s.maker : s.functions.front())
                    << " is asked in" << p.rule.unit
                    << ": mark it in the table with what its model reads (Rule::readAs) if the model reads it "
                       "otherwise, or name it in readInTheirUnit() with how its model reads it";
            }
        }
    std::set<std::string> listed;
    for (const auto& [function, row] : readOtherwise()) listed.insert(function + " " + row.parameter);
    for (const std::string& m : marked)
        EXPECT_EQ(listed.count(m), 1u) << m << ": the table says its model reads it otherwise; list it here with the "
                                       << "sentence of its page that says so and a value typed as its unit suggests";
    for (const std::string& l : listed)
        EXPECT_EQ(marked.count(l), 1u) << l << ": listed here, but the table does not say what its model reads";

    // Each statement of the language whose command a row names, by its example.
    std::ifstream reference(fs::path(VESK_BINARY_DIR) / "docs/language.md");
    ASSERT_TRUE(reference);
    const std::string pages((std::istreambuf_iterator<char>(reference)), std::istreambuf_iterator<char>());
    std::ifstream examples(fs::path(VESK_BINARY_DIR) / "src/language/grammar/language_examples.txt");
    ASSERT_TRUE(examples);
    std::set<std::string> walked;
    std::string line;
    while (std::getline(examples, line)) {
        std::string example = line.substr(line.find('\t') + 1);
        if (example.rfind("add material ", 0) != 0) continue;
        while (!example.empty() && (example.back() == ';' || example.back() == ' ')) example.pop_back();
        const script_in_process::StatementRun dry = script_in_process::runAlone(example, true);
        if (dry.commands.size() != 1) continue;
        const std::string function = script_in_process::nameOfCall(dry.commands.front());
        const auto rows = readOtherwise().equal_range(function);
        if (rows.first == rows.second) continue;
        const std::string page = pageOf(pages, example);
        ASSERT_FALSE(page.empty()) << "no page in docs/language.md shows the example " << example;
        // The example itself reads as meant: no warning.
        {
            const script_in_process::StatementRun run = script_in_process::runAlone(example);
            EXPECT_EQ(run.failed, 0) << example << "\n" << run.output;
            EXPECT_EQ(run.output.find("WARNING"), std::string::npos) << example << "\n" << run.output;
        }
        for (auto row = rows.first; row != rows.second; ++row) {
            const ReadOtherwise& r = row->second;
            walked.insert(function + " " + r.parameter);
            EXPECT_NE(page.find(r.page), std::string::npos)
                << function << ": the page of " << r.parameter << " does not say \"" << r.page << "\":\n" << page;
            std::size_t begin = 0, end = 0;
            ASSERT_TRUE(valueAt(example, r.parameter, begin, end)) << r.parameter << " in " << example;
            const auto with = [&](const char* value) { return example.substr(0, begin) + value + example.substr(end); };
            const script_in_process::StatementRun typed = script_in_process::runAlone(with(r.typed));
            EXPECT_EQ(typed.failed, r.refused ? 1 : 0) << with(r.typed) << "\n" << typed.output;
            if (!r.refused) {
                EXPECT_NE(typed.output.find("WARNING: (add material type "), std::string::npos)
                    << with(r.typed) << "\n" << typed.output;
            }
            EXPECT_NE(typed.output.find(r.named), std::string::npos) << with(r.typed) << "\n" << typed.output;
            const script_in_process::StatementRun meant = script_in_process::runAlone(with(r.meant));
            EXPECT_EQ(meant.failed, 0) << with(r.meant) << "\n" << meant.output;
            EXPECT_EQ(meant.output.find("WARNING"), std::string::npos) << with(r.meant) << "\n" << meant.output;
            // A softening: where the model prints its line of a negative
            // rate, the page says so, and says too that the model takes it.
            if (!r.refused) {
                const script_in_process::StatementRun softening = script_in_process::runAlone(with("-1*Pa"));
                EXPECT_EQ(softening.failed, 0) << with("-1*Pa") << "\n" << softening.output;
                const bool printed = softening.output.find(kNegativeRateLine) != std::string::npos;
                EXPECT_EQ(page.find(kNegativeRatePage) != std::string::npos, printed)
                    << function << " " << r.parameter << ": a rate of -1 Pa "
                    << (printed ? "prints" : "does not print") << " \"" << kNegativeRateLine
                    << "\", and the page must say so exactly where it does (\"" << kNegativeRatePage << "\"):\n"
                    << softening.output << "\n" << page;
            }
        }
    }
    // The rows of functions no statement calls, through the table: the
    // typed value is warned of, the meant one not.
    for (const auto& [function, values] : calledByNoStatement()) {
        const pr::Statement* entry = pr::of_function(function);
        ASSERT_NE(entry, nullptr) << function;
        for (auto row = readOtherwise().lower_bound(function); row != readOtherwise().upper_bound(function); ++row) {
            const ReadOtherwise& r = row->second;
            ASSERT_FALSE(r.refused) << function << " " << r.parameter;
            walked.insert(function + " " + r.parameter);
            for (const char* value : {r.typed, r.meant}) {
                std::vector<pr::Given> given;
                for (const pr::Parameter& p : entry->parameters) {
                    // The written value in SI.
                    static const std::map<std::string, double> si = {
                        {"1*MPa", 1e6}, {"1*kPa", 1e3}, {"40*Pa", 40}, {"1*Pa", 1}};
                    given.emplace_back(p.name == std::string(r.parameter) ? si.at(value) : values.at(p.name));
                }
                const std::vector<std::string> warned = pr::cautions(*entry, given.data(), given.size());
                if (value == r.typed) {
                    ASSERT_EQ(warned.size(), 1u) << function << " " << r.parameter << " = " << value;
                    EXPECT_NE(warned.front().find(r.named), std::string::npos) << warned.front();
                } else {
                    EXPECT_TRUE(warned.empty()) << function << " " << r.parameter << " = " << value;
                }
            }
        }
    }
    for (const std::string& l : listed)
        EXPECT_EQ(walked.count(l), 1u) << l << ": no statement of the language reference calls it";
    std::cout << "walked " << walked.size() << " parameters read otherwise, beside " << inTheirUnit
              << " rates and scales of the table read in their unit" << std::endl;
}

// The bounds of the slopes' rates, from each cone's own slope and range,
// worked by hand at a friction angle of 30 degrees: the Drucker-Prager
// cones' k = q / p runs from druckerprager_k to 3 or down to 0; the
// plastic_flow_xi form's k = q / p starts at 6 sin phi / (3 - sin phi) =
// 1.2 (a constant-p test of it moves q / p by the rate per unit of plastic
// strain), so that (3 - 1.2) / R <= 1e-3 warns from 1800 Pa and 1.2 / |R|
// from -1200 Pa; the cones on the J2 meridian start at k = 3 tan phi /
// sqrt(9 + 12 tan^2 phi) = 0.480384 and end at sqrt(3), which warns from
// (1.732051 - 0.480384) / 1e-3 = 1251.67 Pa and -480.38 Pa. A softening is
// told what it does (the soil loses its strength), not the advice of a
// hardening.
TEST(ParametersReadOtherwiseBounds, SlopeRatesWarnFromTheirConesBounds) {
    const double phi = std::acos(-1.0) / 6;
    struct Case {
        const char* maker;
        double rate;
        const char* warned;  // a part of the warning; null for none
    };
    const Case cases[] = {
        {"DruckerPragerAssociateLinearHardeningIndependent", 2300, "lifts the slope k from 0.8 to 3"},
        {"DruckerPragerAssociateLinearHardeningIndependent", 2100, nullptr},
        {"DruckerPragerAssociateLinearHardeningIndependent", -900, "lowers the slope k from 0.8 to 0"},
        {"DruckerPragerAssociateLinearHardeningIndependent", -700, nullptr},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent", 1e6,
         "lifts the slope k from 1.2 to 3 (q / p = 3 in triaxial compression, a friction angle of 90 degrees) within "
         "a plastic strain of 1.8e-06"},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent", 1900, "within a plastic strain of 0.000947368"},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent", 1700, nullptr},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent", 1100, nullptr},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent", -1300, "lowers the slope k from 1.2 to 0"},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent", -600, nullptr},
        {"HyperbolicDruckerPragerArmstrongFrederick", 1300, "lifts the slope k from 0.480384 to 1.73205"},
        {"HyperbolicDruckerPragerArmstrongFrederick", 1200, nullptr},
        {"HyperbolicDruckerPragerLinearHardening", -500, "lowers the slope k from 0.480384 to 0"},
        {"HyperbolicDruckerPragerLinearHardening", -450, nullptr},
    };
    for (const Case& c : cases) {
        const pr::Statement* entry = pr::of_maker(c.maker);
        ASSERT_NE(entry, nullptr) << c.maker;
        const std::map<std::string, double> values = {
            {"mass_density", 2000},     {"elastic_modulus", 1e8},     {"poisson_ratio", 0.25},
            {"druckerprager_k", 0.8},   {"friction_angle", phi},      {"cohesion", 1e4},
            {"rounded_distance", 1e3},  {"armstrong_frederick_ha", 0}, {"armstrong_frederick_cr", 0},
            {"kinematic_hardening_rate", 0}, {"isotropic_hardening_rate", c.rate},
            {"initial_confining_stress", 1e5}, {"plastic_flow_xi", 0},   {"plastic_flow_kd", 0.6}};
        std::vector<pr::Given> given;
        for (const pr::Parameter& p : entry->parameters) given.emplace_back(values.at(p.name));
        const std::vector<std::string> warned = pr::cautions(*entry, given.data(), given.size());
        const std::string where = std::string(c.maker) + " isotropic_hardening_rate = " + std::to_string(c.rate);
        if (c.warned == nullptr) {
            EXPECT_TRUE(warned.empty()) << where << ": " << warned.front();
            continue;
        }
        ASSERT_EQ(warned.size(), 1u) << where;
        EXPECT_NE(warned.front().find(c.warned), std::string::npos) << where << ": " << warned.front();
        const bool softening = c.rate < 0;
        EXPECT_EQ(warned.front().find("the soil does not yield") == std::string::npos, softening) << warned.front();
        EXPECT_EQ(warned.front().find("the soil loses its strength within that plastic strain") != std::string::npos,
                  softening)
            << warned.front();
    }
}
