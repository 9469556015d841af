#include "stochastic/StochasticUniaxial.h"

#include "domain/Domain.h"
#include "stochastic/RandomVariable.h"

namespace stochastic_uniaxial {

bool scaledCoefficients(Domain* domain, int variableTag, double scale, std::vector<double>& out) {
    RandomVariable* variable = domain != nullptr ? domain->getRandomVariable(variableTag) : nullptr;
    if (variable == nullptr) return false;
    out = variable->get_multidim_PC_coeff();
    for (double& c : out) c *= scale;
    return true;
}

}  // namespace stochastic_uniaxial
