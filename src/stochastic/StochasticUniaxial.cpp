/*
 * Looks up random-variable coefficients and triple-product tables in the domain, reporting absence
 * by false or null instead of throwing.
 */
#include "stochastic/StochasticUniaxial.h"

#include "domain/Domain.h"
#include "stochastic/RandomVariable.h"

namespace stochastic_uniaxial {

bool scaledCoefficients(Domain* domain, int variableTag, double scale, std::vector<double>& out) {
    RandomVariable* variable = domain != nullptr ? domain->getRandomVariable(variableTag) : nullptr;
    if (variable == nullptr) return false;
    // Replaces whatever out held; scaling then touches this copy, not the variable's coefficients.
    out = variable->get_multidim_PC_coeff();
    for (double& c : out) c *= scale;
    return true;
}

const std::unordered_map<int, std::vector<int>>* tripleProduct(Domain& domain, int tag) {
    const auto* tables = domain.getTripleProducts();
    const auto found = tables->find(tag);
    // Hands out the stored pointer, not a copy.
    return found == tables->end() ? nullptr : found->second;
}

}  // namespace stochastic_uniaxial
