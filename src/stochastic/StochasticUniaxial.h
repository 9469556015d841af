#ifndef VESK_STOCHASTIC_STOCHASTICUNIAXIAL_H
#define VESK_STOCHASTIC_STOCHASTICUNIAXIAL_H

#include <cstddef>
#include <unordered_map>
#include <vector>

class Domain;

// What the stochastic uniaxial materials share: the polynomial-chaos
// coefficients of a random variable of the model, scaled into a modulus, and
// the size limit of the lists their restart records hold.
namespace stochastic_uniaxial {

// The coefficients of the random variable numbered variableTag times scale.
// False, out untouched, after the Domain's message when there is no such
// variable.
bool scaledCoefficients(Domain* domain, int variableTag, double scale, std::vector<double>& out);

// The triple product table numbered tag (its keys and their index
// triplets), or null when the model has none, without a message: the
// statement or element that needs it says so in its own words.
const std::unordered_map<int, std::vector<int>>* tripleProduct(Domain& domain, int tag);

// Entry i of a list, 0 past its end: the updates read lists that may be
// shorter than the counts they were built for (each is warned about).
inline double entry(const std::vector<double>& list, std::size_t i) { return i < list.size() ? list[i] : 0.0; }

// The largest list a record may announce (a damaged file is refused, not
// allocated).
constexpr int mostRecordEntries = 1 << 24;

}  // namespace stochastic_uniaxial

#endif
