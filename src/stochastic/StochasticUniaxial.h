#ifndef VESK_STOCHASTIC_STOCHASTICUNIAXIAL_H
#define VESK_STOCHASTIC_STOCHASTICUNIAXIAL_H

#include <initializer_list>
#include <vector>

class Channel;
class Domain;
class ID;

// What the stochastic uniaxial materials share: the polynomial-chaos
// coefficients of a random variable of the model, scaled into a modulus, and
// a restart record of a few numbers followed by lists of coefficients.
namespace stochastic_uniaxial {

// The coefficients of the random variable numbered variableTag times scale.
// False, out untouched, after the Domain's message when there is no such
// variable.
bool scaledCoefficients(Domain* domain, int variableTag, double scale, std::vector<double>& out);

// Entry i of a list, 0 past its end: the updates read lists that may be
// shorter than the counts they were built for (each is warned about).
inline double entry(const std::vector<double>& list, std::size_t i) { return i < list.size() ? list[i] : 0.0; }

// A record: an ID holding the sizes (and any further ints), then one Vector
// holding the numbers, then every list in order. The receiving side reads the
// ID first, checks it, sizes the lists and reads the Vector.
int sendRecord(Channel& channel, int dbTag, int commitTag, const ID& ints, std::initializer_list<double> numbers,
               std::initializer_list<const std::vector<double>*> lists);
// Reads the Vector after the ID: numbers (already sized) and lists (sized by
// the caller from the ID).
int receiveNumbers(Channel& channel, int dbTag, int commitTag, std::initializer_list<double*> numbers,
                   std::initializer_list<std::vector<double>*> lists);

// The largest list a record may announce (a damaged file is refused, not
// allocated).
constexpr int mostRecordEntries = 1 << 24;

}  // namespace stochastic_uniaxial

#endif
