/*
 * Evaluates the conditions of the input language as expression nodes. Each node class supplies
 * truth(), and the shared value() turns that into a dimensionless 1 or 0, which lets one condition
 * serve as operand of another. Unit mismatches found by requireLogical end the evaluation with an
 * exception, whereas the unit-type words only answer false.
 */
#include "language/conditions.h"

#include <iostream>
#include <sstream>
#include <utility>

#include "language/VESKunits.h"
#include "language/argcheck.h"
#include "language/zuvexceptions.h"

Comparison::Comparison(Expression* left, Expression* right) : operands_(left, right) {}

Quantity Comparison::value() { return Quantity(truth() ? 1.0 : 0.0, VESKunits::unitless); }

void Comparison::releaseChildren(std::vector<Expression*>& out) { operands_.release(out); }

// The single operand sits in the left slot and the right one stays null, so clone and truth use
// the left only.
LogicalNot::LogicalNot(Expression* operand) : Comparison(operand, nullptr) {}

Expression* LogicalNot::clone() const { return new LogicalNot(cloneOf(operands_.left)); }

bool LogicalNot::truth()
{
    checkStackRoom();
    Quantity const q = numericValue(*operands_.left);
    // Must precede the negation, so that a value with a unit, as in !(3*m), throws instead of
    // getting a truth value.
    requireLogical(q, "!");
    return ~q;
}

void requireComparable(Quantity const& l, char const* sign, Quantity const& r)
{
    requireOneKind(l, sign, r);
}

void requireLogical(Quantity const& q, char const* sign)
{
    // Tests the unit only: a plain 3 passes as well as 0 and 1.
    if (isAdimensional(q))
        return;
    std::ostringstream value;
    value << q;
    throw RunTimeException(std::string("Unit mismatch: ") + sign + " takes conditions (1 when they hold, 0 when "
                           "not), not " + value.str() + ", a value with a unit: compare it first, as in (a > (0*m)).\n");
}

// The operand goes in the right slot, with a fresh Empty on the left. clone therefore copies only
// the right side and lets this constructor make a new left.
UnitTypeTest::UnitTypeTest(std::string word, Expression* operand)
    : Comparison(new Empty(), operand), word_(std::move(word))
{
}

Expression* UnitTypeTest::clone() const { return new UnitTypeTest(word_, cloneOf(operands_.right)); }

bool UnitTypeTest::truth()
{
    struct Test {
        char const* word;
        UnitChecker check;
    };
    // The type of the check field selects the value overload of each name.
    static Test const tests[] = {
        {"isAdimensional", &isAdimensional}, {"isMass", &isMass},         {"isLength", &isLength},
        {"isTime", &isTime},                 {"isArea", &isArea},         {"isVolume", &isVolume},
        {"isForce", &isForce},               {"isEnergy", &isEnergy},     {"isTorque", &isTorque},
        {"isPressure", &isPressure},         {"isBodyForce", &isBodyForce}, {"isDensity", &isDensity},
    };
    bool result = false;
    for (Test const& t : tests) {
        // The operand is evaluated only once its word is found; a word outside the table gives
        // false without evaluating it.
        if (word_ == t.word) {
            checkStackRoom();
            result = t.check("", operands_.right->value());
            break;
        }
    }
    std::cout << word_ << " " << (result ? 1 : 0) << std::endl;
    return result;
}

Expression* makeComparison(int code, Expression* left, Expression* right)
{
    switch (code) {
    case 1: return new GreaterThan(left, right);
    case 2: return new LessThan(left, right);
    case 3: return new NotEqualTo(left, right);
    case 4: return new EqualTo(left, right);
    case 5: return new GreaterThanOrEqualTo(left, right);
    case 6: return new LessThanOrEqualTo(left, right);
    case 7: return new LogicalAnd(left, right);
    case 8: return new LogicalOr(left, right);
    default:
        // No node takes the operands here, so both trees are deleted and the caller must not use
        // them again. It gets an Empty node rather than a null pointer.
        std::cout << "Comparison operator not defined!" << std::endl;
        deleteTree(left);
        deleteTree(right);
        return new Empty();
    }
}
