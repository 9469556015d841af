#pragma once
// Small builders shared by the language tests.
#include <memory>
#include <sstream>
#include <string>

#include "language/expressions.h"
#include "language/quantity.h"

inline Expression* num(double v) { return new Number(Quantity(v)); }
inline Expression* num(double v, SIUnit const& u) { return new Number(Quantity(v, u)); }

// How a quantity prints: the number, " [", the symbol, "]".
inline std::string str(Quantity const& q)
{
    std::ostringstream os;
    os << q;
    return os.str();
}

// Evaluates a tree once and releases it.
inline Quantity eval(Expression* e)
{
    std::unique_ptr<Expression> owner(e);
    return owner->value();
}
