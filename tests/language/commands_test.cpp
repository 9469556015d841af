/*
 * Exercises the ZuvDslCaller templates, which read argument expressions, check them against a
 * signature of names and unit checks, and pass plain values to a C++ function. The small functions
 * at the top stand at the far end of that path: they log what reaches them in the shared list
 * received and return fixed values that the tests look for in the caller's result. Refusals are
 * seen as a RunTimeException, as text on std::cout and as an empty list. The Commands fixture
 * empties the list, switches dry_run off around every test and owns the argument expressions
 * handed to keep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "helpers.h"
#include "language/VESKunits.h"
#include "language/ZUVDSLCALLER.h"
#include "probe.h"

using namespace VESKunits;

namespace {
// What the command functions below received.
std::vector<std::string> received;

// The space goes in only once out holds something, so {"1", "2"} gives "1 2" with no leading
// space.
std::string join(std::vector<std::string> const& parts)
{
    std::string out;
    for (auto const& p : parts)
        out += (out.empty() ? "" : " ") + p;
    return out;
}

// The return value differs from those of the other functions here, so a result of 7 can only have
// come from this call.
int takeInt(int a)
{
    received.push_back(std::to_string(a));
    return 7;
}

// A stream writes six significant digits by default, which is why two million is expected as
// "2e+06" and not as 2000000.
int takeDouble(double a)
{
    std::ostringstream os;
    os << a;
    received.push_back(os.str());
    return -1;
}

int takeText(std::string s)
{
    received.push_back(s);
    return 0;
}

// std::to_string writes a double with six decimals, so a depth of 2000 is logged as "2000.000000".
// The bars keep the three arguments of one call apart from the spaces that join puts between
// calls.
int takeThree(int a, double b, std::string c)
{
    received.push_back(std::to_string(a) + "|" + std::to_string(b) + "|" + c);
    return 3;
}

// Returns a Quantity and not a bare number, to show that its unit survives in the caller's result.
Quantity coordinate(int node, int axis)
{
    received.push_back(std::to_string(node) + "," + std::to_string(axis));
    return Quantity(2.5, meters);
}

double currentTime()
{
    received.push_back("time");
    return 1.5;
}

int noArguments()
{
    received.push_back("none");
    return 0;
}

// dry_run is static and so shared by all callers in the process. It is cleared before and after
// each test, because one left at true would stop the functions of later tests from being called.
struct Commands : ::testing::Test {
    void SetUp() override
    {
        received.clear();
        ZuvDslCallerBase::dry_run = false;
    }
    void TearDown() override { ZuvDslCallerBase::dry_run = false; }

    // The statement loop owns argument expressions only through the parser's
    // clean-up; here each test owns them.
    Expression* keep(Expression* e)
    {
        owned.emplace_back(e);
        return e;
    }
    // Freed with the fixture, after the test body has ended and its local callers are gone. An
    // expression may be put here once only, or it would be deleted twice.
    std::vector<std::unique_ptr<Expression>> owned;
};

// A unit check that records which arguments it saw.
std::vector<std::string> checked;
// The log shows how far the checking got; the verdict itself is that of isLength.
bool recordLength(std::string const& name, Quantity const& q)
{
    checked.push_back(name);
    return isLength(name, q);
}
} // namespace

// An int parameter takes a whole number (within round-off of one: 0.3 / 0.1
// is 3); a fraction is refused, naming the argument, where it was truncated
// (simulate 2.5 steps ran 2).
TEST_F(Commands, IntegerArgumentsTakeWholeNumbersOnly)
{
    // In doubles 0.3 / 0.1 gives 2.9999999999999996, and the last case lies 1e-13 from -3. Both
    // must be rounded: truncation would pass 2 and -2. The other cases include the two ends of the
    // int range.
    struct Case {
        Expression* given;
        char const* passed;
    } const cases[] = {{num(2), "2"},
                       {num(-2), "-2"},
                       {num(0), "0"},
                       {num(2147483647.0), "2147483647"},
                       {num(-2147483648.0), "-2147483648"},
                       {new Divide(num(0.3), num(0.1)), "3"},
                       {num(-2.9999999999999), "-3"}};
    for (auto const& c : cases) {
        // The list outlives each pass of the loop, so without this the comparison below would see
        // the numbers of earlier cases too.
        received.clear();
        ZuvDslCaller1<int, int> cmd(&takeInt, {keep(c.given)}, {{"tag", &isAdimensional}}, "take_int");
        EXPECT_EQ(str(cmd.value()), "7 []");
        EXPECT_EQ(join(received), c.passed);
    }
    // The value is written to the digits that tell it from the whole number
    // beside it: 1.000001 was written "1", a whole number refused as not one.
    struct Refused {
        // The number is paired with its expected spelling in the message, which has to keep the
        // digits that make it a fraction: 1e6 + 0.5 must appear as "1000000.5", where six digits
        // would show 1e+06.
        double given;
        char const* written;
    } const fractions[] = {{2.5, "2.5"},         {2.7, "2.7"},
                           {-0.5, "-0.5"},       {1e-6, "1e-06"},
                           {1.000001, "1.000001"}, {1e6 + 0.5, "1000000.5"},
                           {600000000.5, "600000000.5"}, {-600000000.5, "-600000000.5"}};
    for (Refused const& c : fractions) {
        received.clear();
        ZuvDslCaller1<int, int> cmd(&takeInt, {keep(num(c.given))}, {{"nsteps", &isAdimensional}}, "take_int");
        // Must exist before value() runs, since the message goes to std::cout and the exception
        // does not carry the argument's name.
        CoutCapture out;
        EXPECT_THROW(cmd.value(), RunTimeException) << c.written;
        EXPECT_TRUE(received.empty()) << c.written;
        EXPECT_NE(out.text().find(std::string("Error: nsteps = ") + c.written +
                                  " is not a whole number: give a whole number there."),
                  std::string::npos)
            << out.text();
    }
    // A value that rounds to a whole number no int holds is out of range,
    // though the value itself lies within it; the message names the argument.
    Refused const outOfRange[] = {{2147483647.7, "2147483647.7"},
                                  {-2147483648.7, "-2147483648.7"},
                                  {2147483648.0, "2147483648"},
                                  {-2147483649.0, "-2147483649"}};
    // Rounding comes before the range test: 2147483647.7 becomes 2147483648, one more than the
    // largest int, so it gets the range message and not the one about fractions.
    for (Refused const& c : outOfRange) {
        received.clear();
        ZuvDslCaller1<int, int> cmd(&takeInt, {keep(num(c.given))}, {{"nsteps", &isAdimensional}}, "take_int");
        CoutCapture out;
        EXPECT_THROW(cmd.value(), RunTimeException) << c.written;
        EXPECT_TRUE(received.empty()) << c.written;
        EXPECT_NE(out.text().find(std::string("Error: nsteps = ") + c.written +
                                  " cannot be taken as a whole number: give one from -2147483648 to 2147483647 there."),
                  std::string::npos)
            << out.text();
    }
}

// The function sees a bare double, so the unit has to be resolved before the call: 10 kN arrives
// as 10000. Converting p to kPa changes only how the quantity is expressed, and 2 MPa still
// arrives as 2e+06.
TEST_F(Commands, DoubleArgumentsArriveInSIUnits)
{
    VariableTable vars{{"kN", Quantity(1.0, kN)},
                       {"kPa", Quantity(1.0, kPa)},
                       {"MPa", Quantity(1.0, MPa)},
                       {"km", Quantity(1.0, kilometer)},
                       {"p", Quantity(2.0, MPa)}};
    struct Case {
        Expression* argument;
        UnitChecker check;
        char const* passed;
    } const cases[] = {
        {new VariableReference("kN", vars), &isForce, "1000"},
        {new Times(num(1), new VariableReference("kN", vars)), &isForce, "1000"},
        {new Times(num(10), new VariableReference("kN", vars)), &isForce, "10000"},
        {new VariableReference("km", vars), &isLength, "1000"},
        {new ConvertUnits("p", "kPa", vars), &isPressure, "2e+06"},
        {new VariableReference("MPa", vars), &isPressure, "1e+06"},
        {num(0.25), &isAdimensional, "0.25"},
    };
    for (auto const& c : cases) {
        received.clear();
        ZuvDslCaller1<double, int> cmd(&takeDouble, {keep(c.argument)}, {{"value", c.check}}, "take_double");
        EXPECT_EQ(str(cmd.value()), "-1 []");
        EXPECT_EQ(join(received), c.passed);
    }
}

TEST_F(Commands, ArgumentsOfMixedTypesArriveInOrder)
{
    // The last template argument is the function's return type; those before it are its parameters
    // in order. The signature has an entry for the text as well, because its length has to match.
    ZuvDslCaller3<int, double, std::string, int> cmd(
        &takeThree, {keep(num(4)), keep(num(2, kilometer)), keep(new ZuvString("soil"))},
        {{"tag", &isAdimensional}, {"depth", &isLength}, {"name", &isAdimensional}}, "take_three");
    EXPECT_EQ(cmd.name, "take_three");
    EXPECT_EQ(str(cmd.value()), "3 []");
    EXPECT_EQ(join(received), "4|2000.000000|soil");
}

TEST_F(Commands, ResultKeepsTheUnitOfAReturnedQuantityOnly)
{
    ZuvDslCaller2<int, int, Quantity> coord(&coordinate, {keep(num(3)), keep(num(2))},
                                            {{"node", &isAdimensional}, {"coordinate", &isAdimensional}},
                                            "get_nodal_coordinate");
    // Before the first run the result is a plain zero without a unit; value() then replaces it
    // with what the function returned.
    EXPECT_EQ(str(coord.result), "0 []");
    EXPECT_EQ(str(coord.value()), "2.5 [m]");
    EXPECT_EQ(join(received), "3,2");

    ZuvDslCaller0<double> time(&currentTime, {}, {}, "query_domain_current_time");
    EXPECT_EQ(str(time.value()), "1.5 []");
}

TEST_F(Commands, FailingUnitCheckStopsAtTheFirstRefusal)
{
    // The fixture clears received but not this list, so the test has to do it.
    checked.clear();
    ZuvDslCaller3<int, double, std::string, int> cmd(
        &takeThree, {keep(num(1, meters)), keep(num(2, seconds)), keep(new ZuvString("soil"))},
        {{"a", &recordLength}, {"b", &recordLength}, {"c", &recordLength}}, "take_three");
    // A recognisable value set beforehand, to show that a refused run leaves the result alone
    // instead of zeroing it.
    cmd.result = Quantity(42.0);
    CoutCapture out;
    try {
        cmd.value();
        FAIL();
    } catch (std::exception const& e) {
        EXPECT_STREQ(e.what(), "[ZuvRunTimeError]:  Argument error.");
    }
    // Seconds are no length, so b is refused; c is not checked after that, and the function is not
    // called.
    EXPECT_EQ(join(checked), "a b");
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(str(cmd.result), "42 []"); // the earlier result stays
    EXPECT_NE(out.text().find("     Error: b should have unit of Length i.e. [m]"), std::string::npos);
}

TEST_F(Commands, NotANumberOrAnOutOfRangeIntegerIsAnArgumentError)
{
    // No expression of the language gives a NaN (a sum of two kinds is
    // refused); one that came from elsewhere is still refused here.
    std::string read;
    // The probe carries metres and the signature asks for a length, so the unit check has nothing
    // to object to: the refusal has to come from the value not being a number.
    auto nanSum = [&] { return keep(new Probe(read, 'n', Quantity(std::nan(""), meters))); };
    // Each entry builds its own caller, so the four refusals do not affect one another. The last
    // two are whole numbers beyond the int range, 1e10 above it and -3e9 below it.
    std::vector<std::function<void()>> runs = {
        [&] {
            ZuvDslCaller1<double, int> cmd(&takeDouble, {nanSum()}, {{"x", &isLength}}, "take_double");
            cmd.value();
        },
        [&] {
            ZuvDslCaller1<int, int> cmd(&takeInt, {nanSum()}, {{"tag", &isLength}}, "take_int");
            cmd.value();
        },
        [&] {
            ZuvDslCaller1<int, int> cmd(&takeInt, {keep(num(1e10))}, {{"tag", &isAdimensional}}, "take_int");
            cmd.value();
        },
        [&] {
            ZuvDslCaller1<int, int> cmd(&takeInt, {keep(num(-3e9))}, {{"tag", &isAdimensional}}, "take_int");
            cmd.value();
        },
    };
    for (auto const& run : runs) {
        // Keeps the error messages out of the test output; here only the exception counts.
        CoutCapture out;
        try {
            run();
            ADD_FAILURE() << "no argument error";
        } catch (RunTimeException const& e) {
            EXPECT_STREQ(e.what(), "[ZuvRunTimeError]:  Argument error.");
        }
    }
    EXPECT_TRUE(received.empty());
}

// The number 5 has no unit and so fits the unit check. What is refused is its kind: a text
// parameter needs a ZuvString.
TEST_F(Commands, TextParameterGivenANumberIsAnArgumentError)
{
    ZuvDslCaller1<std::string, int> cmd(&takeText, {keep(num(5))}, {{"name", &isAdimensional}}, "take_text");
    CoutCapture out;
    EXPECT_THROW(cmd.value(), RunTimeException);
    std::string const indent(38, ' ');
    // Compared as a whole, line breaks and indentation included, so any change to the wording of
    // this message must be made here too.
    EXPECT_EQ(out.text(), "ZUVDSLCALLER.h : getTheArgument(it) : very odd condition.\n" + indent +
                              "Did you specify a string template parameter and passed something else?\n" + indent +
                              "Are you missing a string?\n" + indent + "Who am I?\n");
    EXPECT_TRUE(received.empty()) << "the command is not called with a placeholder text";
}

// The constructors accept these lists, and the mismatch is reported when value() runs. In the
// first caller the signature is shorter than the argument list. In the second the two agree with
// each other, one entry each, but the function takes two parameters.
TEST_F(Commands, ListsOfTheWrongLengthAreRefused)
{
    CoutCapture out;
    ZuvDslCaller1<int, int> noCheck(&takeInt, {keep(num(1))}, {}, "take_int");
    EXPECT_THROW(noCheck.value(), RunTimeException);
    ZuvDslCaller2<int, int, Quantity> tooFew(&coordinate, {keep(num(1))}, {{"node", &isAdimensional}},
                                             "get_nodal_coordinate");
    EXPECT_THROW(tooFew.value(), RunTimeException);
    EXPECT_TRUE(received.empty());
}

// Two empty lists are the right length for a function without parameters, so this is not refused
// as the lists in the test above are.
TEST_F(Commands, WithoutParametersTheFunctionIsCalledDirectly)
{
    ZuvDslCaller0<int> cmd(&noArguments, {}, {}, "wipe_model");
    EXPECT_EQ(str(cmd.value()), "0 []");
    EXPECT_EQ(join(received), "none");
}

// The argument in metres would fail its unit check in a normal run. Here it must bring neither an
// exception nor a message, and the result stays at its initial zero.
TEST_F(Commands, DryRunCallsNothingAndChecksNothing)
{
    ZuvDslCallerBase::dry_run = true;
    ZuvDslCaller1<int, int> wrongUnit(&takeInt, {keep(num(1, meters))}, {{"tag", &isAdimensional}}, "take_int");
    ZuvDslCaller0<double> time(&currentTime, {}, {}, "query_domain_current_time");
    CoutCapture out;
    EXPECT_EQ(str(wrongUnit.value()), "0 []");
    // a query inside an expression yields 0
    Plus sum(num(1), new ZuvDslCaller0<double>(time));
    // 1 + 0: had currentTime been called, the sum would be 2.5.
    EXPECT_EQ(str(sum.value()), "1 []");
    EXPECT_EQ(out.text(), "");
    EXPECT_TRUE(received.empty());
}

// Copies hold the same argument pointers and delete none of them. The counter passed to the probe
// shows this: it must still be 0 after the original and then the copy are gone, because shared
// alone owns the probe.
TEST_F(Commands, ClonesShareTheirArgumentsWithoutOwningThem)
{
    int destroyed = 0;
    std::string log;
    // Owned here, after the counter and the log it writes to on destruction.
    std::unique_ptr<Expression> shared(new Probe(log, 'a', Quantity(4.0), &destroyed));
    auto* original = new ZuvDslCaller1<int, int>(&takeInt, {shared.get()}, {{"tag", &isAdimensional}}, "take_int");
    std::unique_ptr<Expression> copy(original->clone());
    delete original;
    EXPECT_EQ(destroyed, 0);
    // Run after the original has been deleted, so the copy must not depend on it for the function,
    // the argument or the signature.
    EXPECT_EQ(str(copy->value()), "7 []");
    copy.reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(join(received), "4");
    // each run reads the argument once, for the call and for its check
    EXPECT_EQ(log, "a");
}

TEST_F(Commands, EachArgumentIsReadOncePerRunWhateverItDoesWhenRead)
{
    // An argument that does something when read (n += 1) does it once per
    // run: the function takes the value the unit check passed.
    VariableTable vars{{"n", Quantity(0.0)}};
    std::string log;
    ZuvDslCaller3<int, double, std::string, int> cmd(
        &takeThree,
        {keep(new Assign("n", new Plus(new VariableReference("n", vars), num(1)), vars, {})),
         keep(new Probe(log, 'b', Quantity(2.0, meters))), keep(new ZuvString("soil"))},
        {{"a", &isAdimensional}, {"b", &isLength}, {"c", &isAdimensional}}, "take_three");
    for (int run = 1; run <= 3; ++run)
        cmd.value();
    // Reading the argument once for the check and again for the call would raise n twice per run
    // and pass 2, 4 and 6.
    EXPECT_EQ(join(received), "1|2.000000|soil 2|2.000000|soil 3|2.000000|soil");
    EXPECT_EQ(str(vars.at("n")), "3 []");
    EXPECT_EQ(log, "bbb");
}

// The argument has to be evaluated anew on each pass, not fixed when the caller is built. The
// variable starts at 0 and is raised before the command in the body, so the command sees 1, 2 and
// 3, and the loop ends once it has reached 3. The value of the loop is that of its last command,
// 7.
TEST_F(Commands, ACommandInALoopSeesTheLoopVariableEachPass)
{
    VariableTable vars{{"i", Quantity(0.0)}};
    auto* cmd = new ZuvDslCaller1<int, int>(&takeInt, {keep(new VariableReference("i", vars))},
                                            {{"tag", &isAdimensional}}, "take_int");
    auto* body = new ExpressionList(new Assign("i", new Plus(new VariableReference("i", vars), num(1)), vars, {}), cmd);
    WhileStatement loop(body, dynamic_cast<Comparison*>(makeComparison(2, new VariableReference("i", vars), num(3))));
    EXPECT_EQ(str(loop.value()), "7 []");
    EXPECT_EQ(join(received), "1 2 3");
}

namespace {
// Weights 1 to 30 go to the ints and 31 to 39 to the doubles. With argument k holding the value k,
// exchanging arguments i and j lowers the total by (i - j) squared: for the first two, 1 + 4
// becomes 2 + 2. The products are summed as long and narrowed once at the end.
int sum39(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9, int a10, int a11, int a12, int a13,
          int a14, int a15, int a16, int a17, int a18, int a19, int a20, int a21, int a22, int a23, int a24, int a25,
          int a26, int a27, int a28, int a29, int a30, double d1, double d2, double d3, double d4, double d5,
          double d6, double d7, double d8, double d9)
{
    // Weighted so that any swap of two arguments changes the result.
    int const ints[] = {a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10, a11, a12, a13, a14, a15,
                        a16, a17, a18, a19, a20, a21, a22, a23, a24, a25, a26, a27, a28, a29, a30};
    double const doubles[] = {d1, d2, d3, d4, d5, d6, d7, d8, d9};
    long total = 0;
    for (int k = 0; k < 30; ++k)
        total += static_cast<long>(k + 1) * ints[k];
    for (int k = 0; k < 9; ++k)
        total += static_cast<long>(k + 31) * static_cast<long>(doubles[k]);
    return static_cast<int>(total);
}
} // namespace

// Argument k holds the value k and has weight k in sum39, so the expected total is the sum of the
// squares from 1 to 39, which is 20540.
TEST_F(Commands, ThirtyNineArgumentsInParameterOrder)
{
    std::vector<Expression*> args;
    Signature sig;
    long expected = 0;
    for (int k = 0; k < 39; ++k) {
        args.push_back(keep(num(k + 1)));
        sig.push_back({"arg" + std::to_string(k + 1), &isAdimensional});
        expected += static_cast<long>(k + 1) * (k + 1);
    }
    // Thirty int and nine double parameters, then the return type. This order has to follow the
    // parameter list of sum39.
    ZuvDslCaller39<int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int, int,
                   int, int, int, int, int, int, int, int, int, int, double, double, double, double, double, double,
                   double, double, double, int>
        cmd(&sum39, args, sig, "add_element_brick_27node_up_variable_number_of_gauss_points");
    EXPECT_EQ(cmd.arguments.size(), 39u);
    EXPECT_EQ(cmd.signature.size(), 39u);
    // Exact equality is sound here, because a whole number of this size is held by a double
    // without rounding.
    EXPECT_EQ(cmd.value().Getvalue(), static_cast<double>(expected));
}
