#pragma once
// The admissible range of every parameter of the statements that make
// materials, sections, fibres, contact laws and the other elements with
// constants, damping, random variables and fields, the loads that follow a
// time series and wave fields: one
// table (parameter_range_table.cpp), keyed by the command
// function that the statement binds and, within it, by the parameter's name
// in the statement. A command reads its entry before it makes anything and
// refuses the first value outside its range, naming the statement, the
// parameter, the value with its unit, the range and why it holds:
//
//     Error: (add material type DruckerPrager) Material 3: druckerprager_k must lie between 0 and 3, both
//     excluded (druckerprager_k = 3.5): the cone q = druckerprager_k p ...; the material is not made.
//
// The parameters of an entry stand in the command function's order after the
// object's own number, every one of them: a tag, a text or a value that
// takes every real number is declared too, so that the table says of every
// parameter what it admits (a test walks the statements of the language and
// the table together). Rules a single range cannot say (a bound that is a
// formula of several constants, a start inside a yield surface) stay with the
// command or the model that makes the object, and name the parameter too.
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace parameter_ranges {

// What a parameter admits.
enum class Kind : unsigned char {
    Number,  // a real number within the bounds
    Whole,   // a whole number within the bounds (a count, a choice among numbered options)
    List,    // a text holding a list of numbers (blanks or commas between them), each within the bounds
    Tag,     // the number of another object of the model, which the command looks up
    Text,    // a file name or a word, which the command reads
    Any,     // every real number: a coordinate, a direction, a mean; `why` says why
};

// The values of a statement's parameters by their names, as a bound that
// is a formula of them reads them (NaN for a name the statement lacks).
using Named = double (*)(const void* values, const char* name);

// A bound computed from several parameters of the statement (the elastic
// shear modulus from E and nu, say): `value` reads them through `of`, `text`
// writes the formula as the refusal shows it, and `where` (or null) what its
// symbols stand for, shown after its value: "-3 G (-2.3e+11 Pa, G = ...)".
struct Formula {
    double (*value)(Named of, const void* values);
    const char* text;
    const char* where = nullptr;
};

// One end of a range: none, or a number, another parameter of the statement
// (by its name) or a formula of its parameters, with or without the end
// itself.
struct Bound {
    enum Kind : unsigned char { None, Open, Closed } kind = None;
    double value = 0.0;
    const char* parameter = nullptr;
    Formula formula = {nullptr, nullptr, nullptr};
    // Whether the end depends on other parameters of the statement.
    constexpr bool relative() const { return parameter != nullptr || formula.value != nullptr; }
};

// How the entries of a list follow each other.
enum class Order : unsigned char { None, Rising, NotFalling, NotRising };

struct Rule {
    Kind kind = Kind::Number;
    const char* unit = "";  // the SI unit the command receives the value in (" Pa"), for the messages
    Bound low, high;
    const char* why = nullptr;  // why the range holds (the model's equation), or what to give
    Order order = Order::None;  // a list's order
    double first = std::numeric_limits<double>::quiet_NaN();  // a list's first entry, where it is fixed
    // What a value outside the range may have been meant as ("35 degrees
    // are 0.61 radians"), or "" where it says nothing of it.
    std::string (*advice)(double value) = nullptr;
    // Where the model reads the number otherwise than the unit it is asked
    // in says (a rate asked in Pa that enters as a plain number): what the
    // model takes it for, as the statement's page says. Null where the
    // number is read in its unit.
    const char* reads = nullptr;
    // For a number read otherwise: the warning of a value within the range
    // that the model's reading turns into what no soil does within a small
    // strain (a stress typed for a plain rate), or "" where the value is
    // one the reading means. It gets the value and the statement's values
    // by name.
    std::string (*caution)(double value, Named of, const void* values) = nullptr;
    // An angle the statement reads in degrees: a value that is a whole
    // number of degrees written in radians (90*pi/180, which it reads as
    // 1.57 degrees) is warned of at the statement.
    bool degrees = false;

    // Builders: number(" Pa").above(0).because("...").
    constexpr Rule above(double v) const { return withLow({Bound::Open, v, nullptr}); }
    constexpr Rule atLeast(double v) const { return withLow({Bound::Closed, v, nullptr}); }
    constexpr Rule below(double v) const { return withHigh({Bound::Open, v, nullptr}); }
    constexpr Rule atMost(double v) const { return withHigh({Bound::Closed, v, nullptr}); }
    // A bound that is another parameter of the statement: below(the("kappa")).
    struct Other {
        const char* name;
    };
    constexpr Rule above(Other p) const { return withLow({Bound::Open, 0.0, p.name}); }
    constexpr Rule atLeast(Other p) const { return withLow({Bound::Closed, 0.0, p.name}); }
    constexpr Rule below(Other p) const { return withHigh({Bound::Open, 0.0, p.name}); }
    constexpr Rule atMost(Other p) const { return withHigh({Bound::Closed, 0.0, p.name}); }
    // A bound that is a formula of the statement's parameters.
    constexpr Rule above(Formula f) const { return withLow({Bound::Open, 0.0, nullptr, f}); }
    constexpr Rule below(Formula f) const { return withHigh({Bound::Open, 0.0, nullptr, f}); }
    constexpr Rule because(const char* text) const {
        Rule r = *this;
        r.why = text;
        return r;
    }
    constexpr Rule rising() const {
        Rule r = *this;
        r.order = Order::Rising;
        return r;
    }
    constexpr Rule notFalling() const {
        Rule r = *this;
        r.order = Order::NotFalling;
        return r;
    }
    constexpr Rule notRising() const {
        Rule r = *this;
        r.order = Order::NotRising;
        return r;
    }
    constexpr Rule readAs(const char* what,
                          std::string (*warn)(double, Named, const void*) = nullptr) const {
        Rule r = *this;
        r.reads = what;
        r.caution = warn;
        return r;
    }
    constexpr Rule inDegrees() const {
        Rule r = *this;
        r.degrees = true;
        return r;
    }
    constexpr Rule startingAt(double v) const {
        Rule r = *this;
        r.first = v;
        return r;
    }

private:
    constexpr Rule withLow(Bound b) const {
        Rule r = *this;
        r.low = b;
        return r;
    }
    constexpr Rule withHigh(Bound b) const {
        Rule r = *this;
        r.high = b;
        return r;
    }
};

constexpr Rule::Other the(const char* parameter) { return {parameter}; }

constexpr Rule ruleOf(Kind kind, const char* unit = "") {
    Rule r;
    r.kind = kind;
    r.unit = unit;
    return r;
}
constexpr Rule number(const char* unit = "") { return ruleOf(Kind::Number, unit); }
constexpr Rule whole() { return ruleOf(Kind::Whole); }
// A list of plain numbers (each scaled by a unit the statement gives apart).
constexpr Rule list() { return ruleOf(Kind::List); }
constexpr Rule tag() { return ruleOf(Kind::Tag); }
constexpr Rule text() { return ruleOf(Kind::Text); }
// Every real number admitted; `why` is required and says why.
constexpr Rule any(const char* why, const char* unit = "") { return ruleOf(Kind::Any, unit).because(why); }

struct Parameter {
    const char* name;  // as the statement names it
    Rule rule;
};

// The parameters of the statements of one or more command functions (in the
// functions' parameter order after the object's number). `maker` is the
// registered class of a material made through its statement maker
// (add_material_of_class), which finds the entry by it.
struct Statement {
    std::vector<const char*> functions;
    const char* maker = nullptr;
    std::vector<Parameter> parameters;
    // The type word of the statement of a class the table names by its
    // maker alone (a contact class: "StressBasedHardContact_ElPPlShear").
    const char* type = nullptr;
};

// The whole table.
const std::vector<Statement>& statements();
// The entry of a command function, or of a maker's class; null when none.
const Statement* of_function(std::string_view function);
const Statement* of_maker(std::string_view className);
// The entry of a command function of two forms that takes `count` values
// (or its only one); null when none.
const Statement* of_function(std::string_view function, std::size_t count);

// A value a command was given: a number or a text.
struct Given {
    Given(double v) : number(v) {}
    Given(int v) : number(v) {}
    Given(const std::string& t) : text(t), isText(true) {}
    Given(const char* t) : text(t), isText(true) {}
    double number = 0.0;
    std::string_view text;
    bool isText = false;
};

// The first value outside its range, as "name must ... (name = value unit)",
// or "" when every value lies in its range. `values` follow the entry's
// parameters; a count that differs from theirs is a fault of the program,
// told as such.
std::string fault(const Statement& statement, const Given* values, std::size_t count);
std::string fault(const Statement& statement, std::initializer_list<Given> values);
// The same for the entry of `function` that takes as many values (an entry
// that does not exist is a fault of the program, told as such).
std::string fault_of(std::string_view function, std::initializer_list<Given> values);
std::string fault_of(std::string_view function, const Given* values, std::size_t count);

// The warnings of the values that lie in their ranges but that their
// model reads into what no soil does (the cautions of their rules), or
// that look like an angle in radians given to an angle read in degrees,
// each as "name = value unit ...", in the entry's order; none when every
// value reads as meant. `values` follow the entry's parameters.
std::vector<std::string> cautions(const Statement& statement, const Given* values, std::size_t count);

// The value of a bound for the statement's values by name (`of`), NaN
// where a parameter it names is missing; a bound of no end gives NaN.
double bound_value(const Bound& bound, Named of, const void* values);

// A list's numbers, or why its text is not a list of numbers.
bool read_list(std::string_view text, std::vector<double>& numbers, std::string& why);

// Why an angle read in degrees of this value looks like one in radians
// (nonzero, below 2 pi in size, not a whole number, and within round-off of
// a whole number of degrees once taken as radians: 90*pi/180), or "" where
// it does not.
std::string radians_for_degrees(double value);

// How many refusals the table gave (the walk of the statements counts them).
long refusals();

}  // namespace parameter_ranges

// The refusal of a command whose values break their ranges: prints
// "Error: (label) Noun N: fault; the noun is not made." and answers false,
// or answers true when `fault` is empty.
bool ranges_hold(const char* label, const char* noun, int number, const std::string& fault);
// The same for the values of the entry of `function`, and where they hold,
// the warnings of those that read otherwise than meant (cautions above),
// each printed once as "WARNING: (label) Noun N: ...".
bool ranges_hold(const char* label, const char* noun, int number, std::string_view function,
                 std::initializer_list<parameter_ranges::Given> values);
