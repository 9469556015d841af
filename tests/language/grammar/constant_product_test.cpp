// A number times (or over) a predefined unit reads as one number while the
// statement is parsed, with exactly the value the product has when it runs;
// anything a statement may change is left to be read when it runs.
#include <gtest/gtest.h>

#include <memory>

#include "language/grammar/actions.h"

namespace {

class ConstantProduct : public testing::Test
{
protected:
    void SetUp() override
    {
        set_known_units();
        clear_stack();
    }
    // The variables a test defines go with it: a later test (or a repeat of
    // this one) reads the names as they were before.
    void TearDown() override
    {
        clear_stack();
        for (const char* name : {"width", "undefined_here"})
            global_variables.erase(name);
    }

    static Expression* number(double v) { return push_node(new Number(Quantity(v))); }
    static Expression* variable(const char* name) { return make_variable_reference(new std::string(name)); }
};

TEST_F(ConstantProduct, FoldsNumbersAndUnitsIntoTheValueTheStatementWouldCompute)
{
    struct Case {
        double number;
        const char* unit;
        bool divide;
    } const cases[] = {{2.5, "m", false}, {0.1, "kN", false}, {3.0, "ft", false}, {7.0, "s", true}, {1e-3, "MPa", false}};
    for (const Case& c : cases) {
        Expression* folded = c.divide ? make_binary<Divide>(number(c.number), variable(c.unit))
                                      : make_binary<Times>(number(c.number), variable(c.unit));
        ASSERT_NE(folded->numberValue(), nullptr) << c.unit;
        std::unique_ptr<Expression> unfolded(
            c.divide ? static_cast<Expression*>(new Divide(new Number(Quantity(c.number)),
                                                           new VariableReference(c.unit, global_variables)))
                     : new Times(new Number(Quantity(c.number)), new VariableReference(c.unit, global_variables)));
        const Quantity a = folded->value(), b = unfolded->value();
        EXPECT_EQ(a.Getvalue(), b.Getvalue()) << c.unit;
        EXPECT_TRUE(a.Getunit() == b.Getunit()) << c.unit;
        EXPECT_EQ(a.Getunit().GetSymbol(), b.Getunit().GetSymbol()) << c.unit;
        clear_stack();
    }
}

TEST_F(ConstantProduct, LeavesVariablesAndOtherOperationsToTheRun)
{
    global_variables["width"] = Quantity(2.0, global_variables["m"].Getunit()); // a variable of the script
    EXPECT_EQ(make_binary<Times>(number(2.0), variable("width"))->numberValue(), nullptr);
    EXPECT_EQ(make_binary<Times>(variable("undefined_here"), variable("m"))->numberValue(), nullptr);
    EXPECT_EQ(make_binary<Plus>(number(2.0), variable("m"))->numberValue(), nullptr);
    global_variables["width"] = Quantity(5.0);
    EXPECT_EQ(nodes.front()->value().Getvalue(), 10.0) << "read when the statement runs";
}

} // namespace
