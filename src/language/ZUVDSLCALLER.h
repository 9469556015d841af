#pragma once
// Command objects: a command statement bound to its command function. Running
// the object writes its transcript line, then (unless in dry-run mode) reads
// the arguments, checks their units and calls the function, keeping its
// return value as the statement's result. Each argument is read once per
// run, when it is first needed: the transcript line, the parameters and the
// unit checks take the same value (an argument that does something when
// read, n += 1, does it once).
//
// One class template serves every command-function signature; the aliases
// ZuvDslCaller0 ... ZuvDslCaller39 take the parameter types followed by the
// result type, e.g. ZuvDslCaller2<int, int, Quantity> binds
// Quantity get_nodal_coordinate(int, int).
//
// A command object refers to its argument expressions without owning them:
// its destructor leaves them alone and a clone shares them.
#include <cstddef>
#include <fstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "language/argcheck.h"
#include "language/statements.h"
#include "language/zuvexceptions.h"

class ZuvDslCallerBase : public DslAction
{
public:
    ZuvDslCallerBase(std::vector<Expression*> arguments, Signature signature, std::string name);

    // Writes the transcript line when a transcript is open, then runs
    // execute() unless in dry-run mode; returns the result.
    Quantity value() override;

    // Dry-run mode: commands are written to the transcript but never run.
    static bool dry_run;
    // The open transcript, or null.
    static std::ofstream* cppfile;

    std::vector<Expression*> arguments;
    Signature signature;

protected:
    // Refuses an object whose lists do not hold exactly `count` entries.
    void requireArguments(std::size_t count) const;
    // Unit checks of every argument; throws " Argument error." on a refusal.
    void checkArguments();
    void store(int r);
    void store(double r);
    void store(Quantity const& r);

    // Argument i converted to T. Numbers reach the command in SI units; an
    // int takes a whole number (within round-off, 1e-9 of its size), and a
    // value that is not one, a NaN or a value outside the range of int is an
    // argument error naming the argument. A text parameter takes the text of
    // a string literal.
    template <typename T>
    T argumentAs(std::size_t i);

private:
    void writeCallLine();
    // The value of argument i in this run, read at the first call.
    Quantity const& argumentValue(std::size_t i);

    std::vector<Quantity> values_;
    std::vector<unsigned char> read_;
};

template <>
int ZuvDslCallerBase::argumentAs<int>(std::size_t i);
template <>
double ZuvDslCallerBase::argumentAs<double>(std::size_t i);
template <>
std::string ZuvDslCallerBase::argumentAs<std::string>(std::size_t i);

template <typename Fn>
class ZuvDslCaller;

template <typename R, typename... A>
class ZuvDslCaller<R(A...)> final : public ZuvDslCallerBase
{
public:
    using Function = R (*)(A...);

    ZuvDslCaller(Function function, std::vector<Expression*> arguments, Signature signature, std::string name)
        : ZuvDslCallerBase(std::move(arguments), std::move(signature), std::move(name)), api_function(function)
    {
    }

    Expression* clone() const override { return new ZuvDslCaller(*this); }

    void execute() override
    {
        if constexpr (sizeof...(A) == 0) {
            store(api_function());
        } else {
            requireArguments(sizeof...(A));
            call(std::index_sequence_for<A...>{});
        }
    }

    Function api_function;

private:
    template <std::size_t... I>
    void call(std::index_sequence<I...>)
    {
        // Braced initialisation reads the arguments in parameter order.
        std::tuple<A...> values{argumentAs<A>(I)...};
        checkArguments();
        store(std::apply(api_function, std::move(values)));
    }
};

namespace zuv_detail {
// The command-object class for parameter types T[0..N-1] and result T[N].
template <std::size_t N, typename... T>
struct CallerOfArity {
    static_assert(sizeof...(T) == N + 1, "a command object takes its parameter types followed by its result type");
    using Types = std::tuple<T...>;
    template <std::size_t... I>
    static auto pick(std::index_sequence<I...>)
        -> std::type_identity<ZuvDslCaller<std::tuple_element_t<N, Types>(std::tuple_element_t<I, Types>...)>>;
    using type = typename decltype(pick(std::make_index_sequence<N>{}))::type;
};
} // namespace zuv_detail

#define VESK_CALLER_ALIAS(N) \
    template <typename... T> \
    using ZuvDslCaller##N = typename zuv_detail::CallerOfArity<N, T...>::type;

VESK_CALLER_ALIAS(0)
VESK_CALLER_ALIAS(1)
VESK_CALLER_ALIAS(2)
VESK_CALLER_ALIAS(3)
VESK_CALLER_ALIAS(4)
VESK_CALLER_ALIAS(5)
VESK_CALLER_ALIAS(6)
VESK_CALLER_ALIAS(7)
VESK_CALLER_ALIAS(8)
VESK_CALLER_ALIAS(9)
VESK_CALLER_ALIAS(10)
VESK_CALLER_ALIAS(11)
VESK_CALLER_ALIAS(12)
VESK_CALLER_ALIAS(13)
VESK_CALLER_ALIAS(14)
VESK_CALLER_ALIAS(15)
VESK_CALLER_ALIAS(16)
VESK_CALLER_ALIAS(17)
VESK_CALLER_ALIAS(18)
VESK_CALLER_ALIAS(19)
VESK_CALLER_ALIAS(20)
VESK_CALLER_ALIAS(21)
VESK_CALLER_ALIAS(22)
VESK_CALLER_ALIAS(23)
VESK_CALLER_ALIAS(24)
VESK_CALLER_ALIAS(25)
VESK_CALLER_ALIAS(26)
VESK_CALLER_ALIAS(27)
VESK_CALLER_ALIAS(28)
VESK_CALLER_ALIAS(29)
VESK_CALLER_ALIAS(30)
VESK_CALLER_ALIAS(31)
VESK_CALLER_ALIAS(32)
VESK_CALLER_ALIAS(33)
VESK_CALLER_ALIAS(34)
VESK_CALLER_ALIAS(35)
VESK_CALLER_ALIAS(36)
VESK_CALLER_ALIAS(37)
VESK_CALLER_ALIAS(38)
VESK_CALLER_ALIAS(39)

#undef VESK_CALLER_ALIAS
