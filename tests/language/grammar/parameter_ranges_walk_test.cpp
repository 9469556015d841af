// The walk of the statements that make materials, sections, fibres, contact
// laws and the other elements with constants, damping, random variables and
// fields, the loads that follow a time series and wave fields, against the
// table of admissible ranges
// (commands/parameter_ranges.h). For every such statement of the language
// reference (its example), the command it calls must have an entry that
// declares every one of its parameters, in its order; for every parameter
// declared with a range, the example's own value runs without a refusal of
// the table, and a value on each side outside the range is refused naming
// the parameter and the value. A parameter that admits every value says why.
// The statements are read in a dry run first (the transcript gives the
// command and its arguments), then run in an empty model by the parser in
// this process.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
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

// The statements the table holds: the words an example starts with (the
// loads those that follow a time series).
bool inScope(const std::string& example) {
    static const std::regex scope(
        R"(^add (material|section|fiber|damping No \S+ type|random variable No \S+ with|random field No \S+ with|element|wave field|imposed motion|uniform acceleration) )");
    static const std::regex seriesLoad(
        R"(^add load No \S+ (to node No \S+ type (stochastic )?path_|type (imposed|uniform) ))");
    return std::regex_search(example, scope) || std::regex_search(example, seriesLoad);
}

// Statements of those words whose commands the table leaves to others, and
// why.
const std::map<std::string, std::string>& leftOut() {
    static const std::map<std::string, std::string> list = {
        {"add_element_super_element", "its constants come from its file, which the command checks"},
        {"add_element_beam_displacement_based", "this build has no such element; the statement is refused whole"},
    };
    return list;
}
// The brick family checks its constants (porosity, permeabilities, bulk
// moduli, densities) in its makers, for every node set and order.
bool brickCommand(const std::string& function) { return function.rfind("add_element_brick", 0) == 0 ||
                                                         function.find("NodeBrick") != std::string::npos ||
                                                         function == "add_element_Cosserat_8node_brick"; }

// The arguments of a transcript call line "name(a, b, "c")", as written.
std::vector<std::string> argumentsOf(const std::string& call) {
    std::vector<std::string> out;
    const std::size_t open = call.find('('), close = call.rfind(')');
    std::string cur;
    bool quoted = false;
    for (std::size_t i = open + 1; i < close; ++i) {
        const char c = call[i];
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            out.push_back(cur);
            cur.clear();
            continue;
        }
        if (!(c == ' ' && cur.empty())) cur += c;
    }
    if (!cur.empty() || !out.empty()) out.push_back(cur);
    return out;
}

// Where a parameter's value stands in a statement: "name = value", "name
// value" or "value name".
struct Found {
    std::size_t begin = std::string::npos, end = 0;
    bool found() const { return begin != std::string::npos; }
};
Found valueOf(const std::string& statement, const std::string& name) {
    const std::string value = R"(("[^"]*"|\([^)]*\)|[^ ;]+))";
    // The angle of an inclined wave's plane follows the word and its axis.
    if (name == "anticlockwise_angle") {
        std::smatch m;
        if (std::regex_search(statement, m, std::regex("(^| )Anticlockwise_Angle_From [xyz] = " + value)))
            return {static_cast<std::size_t>(m.position(2)), static_cast<std::size_t>(m.position(2) + m.length(2))};
    }
    for (const std::string& pattern :
         {"(^| )" + name + " = " + value, "(^| )" + name + " " + value, "(^| )" + value + " " + name + "( |;)"}) {
        std::smatch m;
        if (std::regex_search(statement, m, std::regex(pattern))) {
            return {static_cast<std::size_t>(m.position(2)), static_cast<std::size_t>(m.position(2) + m.length(2))};
        }
    }
    return {};
}

// A list parameter's value that is no list of numbers.
const std::string kNotAList = "\"1 x 2\"";

// The shortest text that reads back as v.
std::string number(double v) {
    for (int digits = 6;; ++digits) {
        std::ostringstream s;
        s.precision(digits);
        s << v;
        if (digits >= 17 || std::stod(s.str()) == v) return s.str();
    }
}

// A value written with the unit of the example's value: its number replaced.
struct Written {
    std::string unit;  // the example's value without its leading number ("*kPa", "/s", "")
    double scale = 1;  // the SI value of 1 in that unit
};

class ParameterRangesWalk : public script_in_process::ScratchTest {
protected:
    ParameterRangesWalk() : ScratchTest("parameter_ranges_walk") {}
};

// The one call of a statement read in a dry run.
bool callOf(const std::string& statement, std::string& call) {
    const script_in_process::StatementRun run = script_in_process::runAlone(statement, true);
    if (run.commands.size() != 1) return false;
    call = run.commands.front();
    return true;
}

const pr::Statement* entryFor(const std::string& function, std::size_t count, const std::string& example) {
    for (const pr::Statement& s : pr::statements()) {
        bool named = false;
        for (const char* f : s.functions) named = named || function == f;
        if (named && s.parameters.size() == count) return &s;
    }
    std::smatch m;
    if (std::regex_search(example, m, std::regex(R"( type (\w+) )")))
        for (const pr::Statement& s : pr::statements())
            if (s.type != nullptr && m[1] == s.type && s.parameters.size() == count) return &s;
    return nullptr;
}

}  // namespace

TEST_F(ParameterRangesWalk, EveryParameterOfTheStatementsHasItsRangeAndEachSideIsRefused) {
    const fs::path examples = fs::path(VESK_BINARY_DIR) / "src/language/grammar/language_examples.txt";
    std::ifstream list(examples);
    ASSERT_TRUE(list) << examples;
    int statements = 0, parameters = 0, refusals = 0;
    std::set<const pr::Statement*> walked;
    std::set<std::string> calls;  // the command functions the statements in scope call
    std::string line;
    while (std::getline(list, line)) {
        const std::string where = line.substr(0, line.find('\t'));
        std::string example = line.substr(line.find('\t') + 1);
        if (!inScope(example)) continue;
        while (!example.empty() && (example.back() == ';' || example.back() == ' ')) example.pop_back();
        std::string call;
        if (!callOf(example, call)) continue;  // a statement of no command (a group of elements)
        const std::string function = script_in_process::nameOfCall(call);
        calls.insert(function);
        if (leftOut().count(function) != 0 || brickCommand(function)) continue;
        const std::vector<std::string> given = argumentsOf(call);
        const pr::Statement* entry = entryFor(function, given.size() - 1, example);
        if (entry == nullptr) {
            ADD_FAILURE() << where << ": " << function << " takes " << given.size() - 1
                          << " parameters after its number, and the table of admissible ranges has no entry of that "
                             "many for it (commands/parameter_range_table.cpp): "
                          << example;
            continue;
        }
        ++statements;
        walked.insert(entry);
        // A statement that needs other objects (nodes, materials, files)
        // does not run alone in the empty model; its example is held to its
        // ranges all the same.
        const bool runsAlone = example.rfind("add element", 0) != 0 && example.rfind("add fiber", 0) != 0 &&
                               example.rfind("add load", 0) != 0 &&
                               example.find("LayeredShellFiber") == std::string::npos &&
                               example.find("Membrane_Plate_Fiber") == std::string::npos &&
                               example.find("PlaneStress") == std::string::npos &&
                               example.find("stochastic") == std::string::npos &&
                               example.find("_file = ") == std::string::npos &&
                               example.find("filename = ") == std::string::npos &&
                               example.find("_Filename = ") == std::string::npos;
        // The example's own values lie in their ranges.
        {
            const long before = pr::refusals();
            const script_in_process::StatementRun run = script_in_process::runAlone(example);
            EXPECT_EQ(pr::refusals(), before) << where << ": the example is refused by its ranges: " << example
                                              << "\n" << run.output;
            if (runsAlone) {
                EXPECT_EQ(run.failed, 0) << where << ": " << example << "\n" << run.output;
            }
        }
        // The SI value of every numeric argument, by the parameter's name.
        std::map<std::string, double> si;
        for (std::size_t i = 0; i < entry->parameters.size(); ++i)
            if (given[i + 1].empty() || given[i + 1][0] != '"') si[entry->parameters[i].name] = std::atof(given[i + 1].c_str());
        // A bound at the example's other values (another parameter, or a
        // formula of them).
        const auto bound = [&si](const pr::Bound& b) {
            return pr::bound_value(
                b,
                [](const void* values, const char* name) {
                    const auto& named = *static_cast<const std::map<std::string, double>*>(values);
                    const auto at = named.find(name);
                    return at == named.end() ? std::nan("") : at->second;
                },
                &si);
        };
        for (std::size_t i = 0; i < entry->parameters.size(); ++i) {
            const pr::Parameter& p = entry->parameters[i];
            const pr::Kind kind = p.rule.kind;
            if (kind == pr::Kind::Any) {
                EXPECT_TRUE(p.rule.why != nullptr && *p.rule.why != '\0')
                    << function << ": " << p.name << " admits every value and must say why";
                continue;
            }
            if (kind == pr::Kind::Tag || kind == pr::Kind::Text) continue;
            ++parameters;
            const Found at = valueOf(example, p.name);
            if (!at.found()) {
                ADD_FAILURE() << where << ": the parameter " << p.name << " of " << function
                              << " is not written as \"" << p.name << " = value\" in its example: " << example;
                continue;
            }
            const std::string original = example.substr(at.begin, at.end - at.begin);
            const auto with = [&](const std::string& value) {
                return example.substr(0, at.begin) + value + example.substr(at.end);
            };
            std::vector<std::string> outside;
            // For each value outside: the closed bound it lies just beyond
            // (by a part in ten million), which its refusal must not write it
            // as; NaN for the others.
            std::vector<double> justBeyond;
            if (kind == pr::Kind::List) {
                std::vector<double> entries;
                std::string why;
                ASSERT_TRUE(pr::read_list(original.substr(1, original.size() - 2), entries, why)) << original;
                const auto listText = [](const std::vector<double>& v) {
                    std::string t = "\"";
                    for (std::size_t k = 0; k < v.size(); ++k) t += (k ? " " : "") + number(v[k]);
                    return t + "\"";
                };
                if (p.rule.low.kind != pr::Bound::None) {
                    std::vector<double> v = entries;
                    const double b = bound(p.rule.low);
                    v.back() = p.rule.low.kind == pr::Bound::Open ? b : b - std::max(0.1 * std::fabs(b), 1e-6);
                    outside.push_back(listText(v));
                }
                if (p.rule.high.kind != pr::Bound::None) {
                    std::vector<double> v = entries;
                    const double b = bound(p.rule.high);
                    v.back() = p.rule.high.kind == pr::Bound::Open ? b : b + std::max(0.1 * std::fabs(b), 1e-6);
                    outside.push_back(listText(v));
                }
                if (p.rule.order != pr::Order::None && entries.size() > 1)
                    outside.push_back(listText(std::vector<double>(entries.rbegin(), entries.rend())));
                if (!std::isnan(p.rule.first)) {
                    std::vector<double> v = entries;
                    v.front() = p.rule.first + 0.5 * (entries.size() > 1 ? entries[1] - entries[0] : 1.0);
                    outside.push_back(listText(v));
                }
                outside.push_back(kNotAList);
            } else {
                // The unit of the example's value, and its SI scale (a dry run of 1 in it).
                std::smatch m;
                std::regex_search(original, m, std::regex(R"(^-?[0-9.]+(e[-+]?[0-9]+)?)"));
                Written unit{original.substr(m.length(0)), 1.0};
                std::string probe;
                if (callOf(with("1" + unit.unit), probe)) unit.scale = std::atof(argumentsOf(probe)[i + 1].c_str());
                ASSERT_GT(unit.scale, 0.0) << where << ": " << p.name << " = " << original;
                const auto write = [&](double si) { return number(si / unit.scale) + unit.unit; };
                const bool whole = kind == pr::Kind::Whole;
                if (p.rule.low.kind != pr::Bound::None) {
                    const double b = bound(p.rule.low);
                    const double d = whole ? 1.0 : std::max(0.1 * std::fabs(b), 1e-6);
                    outside.push_back(write(p.rule.low.kind == pr::Bound::Open ? b : b - d));
                }
                if (p.rule.high.kind != pr::Bound::None) {
                    const double b = bound(p.rule.high);
                    const double d = whole ? 1.0 : std::max(0.1 * std::fabs(b), 1e-6);
                    outside.push_back(write(p.rule.high.kind == pr::Bound::Open ? b : b + d));
                }
                justBeyond.assign(outside.size(), std::nan(""));
                for (const pr::Bound* side : {&p.rule.low, &p.rule.high}) {
                    if (whole || side->kind != pr::Bound::Closed) continue;
                    const double b = bound(*side);
                    const double d = 1e-7 * std::max(std::fabs(b), unit.scale);
                    outside.push_back(write(side == &p.rule.low ? b - d : b + d));
                    justBeyond.push_back(b);
                }
                if (outside.empty())
                    ADD_FAILURE() << function << ": " << p.name << " is declared a number without a bound: give its "
                                  << "range, or declare it any() with the reason it admits every value";
            }
            justBeyond.resize(outside.size(), std::nan(""));
            for (std::size_t k = 0; k < outside.size(); ++k) {
                const std::string& value = outside[k];
                const std::string statement = with(value);
                const long before = pr::refusals();
                const script_in_process::StatementRun run = script_in_process::runAlone(statement);
                ++refusals;
                EXPECT_GT(pr::refusals(), before)
                    << where << ": " << p.name << " = " << value << " lies outside its range and is not refused by it: "
                    << statement << "\n" << run.output;
                EXPECT_EQ(run.failed, 1) << where << ": " << statement << "\n" << run.output;
                // A number is named "(name = value", a list "name = \"its text\")".
                const std::string named = kind == pr::Kind::List ? std::string(p.name) + " = \""
                                                                 : "(" + std::string(p.name) + " = ";
                EXPECT_NE(run.output.find(named), std::string::npos)
                    << where << ": the refusal does not name " << p.name << ": " << statement << "\n" << run.output;
                // A value just beyond a bound is written with the digits that
                // tell it from the bound.
                if (!std::isnan(justBeyond[k]) && run.output.find(named) != std::string::npos) {
                    const double written = std::strtod(run.output.c_str() + run.output.find(named) + named.size(), nullptr);
                    EXPECT_NE(written, justBeyond[k])
                        << where << ": the refusal of " << p.name << " = " << value << " writes the value as its bound "
                        << justBeyond[k] << ": " << statement << "\n" << run.output;
                }
                // ... and says why the range holds, after the value (a text
                // that is no list is told what in it is not a number).
                if (value == kNotAList) continue;
                const std::string why = p.rule.why != nullptr ? std::string("): ") + p.rule.why : std::string();
                EXPECT_TRUE(!why.empty() && run.output.find(why) != std::string::npos)
                    << where << ": the refusal of " << p.name << " = " << value << " does not say why its range holds: "
                    << statement << "\n" << run.output;
            }
        }
    }
    // The walk took the statements of the language: their count and that of
    // their parameters with a range.
    EXPECT_GT(statements, 120);
    EXPECT_GT(parameters, 500);
    EXPECT_GT(refusals, 900);
    std::cout << "walked " << statements << " statements, " << parameters << " parameters with a range, " << refusals
              << " values outside them" << std::endl;
    // Every entry of the table is the entry of a statement the walk took,
    // or that of a material class a program makes by its command function
    // alone (its maker holds the class to the entry): an entry nothing
    // reaches is a range that nothing holds to.
    for (const pr::Statement& s : pr::statements()) {
        if (walked.count(&s) != 0) continue;
        bool called = false;
        for (const char* f : s.functions) called = called || calls.count(f) != 0;
        if (called || s.maker == nullptr)
            ADD_FAILURE() << "the table's entry for " << (s.functions.empty() ? s.maker : s.functions.front())
                          << " (" << s.parameters.size() << " parameters) is the entry of no statement the walk "
                          << "took";
    }
}

// Every rule of the table says what it admits and why: a number has a
// bound, every rule that refuses a value (a number, a whole number, a list)
// and every value that takes every number says why, and a bound that is
// another parameter names one of its statement.
TEST(ParameterRangesTable, RulesSayWhatTheyAdmit) {
    for (const pr::Statement& s : pr::statements())
        for (const pr::Parameter& p : s.parameters) {
            const pr::Rule& r = p.rule;
            if (r.kind != pr::Kind::Tag && r.kind != pr::Kind::Text) {
                EXPECT_TRUE(r.why != nullptr && *r.why != '\0')
                    << p.name << " of " << (s.functions.empty() ? s.maker : s.functions.front())
                    << (r.kind == pr::Kind::Any ? " admits every value" : " has a range")
                    << " without saying why: a refusal of it would stop after the value";
            }
            if (r.kind == pr::Kind::Number || r.kind == pr::Kind::Whole) {
                EXPECT_TRUE(r.low.kind != pr::Bound::None || r.high.kind != pr::Bound::None)
                    << p.name << " of " << (s.functions.empty() ? s.maker : s.functions.front())
                    << " is a number without a bound";
            }
            // A torsion constant's range holds for the torsional stiffness,
            // not for the bending one beside it.
            std::string lower(p.name);
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (lower.find("torsion") != std::string::npos && r.why != nullptr) {
                EXPECT_NE(std::string(r.why).find("torsion"), std::string::npos)
                    << p.name << " of " << (s.functions.empty() ? s.maker : s.functions.front())
                    << " says why by another stiffness than the torsional one: " << r.why;
            }
            for (const pr::Bound* b : {&r.low, &r.high}) {
                if (b->formula.value != nullptr) {
                    EXPECT_TRUE(b->formula.text != nullptr && *b->formula.text != '\0')
                        << p.name << " is bounded by a formula that does not say what it is";
                }
                if (b->parameter != nullptr) {
                    bool present = false;
                    for (const pr::Parameter& q : s.parameters) present = present || std::string(q.name) == b->parameter;
                    EXPECT_TRUE(present) << p.name << " is bounded by " << b->parameter << ", which its statement lacks";
                }
            }
        }
}

// Every angle the table says its statement reads in degrees carries the
// rule that warns of a whole number of degrees written in radians: 90*pi/180
// (read as 1.57 degrees) is warned of once, naming the parameter, the
// degrees it stands for and what to give, while a true angle in degrees
// (30, 0, 90, 1.5, 20.5, a whole turn) and one that is no whole number of
// degrees in radians (0.5) pass without a word. A rule whose reason says
// "in degrees" without the warning, or the reverse, fails the walk.
TEST(ParameterRangesTable, AnglesReadInDegreesWarnOfAValueInRadians) {
    struct Case {
        double value;
        double degrees;  // the whole degrees the warning names; 0 for none
    };
    const double pi = std::acos(-1.0);
    const Case cases[] = {
        {90 * pi / 180, 90}, {30 * pi / 180, 30}, {-45 * pi / 180, -45}, {1 * pi / 180, 1},
        {359 * pi / 180, 359}, {20 * pi / 180, 20},
        {30, 0}, {0, 0}, {90, 0}, {1.5, 0}, {20.5, 0}, {0.5, 0}, {1, 0}, {-360, 0}, {360, 0},
        // A whole turn in radians is no angle below 2 pi in size.
        {2 * pi, 0},
    };
    int walked = 0;
    for (const pr::Statement& s : pr::statements())
        for (std::size_t i = 0; i < s.parameters.size(); ++i) {
            const pr::Parameter& p = s.parameters[i];
            const std::string where = std::string(p.name) + " of " + (s.functions.empty() ? s.maker : s.functions.front());
            const bool saysDegrees = p.rule.why != nullptr && std::string(p.rule.why).find("in degrees") != std::string::npos;
            EXPECT_EQ(p.rule.degrees, saysDegrees)
                << where << (saysDegrees ? ": its reason says it is read in degrees, but its rule does not warn of "
                                           "radians (Rule::inDegrees)"
                                         : ": its rule warns of radians, but its reason does not say \"in degrees\"");
            if (!p.rule.degrees) continue;
            ++walked;
            for (const Case& c : cases) {
                std::vector<pr::Given> given(s.parameters.size(), pr::Given(0.0));
                given[i] = pr::Given(c.value);
                const std::vector<std::string> warned = pr::cautions(s, given.data(), given.size());
                if (c.degrees == 0) {
                    EXPECT_TRUE(warned.empty()) << where << " = " << c.value << ": " << warned.front();
                    continue;
                }
                ASSERT_EQ(warned.size(), 1u) << where << " = " << c.value;
                std::ostringstream named, degrees, give;
                // Numbers as the error stream writes them, as the warning does.
                named.flags(std::cerr.flags());
                named.precision(std::cerr.precision());
                named << p.name << " = " << c.value << " looks like an angle in radians";
                degrees << "(" << c.degrees << (std::fabs(c.degrees) == 1 ? " degree)" : " degrees)");
                give << "give the plain number of degrees (" << c.degrees << ")";
                for (const std::string& part : {named.str(), degrees.str(), give.str(), std::string("reads the angle in degrees")})
                    EXPECT_NE(warned.front().find(part), std::string::npos) << where << ": " << warned.front()
                                                                           << "\nlacks: " << part;
            }
        }
    // At least the rebar's angle, and the plane's and incidence's angles of
    // the four inclined wave statements.
    EXPECT_GE(walked, 9);
}

// The refusals that the bricks' makers and the settings statements make
// themselves, outside the table, name the value and then say why its range
// holds ("(name = value): why"), as the table's refusals do.
TEST_F(ParameterRangesWalk, RefusalsOutsideTheTableSayWhyAfterTheValue) {
    const auto cube = [](int dofs) {
        std::ostringstream s;
        s << "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = "
             "200*MPa poisson_ratio = 0.3;\n";
        const int corners[8][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int a = 0; a < 8; ++a)
            s << "add node No " << a + 1 << " at (" << corners[a][0] << "*m, " << corners[a][1] << "*m, "
              << corners[a][2] << "*m) with " << dofs << " dofs;\n";
        return s.str();
    };
    const std::string porous = " with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material No 1 porosity = 0.4 alpha = 1 "
                               "rho_s = 2650*kg/m^3 rho_f = 1000*kg/m^3 k_x = 1e-9*m^3*s/kg k_y = 1e-9*m^3*s/kg "
                               "k_z = 1e-9*m^3*s/kg K_s = 36*GPa K_f = 2.2*GPa";
    const std::string fluid = " with nodes (1, 2, 3, 4, 5, 6, 7, 8) rho_w = 1000*kg/m^3 rho_a = 1.2*kg/m^3 alpha = 1";
    const std::string backward = "define NDMaterial constitutive integration algorithm Backward_Euler "
                                 "yield_function_relative_tolerance = 1e-6 stress_relative_tolerance = 1e-6 "
                                 "maximum_iterations = 50";
    struct Case {
        std::string statement;
        const char* name;   // the parameter the refusal names
        const char* value;  // as the example writes it, and what replaces it
        const char* bad;
    };
    const std::vector<Case> cases = {
        {cube(4) + "add element No 1 type 8NodeBrick_up" + porous, "porosity", "porosity = 0.4", "porosity = 1"},
        {cube(4) + "add element No 1 type 8NodeBrick_up" + porous, "rho_s", "rho_s = 2650", "rho_s = -1"},
        {cube(7) + "add element No 1 type 8NodeBrick_upU" + porous, "porosity", "porosity = 0.4", "porosity = 0"},
        {cube(7) + "add element No 1 type 8NodeBrick_upU" + porous, "rho_f", "rho_f = 1000", "rho_f = -1"},
        {cube(4) + "add element No 1 type 8NodeBrick_fluid_incompressible_up" + fluid, "rho_w", "rho_w = 1000", "rho_w = -1"},
        {cube(4) + "add element No 1 type 8NodeBrick_fluid_incompressible_up" + fluid, "rho_a", "rho_a = 1.2", "rho_a = -1"},
        {cube(4) + "add element No 1 type 8NodeBrick_fluid_incompressible_up" + fluid, "alpha", "alpha = 1", "alpha = 2"},
        {cube(4) + "add element No 1 type 8NodeBrick_fluid_incompressible_up" + fluid + " verbose_level = 1",
         "verbose_level", "verbose_level = 1", "verbose_level = -1"},
        {"define NDMaterial constitutive integration algorithm Forward_Euler_Subincrement number_of_subincrements = 10",
         "number_of_subincrements", "= 10", "= 0"},
        {backward, "yield_function_relative_tolerance", "yield_function_relative_tolerance = 1e-6",
         "yield_function_relative_tolerance = 0"},
        {backward, "stress_relative_tolerance", "stress_relative_tolerance = 1e-6", "stress_relative_tolerance = -1"},
        {backward, "maximum_iterations", "maximum_iterations = 50", "maximum_iterations = 0"},
        {"define convergence test Norm_Unbalance tolerance = 1e-6 maximum_iterations = 20 verbose_level = 0",
         "maximum_iterations", "maximum_iterations = 20", "maximum_iterations = 0"},
        {"simulate 10 steps using transient algorithm time_step = 0.01*s", "time_step", "0.01*s", "0*s"},
        {"simulate 10 steps using variable transient algorithm time_step = 0.01*s minimum_time_step = 0.001*s "
         "maximum_time_step = 0.02*s number_of_iterations = 10",
         "time_step", "time_step = 0.01*s", "time_step = -0.01*s"},
        {"simulate 10 steps using variable transient algorithm time_step = 0.01*s minimum_time_step = 0.001*s "
         "maximum_time_step = 0.02*s number_of_iterations = 10",
         "maximum_time_step", "maximum_time_step = 0.02*s", "maximum_time_step = 0*s"},
    };
    for (const Case& c : cases) {
        // The statement as given runs past its constants.
        const std::size_t at = c.statement.rfind(c.value);
        ASSERT_NE(at, std::string::npos) << c.value << " in " << c.statement;
        std::string bad = c.statement;
        bad.replace(at, std::string(c.value).size(), c.bad);
        const script_in_process::StatementRun run = script_in_process::runAlone(bad);
        EXPECT_EQ(run.failed, 1) << bad << "\n" << run.output;
        // "(name = value" alone, or among the settings the refusal lists, "..., name = value".
        std::size_t value = run.output.find("(" + std::string(c.name) + " = ");
        if (value == std::string::npos) value = run.output.find(", " + std::string(c.name) + " = ");
        if (value == std::string::npos) {
            ADD_FAILURE() << "the refusal does not name " << c.name << ": " << bad << "\n" << run.output;
            continue;
        }
        const std::size_t close = run.output.find(')', value);
        EXPECT_TRUE(close != std::string::npos && run.output.compare(close, 3, "): ") == 0)
            << "the refusal of " << c.bad << " stops after the value without saying why: " << bad << "\n"
            << run.output;
        // An element's refusal names it and says it is not made.
        if (bad.find("add element") != std::string::npos) {
            EXPECT_NE(run.output.find("Element 1: "), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("the element is not made."), std::string::npos) << run.output;
        }
    }
}
