#include "stochastic/StochasticUniaxial.h"

#include "domain/Channel.h"
#include "domain/Domain.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"
#include "stochastic/RandomVariable.h"

namespace stochastic_uniaxial {

bool scaledCoefficients(Domain* domain, int variableTag, double scale, std::vector<double>& out) {
    RandomVariable* variable = domain != nullptr ? domain->getRandomVariable(variableTag) : nullptr;
    if (variable == nullptr) return false;
    out = variable->get_multidim_PC_coeff();
    for (double& c : out) c *= scale;
    return true;
}

int sendRecord(Channel& channel, int dbTag, int commitTag, const ID& ints, std::initializer_list<double> numbers,
               std::initializer_list<const std::vector<double>*> lists) {
    int res = channel.sendID(dbTag, commitTag, ints);
    if (res < 0) return res;
    std::size_t size = numbers.size();
    for (const auto* list : lists) size += list->size();
    Vector data(static_cast<int>(size));
    int k = 0;
    for (double x : numbers) data(k++) = x;
    for (const auto* list : lists)
        for (double x : *list) data(k++) = x;
    return channel.sendVector(dbTag, commitTag, data);
}

int receiveNumbers(Channel& channel, int dbTag, int commitTag, std::initializer_list<double*> numbers,
                   std::initializer_list<std::vector<double>*> lists) {
    std::size_t size = numbers.size();
    for (const auto* list : lists) size += list->size();
    Vector data(static_cast<int>(size));
    const int res = channel.receiveVector(dbTag, commitTag, data);
    if (res < 0) return res;
    int k = 0;
    for (double* x : numbers) *x = data(k++);
    for (auto* list : lists)
        for (double& x : *list) x = data(k++);
    return res;
}

}  // namespace stochastic_uniaxial
