#include "language/ZUVDSLCALLER.h"

#include "language/failures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

#include "language/VESKunits.h"
#include "numerics/StopRequest.h"
#include "language/transcript.h"

bool ZuvDslCallerBase::dry_run = false;
std::ofstream* ZuvDslCallerBase::cppfile = nullptr;

namespace {
[[noreturn]] void argumentError() { throw ArgumentRefused(); }
} // namespace

ZuvDslCallerBase::ZuvDslCallerBase(std::vector<Expression*> arguments, Signature signature, std::string name)
    : arguments(std::move(arguments)), signature(std::move(signature))
{
    this->name = std::move(name);
}

Quantity ZuvDslCallerBase::value()
{
    // Before each command: a run asked to end by a signal ends here.
    stop_request::honour();
    // No argument is read yet in this run.
    values_.resize(arguments.size());
    read_.assign(arguments.size(), 0);
    if (cppfile)
        writeCallLine();
    if (!dry_run)
        execute();
    return result;
}

void ZuvDslCallerBase::writeCallLine()
{
    // The line is built whole before it is written, so an argument that
    // cannot be evaluated leaves no unfinished line behind.
    std::string line = "   " + name + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            line += ", ";
        if (auto const* s = dynamic_cast<ZuvString const*>(arguments[i]))
            line += cppStringLiteral(s->GetString());
        else
            line += transcriptNumber(argumentValue(i).SIvalue());
    }
    line += ");\n";
    *cppfile << line << std::flush;
}

void ZuvDslCallerBase::requireArguments(std::size_t count) const
{
    if (arguments.size() == count && signature.size() == count)
        return;
    std::cout << "Error: " << name << " takes " << count << " arguments, " << arguments.size()
              << " given with " << signature.size() << " checks." << std::endl;
    argumentError();
}

Quantity const& ZuvDslCallerBase::argumentValue(std::size_t i)
{
    if (!read_[i]) {
        checkStackRoom();
        values_[i] = arguments[i]->value();
        read_[i] = 1;
    }
    return values_[i];
}

void ZuvDslCallerBase::checkArguments()
{
    for (std::size_t i = 0; i < arguments.size(); ++i)
        argumentValue(i);
    if (!argcheck(values_, signature))
        argumentError();
}

void ZuvDslCallerBase::store(int r)
{
    // A negative code is a refusal; a query's negative value is an answer.
    if (r < 0 && name.rfind("query_", 0) != 0)
        note_statement_failure();
    result = Quantity(r);
}
void ZuvDslCallerBase::store(double r) { result = Quantity(r); }
void ZuvDslCallerBase::store(Quantity const& r) { result = r; }

template <>
int ZuvDslCallerBase::argumentAs<int>(std::size_t i)
{
    refuseText(*arguments[i]);
    double const v = argumentValue(i).SIvalue();
    // The range is that of the whole number the value is taken as: a value
    // just below 2^31 rounds to 2^31, which no int holds. A value that is not
    // a number or is infinite is out of range too.
    double const whole = std::round(v);
    // The argument's name and its value to all the digits that tell it from
    // the whole number next to it (1.000001, not the 1 of six digits); the
    // statement is quoted by the failure's next line, in the user's words.
    std::string const argument = i < signature.size() ? signature[i].first : std::string("argument");
    char digits[32];
    std::string const value(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
        std::cout << "\n\n     Error: " << argument << " = " << value
                  << " cannot be taken as a whole number: give one from -2147483648 to 2147483647 there."
                  << std::endl;
        argumentError();
    }
    // A count, a number of an object or a choice is a whole number: 2.5
    // steps ran 2. A value within round-off of a whole number (0.3 / 0.1)
    // is that number; the tolerance stays far below a half however large
    // the value, so that 600000000.5 is refused, not rounded.
    if (std::fabs(v - whole) > std::min(1e-9 * std::max(1.0, std::fabs(v)), 1e-6)) {
        std::cout << "\n\n     Error: " << argument << " = " << value
                  << " is not a whole number: give a whole number there." << std::endl;
        argumentError();
    }
    // The number of an object of the model (a node, an element, a material,
    // a load...) is 0 or more: the stores of the model take no other, and
    // refused one with a message of their own that named no cause.
    if (argument == "number" && whole < 0.0) {
        std::cout << "\n\n     Error: number = " << value
                  << " is below 0: give the number of an object of the model there, a whole number from 0 up."
                  << std::endl;
        argumentError();
    }
    return static_cast<int>(whole);
}

template <>
double ZuvDslCallerBase::argumentAs<double>(std::size_t i)
{
    refuseText(*arguments[i]);
    return argumentValue(i).SIvalue();
}

template <>
std::string ZuvDslCallerBase::argumentAs<std::string>(std::size_t i)
{
    if (auto const* s = dynamic_cast<ZuvString const*>(arguments[i]))
        return s->GetString();
    std::string const indent(38, ' ');
    std::cout << "ZUVDSLCALLER.h : getTheArgument(it) : very odd condition.\n"
              << indent << "Did you specify a string template parameter and passed something else?\n"
              << indent << "Are you missing a string?\n"
              << indent << "Who am I?" << std::endl;
    // The command is not called with a placeholder in place of its text (a
    // file name, a stage name): the statement fails.
    argumentError();
}
