/*
 * Checks the values given for a statement against the ranges its table entry declares and words
 * the refusals and warnings. A caller usually enters through ranges_hold, which looks up the entry
 * by function name, has fault test the values and prints what comes back. An empty string means
 * "no fault" throughout, and the first fault found ends the check. Bounds may be plain numbers,
 * other parameters or formulas over them, so they are resolved through a lookup by name into the
 * same set of values. Refusals are tallied in one counter shared by the whole namespace.
 */
#include "commands/parameter_ranges.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <numbers>
#include <sstream>

namespace parameter_ranges {

namespace {

// Goes up by one for each non-empty text that fault or fault_of hands back, whether the values or
// the table caused it; cautions leave it alone.
long refusalCount = 0;

// Numbers are written as the error stream writes them.
std::ostringstream stream() {
    // A separate stream lets callers raise the precision for one number without disturbing
    // std::cerr. The settings are read at each call, so a later change to std::cerr shows in later
    // messages.
    std::ostringstream s;
    s.flags(std::cerr.flags());
    s.precision(std::cerr.precision());
    return s;
}

// The value v as the error stream writes it, with more significant digits
// where that text would read as one of the bounds it is held against (a
// value of 1.0000001 refused by a bound of 1 is not written as 1): the
// fewest digits, up to the 17 that tell any two numbers apart, whose text
// differs from each bound.
std::string distinctText(double v, std::initializer_list<double> bounds) {
    // With precision 6, 1.0000001 against a bound of 1 prints as "1" at six and seven digits, both
    // of which read back as the bound; eight digits give "1.0000001" and end the loop. A value
    // exactly on an excluded bound keeps its short text, since v != b is false. An absent bound
    // arrives as NaN, compares equal to nothing and so never asks for more digits.
    std::ostringstream s = stream();
    const std::streamsize start = s.precision() > 0 ? s.precision() : 6;
    for (std::streamsize digits = start;; ++digits) {
        s.str({});
        s.precision(digits);
        s << v;
        if (digits >= 17 || !std::isfinite(v)) return s.str();
        const double read = std::strtod(s.str().c_str(), nullptr);
        bool onBound = false;
        for (double b : bounds) onBound = onBound || (read == b && v != b);
        if (!onBound) return s.str();
    }
}

// Ties the given values to their names: values[i] belongs to statement.parameters[i]. Nothing is
// copied and no length is kept, so the count must be checked before one is built, and both sources
// must outlive it.
struct Values {
    const Statement& statement;
    const Given* values;

    // The value of the parameter named `name`; NaN when the entry has none.
    double of(const char* name) const {
        for (std::size_t i = 0; i < statement.parameters.size(); ++i)
            if (std::string_view(statement.parameters[i].name) == name) return values[i].number;
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Has the plain function signature that bound formulas and caution functions take; self must
    // point to a Values.
    static double named(const void* self, const char* name) { return static_cast<const Values*>(self)->of(name); }
    double at(const Bound& b) const { return bound_value(b, &Values::named, this); }
    // A bound in the unit of the value it bounds.
    std::string text(const Bound& b, const char* unit) const {
        // A relative bound is shown with its source and its current value, as in "t (2 mm)" for a
        // parameter t with the unit " mm". The unit follows the number directly, so any blank
        // between them has to come from the unit itself. A literal zero is written without a unit.
        std::ostringstream s = stream();
        if (b.parameter != nullptr)
            s << b.parameter << " (" << of(b.parameter) << unit << ")";
        else if (b.formula.value != nullptr)
            s << b.formula.text << " (" << at(b) << unit << (b.formula.where != nullptr ? ", " : "")
              << (b.formula.where != nullptr ? b.formula.where : "") << ")";
        else
            s << b.value << (b.value != 0.0 ? unit : "");
        return s.str();
    }
};

// The bounds that are another parameter count in the second pass only: each
// value is first held to its own numbers, so that a value out of its own
// range is named as such before another value is held against it.
bool counts(const Bound& b, bool relations) { return b.kind != Bound::None && (relations || !b.relative()); }
// A bound that does not count holds for any value. Once it counts, a NaN on either side makes the
// comparison false, so an unresolved bound refuses the value instead of letting it through.
bool holdsLow(const Bound& b, double bound, double v, bool relations) {
    return !counts(b, relations) || (b.kind == Bound::Open ? v > bound : v >= bound);
}
bool holdsHigh(const Bound& b, double bound, double v, bool relations) {
    return !counts(b, relations) || (b.kind == Bound::Open ? v < bound : v <= bound);
}

// "must be positive", "must lie between -1 and 0.5, both excluded", ...
std::string rangeText(const Rule& rule, const Values& values) {
    const Bound& lo = rule.low;
    const Bound& hi = rule.high;
    // The short wordings for zero are for literal bounds only. A parameter or formula that happens
    // to come to 0 is still named, so the reader sees where the limit comes from.
    const bool zeroLow = !lo.relative() && lo.value == 0.0;
    const bool zeroHigh = !hi.relative() && hi.value == 0.0;
    if (lo.kind != Bound::None && hi.kind != Bound::None) {
        const std::string a = values.text(lo, rule.unit), b = values.text(hi, rule.unit);
        if (lo.kind == Bound::Open && hi.kind == Bound::Open) return "must lie between " + a + " and " + b + ", both excluded";
        if (lo.kind == Bound::Closed && hi.kind == Bound::Closed) return "must lie from " + a + " to " + b;
        // The kinds differ from here on, so a closed low bound implies an open high one, and the
        // last line covers the reverse.
        if (lo.kind == Bound::Closed) return "must be at least " + a + " and below " + b;
        return "must be above " + a + " and at most " + b;
    }
    if (lo.kind == Bound::Open) return zeroLow ? "must be positive" : "must be above " + values.text(lo, rule.unit);
    if (lo.kind == Bound::Closed) return zeroLow ? "must not be negative" : "must be at least " + values.text(lo, rule.unit);
    if (hi.kind == Bound::Open) return zeroHigh ? "must be negative" : "must be below " + values.text(hi, rule.unit);
    if (hi.kind == Bound::Closed) return zeroHigh ? "must not be positive" : "must be at most " + values.text(hi, rule.unit);
    return {};
}

std::string numberFault(const Parameter& p, double v, const Values& values, bool relations) {
    const Rule& rule = p.rule;
    std::string what;
    // Wholeness is tested before the range, so 2.5 under "at least 3" is first reported as not
    // whole. The bounds are resolved as arguments even in passes where they do not count, so a
    // formula also runs on values that have not been checked yet and has to cope with them.
    if (rule.kind == Kind::Whole && !(std::isfinite(v) && v == std::floor(v)))
        what = "must be a whole number";
    else if (!std::isfinite(v) || !holdsLow(rule.low, values.at(rule.low), v, relations) ||
             !holdsHigh(rule.high, values.at(rule.high), v, relations))
        what = rangeText(rule, values);
    if (what.empty()) return {};
    // The parameter, its range and its value first, then why the range
    // holds and what the value may have been meant as.
    std::ostringstream s = stream();
    s << p.name << " " << what << " (" << p.name << " = "
      << distinctText(v, {values.at(rule.low), values.at(rule.high)}) << rule.unit << ")";
    if (rule.why != nullptr && *rule.why != '\0') s << ": " << rule.why;
    // The advice function is asked only about a value already refused; an empty answer adds
    // nothing.
    if (rule.advice != nullptr)
        if (const std::string meant = rule.advice(v); !meant.empty()) s << " (" << meant << ")";
    return s.str();
}

// Tests in a fixed order: the text must parse, each entry must lie in the range, the first entry
// must match, then neighbours must be in order. Only the first failure is reported, with entries
// numbered from 1.
std::string listFault(const Parameter& p, std::string_view text, const Values& values, bool relations) {
    const Rule& rule = p.rule;
    std::vector<double> entries;
    std::string why;
    std::ostringstream s = stream();
    // Closes a message with the detail, the list as it was typed and the reason for the rule. The
    // detail must bring its own "; " because the parameter name follows at once.
    const auto tail = [&](const std::string& detail) {
        s << " (" << detail << p.name << " = \"" << text << "\")";
        if (rule.why != nullptr && *rule.why != '\0') s << ": " << rule.why;
    };
    if (!read_list(text, entries, why)) {
        s << p.name << " must be a list of numbers, blanks or commas between them (" << why << "; " << p.name
          << " = \"" << text << "\")";
        return s.str();
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double v = entries[i];
        if (holdsLow(rule.low, values.at(rule.low), v, relations) &&
            holdsHigh(rule.high, values.at(rule.high), v, relations))
            continue;
        std::ostringstream detail = stream();
        detail << "entry " << i + 1 << " is " << distinctText(v, {values.at(rule.low), values.at(rule.high)}) << "; ";
        s << "every entry of " << p.name << " " << rangeText(rule, values);
        tail(detail.str());
        return s.str();
    }
    // A NaN in rule.first means that no starting value is required. The comparison is exact,
    // without tolerance.
    if (!std::isnan(rule.first) && !entries.empty() && entries.front() != rule.first) {
        std::ostringstream detail = stream();
        detail << "its first entry is " << entries.front() << "; ";
        s << p.name << " must start at " << rule.first;
        tail(detail.str());
        return s.str();
    }
    // Compares each entry with the one before it, so a single entry satisfies any order. For 0, 2,
    // 1 under Order::Rising the loop stops at i = 2 and reports "entry 3, 1, is not above entry 2,
    // 2". Equal neighbours break Rising but satisfy NotFalling and NotRising.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const double a = entries[i - 1], b = entries[i];
        const char* must = nullptr;
        const char* is = nullptr;
        switch (rule.order) {
            case Order::None: break;
            case Order::Rising:
                if (!(b > a)) must = " must rise", is = "not above";
                break;
            case Order::NotFalling:
                if (!(b >= a)) must = " must not fall", is = "below";
                break;
            case Order::NotRising:
                if (!(b <= a)) must = " must not rise", is = "above";
                break;
        }
        if (must == nullptr) continue;
        std::ostringstream detail = stream();
        detail << "entry " << i + 1 << ", " << b << ", is " << is << " entry " << i << ", " << a << "; ";
        s << "the entries of " << p.name << must;
        tail(detail.str());
        return s.str();
    }
    return {};
}

}  // namespace

// The kind is looked at first, so an absent bound gives NaN whatever its other fields hold. After
// that a parameter name takes precedence over a formula, and a formula over the plain number;
// Values::text follows the same order, and the two must stay in step for messages to show the
// bound that was tested.
double bound_value(const Bound& bound, Named of, const void* values) {
    if (bound.kind == Bound::None) return std::numeric_limits<double>::quiet_NaN();
    if (bound.parameter != nullptr) return of(values, bound.parameter);
    if (bound.formula.value != nullptr) return bound.formula.value(of, values);
    return bound.value;
}

// Runs of blanks and commas count as one separator, so "1, 2,,3" gives three numbers. On failure
// why is set and numbers may already hold the entries before the bad one, so use it only when the
// result is true.
bool read_list(std::string_view text, std::vector<double>& numbers, std::string& why) {
    numbers.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ',') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != ',') ++end;
        // strtod needs a terminated string, which a string_view does not promise, hence the copy.
        const std::string item(text.substr(i, end - i));
        char* stop = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE
        // would refuse a good number.
        errno = 0;
        const double v = std::strtod(item.c_str(), &stop);
        // The whole item must be consumed, which refuses "3mm". The isfinite test is needed as
        // well, because strtod accepts "inf" and "nan" without an error.
        if (stop == item.c_str() || *stop != '\0' || errno == ERANGE || !std::isfinite(v)) {
            why = "\"" + item + "\" is not a number";
            return false;
        }
        numbers.push_back(v);
        i = end;
    }
    if (numbers.empty()) {
        why = "it holds none";
        return false;
    }
    return true;
}

// Returns the first fault in pass order, not in parameter order: a later parameter with a purely
// numeric range is named before an earlier one whose range refers to other values.
std::string fault(const Statement& statement, const Given* values, std::size_t count) {
    // Names and values are matched by position, so with unequal counts the loops below could read
    // past the given values or judge one under another's rule.
    if (count != statement.parameters.size()) {
        std::ostringstream s;
        s << "the program's table of admissible ranges lists " << statement.parameters.size()
          << " parameters for this statement, which gives " << count << " (a fault of the program: report it)";
        ++refusalCount;
        return s.str();
    }
    const Values named{statement, values};
    // Three passes: the values whose ranges are numbers alone, then those
    // whose ranges also name other values, each to its own numbers, then
    // the relations; so that a value out of its own range (a scale of -1
    // Pa) is named before a range computed from it (3 / the scale) is shown.
    const auto relative = [](const Rule& r) { return r.low.relative() || r.high.relative(); };
    for (const int pass : {0, 1, 2})
        for (std::size_t i = 0; i < count; ++i) {
            const Parameter& p = statement.parameters[i];
            // Pass 0 skips the relative rules, pass 1 skips the rest and pass 2 skips none. Only
            // pass 2 lets relative bounds count.
            if (pass < 2 && relative(p.rule) != (pass == 1)) continue;
            const bool relations = pass == 2;
            std::string found;
            switch (p.rule.kind) {
                case Kind::Number:
                case Kind::Whole:
                    found = numberFault(p, values[i].number, named, relations);
                    break;
                case Kind::List:
                    found = listFault(p, values[i].text, named, relations);
                    break;
                case Kind::Tag:
                case Kind::Text:
                case Kind::Any:
                    break;
            }
            if (!found.empty()) {
                ++refusalCount;
                return found;
            }
        }
    return {};
}

// Gathers remarks on values that may be legal but look mistaken. Unlike fault it does not stop at
// the first, and on a wrong count it returns nothing, as fault is what reports that.
std::vector<std::string> cautions(const Statement& statement, const Given* values, std::size_t count) {
    std::vector<std::string> found;
    if (count != statement.parameters.size()) return found;
    const Values named{statement, values};
    for (std::size_t i = 0; i < count; ++i) {
        const Parameter& p = statement.parameters[i];
        if ((p.rule.caution == nullptr && !p.rule.degrees) || values[i].isText) continue;
        // A rule marked as degrees uses the built-in radian test, even if it also has a caution
        // function of its own.
        const std::string why = p.rule.degrees ? radians_for_degrees(values[i].number)
                                               : p.rule.caution(values[i].number, &Values::named, &named);
        if (why.empty()) continue;
        std::ostringstream s = stream();
        s << p.name << " = " << values[i].number << p.rule.unit << " " << why;
        found.push_back(s.str());
    }
    return found;
}

// Recognises a number of degrees that was converted to radians by mistake; an empty result means
// no suspicion. 1.5707963267948966 comes to 90 degrees and is flagged, while 0.5 comes to about
// 28.65 and is not.
std::string radians_for_degrees(double value) {
    if (!std::isfinite(value) || value == 0.0 || !(std::fabs(value) < 2.0 * std::numbers::pi) || value == std::floor(value))
        return {};
    const double degrees = value * 180.0 / std::numbers::pi;
    const double whole = std::round(degrees);
    // The tolerance is relative, so a rounded 1.5708, about 90.0002 degrees, goes unremarked. It
    // also keeps tiny values out: they round to 0, and their distance from it is their full size.
    if (!(std::fabs(degrees - whole) <= 1e-9 * std::fabs(degrees))) return {};
    std::ostringstream s = stream();
    s << "looks like an angle in radians (" << whole << (std::fabs(whole) == 1.0 ? " degree" : " degrees") << "), but this statement reads the angle in degrees, "
      << "as " << value << " degrees: give the plain number of degrees (" << whole << ")";
    return s.str();
}

std::string fault(const Statement& statement, std::initializer_list<Given> values) {
    return fault(statement, values.begin(), values.size());
}

std::string fault_of(std::string_view function, std::initializer_list<Given> values) {
    return fault_of(function, values.begin(), values.size());
}

const Statement* of_function(std::string_view function, std::size_t count) {
    // A command function of two forms (with and without a time step) has an
    // entry for each, told apart by their counts of parameters.
    const Statement* named = nullptr;
    for (const Statement& s : statements())
        for (const char* f : s.functions)
            if (function == f && (named == nullptr || s.parameters.size() == count)) named = &s;
    return named;
}

std::string fault_of(std::string_view function, const Given* values, std::size_t count) {
    // fault does its own counting, so the counter is raised here only when no entry was found.
    if (const Statement* named = of_function(function, count)) return fault(*named, values, count);
    ++refusalCount;
    return "the program's table of admissible ranges has no entry for " + std::string(function) +
           " (a fault of the program: report it)";
}

// Without a count to choose by, the first entry listing the function wins, even if the function
// has several forms.
const Statement* of_function(std::string_view function) {
    for (const Statement& s : statements())
        for (const char* f : s.functions)
            if (function == f) return &s;
    return nullptr;
}

const Statement* of_maker(std::string_view className) {
    for (const Statement& s : statements())
        if (s.maker != nullptr && className == s.maker) return &s;
    return nullptr;
}

long refusals() { return refusalCount; }

}  // namespace parameter_ranges

// Prints the refusal and returns false, on which the caller is to give up making the object. The
// fault text was counted where it was produced, so nothing is added here.
bool ranges_hold(const char* label, const char* noun, int number, const std::string& fault) {
    if (fault.empty()) return true;
    std::string kind(noun);
    // The noun is lowered for the end of the sentence only: "Element 3: ...; the element is not
    // made." The cast to unsigned char is required because tolower is undefined for other negative
    // values.
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::cerr << "Error: (" << label << ") " << noun << " " << number << ": " << fault << "; the " << kind
              << " is not made." << std::endl;
    return false;
}

bool ranges_hold(const char* label, const char* noun, int number, std::string_view function,
                 std::initializer_list<parameter_ranges::Given> values) {
    if (!ranges_hold(label, noun, number, parameter_ranges::fault_of(function, values))) return false;
    // Warnings are printed only once the values have passed, and they do not change the result.
    // The lookup uses the same name and count as fault_of, so both work from the same entry.
    if (const parameter_ranges::Statement* entry = parameter_ranges::of_function(function, values.size()))
        for (const std::string& caution : parameter_ranges::cautions(*entry, values.begin(), values.size()))
            std::cerr << "WARNING: (" << label << ") " << noun << " " << number << ": " << caution << std::endl;
    return true;
}
