#include "language/expressions.h"

#include <cmath>
#include <new>
#include <sstream>
#include <utility>

#include <pthread.h>

#include <boost/container/small_vector.hpp>

#include "language/VESKunits.h"
#include "language/zuvexceptions.h"

Expression::~Expression() = default;
Quantity Expression::value(int) { return value(); }
void Expression::select_component(int) {}
int Expression::size() { return 1; }
Quantity Expression::sum() { return value(); }
void Expression::releaseChildren(std::vector<Expression*>&) {}
bool Expression::readsWithoutEffects() const { return false; }

// ---------------------------------------------------------------- node storage

namespace {

// Nodes up to 256 bytes are kept on free lists, one per multiple of 16 bytes,
// carved from chunks that live as long as the process; larger nodes, and
// every node in a build with the address sanitizer (which must see each
// block), use the ordinary heap.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif
constexpr std::size_t grain = 16;
constexpr std::size_t sizeClasses = 16;
constexpr std::size_t chunkBytes = 64 * 1024;

struct FreeBlock
{
    FreeBlock* next;
};

struct NodePool
{
    FreeBlock* free[sizeClasses] = {};
    FreeBlock* chunks = nullptr; // every chunk, linked through its first block
    char* cursor = nullptr;
    char* end = nullptr;
};

thread_local NodePool pool;

std::size_t sizeClassOf(std::size_t size) { return size == 0 ? 1 : (size + grain - 1) / grain; }

} // namespace

void* Expression::operator new(std::size_t size)
{
    const std::size_t c = sizeClassOf(size);
    if (!pooled || c > sizeClasses)
        return ::operator new(size);
    NodePool& p = pool;
    if (FreeBlock* b = p.free[c - 1]) {
        p.free[c - 1] = b->next;
        return b;
    }
    const std::size_t bytes = c * grain;
    if (static_cast<std::size_t>(p.end - p.cursor) < bytes) {
        char* chunk = static_cast<char*>(::operator new(chunkBytes));
        auto* link = reinterpret_cast<FreeBlock*>(chunk);
        link->next = p.chunks;
        p.chunks = link;
        p.cursor = chunk + grain;
        p.end = chunk + chunkBytes;
    }
    void* block = p.cursor;
    p.cursor += bytes;
    return block;
}

void Expression::operator delete(void* block, std::size_t size) noexcept
{
    const std::size_t c = sizeClassOf(size);
    if (!pooled || c > sizeClasses) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = pool.free[c - 1];
    pool.free[c - 1] = b;
}

void deleteTree(Expression* root)
{
    if (!root)
        return;
    // One list of pending nodes per thread, kept for the process's life (a
    // tree may be deleted while static objects are being destroyed). A
    // deletion started inside another works above the other's entries.
    thread_local auto* pending = new std::vector<Expression*>();
    const std::size_t base = pending->size();
    pending->push_back(root);
    while (pending->size() > base) {
        Expression* e = pending->back();
        pending->pop_back();
        e->releaseChildren(*pending);
        delete e;
    }
}

// ---------------------------------------------------------------- stack room

namespace {

// Room kept free below the deepest evaluation: enough for a command, its
// messages and the exception that ends the statement.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t reserve = 2 * 1024 * 1024;
#else
constexpr std::size_t reserve = 512 * 1024;
#endif

// The lowest address evaluations of this thread may reach, or null when the
// stack's extent cannot be learned.
const char* stackFloor()
{
    thread_local const char* floor = [] {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0)
            return static_cast<const char*>(nullptr);
        void* base = nullptr;
        std::size_t size = 0;
        const int got = pthread_attr_getstack(&attributes, &base, &size);
        pthread_attr_destroy(&attributes);
        if (got != 0 || size <= 2 * reserve)
            return static_cast<const char*>(nullptr);
        return static_cast<const char*>(base) + reserve;
    }();
    return floor;
}

} // namespace

void checkStackRoom()
{
    const char* floor = stackFloor();
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    if (floor && here < floor)
        throw RunTimeException("the statement is nested too deeply to be evaluated (brackets, functions, "
                               "comparisons or assignments inside one another): its evaluation would "
                               "overflow the stack.");
}

Expression* cloneOf(Expression const* e) { return e ? e->clone() : nullptr; }

namespace
{
// A number as the messages write it.
std::string written(double x)
{
    std::ostringstream s;
    s << x;
    return s.str();
}

} // namespace

Number::Number(Quantity const& q) : q_(q) {}
Expression* Number::clone() const { return new Number(q_); }
Quantity Number::value()
{
    if (!std::isfinite(q_.Getvalue()))
        throw RunTimeException("Math error: a number written beyond the largest number a double holds (1.8e308) "
                               "has no value (it would read as infinite).\n");
    return q_;
}

ZuvString::ZuvString(std::string text) : text_(std::move(text)) {}
Expression* ZuvString::clone() const { return new ZuvString(text_); }
Quantity ZuvString::value() { return Quantity(0.0, VESKunits::unitless); }

Expression* Empty::clone() const { return new Empty(); }
Quantity Empty::value() { return Quantity(0.0, VESKunits::unitless); }

VariableReference::VariableReference(std::string name, VariableTable& table)
    : name_(std::move(name)), table_(&table)
{
}

Expression* VariableReference::clone() const { return new VariableReference(name_, *table_); }

Quantity VariableReference::value()
{
    auto const it = table_->find(name_);
    if (it == table_->end())
        throw RunTimeException("Variable or function name '" + name_ + "' not found!");
    return it->second;
}

ConvertUnits::ConvertUnits(Expression* operand, std::string unit_name, VariableTable& table)
    : operand_(operand), unit_name_(std::move(unit_name)), table_(&table)
{
}

ConvertUnits::ConvertUnits(std::string name, std::string unit_name, VariableTable& table)
    : ConvertUnits(new VariableReference(std::move(name), table), std::move(unit_name), table)
{
}

ConvertUnits::~ConvertUnits() { deleteTree(operand_); }

void ConvertUnits::releaseChildren(std::vector<Expression*>& out) { releaseParts(out, {&operand_}); }

Expression* ConvertUnits::clone() const { return new ConvertUnits(cloneOf(operand_), unit_name_, *table_); }

Quantity ConvertUnits::value()
{
    checkStackRoom();
    Quantity const q = numericValue(*operand_);
    auto const it = table_->find(unit_name_);
    if (it == table_->end())
        throw RunTimeException("Variable or function name '" + unit_name_ + "' not found!");
    Quantity const target = it->second;
    // "x in ft" is x as a multiple of the variable ft (0.3048 m), written with
    // the name ft as its unit; a unit of another kind cannot hold x at all.
    double const size = target.SIvalue();
    bool const convertible = q.Getunit().isConvertible(target.Getunit());
    std::ostringstream shown;
    if (std::string const* variable = operand_->referencedName())
        shown << *variable << " = ";
    shown << q;
    if (!convertible || size == 0.0 || !std::isfinite(size)) {
        std::ostringstream message;
        message << (convertible ? "" : "Unit mismatch: ") << shown.str() << " cannot be expressed in " << unit_name_
                << " = " << target << (convertible ? "." : ", a unit of another kind.");
        throw RunTimeException(message.str());
    }
    Quantity const converted = q.convert(SIUnit(target.Getvalue(), target.Getunit(), unit_name_));
    if (!std::isfinite(converted.Getvalue()))
        throw RunTimeException("Math error: " + shown.str() + " in " + unit_name_ + " is " +
                               written(converted.Getvalue()) +
                               ": its value passes the largest number a double holds (1.8e308).\n");
    return converted;
}

void refuseText(Expression const& operand)
{
    if (auto const* text = operand.asText())
        throw RunTimeException("the text \"" + text->GetString() + "\" is given where a number is expected.");
}

Quantity numericValue(Expression& operand)
{
    checkStackRoom();
    refuseText(operand);
    Quantity q = operand.value();
    // Every value the language computes or reads is a number: one that is
    // none or infinite never goes on into another computation.
    if (!std::isfinite(q.Getvalue())) {
        std::string const* variable = operand.referencedName();
        throw RunTimeException("Math error: " + (variable ? *variable + " = " : std::string()) + written(q.Getvalue()) +
                               " is not a number that can be computed with (it is no number, or infinite).\n");
    }
    return q;
}

OperandPair::~OperandPair()
{
    deleteTree(left);
    deleteTree(right);
}

void releaseParts(std::vector<Expression*>& out, std::initializer_list<Expression**> parts)
{
    for (Expression** part : parts) {
        if (*part)
            out.push_back(*part);
        *part = nullptr;
    }
}

void OperandPair::release(std::vector<Expression*>& out) { releaseParts(out, {&left, &right}); }

void ArithmeticNode::releaseChildren(std::vector<Expression*>& out) { operands_.release(out); }

Quantity ArithmeticNode::value()
{
    // The recursion "right, then left, then combine" unrolled over the
    // arithmetic nodes of the tree: a frame per node whose operands are being
    // read; `result` carries the value of the operand read last up to its
    // frame.
    struct Frame
    {
        ArithmeticNode* node;
        bool haveRight = false;
        Quantity right;
    };
    boost::container::small_vector<Frame, 8> frames;
    frames.push_back(Frame{this, false, Quantity()});
    Quantity result;
    bool delivering = false;
    while (true) {
        Frame& f = frames.back();
        if (delivering) {
            delivering = false;
            if (!f.haveRight) {
                f.right = result;
                f.haveRight = true;
            } else {
                result = f.node->combineValues(result, f.right);
                frames.pop_back();
                if (frames.empty())
                    return result;
                delivering = true;
                continue;
            }
        }
        Expression* next = f.haveRight ? f.node->operands_.left : f.node->operands_.right;
        if (ArithmeticNode* a = next->asArithmetic()) {
            frames.push_back(Frame{a, false, Quantity()});
            continue;
        }
        result = numericValue(*next);
        delivering = true;
    }
}

ArithmeticNode::ArithmeticNode(Expression* left, Expression* right)
    : operands_(left, right), effectFree_(left && right && left->readsWithoutEffects() && right->readsWithoutEffects())
{
}

Negation::Negation(Expression* operand, SIUnit const& zeroUnit, Reading reading)
    : Minus(new Number(Quantity(0.0, zeroUnit)), operand), reading_(reading),
      valueUnit_(Quantity(0.0, zeroUnit).inSIUnits().Getunit())
{
}

Negation::Negation(Expression* operand)
    : Minus(new Number(Quantity(0.0)), operand), reading_(Reading::unknown), valueUnit_(), unitFixed_(false)
{
}

Expression* Negation::clone() const
{
    if (!unitFixed_)
        return new Negation(cloneOf(operands_.right));
    return new Minus(cloneOf(operands_.left), cloneOf(operands_.right));
}

Quantity Negation::combineValues(Quantity const& l, Quantity const& r)
{
    if (!unitFixed_)
        return Quantity(0.0, r.Getunit()) - r;
    return Minus::combine(l, r);
}

Quantity Modulo::remainder(Quantity const& l, Quantity const& r)
{
    // The two operands are read again, as SI values, so that a bare unit
    // variable (km: 1 with scale 1000) gives the same remainder as 1*km. An
    // operand whose reading has no effect gives what it gave a moment ago.
    Quantity const left = operands_.left->readsWithoutEffects() ? l : operands_.left->value();
    Quantity const right = operands_.right->readsWithoutEffects() ? r : operands_.right->value();
    // a - n b, n the quotient a / b truncated, is of the kind of a: it is
    // defined where b is of that kind too or a plain number. Of two other
    // kinds (7 kN % 2 m, 7 % 2 m) it would be a value of no kind.
    if (!isAdimensional(right) && !left.Getunit().isConvertible(right.Getunit())) {
        std::ostringstream call;
        call << left << " % " << right;
        throw RunTimeException("Math error: " + call.str() +
                               " has no value: a remainder needs a divisor of the dividend's unit kind, or a "
                               "plain number.\n");
    }
    double const a = left.SIvalue();
    double const b = right.SIvalue();
    // a - n b with n = a / b truncated: written values (1 m % 1 cm, 7 % 0.1)
    // leave 0, as they do in decimals, where the remainder of their binary
    // values (fmod) would leave nearly the divisor. A quotient beyond the
    // range of an int takes fmod, exact at any size (1e10 % 3 is 1). A
    // division by 0 leaves the dividend, the language's rule.
    double rest = a;
    if (b != 0.0) {
        double const quotient = a / b;
        rest = std::fabs(quotient) < 2147483648.0 ? a - b * std::trunc(quotient) : std::fmod(a, b);
    }
    return Quantity(rest / left.Getunit().GetScale(), left.Getunit()).inSIUnits();
}

std::vector<MathFunction> const& mathFunctions()
{
    static std::vector<MathFunction> const table = {
        {"cos", 1, [](double x) { return std::cos(x); }, "cos(x)"},
        {"sin", 1, [](double x) { return std::sin(x); }, "sin(x)"},
        {"tan", 1, [](double x) { return std::tan(x); }, "tan(x)"},
        {"cosh", 1, [](double x) { return std::cosh(x); }, "cosh(x)"},
        {"sinh", 1, [](double x) { return std::sinh(x); }, "sinh(x)"},
        {"tanh", 1, [](double x) { return std::tanh(x); }, "tanh(x)"},
        {"acos", 1, [](double x) { return std::acos(x); }, "acos(x)"},
        {"asin", 1, [](double x) { return std::asin(x); }, "asin(x)"},
        {"atan", 1, [](double x) { return std::atan(x); }, "atan(x)"},
        {"sqrt", 1, [](double x) { return std::sqrt(x); }, "sqrt(x)"},
        {"exp", 1, [](double x) { return std::exp(x); }, "exp(x)"},
        {"log", 1, [](double x) { return std::log(x); }, "log(x)"},
        {"log10", 1, [](double x) { return std::log10(x); }, "log10(x)"},
        {"ceil", 1, [](double x) { return std::ceil(x); }, "ceil(x)"},
        {"fabs", 1, [](double x) { return std::fabs(x); }, "fabs(x)"},
        {"floor", 1, [](double x) { return std::floor(x); }, "floor(x)"},
    };
    return table;
}

MathFunction const* findMathFunction(std::string const& name)
{
    for (MathFunction const& f : mathFunctions())
        if (name == f.name)
            return &f;
    return nullptr;
}

namespace {
std::string argumentCount(std::size_t n) { return n == 1 ? "1 argument" : std::to_string(n) + " arguments"; }

void deleteAll(std::vector<Expression*>& expressions)
{
    for (Expression*& e : expressions)
        deleteTree(e);
    expressions.clear();
}

bool allReadWithoutEffects(std::vector<Expression*> const& expressions)
{
    for (Expression const* e : expressions)
        if (!e || !e->readsWithoutEffects())
            return false;
    return !expressions.empty();
}
} // namespace

ZuvMath::ZuvMath(std::string name, std::vector<Expression*> arguments)
    : arguments_(std::move(arguments)), effectFree_(allReadWithoutEffects(arguments_)),
      function_(findMathFunction(name))
{
    if (!function_) {
        deleteAll(arguments_);
        throw RunTimeException(" ZUVMATH: Unknown function name " + name + "(). \n");
    }
    if (static_cast<int>(arguments_.size()) != function_->arity) {
        std::size_t const given = arguments_.size();
        deleteAll(arguments_);
        throw RunTimeException("Math error: " + name + " takes " +
                               argumentCount(static_cast<std::size_t>(function_->arity)) + ", written " +
                               function_->usage + "; " + std::to_string(given) + " given.\n");
    }
}

ZuvMath::ZuvMath(std::string name, Expression* argument)
    : ZuvMath(std::move(name), std::vector<Expression*>{argument})
{
}

ZuvMath::ZuvMath(std::vector<Expression*> arguments, MathFunction const* function)
    : arguments_(std::move(arguments)), effectFree_(allReadWithoutEffects(arguments_)), function_(function)
{
}

ZuvMath::~ZuvMath() { deleteAll(arguments_); }

void ZuvMath::releaseChildren(std::vector<Expression*>& out)
{
    out.insert(out.end(), arguments_.begin(), arguments_.end());
    arguments_.clear();
}

Expression* ZuvMath::clone() const
{
    std::vector<Expression*> copies;
    for (Expression const* e : arguments_)
        copies.push_back(cloneOf(e));
    return new ZuvMath(std::move(copies), function_);
}

namespace
{
// What the domain of a math function is, for its refusal.
std::string domainOf(std::string const& name)
{
    if (name == "sqrt")
        return "sqrt takes no number below 0";
    if (name == "log" || name == "log10")
        return name + " takes only numbers above 0";
    if (name == "asin" || name == "acos")
        return name + " takes only numbers from -1 to 1";
    return "its value passes the largest number a double holds (1.8e308)";
}
} // namespace

Quantity ZuvMath::value()
{
    checkStackRoom();
    std::string const name = function_->name;
    std::vector<Quantity> x(arguments_.size());
    for (std::size_t i = arguments_.size(); i-- > 0;)
        x[i] = numericValue(*arguments_[i]);
    double r = 0.0;
    if (!isAdimensional(x[0]))
        throw RunTimeException("Math error: " + name + "() not supported for non-adimensional units.\n");
    double const a = x[0].Getvalue();
    r = function_->one(a);
    if (!std::isfinite(r)) {
        std::string call = name + "(" + written(a) + ")";
        if (std::string const* variable = arguments_[0]->referencedName())
            call = name + "(" + *variable + ") with " + *variable + " = " + written(a);
        throw RunTimeException("Math error: " + call + " is " + (std::isnan(r) ? "not a number" : written(r)) +
                               ": " + domainOf(name) + ".\n");
    }
    return Quantity(r, VESKunits::unitless);
}

void requireOneKind(Quantity const& l, char const* op, Quantity const& r)
{
    if (l.Getunit().isConvertible(r.Getunit()))
        return;
    std::ostringstream call;
    call << l << " " << op << " " << r;
    bool const sum = op[0] == '+' || op[0] == '-';
    char const* const verb = op[0] == '+' ? " adds" : (op[0] == '-' ? " subtracts" : " compares");
    throw RunTimeException("Unit mismatch: " + call.str() + verb +
                           " values of two unit kinds, which has no " + (sum ? "value" : "answer") +
                           ": give both in units of one kind.\n");
}

Quantity finiteResult(Quantity const& l, char op, Quantity const& r, Quantity const& result)
{
    double const a = l.Getvalue(), b = r.Getvalue(), value = result.Getvalue();
    if (std::isfinite(value))
        return result;
    std::string const call = written(a) + op + (b < 0.0 ? "(" + written(b) + ")" : written(b));
    std::string why = "its value passes the largest number a double holds (1.8e308)";
    if (op == '/' && b == 0.0)
        why = "a division by 0 has no value";
    throw RunTimeException("Math error: " + call + " is " + (std::isnan(value) ? "not a number" : written(value)) +
                           ": " + why + ".\n");
}

Quantity Pow::combine(Quantity const& l, Quantity const& r)
{
    if (!isAdimensional(r)) {
        std::ostringstream call;
        call << "(" << l << ")^(" << r << ")";
        throw RunTimeException("Unit mismatch: " + call.str() +
                               " has no value: an exponent is a plain number, without a unit.\n");
    }
    Quantity const result = pow(l, r);
    double const base = l.Getvalue(), exponent = r.Getvalue(), value = result.Getvalue();
    if (!std::isfinite(value)) {
        std::string const call = (base < 0.0 ? "(" + written(base) + ")" : written(base)) + "^" +
                                 (exponent < 0.0 ? "(" + written(exponent) + ")" : written(exponent));
        // 0 to a power below 0 is 1 / 0^|e|: a division by 0, refused as 1 / 0 is.
        if (base == 0.0)
            throw RunTimeException("Math error: " + call + " is " + written(value) +
                                   ": 0 raised to a power below 0 is a division by 0, which has no value.\n");
        if (std::isnan(value))
            throw RunTimeException("Math error: " + call +
                                   " is not a number: a number below 0 has no real power of a fraction.\n");
        throw RunTimeException("Math error: " + call + " is " + written(value) +
                               ": its value passes the largest number a double holds (1.8e308).\n");
    }
    // The unit's powers of kg, m and s times the exponent are whole numbers
    // ((4 m^2)^0.5 is 2 m, (8 m^3)^(1/3) is 2 m, up to the round-off of the
    // exponent); a fraction of them ((2 m)^0.5) is a unit the language has
    // not, which would otherwise be dropped.
    SIUnit const u = l.Getunit();
    auto whole = [exponent](short power, short& out) {
        double const p = power * exponent;
        double const nearest = std::round(p);
        if (std::fabs(p - nearest) > 1e-9 || std::fabs(nearest) > 32767)
            return false;
        out = static_cast<short>(nearest);
        return true;
    };
    short kg = 0, m = 0, s = 0;
    if (!whole(u.GetKg(), kg) || !whole(u.GetM(), m) || !whole(u.GetS(), s)) {
        std::ostringstream call;
        call << "(" << l << ")^" << written(exponent);
        throw RunTimeException("Unit mismatch: " + call.str() +
                               " has no unit: its powers of kg, m and s would not be whole numbers.\n");
    }
    return Quantity(value, SIUnit(1.0, kg, m, s));
}

ValueList::ValueList(Expression* last) { prepend(last); }

ValueList::~ValueList()
{
    for (Expression* e : elements_)
        deleteTree(e);
}

void ValueList::prepend(Expression* element)
{
    elements_.push_back(element);
    effectFree_ = effectFree_ && element->readsWithoutEffects();
}

Expression* ValueList::clone() const
{
    auto* copy = new ValueList();
    for (Expression* e : elements_)
        copy->prepend(e->clone());
    return copy;
}

void ValueList::releaseChildren(std::vector<Expression*>& out)
{
    out.insert(out.end(), elements_.begin(), elements_.end());
    elements_.clear();
}

void ValueList::readAllButFirst()
{
    checkStackRoom();
    for (std::size_t i = 0; i + 1 < elements_.size(); ++i)
        elements_[i]->value();
}

Quantity ValueList::value()
{
    readAllButFirst();
    return first()->value();
}

Expression* ValueList::takeFirst()
{
    Expression* kept = elements_.back();
    elements_.pop_back();
    for (Expression* e : elements_)
        deleteTree(e);
    elements_.clear();
    return kept;
}

ExpressionList::ExpressionList(Expression* first, Expression* second) : first_(first), second_(second) {}

ExpressionList::~ExpressionList()
{
    deleteTree(first_);
    deleteTree(second_);
}

void ExpressionList::releaseChildren(std::vector<Expression*>& out) { releaseParts(out, {&first_, &second_}); }

Expression* ExpressionList::clone() const { return new ExpressionList(cloneOf(first_), cloneOf(second_)); }

Quantity ExpressionList::value()
{
    // A block's statements form a chain of lists, walked here in a loop.
    checkStackRoom();
    ExpressionList* list = this;
    while (true) {
        if (!list->first_ || !list->second_)
            return Quantity(0.0, VESKunits::unitless);
        list->first_->value();
        auto* next = dynamic_cast<ExpressionList*>(list->second_);
        if (!next)
            return list->second_->value();
        list = next;
    }
}
