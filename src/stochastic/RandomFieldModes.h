#ifndef VESK_STOCHASTIC_RANDOMFIELDMODES_H
#define VESK_STOCHASTIC_RANDOMFIELDMODES_H

// The Karhunen-Loeve modes of a Gaussian-kernel field carried by
// finite-element nodes along one axis: the Fredholm eigenproblem of the
// kernel over the segment the variables span, in Legendre polynomials,
// with Gauss-Legendre quadrature.

#include <vector>

class Domain;
class RandomField;

// An n-point Gauss-Legendre rule on [-1, 1], abscissae increasing, both
// lists rounded to six significant digits.
struct GaussLegendreRule {
    std::vector<double> abscissae;
    std::vector<double> weights;
};

// The rule of n points, 1 <= n <= 20.
const GaussLegendreRule& gaussLegendreRule(int n);
// The rule of `dimension` points; above 20 a warning and the 20-point rule.
const GaussLegendreRule& gaussLegendreRuleFor(int dimension);
// sqrt(2 / (2k + 1)) rounded to six significant digits: the norm of P_k.
double legendreNorm(int k);

// The `dimension` modes (decreasing eigenvalue lambda[k], values phi[k][i]
// at the field's variables in their order) of the projected kernel of the
// field; v and m the variables' marginal variances and means. 1, or -1 after
// a message.
int finiteElementNodeModes(const RandomField& field, Domain* domain, const GaussLegendreRule& rule, int dimension,
                           const std::vector<double>& v, const std::vector<double>& m, std::vector<double>& lambda,
                           std::vector<std::vector<double>>& phi);

#endif
