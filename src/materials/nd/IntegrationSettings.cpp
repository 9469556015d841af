/*
 * Names the integration methods, writes the statement that chooses each, and explains why a
 * material cannot work with the settings it has. refusal draws on the other functions: it tests
 * the method, then whether the material's bit mask offers it, then the values that method needs,
 * and stops at the first failure. An empty string means the settings can be used. Method numbers
 * index the name table and the mask bits alike, so they must stay in step.
 */
#include "materials/nd/IntegrationSettings.h"

#include <sstream>

namespace {

constexpr const char* kStatement = "define NDMaterial constitutive integration algorithm";

// The methods of `offered`, "A, B and C".
std::string offeredList(unsigned offered) {
    std::string list;
    int count = 0, written = 0;
    // Counted beforehand so the loop below knows which name is last. Bits 1, 2 and 4 (offered =
    // 22) give "Forward_Euler, Backward_Euler and Forward_Euler_Subincrement".
    for (int m = 1; m <= IntegrationSettings::kLastMethod; ++m) count += (offered >> m) & 1u;
    for (int m = 1; m <= IntegrationSettings::kLastMethod; ++m) {
        if (((offered >> m) & 1u) == 0) continue;
        if (written > 0) list += written + 1 == count ? " and " : ", ";
        list += IntegrationSettings::methodName(m);
        ++written;
    }
    return list;
}

// The lowest method in the mask, used for the example statement; an empty mask falls back to
// method 1.
int firstOffered(unsigned offered) {
    for (int m = 1; m <= IntegrationSettings::kLastMethod; ++m)
        if ((offered >> m) & 1u) return m;
    return 1;
}

}  // namespace

const char* IntegrationSettings::methodName(int method) {
    // The null at index 0 lets the method number be the index. A new method needs its name here
    // and a higher kLastMethod together.
    static const char* const names[] = {nullptr,
                                        "Forward_Euler",
                                        "Backward_Euler",
                                        "Backward_Euler_Subincrement",
                                        "Forward_Euler_Subincrement",
                                        "Backward_Euler_LineSearch"};
    return method >= 1 && method <= kLastMethod ? names[method] : nullptr;
}

std::string IntegrationSettings::statement(int method) {
    const char* name = methodName(method);
    // Tested before the concatenation below, which may not be given a null pointer.
    if (name == nullptr) return {};
    const char* tolerances = " yield_function_relative_tolerance = ... stress_relative_tolerance = ... "
                             "maximum_iterations = ...";
    std::string text = std::string(kStatement) + " " + name;
    switch (method) {
        case 2: text += tolerances; break;
        case 3: text += std::string(tolerances) + " allowed_subincrement_strain = ..."; break;
        case 4: text += " number_of_subincrements = ..."; break;
        case 5:
            text += std::string(tolerances) + " line_search_max_iter = ... line_search_beta = ... line_search_eta = ...";
            break;
        default: break;
    }
    return text + ";";
}

std::string IntegrationSettings::refusal(unsigned offered, const char* reason) const {
    std::ostringstream why;
    const char* name = methodName(method);
    if (method == 0) {
        why << "Integration method not set: no constitutive integration algorithm has been chosen. Choose one before "
               "the analysis with the statement "
            << kStatement << " ..., for example: " << statement(firstOffered(offered))
            << " (this material takes " << offeredList(offered) << ").";
        return why.str();
    }
    // The null name is tested first: it stops an out-of-range number, such as -1, from reaching
    // the shift, where it would be undefined.
    if (name == nullptr || ((offered >> method) & 1u) == 0) {
        why << "Integration method not available: this material does not integrate with ";
        if (name != nullptr) why << name;
        else why << "method " << method;
        if (reason != nullptr) why << " (" << reason << ")";
        why << ". It takes " << offeredList(offered) << "; choose one with " << kStatement << " ..., for example: "
            << statement(firstOffered(offered));
        return why.str();
    }
    // The start values (tolerances -1, limit 0) fail here, so an iterating method is refused until
    // they are supplied. Method 4 reads the same limit as its number of sub-increments, and method
    // 3 is checked for its strain size only once its tolerances pass. That check is a negated
    // comparison, which refuses a NaN as well.
    const bool iterates = method == 2 || method == 3 || method == 5;
    if (iterates && (f_relative_tol < 0.0 || stress_relative_tol < 0.0 || n_max_iterations < 1))
        why << name << " needs tolerances of at least 0 and an iteration limit of at least 1 (it has "
            << "yield_function_relative_tolerance " << f_relative_tol << ", stress_relative_tolerance "
            << stress_relative_tol << ", maximum_iterations " << n_max_iterations << ")";
    else if (method == 4 && n_max_iterations < 1)
        why << name << " needs at least one sub-increment (it has " << n_max_iterations << ")";
    else if (method == 3 && !(allowed_subincrement > 0.0))
        why << name << " needs a positive allowed_subincrement_strain (it has " << allowed_subincrement << ")";
    else
        return {};
    return "Integration method not set: " + why.str() + "; give the statement " + statement(method);
}
