#ifndef VESK_STOCHASTIC_RANDOMVARIABLE_H
#define VESK_STOCHASTIC_RANDOMVARIABLE_H

#include <string>
#include <vector>

// A scalar random variable X of a given marginal distribution, with an
// optional location, expanded in the probabilists' Hermite polynomials of one
// standard normal variable xi: X = sum c_k He_k(xi) (its marginal
// polynomial-chaos expansion). The coefficients come from one algorithm for
// every distribution (marginalHermiteCoefficients below); a subclass supplies
// its distribution. Random fields store multidimensional coefficients in a
// variable; stochastic materials read them back.
//
// Results: 1 for success, -1 for failure, never 0. Errors of the distribution
// library (invalid parameters) leave an operation as exceptions, which the
// statement loop reports.
class RandomVariable {
public:
    // The largest order of an expansion, and the count of coefficients
    // computed whatever the order kept.
    static constexpr int maxOrder = 6;
    static constexpr int computedCoefficients = 8;

    RandomVariable() = default;
    explicit RandomVariable(int tag) : tag(tag) {}
    RandomVariable(int tag, double x, double y, double z) : is_loc_set(true), tag(tag), loc{x, y, z} {}
    virtual ~RandomVariable() = default;

    // The coefficients c_0 ... c_7, PC_order untouched; 1.
    virtual int compute_marginal_PC_coeff();
    // The coefficients c_0 ... c_order (order 0 to 6) with PC_order set to
    // the order, both stored only when the computation succeeds; -1 after a
    // message for an order above 6 or below 0, nothing changed.
    virtual int compute_marginal_PC_coeff(int order);
    virtual double get_marginal_variance();
    virtual double get_marginal_mean();

    int get_tag() const { return tag; }
    const std::vector<double>& get_loc() const { return loc; }
    int get_distribution_class_tag() const;
    int set_distribution_class_tag(int value);
    int set_PC_order(int order);
    int get_PC_order() const { return PC_order; }
    bool marginalCoefficientsComputed() const { return is_marginal_PC_computed; }

    int set_marginal_PC_coeff(const std::vector<double>& coefficients);
    // (spelled so) The marginal coefficients; a message first when they were
    // never computed.
    const std::vector<double>& get_marginal_PC_ceoff() const;
    int set_multidim_PC_coeff(const std::vector<double>& coefficients);
    bool multidimensionalCoefficientsSet() const { return is_multidim_PC_set; }
    // Whether it has coefficients of an expansion (multidimensional or
    // marginal), which get_multidim_PC_coeff gives.
    bool expanded() const { return is_multidim_PC_set || is_marginal_PC_computed; }
    // The multidimensional coefficients when set, else the marginal ones when
    // computed, else the empty list after a message.
    const std::vector<double>& get_multidim_PC_coeff() const;

    // Writes "PC Coefficients" (c_0 ... c_p) and "PC" (0 ... p), p the
    // PC order, into a new HDF5 file of that name; 1, or -1 after a message
    // (order 0, or a file that cannot be written, named under `who`).
    int generate_hdf5_PC_coeff(const std::string& file_name, const char* who = "generate_hdf5_PC_coeff") const;

protected:
    // Stores the coefficients of one computation: all eight, or the first
    // order + 1 of them with the order (order < 0: all eight, order kept).
    void storeComputed(const std::vector<double>& all, int order);
    // The zero-variance warning when the variance is exactly 0; the value.
    double warnIfZeroVariance(double variance) const;
    bool orderRefused(int order) const;

private:
    bool is_marginal_PC_computed = false;
    bool is_loc_set = false;
    bool is_multidim_PC_set = false;
    int distribution_class_tag = 0;
    int tag = 0;
    std::vector<double> marginal_PC_coeff;
    std::vector<double> multidim_PC_coeff;
    int PC_order = 0;
    std::vector<double> loc;
};

// c_k = (1/k!) integral over [-8, 8] of He_k(xi) Q(Phi(xi)) phi(xi) dxi for
// k = 0 ... integrated - 1 (the others 0), Q the quantile of the given
// distribution: trapezoidal quadrature, tolerance 1e-6, at most 20 levels.
// Eight values.
template <class Distribution>
std::vector<double> marginalHermiteCoefficients(const Distribution& distribution, int integrated);

// A random variable of one distribution: Derived gives distribution() (the
// library's distribution object, which checks the parameters) and the count
// of coefficients that need quadrature.
template <class Derived, int Integrated = RandomVariable::computedCoefficients>
class RandomVariableOf : public RandomVariable {
public:
    // Every constructor gives the variable its distribution's class tag.
    RandomVariableOf() { set_distribution_class_tag(Derived::classTag); }
    explicit RandomVariableOf(int tag) : RandomVariable(tag) { set_distribution_class_tag(Derived::classTag); }
    RandomVariableOf(int tag, double x, double y, double z) : RandomVariable(tag, x, y, z) {
        set_distribution_class_tag(Derived::classTag);
    }
    int compute_marginal_PC_coeff() override {
        storeComputed(compute(), -1);
        return 1;
    }
    int compute_marginal_PC_coeff(int order) override {
        if (orderRefused(order)) return -1;
        storeComputed(compute(), order);
        return 1;
    }

private:
    std::vector<double> compute() const {
        return marginalHermiteCoefficients(static_cast<const Derived&>(*this).distribution(), Integrated);
    }
};

#endif
