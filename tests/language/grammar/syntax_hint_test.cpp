// The words a syntax error's last line offers for the word the parser did not
// expect: the fitting spellings closest to it, letter case aside, within the
// edits its length allows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/grammar/SyntaxHint.h"

namespace {

TEST(SyntaxHint, OffersTheClosestFittingSpellings)
{
    struct Case {
        const char* word;
        std::vector<std::string> fitting;
        std::vector<std::string> offered;
    };
    const std::vector<std::string> dofs = {"ux", "uy", "uz", "Ux", "Uy", "Uz", "p", "rx", "ry", "rz"};
    const std::vector<Case> cases = {
        // One letter too many; two spellings as close are both offered.
        {"nodee", {"node", "nodes", "element"}, {"node", "nodes"}},
        {"elastic_modulos", {"elastic_modulus", "poisson_ratio", "mass_density"}, {"elastic_modulus"}},
        // Of spellings as close letter case aside, those of the same case.
        {"uzz", dofs, {"uz"}},
        // Two neighbours swapped are one edit.
        {"Newotn", {"Newton", "Modified_Newton", "BFGS"}, {"Newton"}},
        // A word of two letters is taken for one that differs in case only.
        {"fz", {"Fx", "Fy", "Fz"}, {"Fz"}},
        {"uq", dofs, {}},
        // A spelling of several words is compared by its first.
        {"dofs", {"dof to constrain"}, {"dof to constrain"}},
        // A long word may be three edits away, no more.
        {"Absolut_Norm_Unbalance_Forc", {"Absolute_Norm_Unbalanced_Force"}, {"Absolute_Norm_Unbalanced_Force"}},
        {"Absolut_Norm_Unbalanc_Forc", {"Absolute_Norm_Unbalanced_Force"}, {}},
        // Words of the language that are not words (";", "(") are never offered.
        {"x", {";", "(", ","}, {}},
        {"press", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(close_spellings(c.word, c.fitting), c.offered) << c.word;
}

TEST(SyntaxHint, NamesTheFunctionsWhereANameIsCalled)
{
    // A "(" after a name that is no keyword: the name is no function, the
    // functions are listed, and one that holds the name or that the name
    // holds is offered.
    const std::vector<std::string> functions = {"sin", "sinh", "fabs", "sqrt", "atan", "atan2"};
    const std::string list = "the functions are `sin`, `sinh`, `fabs`, `sqrt`, `atan` or `atan2`";
    const struct {
        const char* name;
        std::string hint;
    } cases[] = {
        {"min", "`min` is no function of the language, so `(` cannot follow it; " + list},
        {"abs", "`abs` is no function of the language, so `(` cannot follow it; " + list + "; did you mean `fabs`?"},
        {"sinn", "`sinn` is no function of the language, so `(` cannot follow it; " + list + "; did you mean `sin`?"},
        {"arctan", "`arctan` is no function of the language, so `(` cannot follow it; " + list},
    };
    for (const auto& c : cases) {
        SyntaxScene scene;
        scene.unexpected = "(";
        scene.previous = c.name;
        scene.previous_is_identifier = true;
        scene.previous_line = 1;
        scene.unexpected_line = 1;
        scene.fitting.keywords = {";"};
        scene.functions = functions;
        EXPECT_EQ(syntax_hint(scene), c.hint) << c.name;
    }
}

} // namespace
