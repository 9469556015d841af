// The elastoplastic materials of the language reference's examples and their
// integration algorithms: the reference says which materials take which
// (the paragraph of the define NDMaterial constitutive integration algorithm
// statement), as the material each example makes answers; and every
// algorithm a material takes reaches the same drained triaxial answer as the
// strain step shrinks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/session.h"
#include "language/failures.h"
#include "materials/nd/IntegrationSettings.h"
#include "ScriptInProcess.h"

namespace {

namespace fs = std::filesystem;

// A material statement of the reference: its type word, the statement, the
// material's number and the algorithms the material it makes takes.
struct Example {
    std::string type, statement;
    int tag = 0;
    unsigned methods = 0;
};

// Runs statements as a script in a fresh model whose integration settings
// are those given (the script's end clears the model); what it wrote.
std::string runScript(const std::string& statements, const IntegrationSettings& settings = IntegrationSettings{}) {
    std::ofstream("statements.zuv") << statements << "\n;\nbye;\n";
    wipe_model();
    IntegrationSettings::processDefault() = settings;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    script_in_process::parseFile("statements.zuv");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    reset_statement_failures();
    return out + err;
}

// The statement that chooses method m, with settings every material
// integrates with.
std::string choose(int m) {
    const std::string tolerances =
        " yield_function_relative_tolerance = 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 50";
    std::string s = std::string("define NDMaterial constitutive integration algorithm ") +
                    IntegrationSettings::methodName(m);
    switch (m) {
        case 2: s += tolerances; break;
        case 3: s += tolerances + " allowed_subincrement_strain = 1e-5"; break;
        case 4: s += " number_of_subincrements = 20"; break;
        case 5: s += tolerances + " line_search_max_iter = 10 line_search_beta = 0.5 line_search_eta = 0.1"; break;
        default: break;
    }
    return s + ";";
}

// A drained triaxial compression of material `tag` to 1 % axial strain in
// steps of `step`.
std::string drainedTest(int tag, double step) {
    std::ostringstream s;
    s << "simulate constitutive testing drained triaxial strain control use material No " << tag
      << " strain_increment_size = -" << step << " maximum_strain = 0.01 number_of_times_reaching_maximum_strain = 1;";
    return s.str();
}

// "A, B and C" of the names of the methods of `methods`.
std::string methodList(unsigned methods) {
    std::vector<std::string> names;
    for (int m = 1; m <= IntegrationSettings::kLastMethod; ++m)
        if ((methods >> m) & 1u) names.push_back(IntegrationSettings::methodName(m));
    std::string list;
    for (std::size_t k = 0; k < names.size(); ++k)
        list += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return list;
}

class MaterialIntegrationReference : public testing::Test {
protected:
    static void SetUpTestSuite() {
        previous = script_in_process::enterScratch("material_integration_reference");
        std::ifstream list(fs::path(VESK_BINARY_DIR) / "src/language/grammar/language_examples.txt");
        std::string line;
        while (std::getline(list, line)) {
            const std::string statement = line.substr(line.find('\t') + 1);
            if (statement.rfind("add material No ", 0) != 0) continue;
            Example e;
            e.statement = statement;
            e.tag = std::stoi(statement.substr(16));
            const auto type = statement.find(" type ") + 6;
            e.type = statement.substr(type, statement.find(' ', type) - type);
            // An elastoplastic material asks for an algorithm when none is
            // chosen; the statement that chooses one it does not take is
            // refused.
            for (const char* f : {"Results.zuvoutput", "Strain.zuvoutput", "Stress.zuvoutput"}) fs::remove(f);
            if (runScript(statement + "\n" + drainedTest(e.tag, 1e-3)).find("Integration method not set") ==
                std::string::npos)
                continue;
            for (int m = 1; m <= IntegrationSettings::kLastMethod; ++m)
                if (runScript(statement + "\n" + choose(m)).find("does not integrate with") == std::string::npos)
                    e.methods |= 1u << m;
            examples.push_back(e);
        }
    }
    static void TearDownTestSuite() {
        wipe_model();
        IntegrationSettings::processDefault() = IntegrationSettings{};
        script_in_process::leaveScratch(previous);
    }

    static inline fs::path previous;
    static inline std::vector<Example> examples;
};

}  // namespace

// The reference lists, after each set of algorithms, the material types that
// take exactly those: every example's type is in the list of its material's
// set, and every type a list names has an example whose material takes
// that set.
TEST_F(MaterialIntegrationReference, SaysWhichMaterialsTakeWhichAlgorithm) {
    ASSERT_GT(examples.size(), 15u);
    std::ifstream in(fs::path(VESK_SOURCE_DIR) / "docs/language.md");
    std::string line, paragraph;
    const std::string head = "Which elastoplastic materials take which algorithm: ";
    while (std::getline(in, line))
        if (const auto at = line.find(head); at != std::string::npos) {
            paragraph = line.substr(at + head.size());
            break;
        }
    ASSERT_FALSE(paragraph.empty()) << "no paragraph \"" << head << "\" in docs/language.md";
    paragraph = paragraph.substr(0, paragraph.find(". "));
    std::map<std::string, std::set<std::string>> listed;  // methods -> types
    std::stringstream groups(paragraph);
    for (std::string group; std::getline(groups, group, ';');) {
        const auto colon = group.find(": ");
        ASSERT_NE(colon, std::string::npos) << group;
        const std::string methods = group.substr(group.find_first_not_of(' '), colon - group.find_first_not_of(' '));
        for (auto at = group.find('`'); at != std::string::npos; at = group.find('`', group.find('`', at + 1) + 1))
            listed[methods].insert(group.substr(at + 1, group.find('`', at + 1) - at - 1));
    }
    std::map<std::string, std::set<std::string>> made;
    for (const Example& e : examples) {
        made[methodList(e.methods)].insert(e.type);
        EXPECT_EQ(listed[methodList(e.methods)].count(e.type), 1u)
            << e.type << " takes " << methodList(e.methods) << ": " << e.statement;
    }
    for (const auto& [methods, types] : listed)
        for (const std::string& type : types)
            EXPECT_EQ(made[methods].count(type), 1u) << "the reference says " << type << " takes " << methods;
}

// Drained triaxial compression to 1 % axial strain of every example's
// material, with each algorithm it takes, in strain steps of 1e-4 and 1e-5:
// every run goes through and holds the lateral stresses, and at the finer
// step the deviator stress and the mean pressure of all the algorithms agree
// within 2 % (closer than at the
// coarser step; the explicit ones there are off by up to 10 % on the thin
// cone of the SANISAND sand). A material of one algorithm is held to its own
// answer at steps of 1e-6 instead.
TEST_F(MaterialIntegrationReference, EveryAlgorithmAMaterialTakesConvergesAsTheStepShrinks) {
    for (const Example& e : examples) {
        SCOPED_TRACE(e.statement);
        std::vector<int> methods;
        for (int m = 1; m <= IntegrationSettings::kLastMethod; ++m)
            if ((e.methods >> m) & 1u) methods.push_back(m);
        const bool alone = methods.size() == 1;
        // The ends (q, p) of each run, by step: 1e-4, 1e-5 and, alone, 1e-6.
        std::vector<std::pair<double, double>> ends[3];
        double scale = 0.0;
        for (const int m : methods)
            for (int level = 0; level < (alone ? 3 : 2); ++level) {
                const double step = level == 0 ? 1e-4 : level == 1 ? 1e-5 : 1e-6;
                for (const char* f : {"Results.zuvoutput", "Strain.zuvoutput", "Stress.zuvoutput"}) fs::remove(f);
                runScript(choose(m) + "\n" + e.statement + "\n" + drainedTest(e.tag, step));
                std::ifstream in("Stress.zuvoutput");
                std::string row, first, last;
                int rows = 0;
                while (std::getline(in, row)) {
                    if (rows++ == 0) first = row;
                    last = row;
                }
                ASSERT_GE(rows, 1 + static_cast<int>(std::lround(0.01 / step)))
                    << IntegrationSettings::methodName(m) << ", steps of " << step;
                std::istringstream starts(first), values(last);
                double v0[7], v[7];
                for (double& x : v0) starts >> x;
                for (double& x : v) values >> x;
                ends[level].emplace_back(v[6], v[4]);
                scale = std::max(scale, std::fabs(v[6]) + std::fabs(v[4]));
                // The test holds the lateral stresses through the material's
                // tangent: to the order of the step when the tangent is the
                // derivative of the material's stress.
                if (level > 0) {
                    for (int k : {2, 3}) {
                        EXPECT_NEAR(v[k], v0[k], 0.01 * scale)
                            << IntegrationSettings::methodName(m) << ", steps of " << step << ", lateral stress";
                    }
                }
            }
        // The largest difference in q or p between the runs at a step, or,
        // alone, from the run at the finest step.
        auto spread = [&](int level) {
            double most = 0.0;
            for (const auto& a : ends[level])
                for (const auto& b : alone ? ends[2] : ends[level])
                    most = std::max({most, std::fabs(a.first - b.first), std::fabs(a.second - b.second)});
            return most;
        };
        EXPECT_LE(spread(1), 0.02 * scale);
        EXPECT_LE(spread(1), spread(0) + 1e-6 * scale);
    }
}
