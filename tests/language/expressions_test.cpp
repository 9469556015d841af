#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "capture.h"
#include "helpers.h"
#include "language/VESKunits.h"
#include "language/expressions.h"
#include "language/statements.h"
#include "language/zuvexceptions.h"
#include "probe.h"

using namespace VESKunits;


TEST(Expressions, LeavesAndArithmetic)
{
    VariableTable vars{{"x", Quantity(5.0, meters)}, {"km", Quantity(1.0, kilometer)}};
    struct Case {
        Expression* tree;
        char const* printed;
    } const cases[] = {
        {num(2), "2 []"},
        {new ZuvString("text"), "0 []"},
        {new Empty(), "0 []"},
        {new VariableReference("x", vars), "5 [m]"},
        {new VariableReference("km", vars), "1 [km]"},
        {new Plus(new VariableReference("km", vars), new VariableReference("x", vars)), "1005 [m]"},
        {new Minus(num(1), num(3)), "-2 []"},
        {new Times(num(2), new VariableReference("km", vars)), "2000 [m]"},
        {new Divide(new VariableReference("x", vars), num(2, seconds)), "2.5 [m*s^-1]"},
        {new Pow(new VariableReference("x", vars), num(2)), "25 [m^2]"},
        {new ConvertUnits("x", "km", vars), "0.005 [km]"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(str(eval(c.tree)), c.printed);
}

TEST(Expressions, RightOperandRunsFirst)
{
    // x + (x = 5) with x = 1 before: the assignment on the right runs first.
    VariableTable vars{{"x", Quantity(1.0)}};
    auto* tree = new Plus(new VariableReference("x", vars), new Assign("x", num(5), vars, {}));
    EXPECT_DOUBLE_EQ(eval(tree).Getvalue(), 10.0);

    std::string log;
    eval(new Times(new Probe(log, 'L', Quantity(2.0)), new Probe(log, 'R', Quantity(3.0))));
    EXPECT_EQ(log, "RL");
}

// The remainder r = a - n b (n the quotient a / b truncated towards 0) has
// the sign and the unit of the dividend a, and |r| < |b| whatever the size of
// the quotient: each value below is by hand.
TEST(Expressions, ModuloKeepsTheSignAndTheUnitOfTheDividend)
{
    VariableTable vars{{"km", Quantity(1.0, kilometer)}};
    struct Case {
        Expression* tree;
        double value;
        char const* symbol;
    } const cases[] = {
        {new Modulo(num(7), num(3)), 1, ""},
        {new Modulo(num(-7), num(3)), -1, ""},
        {new Modulo(num(7.5), num(2)), 1.5, ""},
        {new Modulo(num(7), num(-3)), 1, ""},
        {new Modulo(num(7), num(0)), 7, ""},
        // written decimals divide as decimals: 7 = 70 x 0.1, 1 m = 100 x 1 cm
        {new Modulo(num(7), num(0.1)), 0, ""},
        {new Modulo(num(1, meters), num(1, centimeter)), 0, "m"},
        // quotients beyond the range of an int: 1e10 = 3333333333 x 3 + 1,
        // 5e9 = 714285714 x 7 + 2, 2^53 = 2^50 x 8 + 0
        {new Modulo(num(1e10), num(3)), 1, ""},
        {new Modulo(num(-1e10), num(3)), -1, ""},
        {new Modulo(num(5e9), num(7)), 2, ""},
        {new Modulo(num(9007199254740992.0), num(8)), 0, ""},
        // a length by a length is a length: 7 m = 3 x 2 m + 1 m
        {new Modulo(num(7, meters), num(2, meters)), 1, "m"},
        {new Modulo(num(10, centimeter), num(3, centimeter)), 0.01, "m"},
        {new Modulo(num(7, meters), num(0, meters)), 7, "m"},
        {new Modulo(num(-7, meters), num(2)), -1, "m"},
        // a bare unit variable counts with its scale: 1 km % 300 m = 100 m
        {new Modulo(new VariableReference("km", vars), num(300, meters)), 100, "m"},
        {new Modulo(num(2.5, kPa), num(1000, Pascal)), 500, "kg*m^-1*s^-2"},
    };
    for (auto const& c : cases) {
        Quantity const q = eval(c.tree);
        EXPECT_NEAR(q.Getvalue(), c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << str(q);
        EXPECT_EQ(q.Getunit().GetSymbol(), c.symbol) << str(q);
    }
}

// A remainder of one unit kind by another has no value: the statement fails
// naming both operands, where it gave a number of the quotient's unit.
TEST(Expressions, ModuloOfTwoUnitKindsFails)
{
    struct Case {
        Expression* tree;
        char const* message;
    } const cases[] = {
        {new Modulo(num(7000, Newton), num(2, meters)), "Math error: 7000 [N] % 2 [m] has no value"},
        {new Modulo(num(7), num(2, meters)), "Math error: 7 [] % 2 [m] has no value"},
    };
    for (auto const& c : cases) {
        try {
            eval(c.tree);
            ADD_FAILURE() << c.message;
        } catch (RunTimeException const& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Expressions, ModuloEvaluatesEachOperandTwice)
{
    std::string log;
    eval(new Modulo(new Probe(log, 'L', Quantity(7.0)), new Probe(log, 'R', Quantity(3.0))));
    EXPECT_EQ(log, "RLLR");
}

TEST(Expressions, MathFunctions)
{
    EXPECT_DOUBLE_EQ(eval(new ZuvMath("sqrt", num(4))).Getvalue(), 2.0);
    EXPECT_NEAR(eval(new ZuvMath("cos", num(M_PI))).Getvalue(), -1.0, 1e-15);
    EXPECT_DOUBLE_EQ(eval(new ZuvMath("log", num(std::exp(2.0)))).Getvalue(), 2.0);
    EXPECT_DOUBLE_EQ(eval(new ZuvMath("log10", num(1000))).Getvalue(), 3.0);
    EXPECT_DOUBLE_EQ(eval(new ZuvMath("floor", num(-2.5))).Getvalue(), -3.0);
    EXPECT_DOUBLE_EQ(eval(new ZuvMath("fabs", num(-2.5))).Getvalue(), 2.5);
    EXPECT_EQ(eval(new ZuvMath("sqrt", num(4))).Getunit().GetSymbol(), "");
    // the edges of the domains
    EXPECT_DOUBLE_EQ(eval(new ZuvMath("sqrt", num(0))).Getvalue(), 0.0);
    EXPECT_DOUBLE_EQ(eval(new ZuvMath("asin", num(1))).Getvalue(), M_PI / 2);
    EXPECT_DOUBLE_EQ(eval(new ZuvMath("acos", num(-1))).Getvalue(), M_PI);
    EXPECT_NEAR(eval(new ZuvMath("log", num(1e-300))).Getvalue(), -300 * std::log(10.0), 1e-12);
    EXPECT_TRUE(std::isfinite(eval(new ZuvMath("exp", num(709))).Getvalue()));
    // a NaN that comes in (none of the language's own values is one) is
    // refused, not taken on
    std::string read;
    EXPECT_THROW(eval(new ZuvMath("sqrt", new Probe(read, 'N', Quantity(std::nan(""))))), RunTimeException);

    // a clone keeps the chosen function
    ZuvMath original("exp", num(0));
    std::unique_ptr<Expression> copy(original.clone());
    EXPECT_DOUBLE_EQ(copy->value().Getvalue(), 1.0);
}

TEST(Expressions, MathErrors)
{
    try {
        eval(new ZuvMath("sin", num(1, meters)));
        FAIL();
    } catch (RunTimeException const& e) {
        EXPECT_STREQ(e.what(), "[ZuvRunTimeError]: Math error: sin() not supported for non-adimensional units.\n");
    }
    int destroyed = 0;
    std::string log;
    try {
        ZuvMath bad("hypot", new Probe(log, 'a', Quantity(1.0), &destroyed));
        FAIL();
    } catch (RunTimeException const& e) {
        EXPECT_STREQ(e.what(), "[ZuvRunTimeError]:  ZUVMATH: Unknown function name hypot(). \n");
    }
    // atan2 is a word of the scanner and no function, of any count.
    try {
        ZuvMath bad("atan2", std::vector<Expression*>{new Probe(log, 'y', Quantity(1.0), &destroyed),
                                                      new Probe(log, 'x', Quantity(1.0), &destroyed)});
        FAIL();
    } catch (RunTimeException const& e) {
        EXPECT_STREQ(e.what(), "[ZuvRunTimeError]:  ZUVMATH: Unknown function name atan2(). \n");
    }
    try {
        ZuvMath bad("sin", std::vector<Expression*>{new Probe(log, 'a', Quantity(1.0), &destroyed),
                                                    new Probe(log, 'b', Quantity(1.0), &destroyed)});
        FAIL();
    } catch (RunTimeException const& e) {
        EXPECT_STREQ(e.what(), "[ZuvRunTimeError]: Math error: sin takes 1 argument, written sin(x); 2 given.\n");
    }
    EXPECT_EQ(destroyed, 5); // the arguments do not leak
    EXPECT_EQ(log, "");
}

// A function of a number outside its domain, and a power without a real
// value, end the statement naming the expression and the value, where they
// gave NaN or an infinity that went on (print showed -nan).
TEST(Expressions, ValuesOutsideTheDomainAreRefused)
{
    VariableTable vars{{"v", Quantity(-4.0)}};
    struct Case {
        Expression* tree;
        char const* message;
    } const cases[] = {
        {new ZuvMath("sqrt", num(-4)), "sqrt(-4) is not a number: sqrt takes no number below 0."},
        {new ZuvMath("sqrt", new VariableReference("v", vars)),
         "sqrt(v) with v = -4 is not a number: sqrt takes no number below 0."},
        {new ZuvMath("log", num(0)), "log(0) is -inf: log takes only numbers above 0."},
        {new ZuvMath("log", num(-1)), "log(-1) is not a number: log takes only numbers above 0."},
        {new ZuvMath("log10", num(-3)), "log10(-3) is not a number: log10 takes only numbers above 0."},
        {new ZuvMath("asin", num(2)), "asin(2) is not a number: asin takes only numbers from -1 to 1."},
        {new ZuvMath("acos", num(-1.5)), "acos(-1.5) is not a number: acos takes only numbers from -1 to 1."},
        {new ZuvMath("exp", num(1000)),
         "exp(1000) is inf: its value passes the largest number a double holds (1.8e308)."},
        {new ZuvMath("cosh", num(-800)),
         "cosh(-800) is inf: its value passes the largest number a double holds (1.8e308)."},
        {new Pow(num(-8), new Divide(num(1), num(4))),
         "(-8)^0.25 is not a number: a number below 0 has no real power of a fraction."},
        {new Pow(num(-2, meters), num(0.5)),
         "(-2)^0.5 is not a number: a number below 0 has no real power of a fraction."},
        {new Pow(num(10), num(400)), "10^400 is inf: its value passes the largest number a double holds (1.8e308)."},
        // 0 to a power below 0 is a division by 0, refused as 1 / 0 is
        {new Pow(num(0), num(-1)), "0^(-1) is inf: 0 raised to a power below 0 is a division by 0, which has no value."},
        {new Pow(num(-0.0), num(-3)),
         "-0^(-3) is -inf: 0 raised to a power below 0 is a division by 0, which has no value."},
        {new Pow(num(0, meters), num(-0.5)),
         "0^(-0.5) is inf: 0 raised to a power below 0 is a division by 0, which has no value."},
    };
    for (auto const& c : cases) {
        try {
            eval(c.tree);
            ADD_FAILURE() << c.message;
        } catch (RunTimeException const& e) {
            EXPECT_EQ(std::string(e.what()), std::string("[ZuvRunTimeError]: Math error: ") + c.message + "\n");
        }
    }
    // powers that have a value
    EXPECT_DOUBLE_EQ(eval(new Pow(num(-8), num(2))).Getvalue(), 64.0);
    EXPECT_DOUBLE_EQ(eval(new Pow(num(-2), num(-1))).Getvalue(), -0.5);
    EXPECT_DOUBLE_EQ(eval(new Pow(num(4), num(0.5))).Getvalue(), 2.0);
    EXPECT_DOUBLE_EQ(eval(new Pow(num(0), num(0))).Getvalue(), 1.0);
    EXPECT_DOUBLE_EQ(eval(new Pow(num(0), num(0.5))).Getvalue(), 0.0);
}

TEST(Expressions, MissingVariable)
{
    VariableTable vars;
    try {
        eval(new VariableReference("q", vars));
        FAIL();
    } catch (std::exception const& e) {
        EXPECT_STREQ(e.what(), "[ZuvRunTimeError]: Variable or function name 'q' not found!");
    }
    EXPECT_TRUE(vars.empty());
}

TEST(Expressions, ConversionExpressesAValueAsAMultipleOfAUnitOfItsKind)
{
    // The unit variables as the scripts have them: ft is 0.3048 in metres,
    // kPa is 1 in a unit of scale 1000.
    VariableTable vars{{"H", Quantity(10.0, meters)},     {"ft", Quantity(0.3048, meters)},
                       {"km", Quantity(1.0, kilometer)},  {"kPa", Quantity(1.0, kPa)},
                       {"p", Quantity(2.0, MPa)},         {"span", Quantity(2.0, meters)},
                       {"Hour", Quantity(3600.0, seconds)}, {"t", Quantity(5400.0, seconds)}};
    struct Case {
        const char* name;
        const char* unit;
        double value;
        double si; // what the result is worth in SI units: never changed by a conversion
    } const cases[] = {
        {"H", "ft", 10.0 / 0.3048, 10.0}, {"H", "km", 0.01, 10.0},       {"p", "kPa", 2000.0, 2e6},
        {"H", "span", 5.0, 10.0},         {"t", "Hour", 1.5, 5400.0},
    };
    for (auto const& c : cases) {
        Quantity const q = eval(new ConvertUnits(c.name, c.unit, vars));
        EXPECT_NEAR(q.Getvalue(), c.value, 1e-12 * c.value) << c.name << " in " << c.unit;
        EXPECT_NEAR(q.SIvalue(), c.si, 1e-12 * c.si) << c.name << " in " << c.unit;
        EXPECT_EQ(q.Getunit().GetSymbol(), c.unit);
    }
    EXPECT_EQ(str(eval(new ConvertUnits("H", "ft", vars))), "32.8084 [ft]");
}

TEST(Expressions, ConversionIntoAnotherKindOrAMissingNameIsRefused)
{
    VariableTable vars{{"H", Quantity(10.0, meters)}, {"kPa", Quantity(1.0, kPa)}, {"none", Quantity(0.0, meters)}};
    struct Case {
        const char* name;
        const char* unit;
        const char* message;
    } const cases[] = {
        {"H", "kPa", "[ZuvRunTimeError]: Unit mismatch: H = 10 [m] cannot be expressed in kPa = 1 [kPa], a unit of "
                     "another kind."},
        {"H", "q", "[ZuvRunTimeError]: Variable or function name 'q' not found!"},
        {"q", "H", "[ZuvRunTimeError]: Variable or function name 'q' not found!"},
        {"H", "none", "[ZuvRunTimeError]: H = 10 [m] cannot be expressed in none = 0 [m]."},
    };
    for (auto const& c : cases) {
        try {
            eval(new ConvertUnits(c.name, c.unit, vars));
            ADD_FAILURE() << c.name << " in " << c.unit << " was not refused";
        } catch (std::exception const& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(vars.count("q"), 0u);
}

TEST(Expressions, ExpressionListRunsBothPartsOrNone)
{
    std::string log;
    Quantity const q =
        eval(new ExpressionList(new Probe(log, 'a', Quantity(1.0)), new Probe(log, 'b', Quantity(2.0))));
    EXPECT_EQ(log, "ab");
    EXPECT_DOUBLE_EQ(q.Getvalue(), 2.0);

    log.clear();
    Quantity const none = eval(new ExpressionList(new Probe(log, 'a', Quantity(1.0)), nullptr));
    EXPECT_EQ(log, "");
    EXPECT_EQ(str(none), "0 []");
}

TEST(Expressions, AListReadsEveryElementLastFirstAndIsItsFirst)
{
    // vector(a, b, c): c, b, then a are read; the value is a's, and a text
    // first stands as a text.
    std::string log;
    auto* list = new ValueList(new Probe(log, 'c', Quantity(3.0)));
    list->prepend(new Probe(log, 'b', Quantity(2.0)));
    list->prepend(new Probe(log, 'a', Quantity(1.0, meters)));
    EXPECT_FALSE(list->readsWithoutEffects()) << "a probe is no number: reading it may do anything";
    std::unique_ptr<Expression> copy(list->clone());
    EXPECT_EQ(str(eval(list)), "1 [m]");
    EXPECT_EQ(log, "cba");
    log.clear();
    EXPECT_EQ(str(copy->value()), "1 [m]");
    EXPECT_EQ(log, "cba");

    auto* numbers = new ValueList(num(2));
    numbers->prepend(num(1));
    EXPECT_TRUE(numbers->readsWithoutEffects());
    EXPECT_EQ(str(eval(numbers)), "1 []");

    auto* text = new ValueList(num(2));
    text->prepend(new ZuvString("t"));
    std::unique_ptr<Expression> sum(new Plus(num(1), text));
    EXPECT_THROW(sum->value(), RunTimeException);
}

TEST(Expressions, ClonesAreDeepAndIndependent)
{
    int destroyed = 0;
    std::string log;
    auto* tree = new Plus(new Probe(log, 'L', Quantity(1.0), &destroyed), new Probe(log, 'R', Quantity(2.0), &destroyed));
    std::unique_ptr<Expression> copy(tree->clone());
    delete tree;
    EXPECT_EQ(destroyed, 2);
    EXPECT_DOUBLE_EQ(copy->value().Getvalue(), 3.0);
    copy.reset();
    EXPECT_EQ(destroyed, 4);
}

// Values that neither add nor compare, and a value that is no number, end
// the statement with a refusal naming them, where they went on as NaN (a
// sum) or as false (a comparison).
TEST(Expressions, TwoUnitKindsAndValuesThatAreNoNumberAreRefused)
{
    std::string read;
    struct Case {
        Expression* tree;
        char const* message;
    } const cases[] = {
        {new Plus(num(2, meters), num(3, seconds)), "Unit mismatch: 2 [m] + 3 [s] adds values of two unit kinds"},
        {new Minus(num(2, meters), num(3)), "Unit mismatch: 2 [m] - 3 [] subtracts values of two unit kinds"},
        {new GreaterThan(num(1, meters), num(1, seconds)),
         "Unit mismatch: 1 [m] > 1 [s] compares values of two unit kinds, which has no answer"},
        {new EqualTo(num(1, Newton), num(1, Pascal)), "Unit mismatch: 1 [N] == 1 [Pa] compares values"},
        {new LogicalAnd(num(1, meters), num(1)), "Unit mismatch: & takes conditions"},
        {new LogicalNot(num(1, meters)), "Unit mismatch: ! takes conditions"},
        // a NaN or an infinity from anywhere is refused where it is used
        {new GreaterThan(new Probe(read, 'n', Quantity(std::nan(""))), num(0)), "is not a number that can be"},
        {new LogicalNot(new Probe(read, 'n', Quantity(std::nan("")))), "is not a number that can be"},
        {new Times(new Probe(read, 'i', Quantity(HUGE_VAL)), num(0)), "is not a number that can be"},
        {new Pow(num(2), num(1, meters)), "Unit mismatch: (2 [])^(1 [m]) has no value: an exponent is a plain number"},
        {new Pow(num(2, meters), num(0.5)), "Unit mismatch: (2 [m])^0.5 has no unit"},
    };
    for (auto const& c : cases) {
        try {
            CoutCapture out;
            eval(c.tree);
            ADD_FAILURE() << c.message;
        } catch (RunTimeException const& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// A power keeps whole powers of kg, m and s up to the round-off of its
// exponent; a conversion takes the value of a whole expression.
TEST(Expressions, PowersAndConversionsOfExpressions)
{
    VariableTable vars{{"m", Quantity(1.0, meters)}, {"cm", Quantity(1.0, centimeter)}};
    EXPECT_EQ(str(eval(new Pow(num(8, SIUnit(1.0, 0, 3, 0)), new Divide(num(1), num(3))))), "2 [m]");
    EXPECT_EQ(str(eval(new Pow(num(4, SIUnit(1.0, 2, -2, 0)), num(0.5)))), "2 [kg*m^-1]");
    EXPECT_EQ(str(eval(new ConvertUnits(new Times(num(2.5), new VariableReference("m", vars)), "cm", vars))),
              "250 [cm]");
}
