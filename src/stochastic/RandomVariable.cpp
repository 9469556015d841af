/*
 * Keeps the state shared by the random variables of all distributions: coefficient lists,
 * expansion order and the flags telling which list is usable. The subclass template checks an
 * order with orderRefused, computes, and hands the result to storeComputed, which raises the flag
 * the getters consult. Multidimensional coefficients are set from outside and take precedence over
 * marginal ones when read. The export writes the marginal list, cut to the current order.
 */
#include "stochastic/RandomVariable.h"

#include "domain/Domain.h"
#include "stochastic/Hdf5Datasets.h"

#include <hdf5.h>

#include <algorithm>
#include <iostream>

namespace {
// The model destroys the random variables it holds when it is cleared.
const bool deleterSet = (Domain::setRandomVariableDeleter([](RandomVariable* v) { delete v; }), true);
}  // namespace

// The base has no distribution to integrate, so it reports and fails; not being pure virtual, it
// leaves the class instantiable.
int RandomVariable::compute_marginal_PC_coeff() {
    std::cerr << "RandomVariable::compute_marginal_PC_coeff() -- Subclass responsibility.\n\n";
    return -1;
}

int RandomVariable::compute_marginal_PC_coeff(int) {
    std::cerr << "RandomVariable::compute_marginal_PC_coeff() -- Subclass responsibility.\n\n";
    return -1;
}

// A variance cannot be negative, so -1.0 marks the failure.
double RandomVariable::get_marginal_variance() {
    std::cerr << "RandomVariable::get_marginal_variance() -- Subclass responsibility.\n\n";
    return -1.0;
}

double RandomVariable::get_marginal_mean() {
    std::cerr << "RandomVariable::get_marginal_mean() -- Subclass responsibility.\n\n";
    return -1.0;
}

// Zero is the initial value and means unset, so a usable tag has to be positive.
int RandomVariable::get_distribution_class_tag() const {
    if (distribution_class_tag > 0) return distribution_class_tag;
    std::cerr << "RandomVariable::get_distribution_class_tag() -- Distribution_class_tag not set yet.\n\n";
    return -1;
}

int RandomVariable::set_distribution_class_tag(int value) {
    distribution_class_tag = value;
    return 1;
}

// Stores the order as given; the range check is in orderRefused, which the computing overload
// calls first.
int RandomVariable::set_PC_order(int order) {
    PC_order = order;
    return 1;
}

// Leaves the computed flag alone; only storeComputed raises it.
int RandomVariable::set_marginal_PC_coeff(const std::vector<double>& coefficients) {
    marginal_PC_coeff = coefficients;
    return 1;
}

// The message does not stop the call: the list is returned as it stands, possibly empty, by
// reference to the member.
const std::vector<double>& RandomVariable::get_marginal_PC_ceoff() const {
    if (!is_marginal_PC_computed)
        std::cerr << "RandomVariable::get_marginal_PC_ceoff() -- Marginal PC coefficients are not properly set for "
                     "random variable # "
                  << tag << std::endl;
    return marginal_PC_coeff;
}

// The flag goes up even for an empty list, and from then on this list hides the marginal one in
// get_multidim_PC_coeff.
int RandomVariable::set_multidim_PC_coeff(const std::vector<double>& coefficients) {
    multidim_PC_coeff = coefficients;
    is_multidim_PC_set = true;
    return 1;
}

const std::vector<double>& RandomVariable::get_multidim_PC_coeff() const {
    if (is_multidim_PC_set) return multidim_PC_coeff;
    if (is_marginal_PC_computed) return marginal_PC_coeff;
    std::cerr << "RandomVariable::get_multidim_PC_coeff() -- PC coefficients are not properly set for random "
                 "variable # "
              << tag << std::endl;
    return multidim_PC_coeff;
}

// True means refused, with a message already printed; both ends, 0 and maxOrder, are accepted.
bool RandomVariable::orderRefused(int order) const {
    if (order > maxOrder) {
        std::cerr << "PC order " << order << " for random variable # " << tag
                  << " is too high: the order of an expansion is 0 to " << maxOrder << "." << std::endl;
        return true;
    }
    if (order < 0) {
        std::cerr << "PC order " << order << " for random variable # " << tag
                  << " is negative: the order of an expansion is 0 to " << maxOrder << "." << std::endl;
        return true;
    }
    return false;
}

// Order 2 keeps c_0 to c_2, three values, so the list must hold at least order + 1; the largest
// order, 6, needs seven of the eight computed.
void RandomVariable::storeComputed(const std::vector<double>& all, int order) {
    if (order >= 0) {
        set_marginal_PC_coeff(std::vector<double>(all.begin(), all.begin() + order + 1));
        set_PC_order(order);
    } else {
        set_marginal_PC_coeff(all);
    }
    is_marginal_PC_computed = true;
}

// Only an exact zero warns; the value passes through unchanged, so a getter can wrap its return
// expression in this call.
double RandomVariable::warnIfZeroVariance(double variance) const {
    if (variance == 0.0) std::cerr << "WARNING: Marginal variance for random variable # " << tag << " is zero!!" << std::endl;
    return variance;
}


// Order 0 is also the initial value, so a variable whose order was never set is refused here, even
// if it holds coefficients.
int RandomVariable::generate_hdf5_PC_coeff(const std::string& file_name, const char* who) const {
    const int p = PC_order;
    if (p == 0) {
        std::cerr << "Please specify the order of polynomial chaos and perform Hermite polynomial chaos expansion"
                  << std::endl;
        return -1;
    }
    // The file holds the orders the stored list has: never more values than
    // it holds.
    const int count = std::max(0, std::min(p + 1, static_cast<int>(marginal_PC_coeff.size())));
    // Order 3 with eight stored coefficients gives count 4; order 6 with three stored gives 3.
    std::vector<int> orders(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) orders[static_cast<std::size_t>(k)] = k;

    const std::vector<hsize_t> extent{static_cast<hsize_t>(count)};
    const bool ok =
        stochastic_hdf5::writeWholeFile(file_name, who, 12.0 * count, [&](hid_t file) {
            // Both sets share one extent, so entry k of "PC" is the order of coefficient k; if the
            // first write fails, the second is not tried.
            return stochastic_hdf5::writeSet(file, "PC Coefficients", extent, marginal_PC_coeff.data()) &&
                   stochastic_hdf5::writeSet(file, "PC", extent, orders.data());
        });
    if (!ok) return -1;
    std::cout << "Generate Hermite polynomial chaos coefficients of random variable # " << tag << "." << std::endl;
    return 1;
}
