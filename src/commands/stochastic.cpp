#include "commands/stochastic.h"

#include <iostream>
#include <memory>

#include "commands/session.h"
#include "domain/Domain.h"
#include "stochastic/RandomVariables.h"

namespace {

// What a creating command says: its progress line before the variable goes
// to the model, and its refusal when the model has the number already.
struct Wording {
    const char* progress;
    const char* refusal;
    const char* ending;
};

constexpr Wording gaussianLocated{"Add Gaussian random variable #  ",
                                  "WARNING: (add_random_variable) could not add random variable # ", " to the domain"};
constexpr Wording gaussianPlain{"Add Gaussian random variable #  ",
                                "Error: (add_random_variable) could not add random variable # ", " to the domain"};
constexpr Wording lognormal{"Add lognormal random variable #  ",
                            "Error: (add_random_variable) could not add random variable # ", " to the domain. "};
constexpr Wording gammaWording{"Add Gamma random variable #  ", "Error: (add_random_variable) could not add random variable # ",
                        " to the domain. "};
constexpr Wording weibull{"Add Weibull random variable # ",
                          "Error: (add_random_variable) could not add random variable # ", " to the domain. "};

int addVariable(RandomVariable* made, const Wording& w) {
    std::unique_ptr<RandomVariable> variable(made);
    const int tag = variable->get_tag();
    std::cout << w.progress << tag << "." << std::endl;
    if (theDomain.addRandomVariable(tag, variable.get()) == 1) {
        variable.release();  // the model owns it now
        return 0;
    }
    std::cerr << w.refusal << tag << w.ending << std::endl;
    return -1;
}

// The variable of a number, or null after both messages.
RandomVariable* find(int tag) {
    RandomVariable* variable = theDomain.getRandomVariable(tag);
    if (variable == nullptr) std::cerr << "Error: (get_random_variable) memory allocation problem!" << std::endl;
    return variable;
}

bool expand(RandomVariable& variable, int order) {
    if (variable.compute_marginal_PC_coeff(order) == 1) return true;
    std::cerr << "Error: (compute_marginal_PC_coeff) fail to compute marginal PC coefficients for random variable # "
              << variable.get_tag() << "!" << std::endl;
    return false;
}

int write(const RandomVariable& variable, const std::string& file) {
    if (variable.generate_hdf5_PC_coeff(file) == 1) return 0;
    std::cerr << "Error: (generate_hdf5_PC_coeff) fail to write PC coefficients for random variable # "
              << variable.get_tag() << "!" << std::endl;
    return -1;
}

}  // namespace

int add_random_variable_gaussian(int tag, double mean, double std, double x, double y, double z) {
    return addVariable(new RandomVariableGaussian(tag, mean, std, x, y, z), gaussianLocated);
}
int add_random_variable_gaussian_plain(int tag, double mean, double std) {
    return addVariable(new RandomVariableGaussian(tag, mean, std), gaussianPlain);
}
int add_random_variable_lognormal(int tag, double mean, double std, double x, double y, double z) {
    return addVariable(new RandomVariableLognormal(tag, mean, std, x, y, z), lognormal);
}
int add_random_variable_lognormal_plain(int tag, double mean, double std) {
    return addVariable(new RandomVariableLognormal(tag, mean, std), lognormal);
}
int add_random_variable_lognormal_lognormalpara(int tag, double mu, double sigma, double x, double y, double z) {
    return addVariable(new RandomVariableLognormal(tag, mu, sigma, x, y, z, 1), lognormal);
}
int add_random_variable_lognormal_lognormalpara_plain(int tag, double mu, double sigma) {
    return addVariable(new RandomVariableLognormal(tag, mu, sigma, 1), lognormal);
}
int add_random_variable_gamma_marginal_mean_variance_parameter(int tag, double mean, double std, double x, double y,
                                                               double z) {
    return addVariable(new RandomVariableGamma(tag, mean, std, x, y, z, 1), gammaWording);
}
int add_random_variable_gamma_marginal_mean_variance_parameter_plain(int tag, double mean, double std) {
    return addVariable(new RandomVariableGamma(tag, mean, std, 1), gammaWording);
}
int add_random_variable_gamma_shape_scale_parameter(int tag, double shape, double scale, double x, double y,
                                                    double z) {
    return addVariable(new RandomVariableGamma(tag, shape, scale, x, y, z), gammaWording);
}
int add_random_variable_gamma_shape_scale_parameter_plain(int tag, double shape, double scale) {
    return addVariable(new RandomVariableGamma(tag, shape, scale), gammaWording);
}
int add_random_variable_weibull(int tag, double shape, double scale, double x, double y, double z) {
    return addVariable(new RandomVariableWeibull(tag, shape, scale, x, y, z), weibull);
}
int add_random_variable_weibull_plain(int tag, double shape, double scale) {
    return addVariable(new RandomVariableWeibull(tag, shape, scale), weibull);
}

int remove_random_variable(int tag) {
    std::cout << "Remove random variable #  " << tag << " . " << std::endl;
    std::unique_ptr<RandomVariable> removed(theDomain.removeRandomVariable(tag));
    if (removed != nullptr) return 0;
    std::cerr << "WARNING: (remove_random_variable) could not remove random variable # " << tag << " to the domain"
              << std::endl;
    return -1;
}

int Hermite_polynomial_chaos_expansion_random_variable(int tag, int order) {
    RandomVariable* variable = find(tag);
    if (variable == nullptr || !expand(*variable, order)) return -1;
    std::cout << "Hermite polynomial chaos expansion for random variable # " << tag << "." << std::endl;
    return 0;
}

int generate_Hermite_polynomial_chaos_expansion_file_random_variable(int tag, std::string file) {
    RandomVariable* variable = find(tag);
    if (variable == nullptr) return -1;
    if (!variable->marginalCoefficientsComputed()) {
        std::cerr << "Error: marginal PC coefficients for random variable # " << tag << " is not computed yet!"
                  << std::endl;
        return -1;
    }
    return write(*variable, file);
}

int generate_Hermite_polynomial_chaos_expansion_file_random_variable_order(int tag, int order, std::string file) {
    RandomVariable* variable = find(tag);
    if (variable == nullptr || !expand(*variable, order)) return -1;
    return write(*variable, file);
}
