#ifndef VESK_DOMAIN_STATEMENTMAKER_H
#define VESK_DOMAIN_STATEMENTMAKER_H

// What a statement of the input language makes of a class: a maker that the
// class's registration file enters under the class's registered name, beside
// its registration row, and that the family's one generic command finds by
// that name. The maker takes the object's number and the statement's numbers
// in the statement's order, checks them and makes the object, or says what
// is wrong with them:
//
//     VESK_STATEMENT(UniaxialMaterial, ElasticMaterial, [](int number, double E, double eta) -> Made<UniaxialMaterial> {
//         if (E < 0.0) return "elastic_modulus must not be negative";
//         return new ElasticMaterial(number, E, eta);
//     });
//
// A parameter of type int receives the number the statement read as an int.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace statement_maker {

// The object a maker made, or (no object) what is wrong with the numbers it
// was given, as the command's message says it. A made object may come with a
// warning about a legal but unlikely number, which the command prints once
// the object is in the model.
template <class Base>
struct Made {
    Made(Base* made) : object(made) {}
    Made(Base* made, std::string warning) : object(made), warning(std::move(warning)) {}
    Made(std::string what) : fault(std::move(what)) {}
    Made(const char* what) : fault(what) {}
    std::unique_ptr<Base> object;
    std::string fault;
    std::string warning;
};

template <class Base>
struct Maker {
    std::string_view name;
    std::size_t count;  // the numbers after the object's number
    Made<Base> (*make)(int number, const double* numbers);
};

template <class Base>
std::vector<Maker<Base>>& makers() {
    static std::vector<Maker<Base>> list;
    return list;
}

// The maker entered under `name` for the family Base, or null.
template <class Base>
const Maker<Base>* find(std::string_view name) {
    for (const Maker<Base>& m : makers<Base>())
        if (m.name == name) return &m;
    return nullptr;
}

namespace detail {
template <class Base, class Lambda, class... A, std::size_t... I>
Made<Base> call(int number, const double* numbers, std::index_sequence<I...>) {
    return Lambda{}(number, static_cast<A>(numbers[I])...);
}

template <class Base, class Lambda, class R, class... A>
Maker<Base> makerOf(const char* name, R (Lambda::*)(int, A...) const) {
    return {name, sizeof...(A), [](int number, const double* numbers) -> Made<Base> {
                return call<Base, Lambda, A...>(number, numbers, std::index_sequence_for<A...>{});
            }};
}
}  // namespace detail

// Enters the captureless lambda `make` under `name` (a name entered before
// keeps its first maker). Answers true.
template <class Base, class Lambda>
bool enter(const char* name, Lambda) {
    if (find<Base>(name) == nullptr) makers<Base>().push_back(detail::makerOf<Base>(name, &Lambda::operator()));
    return true;
}

}  // namespace statement_maker

// The statement row of a class Class of the family Base, in its registration
// file: enters the maker under the class's name.
#define VESK_STATEMENT(Base, Class, ...)                                                                     \
    namespace {                                                                                            \
    [[maybe_unused]] const bool vesk_statement_##Class = statement_maker::enter<Base>(#Class, __VA_ARGS__); \
    }                                                                                                      \
    static_assert(true, "a statement row ends with a semicolon")

#endif
