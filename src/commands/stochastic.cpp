/*
 * Carries out the script statements on random variables, random fields and tables of products of
 * polynomial chaos bases, acting on the shared model theDomain. A statement checks its numbers,
 * looks up or builds its objects, and returns 0 on success and -1 on the refusals made here. New
 * objects sit in a unique_ptr until the model accepts them. Fields filled from marginal files or
 * set up from HDF5 files join the model first and are filled there. A field needs a stored basis
 * before a table of products can be computed from it, and an expansion before its expansion file
 * can be written.
 */
#include "commands/stochastic.h"
#include "commands/parameter_ranges.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "commands/session.h"
#include "domain/Domain.h"
#include "commands/model.h"
#include "domain/ParameterChecks.h"
#include "stochastic/NumberLines.h"
#include "stochastic/PolynomialChaosProducts.h"
#include "stochastic/RandomFieldKernels.h"
#include "stochastic/RandomVariables.h"

namespace {

// What a creating command says once the variable is in the model.
struct Wording {
    // The variable's number and a full stop are appended straight after this text, so it has to
    // end in a space.
    const char* progress;
};

constexpr Wording gaussianLocated{"Add Gaussian random variable #  "};
constexpr Wording gaussianPlain{"Add Gaussian random variable #  "};
constexpr Wording lognormal{"Add lognormal random variable #  "};
constexpr Wording gammaWording{"Add Gamma random variable #  "};
constexpr Wording weibull{"Add Weibull random variable # "};

// The statements as the user writes them, which their refusals name.
constexpr const char* gaussianStatement = "add random variable with Gaussian distribution";
constexpr const char* lognormalStatement = "add random variable with Lognormal distribution";
constexpr const char* gammaStatement = "add random variable with gamma distribution";
constexpr const char* weibullStatement = "add random variable with Weibull distribution";

// The numbers of the random variables and fields whose creating statement
// was refused in this run (and not made since): a later statement that names
// one says why it is missing.
std::set<int>& refusedVariables() {
    // A function-local static is built at the first call and then lives for the whole run, so the
    // note made by one statement is there for a later one. Callers get the set itself by reference
    // and change it in place.
    static std::set<int> tags;
    return tags;
}
std::set<int>& refusedFields() {
    static std::set<int> tags;
    return tags;
}

// The variable or field of a number, or null; the model says nothing.
RandomVariable* findRandomVariable(int tag) {
    // The map is bound as const and searched with find, so asking for an unknown number cannot
    // insert an empty entry. The pointer returned still belongs to the model: callers here must
    // not delete it or keep it past a removal.
    const auto& variables = *theDomain.getRandomVariables();
    const auto found = variables.find(tag);
    return found == variables.end() ? nullptr : found->second;
}
RandomField* findRandomField(int tag) {
    const auto& fields = *theDomain.getRandomFields();
    const auto found = fields.find(tag);
    return found == fields.end() ? nullptr : found->second;
}

// A creating statement refused for its parameters.
int refusedVariable(int tag) {
    refusedVariables().insert(tag);
    return -1;
}

// Why a random variable or field ("variable", "field") of a number that
// `refused` may hold is missing, for a statement that names it.
std::string missing(const char* kind, const std::set<int>& refused, int tag) {
    // The set is consulted after a lookup has already failed, so a noted number does no harm while
    // the object exists. For kind "field" and tag 7, not noted as refused, the text is "random
    // field No 7 does not exist: define it first with add random field No 7". It has no closing
    // punctuation because callers add their own ending.
    const std::string named = std::string("random ") + kind + " No " + std::to_string(tag);
    if (refused.count(tag) != 0) return named + " does not exist: the statement that was to make it was refused above";
    return named + " does not exist: define it first with add random " + kind + " No " + std::to_string(tag);
}
std::string missingVariable(int tag) { return missing("variable", refusedVariables(), tag); }
std::string missingField(int tag) { return missing("field", refusedFields(), tag); }

// True, after the refusal in the words of the statement, when the model has
// a `what` ("random variable") of the number already: said once, before the
// statement makes anything. `statement` is the statement's words before the
// number, "add random variable" when null.
bool refusedTakenNumber(const char* what, int tag, bool taken, const char* statement = nullptr) {
    if (!taken) return false;
    // With no statement given, what = "random field" and tag = 4, the message opens "Error: add
    // random field # 4: a random field 4 exists already". A given statement replaces the words
    // before the number sign, so the user sees the command as typed.
    std::cerr << "Error: " << (statement != nullptr ? statement : std::string("add ") + what) << " # " << tag
              << ": a " << what << " " << tag << " exists already: give the " << what
              << " a number of its own; it is not added." << std::endl;
    return true;
}

// A count that a statement takes (an order, a dimension, a number of nodes
// or terms) as a whole number; false after a message naming it and the value.
bool wholeNumber(const char* command, const char* what, double value, int& count) {
    // The script hands counts over as doubles, so 3.0 passes as 3 while 2.5, NaN and infinity are
    // refused. The bound is 2 to the power 31, exclusive on both sides, because converting a
    // double outside the range of int is undefined. Negative whole numbers pass: callers check the
    // sign or range themselves.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 2147483648.0) {
        // The count is written on success alone; after a refusal it keeps what the caller put in
        // it.
        count = static_cast<int>(value);
        return true;
    }
    std::cerr << "Error: (" << command << ") the " << what << " must be a whole number, not " << value
              << ": give a whole number; nothing is done." << std::endl;
    return false;
}

// Takes ownership of the new variable at once, so each early return destroys it. The number is
// read back from the object instead of being passed beside it, which keeps the key in the model
// equal to the variable's own tag.
int addVariable(RandomVariable* made, const Wording& w) {
    std::unique_ptr<RandomVariable> variable(made);
    const int tag = variable->get_tag();
    if (refusedTakenNumber("random variable", tag, findRandomVariable(tag) != nullptr)) return -1;
    // The model gets the bare pointer while the unique_ptr still holds it. Releasing it before the
    // result is known would leak the variable when the model answers anything but 1.
    if (theDomain.addRandomVariable(tag, variable.get()) != 1) return -1;
    variable.release();  // the model owns it now
    // The number is good again, so an earlier refusal must no longer be given as the reason if the
    // variable is found missing later.
    refusedVariables().erase(tag);
    std::cout << w.progress << tag << "." << std::endl;
    return 0;
}

// The variable of a number, or null after a message that says why it is
// missing.
RandomVariable* find(const char* command, int tag) {
    RandomVariable* variable = findRandomVariable(tag);
    if (variable == nullptr) std::cerr << "Error: (" << command << ") " << missingVariable(tag) << "." << std::endl;
    return variable;
}

// Shared by both file statements, the one that writes the held expansion and the one that is given
// an order, so their messages open alike.
const char* const fileStatement = "generate Hermite polynomial chaos expansion file from random variable";

// The expansion of a variable to an order from `lowest` to the highest an
// expansion takes (the file takes an order of 1 or more: order 0 is the mean
// alone); false after a message opening with the statement.
bool expand(const char* command, RandomVariable& variable, int order, int lowest) {
    // The order is tested before compute_marginal_PC_coeff is called, so an order out of range
    // never reaches the computation. With lowest = 1 an order of 0 is refused and the message adds
    // why; with lowest = 0 the same order goes through.
    if (order < lowest || order > RandomVariable::maxOrder) {
        std::cerr << "Error: (" << command << ") order = " << order << " for random variable No "
                  << variable.get_tag() << ": give a whole number from " << lowest << " to "
                  << RandomVariable::maxOrder << " (the order of the Hermite polynomials the expansion goes to"
                  << (lowest > 0 ? "; order 0, the mean alone, writes no file" : "") << "); nothing is done."
                  << std::endl;
        return false;
    }
    if (variable.compute_marginal_PC_coeff(order) == 1) return true;
    std::cerr << "Error: (" << command << ") the expansion of random variable No " << variable.get_tag()
              << " to order " << order << " could not be computed (the line above says why); nothing is done."
              << std::endl;
    return false;
}

// The expansion the variable holds into the file; an expansion of order 0
// (the mean alone) is refused naming the statements that give an order.
int write(const RandomVariable& variable, const std::string& file) {
    const int tag = variable.get_tag();
    // This check matters for the file statement without an order: the plain expansion statement
    // accepts order 0, so a variable can arrive here expanded to its mean alone. The message
    // spells out both statements that would cure it, with the user's own number and file name
    // filled in.
    if (variable.get_PC_order() < 1) {
        std::cerr << "Error: (" << fileStatement << ") random variable No " << tag
                  << " is expanded to order 0 (its mean alone), which the file does not take: expand it to an "
                     "order of 1 to "
                  << RandomVariable::maxOrder << " (Hermite polynomial chaos expansion to random variable No " << tag
                  << " with order 3;), or give the order here (" << fileStatement << " No " << tag
                  << " with order 3 hdf5_file = \"" << file << "\";); nothing is written." << std::endl;
        return -1;
    }
    if (variable.generate_hdf5_PC_coeff(file, fileStatement) == 1) return 0;
    return -1;
}

// The parameters of a variable's statement against their ranges (a
// standard deviation, a lognormal or gamma mean, a shape or a scale that is
// not positive: a variable of no spread is a constant, which has no
// distribution to expand); `label` names the statement. True when they
// pass; the number of a refused variable is noted.
bool variableRangesHold(const char* label, int tag, const std::string& fault) {
    // The label names the statement in the message, while the fault text is worked out by the
    // caller. The number is noted for variables refused on their ranges; one refused because its
    // number is taken is not noted, since a variable of that number does exist.
    if (ranges_hold(label, "Random variable", tag, fault)) return true;
    refusedVariable(tag);
    return false;
}

}  // namespace

// Answers true when the variable is absent, so a caller can write it as a reason to stop. The
// message is printed here, and the caller need not add one.
bool random_variable_missing(const char* command, int tag) {
    if (findRandomVariable(tag) != nullptr) return false;
    std::cerr << "Error: (" << command << ") " << missingVariable(tag) << "." << std::endl;
    return true;
}

// The parameters are judged before the constructor runs, so no variable is built from numbers
// outside their ranges. The string given to fault_of repeats the function's own name and the list
// follows its parameter order; the other creating commands keep the same pattern, and a new one
// should too.
int add_random_variable_gaussian(int tag, double mean, double std, double x, double y, double z) {
    if (!variableRangesHold(gaussianStatement, tag, parameter_ranges::fault_of("add_random_variable_gaussian", {mean, std, x, y, z}))) return -1;
    return addVariable(new RandomVariableGaussian(tag, mean, std, x, y, z), gaussianLocated);
}
// The form without coordinates looks up its ranges under its own name, with two values instead of
// five, and calls the shorter constructor.
int add_random_variable_gaussian_plain(int tag, double mean, double std) {
    if (!variableRangesHold(gaussianStatement, tag, parameter_ranges::fault_of("add_random_variable_gaussian_plain", {mean, std}))) return -1;
    return addVariable(new RandomVariableGaussian(tag, mean, std), gaussianPlain);
}
// Here the two numbers are the mean and standard deviation of the variable itself. The constructor
// is called without the trailing 1 that the lognormalpara forms pass.
int add_random_variable_lognormal(int tag, double mean, double std, double x, double y, double z) {
    if (!variableRangesHold(lognormalStatement, tag, parameter_ranges::fault_of("add_random_variable_lognormal", {mean, std, x, y, z}))) return -1;
    return addVariable(new RandomVariableLognormal(tag, mean, std, x, y, z), lognormal);
}
int add_random_variable_lognormal_plain(int tag, double mean, double std) {
    if (!variableRangesHold(lognormalStatement, tag, parameter_ranges::fault_of("add_random_variable_lognormal_plain", {mean, std}))) return -1;
    return addVariable(new RandomVariableLognormal(tag, mean, std), lognormal);
}
int add_random_variable_lognormal_lognormalpara(int tag, double mu, double sigma, double x, double y, double z) {
    if (!variableRangesHold(lognormalStatement, tag, parameter_ranges::fault_of("add_random_variable_lognormal_lognormalpara", {mu, sigma, x, y, z}))) return -1;
    // The trailing 1 tells the constructor that the two numbers are mu and sigma and not the mean
    // and standard deviation. Both readings have the same types, so dropping the 1 would still
    // compile and silently make a different distribution.
    return addVariable(new RandomVariableLognormal(tag, mu, sigma, x, y, z, 1), lognormal);
}
int add_random_variable_lognormal_lognormalpara_plain(int tag, double mu, double sigma) {
    if (!variableRangesHold(lognormalStatement, tag, parameter_ranges::fault_of("add_random_variable_lognormal_lognormalpara_plain", {mu, sigma}))) return -1;
    // The flag is the fourth argument here and the seventh in the form with coordinates; it must
    // stay last in both.
    return addVariable(new RandomVariableLognormal(tag, mu, sigma, 1), lognormal);
}
int add_random_variable_gamma_marginal_mean_variance_parameter(int tag, double mean, double std, double x, double y,
                                                               double z) {
    if (!variableRangesHold(gammaStatement, tag, parameter_ranges::fault_of("add_random_variable_gamma_marginal_mean_variance_parameter", {mean, std, x, y, z}))) return -1;
    // For gamma the flag works the other way round from lognormal: the trailing 1 marks mean and
    // standard deviation, and leaving it out means shape and scale. Check this when copying a call
    // from one distribution to the other.
    return addVariable(new RandomVariableGamma(tag, mean, std, x, y, z, 1), gammaWording);
}
int add_random_variable_gamma_marginal_mean_variance_parameter_plain(int tag, double mean, double std) {
    if (!variableRangesHold(gammaStatement, tag, parameter_ranges::fault_of("add_random_variable_gamma_marginal_mean_variance_parameter_plain", {mean, std}))) return -1;
    return addVariable(new RandomVariableGamma(tag, mean, std, 1), gammaWording);
}
int add_random_variable_gamma_shape_scale_parameter(int tag, double shape, double scale, double x, double y,
                                                    double z) {
    if (!variableRangesHold(gammaStatement, tag, parameter_ranges::fault_of("add_random_variable_gamma_shape_scale_parameter", {shape, scale, x, y, z}))) return -1;
    // No trailing flag, so the constructor reads the two numbers as shape and scale.
    return addVariable(new RandomVariableGamma(tag, shape, scale, x, y, z), gammaWording);
}
int add_random_variable_gamma_shape_scale_parameter_plain(int tag, double shape, double scale) {
    if (!variableRangesHold(gammaStatement, tag, parameter_ranges::fault_of("add_random_variable_gamma_shape_scale_parameter_plain", {shape, scale}))) return -1;
    return addVariable(new RandomVariableGamma(tag, shape, scale), gammaWording);
}
// Weibull has one pair of parameters, shape then scale, so no flag is needed to tell two readings
// apart. Both are doubles, and swapping them would go unnoticed by the compiler.
int add_random_variable_weibull(int tag, double shape, double scale, double x, double y, double z) {
    if (!variableRangesHold(weibullStatement, tag, parameter_ranges::fault_of("add_random_variable_weibull", {shape, scale, x, y, z}))) return -1;
    return addVariable(new RandomVariableWeibull(tag, shape, scale, x, y, z), weibull);
}
int add_random_variable_weibull_plain(int tag, double shape, double scale) {
    if (!variableRangesHold(weibullStatement, tag, parameter_ranges::fault_of("add_random_variable_weibull_plain", {shape, scale}))) return -1;
    return addVariable(new RandomVariableWeibull(tag, shape, scale), weibull);
}

int remove_random_variable(int tag) {
    // An absent number is turned away first, so the removal and the progress line below are
    // reached with a variable that exists. The result of refuse_absent is passed on as the
    // command's own.
    if (findRandomVariable(tag) == nullptr)
        return refuse_absent("remove random variable", "random variable No " + std::to_string(tag),
                             "a random variable");
    // The model hands the variable back and the unique_ptr becomes its owner, which destroys it
    // when the function returns. Pointers obtained earlier for this number are dangling from then
    // on.
    std::unique_ptr<RandomVariable> removed(theDomain.removeRandomVariable(tag));
    std::cout << "Remove random variable #  " << tag << " . " << std::endl;
    return 0;
}

// The order is checked for being whole before the variable is looked up, so a statement wrong in
// both ways gets the message about the order and no other.
int Hermite_polynomial_chaos_expansion_random_variable(int tag, double order_given) {
    const char* command = "Hermite polynomial chaos expansion to random variable";
    int order = 0;
    if (!wholeNumber(command, "order", order_given, order)) return -1;
    RandomVariable* variable = find(command, tag);
    // The lowest order here is 0: keeping just the mean is a legal expansion, though the file
    // statements will not write it. The null test comes first, so expand never sees a null
    // variable.
    if (variable == nullptr || !expand(command, *variable, order, 0)) return -1;
    std::cout << "Hermite polynomial chaos expansion for random variable # " << tag << "." << std::endl;
    return 0;
}

int generate_Hermite_polynomial_chaos_expansion_file_random_variable(int tag, std::string file) {
    RandomVariable* variable = find(fileStatement, tag);
    if (variable == nullptr) return -1;
    // This statement computes nothing itself, so it relies on an earlier expansion statement. The
    // test has to come before write, which goes on to read the order of the expansion and assumes
    // there is one.
    if (!variable->marginalCoefficientsComputed()) {
        std::cerr << "Error: marginal PC coefficients for random variable # " << tag << " is not computed yet!"
                  << std::endl;
        std::cerr << "Error: (" << fileStatement << ") random variable No " << tag
                  << " has no expansion yet: expand it first (Hermite polynomial chaos expansion to random variable "
                     "No "
                  << tag << " with order 3;), or give the order here (" << fileStatement << " No " << tag
                  << " with order 3 hdf5_file = \"" << file << "\";); nothing is written." << std::endl;
        return -1;
    }
    return write(*variable, file);
}

// Expands and writes in one statement. Unlike the form without an order it needs no earlier
// expansion, so it does not ask whether coefficients exist.
int generate_Hermite_polynomial_chaos_expansion_file_random_variable_order(int tag, double order_given,
                                                                           std::string file) {
    const char* command = fileStatement;
    int order = 0;
    if (!wholeNumber(command, "order", order_given, order)) return -1;
    RandomVariable* variable = find(command, tag);
    // The lowest order is 1 because the expansion is made for the file; order 0 is refused here
    // before any computing instead of later in write.
    if (variable == nullptr || !expand(command, *variable, order, 1)) return -1;
    return write(*variable, file);
}

// ------------------------------------------------------------------ random fields

namespace {

// True, after the refusal, when the model has a random field of the number.
bool refusedTakenField(int tag, const char* statement = nullptr) {
    return refusedTakenNumber("random field", tag, findRandomField(tag) != nullptr, statement);
}

// Hands a new field to the model; when the number is taken, the field is
// destroyed and false returned after the refusal.
bool handOver(std::unique_ptr<RandomField>& field) {
    // The tag is read while the field is certain to exist, because the object may be gone after
    // the next step and is still needed for the key and the note.
    const int tag = field->get_tag();
    // The taken number is tested first and the || stops there, so the model is not asked to add
    // under a number in use. The caller's unique_ptr is empty on return either way: destroyed
    // after a refusal, released after success. A caller that still needs the field must save the
    // bare pointer beforehand.
    if (refusedTakenField(tag) || theDomain.addRandomField(tag, field.get()) != 1) {
        field.reset();
        return false;
    }
    field.release();  // the model owns it now
    refusedFields().erase(tag);
    return true;
}

// The parameters of a field's statement against their ranges; the number of
// a refused field is noted.
bool fieldRangesHold(int tag, const std::string& fault) {
    // The counterpart of variableRangesHold for fields. The label is fixed, so refusals of the
    // different field statements open with the same words.
    if (ranges_hold("add random field", "Random field", tag, fault)) return true;
    refusedFields().insert(tag);
    return false;
}

// Kernel is the field class to build; it must derive from RandomField and take a tag and a length.
// One body therefore serves the four correlation structures that have a length, and the caller
// supplies the matching text for the progress line.
template <class Kernel>
int addKernelField(const char* function, int tag, double length, const char* structure) {
    // Every kernel divides the distance between two points by the length.
    if (!fieldRangesHold(tag, parameter_ranges::fault_of(function, {length}))) return -1;
    // handOver makes this test again, but by then the progress line would be out. Testing here
    // keeps a refused statement from first announcing that the field is added.
    if (refusedTakenField(tag)) return -1;
    std::cout << "Add random field #  " << tag << " with " << structure << std::endl;
    std::unique_ptr<RandomField> field = std::make_unique<Kernel>(tag, length);
    return handOver(field) ? 0 : -1;
}

// The field of a number, or null after the one line of the refusal in the
// words of `statement` ("add random variable to random field").
// The random-field statements' own line, then why and the way on.
RandomField* findField(const char* statement, int tag) {
    RandomField* field = findRandomField(tag);
    if (field == nullptr) {
        std::cerr << "Error: Could not find random field # " << tag << " in the domain!" << std::endl;
        std::cerr << "Error: (" << statement << ") " << missingField(tag) << "." << std::endl;
    }
    return field;
}

// A plain field put into the model before it is filled from a file.
RandomField* addPlainField(int tag) {
    std::unique_ptr<RandomField> field = std::make_unique<RandomField>(tag);
    // The address is saved before handOver, which empties the unique_ptr. On success the pointer
    // stays valid because the model now keeps that same object; on refusal the object is destroyed
    // and null is returned in its place.
    RandomField* kept = field.get();
    return handOver(field) ? kept : nullptr;
}

// Adds the closing line for the two expansion helpers after the field's own routine has reported
// anything but 1.
void expansionFailed(int tag) {
    std::cerr << "Failed to perform Hermite polynomial chaos and Karhunen-Loeve expansion to random field # " << tag
              << " ." << std::endl;
}

// The counts of an expansion statement as whole numbers; false after the
// message naming the first that is not.
bool expansionCounts(const char* command, double dimension, double order, double inverse_order, double fe_nodes,
                     int (&counts)[4]) {
    // The && chain stops at the first bad number, so one message comes out and the later counts
    // stay unset. The caller may read counts only after true. The order is fixed: 0 dimension, 1
    // order, 2 inverse order, 3 nodes.
    return wholeNumber(command, "dimension", dimension, counts[0]) &&
           wholeNumber(command, "order", order, counts[1]) &&
           wholeNumber(command, "correlation_kernel_inverse_order", inverse_order, counts[2]) &&
           wholeNumber(command, "number_of_fe_nodes", fe_nodes, counts[3]);
}

// Expands a field that is already in the model, in place. The counts are judged before the lookup,
// so a fractional dimension is reported even if the field is also missing. orderWord is the text
// between the two numbers of the progress line and brings its own spaces.
int expandField(const char* command, int tag, double dimension_given, double order_given, double inverse_order_given,
                double fe_nodes_given, const char* orderWord) {
    int counts[4];
    if (!expansionCounts(command, dimension_given, order_given, inverse_order_given, fe_nodes_given, counts)) return -1;
    const int dimension = counts[0], order = counts[1], inverse_order = counts[2], fe_nodes = counts[3];
    RandomField* field = findField(command, tag);
    if (field == nullptr) return -1;
    std::cout << "Perform Hermite polynomial chaos Karhunen Loeve expansion to random field #  " << tag
              << " with dimension " << dimension << orderWord << order << "." << std::endl;
    // The field belongs to the model during the expansion, so it stays there after a failure and
    // the statement can be given again for the same number.
    if (field->Hermite_PC_Karhunen_Loeve_expansion(dimension, order, &theDomain, inverse_order, fe_nodes, 0.05) == 1)
        return 0;
    expansionFailed(tag);
    return -1;
}

// A new field expanded from a marginal input file; it joins the model only
// after a successful expansion.
int expandFieldFromFile(const char* command, int tag, double dimension_given, double order_given,
                        const std::string& file, double inverse_order_given, double fe_nodes_given) {
    int counts[4];
    if (!expansionCounts(command, dimension_given, order_given, inverse_order_given, fe_nodes_given, counts)) return -1;
    const int dimension = counts[0], order = counts[1], inverse_order = counts[2], fe_nodes = counts[3];
    // The statement makes a new field of the number from the file.
    if (refusedTakenField(tag, command)) return -1;
    // Held locally while the expansion runs, so the early return below destroys it and leaves the
    // number free for another try. This differs from expandField, whose field exists before and
    // after.
    std::unique_ptr<RandomField> field = std::make_unique<RandomField>(tag);
    if (field->Hermite_PC_Karhunen_Loeve_expansion_hdf5input(dimension, order, &theDomain, file, inverse_order,
                                                             fe_nodes, 0.05) != 1) {
        expansionFailed(tag);
        return -1;
    }
    return handOver(field) ? 0 : -1;
}

// The numbers of a text file given to `parameter` of `command`: a list per
// data line (lines whose first or second character is '/' are comments). A
// file that cannot be opened gives no lines after its message on standard
// output and clears `opened`; a file that cannot be read as numbers (a
// folder, a word that is no number) is refused naming the statement, the
// parameter and the file, and sets `refused`.
struct MarginalFile {
    // Names the statement and the parameter for messages alone; neither has a part in how the file
    // is read.
    const char* command;
    const char* parameter;
    // A reference, not a copy: the string must outlive this object. The callers build it within
    // the call from their own parameters, which is long enough; storing one for later would leave
    // the path dangling.
    const std::string& path;
};
// The two flags are shared by the reads of one statement and are never reset here, so the caller
// sets opened to true and refused to false before the first. lineNumbers, when given, receives the
// file line of each row for use in messages.
std::vector<std::vector<double>> numberLines(const MarginalFile& file, bool& opened, bool& refused,
                                             std::vector<int>* lineNumbers = nullptr) {
    std::vector<std::vector<double>> lines;
    std::string problem;
    // After one unreadable file the later ones are not read, so the user gets a single refusal. A
    // file that merely could not be opened does not stop the others: with two files missing, both
    // are named before the caller gives up.
    if (refused) return lines;
    if (!readNumberLines(file.path, lines, true, &problem, lineNumbers)) {
        // An empty problem text is how a file that did not open is told from one that opened but
        // could not be read as numbers. The two cases set different flags because the caller adds
        // its own line for the first and none for the second.
        if (problem.empty()) {
            std::cout << "Error opening file " << file.path << std::endl;
            opened = false;
        } else {
            std::cerr << "Error: (" << file.command << ") " << file.parameter << " = \"" << file.path
                      << "\" cannot be read: " << problem << "; the field has no marginals." << std::endl;
            refused = true;
        }
        // Rows read before the trouble are dropped, so a half-read file cannot pass for a shorter
        // complete one.
        lines.clear();
    }
    return lines;
}

// Means and deviations may be laid out in any number of lines, so the line structure is flattened
// in reading order: a line with 1 and 2 followed by a line with 3 gives 1, 2, 3. The correlation
// file must not go through here, because its rows matter.
std::vector<double> allNumbers(const MarginalFile& file, bool& opened, bool& refused) {
    std::vector<double> numbers;
    for (const auto& line : numberLines(file, opened, refused)) numbers.insert(numbers.end(), line.begin(), line.end());
    return numbers;
}

// Puts an empty field into the model, reads the three files, checks them against each other and
// then fills the field. Returns past the first one with -1 leave that field in the model;
// fieldFromMarginalFiles takes it out again, so this function should not be called without it.
int fillMarginals(const char* command, int class_tag, int tag, const std::string& means_file,
                  const std::string& deviations_file, const std::string& correlation_file) {
    RandomField* field = addPlainField(tag);
    if (field == nullptr) return -1;
    bool opened = true, refused = false;
    const std::vector<double> means = allNumbers({command, "marginal_mean_file", means_file}, opened, refused);
    const std::vector<double> deviations =
        allNumbers({command, "marginal_standard_deviation_file", deviations_file}, opened, refused);
    std::vector<int> rowLines;
    const std::vector<std::vector<double>> correlation =
        numberLines({command, "correlation_file", correlation_file}, opened, refused, &rowLines);
    // The message naming the file is already printed, so this returns without another. It comes
    // before the test of opened, which keeps a statement with both troubles from ending on the
    // less specific line.
    if (refused) return -1;
    // Three missing files would agree in size (none) and give a field of no
    // variables.
    if (!opened) {
        std::cerr << "Error: (" << command << ") random field # " << tag
                  << " has no marginals: a file above could not be opened" << std::endl;
        return -1;
    }
    // With 3 means the files must also hold 3 deviations and 3 correlation rows of 3 values each.
    // The loop checks each row and not just their number, since a matrix with one short row would
    // otherwise be passed on.
    bool consistent = deviations.size() == means.size() && deviations.size() == correlation.size();
    for (const auto& row : correlation) consistent = consistent && row.size() == means.size();
    if (!consistent) {
        std::cerr << "Input data size is not consistent!!" << std::endl;
        std::cerr << "Error: (" << command << ") random field # " << tag << ": the files hold " << means.size()
                  << " means (\"" << means_file << "\"), " << deviations.size() << " standard deviations (\""
                  << deviations_file << "\") and " << correlation.size() << " correlation rows (\""
                  << correlation_file << "\", each of as many values as means)";
        // An empty line of the correlation file is a row of no values: every
        // one is named. Deleted, they leave the rows the means take (they are
        // rows too many), or they stand where rows are missing.
        const auto row = [&](std::size_t r) {
            return "file \"" + correlation_file + "\", line " + std::to_string(rowLines[r]);
        };
        std::vector<int> emptyLines;
        for (std::size_t r = 0; r < correlation.size(); ++r)
            if (correlation[r].empty()) emptyLines.push_back(rowLines[r]);
        // Finds the first row whose length differs from the number of means. With 3 means and rows
        // of 3, 2 and 3 values it stops at 1, and the message then cites rowLines[1], the line in
        // the file. If it reaches the number of rows, they are all of the right length and the
        // fault lies in the counts.
        std::size_t uneven = 0;
        while (uneven < correlation.size() && correlation[uneven].size() == means.size()) ++uneven;
        if (!emptyLines.empty()) {
            // The number of rows left if the empty lines were deleted, which decides the advice.
            // With 3 means, 4 rows and one empty leave 3, so the line should be deleted. 3 rows
            // and one empty leave 2, so a row is missing there. 5 rows and one empty leave 4,
            // which fits neither case, and the line is named without advice.
            const std::size_t rows = correlation.size() - emptyLines.size();
            const bool one = emptyLines.size() == 1;
            std::cerr << ": file \"" << correlation_file << "\", line" << (one ? " " : "s ");
            // Joins the line numbers as a sentence does: 4, 7 and 9 come out as "4, 7 and 9", and
            // a single number gets no separator because the test for the first entry comes before
            // the test for the last.
            for (std::size_t k = 0; k < emptyLines.size(); ++k)
                std::cerr << (k == 0 ? "" : k + 1 == emptyLines.size() ? " and " : ", ") << emptyLines[k];
            std::cerr << (one ? " is empty, a correlation row of no values" : " are empty, correlation rows of no values")
                      << " (an empty or blank line is a row)";
            if (rows == means.size())
                std::cerr << ": " << (one ? "delete it" : "delete them");
            else if (correlation.size() <= means.size())
                std::cerr << ", where " << (one ? "a row" : "rows") << " of " << means.size() << " values "
                          << (one ? "is" : "are") << " missing: write " << (one ? "the row" : "the rows") << " there";
        } else if (uneven < correlation.size() && correlation.size() == means.size())
            std::cerr << ": " << row(uneven) << " holds " << correlation[uneven].size()
                      << (correlation[uneven].size() == 1 ? " value" : " values") << ", where a row holds one for "
                      << "each of the " << means.size() << " means";
        std::cerr << "; give one of each for every variable; the field has no marginals." << std::endl;
        return -1;
    }
    // Reached with a square matrix that has one row per mean, as the size checks have settled
    // that. An empty fault text means the matrix is accepted; otherwise the text goes into the
    // message as the reason.
    if (const std::string fault = correlationMatrixFault(correlation); !fault.empty()) {
        std::cerr << "Error: (" << command << ") random field # " << tag << ": " << correlation_file
                  << " holds no correlation matrix: " << fault << "; the field has no marginals." << std::endl;
        return -1;
    }
    std::vector<double> variances;
    // The file gives standard deviations but the field is set up with variances, so each is
    // squared: 0.5 becomes 0.25.
    for (double s : deviations) variances.push_back(s * s);
    // The statement has one distribution for the whole field, so its class number is repeated once
    // per mean.
    const std::vector<int> classes(means.size(), class_tag);
    if (field->set_marginal_and_correlation_info(classes, means, variances, correlation, &theDomain) == 1) return 0;
    std::cerr << "Error: (" << command << ") fail to set up random field # " << tag << "!" << std::endl;
    return -1;
}

// A new field of marginals and correlations from three text files; a
// refused statement leaves no field of its number behind.
int fieldFromMarginalFiles(const char* command, int class_tag, int tag, const std::string& means_file,
                           const std::string& deviations_file, const std::string& correlation_file) {
    // This test protects an existing field. Without it fillMarginals would fail because the number
    // is taken, and the clean-up below would then remove the user's earlier field of that number.
    if (refusedTakenField(tag)) return -1;
    if (fillMarginals(command, class_tag, tag, means_file, deviations_file, correlation_file) == 0) return 0;
    // The field may or may not have reached the model when filling failed, so its presence is
    // checked before removing it. The unique_ptr takes it over and destroys it on return, which
    // leaves the number free for a corrected statement.
    std::unique_ptr<RandomField> dropped(theDomain.getRandomFields()->count(tag) != 0 ? theDomain.removeRandomField(tag)
                                                                                      : nullptr);
    refusedFields().insert(tag);
    return -1;
}

// The field and the variable of a membership command, or false after the
// messages.
bool fieldAndVariable(const char* statement, int variable_tag, int field_tag, RandomField*& field) {
    // The field is looked up first and the variable second, so when both are missing the field is
    // the one reported. The variable is tested for existence and not returned, because fields hold
    // their variables by number.
    field = findField(statement, field_tag);
    if (field == nullptr) return false;
    if (findRandomVariable(variable_tag) == nullptr) {
        std::cerr << "Error: Could not find random variable # " << variable_tag << " in the domain!" << std::endl;
        std::cerr << "Error: (" << statement << ") " << missingVariable(variable_tag) << "." << std::endl;
        return false;
    }
    return true;
}

}  // namespace

// The string names this function for the range lookup, and the template argument picks the
// correlation structure. The words passed last are printed as they stand and must describe the
// same structure as the class.
int add_random_field_exponential(int tag, double length) {
    return addKernelField<RandomFieldExponentialCorrelation>("add_random_field_exponential", tag, length, "exponential correlation structure. ");
}
int add_random_field_gaussian(int tag, double length) {
    return addKernelField<RandomFieldGaussianCorrelation>("add_random_field_gaussian", tag, length, "Gaussian correlation structure. ");
}
int add_random_field_triangular(int tag, double length) {
    return addKernelField<RandomFieldTriangularCorrelation>("add_random_field_triangular", tag, length, "triangular correlation structure.");
}
int add_random_field_exponential_damped_cosine(int tag, double length) {
    return addKernelField<RandomFieldExponentiallyDampedCosineCorrelation>("add_random_field_exponential_damped_cosine", tag, length, "exponentially damped cosine correlation structure.");
}
// With no correlation there is no length to divide by, so there is no range to check and the
// kernel helper is not used. The taken number is still tested before the progress line, as in that
// helper.
int add_random_field_uncorrelated(int tag) {
    if (refusedTakenField(tag)) return -1;
    std::cout << "Add random field #  " << tag << " with zero correlation structure. " << std::endl;
    std::unique_ptr<RandomField> field = std::make_unique<RandomFieldUncorrelated>(tag);
    return handOver(field) ? 0 : -1;
}

// Makes a field that has a chaos basis but is not expanded here. Of the refusals in this function,
// the one for parameter ranges is the one that notes the number as refused.
int add_random_field_with_dimension_order(int tag, double dimension_given, double order_given) {
    const char* command = "add random field with Hermite polynomial chaos dimension order";
    int dimension = 0, order = 0;
    if (!fieldRangesHold(tag, parameter_ranges::fault_of("add_random_field_with_dimension_order",
                                                         {dimension_given, order_given})) ||
        !wholeNumber(command, "dimension", dimension_given, dimension) ||
        !wholeNumber(command, "order", order_given, order))
        return -1;
    // wholeNumber lets negative values through, so the sign is judged here. If both are negative
    // the dimension is named, since each conditional in the message tests it first.
    if (dimension < 0 || order < 0) {
        std::cerr << "Error: (" << command << ") random field No " << tag << ": the " << (dimension < 0 ? "dimension" : "order")
                  << " is " << (dimension < 0 ? dimension : order)
                  << ": a polynomial chaos basis has 0 dimensions or more, each of order 0 or more; give a whole "
                     "number of 0 or more; the field is not added."
                  << std::endl;
        return -1;
    }
    // A negative number of terms is treated as a failure, and the field is not built. This has to
    // precede the constructor, which is given the same two numbers.
    if (RandomField::num_PCterms(dimension, order) < 0) return -1;
    std::unique_ptr<RandomField> field = std::make_unique<RandomField>(tag, dimension, order);
    return handOver(field) ? 0 : -1;
}

// The field must be in the model before the file is read, because it is filled in place. The
// pointer from addPlainField is borrowed from the model, so there is nothing to free here.
int add_random_field_with_Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_file(int tag, std::string file) {
    RandomField* field = addPlainField(tag);
    if (field == nullptr) return -1;
    if (field->setup_random_field_from_hdf5_input(file, &theDomain) == 1) return 0;
    std::cerr << "Error: (add random field with Hermite polynomial chaos karhunen Loeve expansion hdf5_file) random "
                 "field No "
              << tag << " is not set up from \"" << file << "\" (the line above says why)." << std::endl;
    return -1;
}

// Differs from the command above in the setup routine it calls, which takes the chaos information
// alone from the file.
int add_random_field_with_Hermite_polynomial_chaos_hdf5_file(int tag, std::string file) {
    RandomField* field = addPlainField(tag);
    if (field == nullptr) return -1;
    if (field->setup_random_field_PC_info_only_from_hdf5_input(file, &theDomain) == 1) return 0;
    std::cerr << "Error: (add random field with Hermite polynomial chaos hdf5_file) random field No " << tag
              << " is not set up from \"" << file << "\" (the line above says why)." << std::endl;
    return -1;
}

int add_random_field_gaussian_marginal_and_correlation_input(int tag, std::string means, std::string deviations,
                                                             std::string correlation) {
    // The number before the tag is the distribution's class: 1 for Gaussian here, 2 for lognormal
    // and 3 for gamma in the next two commands. It is given to each variable of the field, so it
    // must agree with the distribution named in the statement.
    return fieldFromMarginalFiles("add random field with Gaussian distribution", 1, tag, means,
                                  deviations, correlation);
}
int add_random_field_lognormal_marginal_and_correlation_input(int tag, std::string means, std::string deviations,
                                                              std::string correlation) {
    return fieldFromMarginalFiles("add random field with Lognormal distribution", 2, tag, means,
                                  deviations, correlation);
}
int add_random_field_gamma_marginal_and_correlation_input(int tag, std::string means, std::string deviations,
                                                          std::string correlation) {
    return fieldFromMarginalFiles("add random field with gamma distribution", 3, tag, means, deviations,
                                  correlation);
}

// Follows the same steps as removing a variable: refuse an absent number, take the field back from
// the model, and let the unique_ptr destroy it on return.
int remove_random_field(int tag) {
    if (findRandomField(tag) == nullptr)
        return refuse_absent("remove random field", "random field No " + std::to_string(tag), "a random field");
    std::unique_ptr<RandomField> removed(theDomain.removeRandomField(tag));
    std::cout << "Remove random field #  " << tag << " . " << std::endl;
    return 0;
}

int add_random_variable_to_random_field(int variable_tag, int field_tag) {
    RandomField* field = nullptr;
    if (!fieldAndVariable("add random variable to random field", variable_tag, field_tag, field)) return -1;
    // A variable listed twice would stand twice in the correlation matrix,
    // fully correlated with itself: the matrix is singular, and the variable
    // takes two shares of the expansion's modes.
    const std::vector<int>& listed = field->get_random_variable_tags();
    // The search is over numbers and has to come before the add below, which is called without
    // looking at a result. The list is a reference into the field, so it should not be used once
    // the field has been changed.
    if (std::find(listed.begin(), listed.end(), variable_tag) != listed.end()) {
        std::cerr << "Error: (add random variable to random field) random variable No " << variable_tag
                  << " is in random field No " << field_tag << " already: a variable stands once in a field; "
                  << "nothing is added." << std::endl;
        return -1;
    }
    field->add_random_variable(variable_tag);
    return 0;
}

int remove_random_variable_from_random_field(int variable_tag, int field_tag) {
    const char* statement = "remove random variable from random field";
    RandomField* field = nullptr;
    if (!fieldAndVariable(statement, variable_tag, field_tag, field)) return -1;
    const std::vector<int>& listed = field->get_random_variable_tags();
    // The opposite test to the one for adding: the variable must be listed. A variable that exists
    // in the model but not in this field is refused here, while one that does not exist at all was
    // already refused by fieldAndVariable.
    if (std::find(listed.begin(), listed.end(), variable_tag) == listed.end()) {
        std::cerr << "Error: (" << statement << ") random variable No " << variable_tag
                  << " is not in random field No " << field_tag
                  << ": name a variable the field holds (add random variable No N to random field No " << field_tag
                  << "); nothing is removed." << std::endl;
        return -1;
    }
    if (field->remove_random_variable(variable_tag) == 1) return 0;
    std::cerr << "Error: (" << statement << ") random variable No " << variable_tag
              << " could not be taken out of random field No " << field_tag << "; nothing is removed." << std::endl;
    return -1;
}

// The statement of the six expansions, as the script writes it.
constexpr const char* kExpansion = "Hermite polynomial chaos karhunen Loeve expansion to random field";

// The shortest form of the statement: inverse order and number of nodes are both set to 1. The
// longer forms below replace these defaults one after the other.
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion(int tag, double dimension, double order) {
    return expandField(kExpansion, tag, dimension, order, 1, 1, " ordrer ");
}
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion_inverse_order(int tag, double dimension, double order,
                                                                    double inverse_order) {
    return expandField(kExpansion, tag, dimension, order,
                       inverse_order, 1, " ordrer ");
}
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion_inverse_order_FE_nodes(int tag, double dimension, double order,
                                                                             double inverse_order, double fe_nodes) {
    return expandField(kExpansion, tag, dimension,
                       order, inverse_order, fe_nodes, " order ");
}
// The forms with a file create the field, so the number must be free, while the forms without one
// need an existing field. The same defaults of 1 stand in for what is not given.
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_input(int tag, double dimension, double order,
                                                                 std::string file) {
    return expandFieldFromFile(kExpansion, tag, dimension, order,
                               file, 1, 1);
}
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion_inverse_order_hdf5_input(int tag, double dimension,
                                                                               double order, double inverse_order,
                                                                               std::string file) {
    return expandFieldFromFile(kExpansion, tag,
                               dimension, order, file, inverse_order, 1);
}
int Hermite_polynomial_chaos_Karhunen_Loeve_expansion_inverse_order_hdf5_input_FE_nodes(int tag, double dimension,
                                                                                        double order,
                                                                                        double inverse_order,
                                                                                        std::string file,
                                                                                        double fe_nodes) {
    return expandFieldFromFile(kExpansion,
                               tag, dimension, order, file, inverse_order, fe_nodes);
}

// The two indices are handed to the field unchecked, and the field decides whether they are
// acceptable; anything but 1 from it becomes -1 here.
int define_random_field_Karhunen_Loeve_dimension_as_global_dimension(int tag, int local, int global) {
    RandomField* field = findField("define random field", tag);
    if (field == nullptr) return -1;
    // The field's refusal is the statement's one line.
    return field->set_KL_dimension_global_index(local, global) == 1 ? 0 : -1;
}

// The file form of the statement above; the field reads the file itself, and this command adds no
// message of its own when that fails.
int define_random_field_Karhunen_Loeve_dimension_from_file(int tag, std::string file) {
    RandomField* field = findField("define random field", tag);
    if (field == nullptr) return -1;
    return field->set_KL_dimension_global_index_from_file(file) == 1 ? 0 : -1;
}

int generate_Hermite_polynomial_chaos_karhunen_loeve_expansion_file_random_field(int tag, std::string file) {
    RandomField* field = findField("generate Hermite polynomial chaos karhunen Loeve expansion file from random field", tag);
    if (field == nullptr) return -1;
    // The expansion must have been computed before it is written. The check stands ahead of the
    // warning and the writing, so a field with nothing to write gets just the refusal.
    if (!field->get_Is_PC_KL_computed()) {
        std::cerr << "Error: Hermite PC-KL coefficients for random field # " << tag << " is not computed yet!"
                  << std::endl;
        std::cerr << "Error: (generate Hermite polynomial chaos karhunen Loeve expansion file from random field) random "
                     "field No "
                  << tag << " has no expansion yet: expand it first (Hermite polynomial chaos karhunen Loeve expansion "
                  << "to random field No " << tag << " ...); nothing is written." << std::endl;
        return -1;
    }
    // Called for its messages alone, with no result to act on, so the file is still written after
    // a warning.
    field->warnOfSharedGlobalDimensions("generate Hermite polynomial chaos karhunen Loeve expansion file from random field");
    return field->generate_hdf5_PC_KL_expansion(file, &theDomain) == 1 ? 0 : -1;
}

// Sets how many leading terms of the basis the field counts as its own. The add product statements
// and the node statement use this number through get_num_PCterms, so it should be set before them.
// The generate product statements do not follow it.
int set_random_field_polynomial_chaos_terms(int tag, double terms_given) {
    int terms = 0;
    if (!wholeNumber("set random field polynomial_chaos_terms", "number of terms", terms_given, terms)) return -1;
    RandomField* field = findField("set random field", tag);
    if (field == nullptr) return -1;
    return field->set_num_PCterms_truncation(terms) == 1 ? 0 : -1;
}

// The node's number of terms comes from the field and not from the user. It is read at this moment
// and passed on as a plain number, so the field's expansion or truncation should be settled before
// its nodes are added.
int add_node_PC_terms_from_random_field(int number, int dofs, int field_tag, double x, double y, double z) {
    RandomField* field = findRandomField(field_tag);
    if (field == nullptr) {
        std::cerr << "Error: (add node) Node " << number << ": " << missingField(field_tag)
                  << ", whose terms the node takes; the node is not added." << std::endl;
        return -1;
    }
    // The node command refuses a count below 1 and a node too large.
    return add_node_PC_terms(number, dofs, field->get_num_PCterms(), x, y, z);
}

// ------------------------------------------------------------------ products of bases

namespace {

// The fields of the tags, all looked up (the model names each absent one);
// false after the refusal naming the first absent tag.
template <std::size_t N>
bool productFields(const char* statement, const int (&tags)[N], RandomField* (&fields)[N]) {
    // N comes from the braced list of tags, so the same code serves two and three fields, and an
    // output array of another size does not compile. The loop stops at the first absent tag and
    // leaves later entries unset; after false the array must not be used.
    for (std::size_t f = 0; f < N; ++f) {
        fields[f] = findField(statement, tags[f]);
        if (fields[f] == nullptr) return false;
    }
    return true;
}

// The basis a field holds now (its first `terms` terms, all with -1), or
// false after a message naming the command: a field never given a dimension,
// or one whose lists are shorter than its number of terms.
bool storedBasis(const char* command, RandomField& field, int terms, PCBasis& basis) {
    field.warnOfSharedGlobalDimensions(command);
    basis = PCBasis{field.get_KL_dimension_global_index(), field.get_PC_info()};
    // A negative request is replaced by the number held before the tests below, so it can never be
    // too large. With 10 terms held, -1 gives 10, 4 gives the first 4, and 12 is refused. An empty
    // basis turns -1 into 0, which the test for fewer than 1 catches.
    const int held = basis.terms();
    if (terms < 0) terms = held;
    // After this check there is at least one term and a variance for each term kept. The product
    // commands rely on that when they pass the variances on and set the entry of the first term.
    if (basis.dimensions.empty() || held < terms || static_cast<int>(field.get_PC_basis_variance().size()) < terms ||
        terms < 1) {
        std::cerr << "Error: (" << command << ") random field # " << field.get_tag()
                  << " has no polynomial-chaos basis of " << terms
                  << " terms (give it a dimension and an order, or expand it, first)!" << std::endl;
        return false;
    }
    basis = basis.firstTerms(terms);
    return true;
}

// The model's table of triple products: key i for every term of basis 1
// (allKeys) or only for terms with entries.
std::unique_ptr<Domain::ProductTable> tripleTable(TripleProducts& products, bool allKeys) {
    auto table = std::make_unique<Domain::ProductTable>();
    // Rows of sizes 2, 0 and 1 give keys 0, 1 and 2 with allKeys and keys 0 and 2 without, so keys
    // keep the row numbers and are not closed up. The rows are moved and not copied, so the
    // products' rows must not be read after this call; P1, P2 and P3 are untouched.
    for (std::size_t i = 0; i < products.rows.size(); ++i)
        if (allKeys || !products.rows[i].empty()) (*table)[static_cast<int>(i)] = std::move(products.rows[i]);
    return table;
}

// The model's table of double products: key j, pair (i, value); a later
// match of the same j replaces an earlier one.
std::unique_ptr<Domain::ProductTable> doubleTable(const std::vector<DoubleProduct>& matches) {
    auto table = std::make_unique<Domain::ProductTable>();
    // If the matches hold i = 2 and then i = 3 for the same j = 5, key 5 ends with the pair for 3.
    // The order of the list therefore matters, and sorting it differently could change the table.
    for (const DoubleProduct& m : matches) (*table)[m.j] = {m.i, m.value};
    return table;
}

// True, after the refusal, when the model has a triple (double) product of
// the number in any of the stores its statement fills: a statement on a
// number taken adds none of its tables.
bool refusedTakenTripleProduct(int tag) {
    // The whole group of stores is tested although the statement reading a dense file fills just
    // one. A number in use in any of them is refused, so tables from two different statements
    // cannot end up under one number.
    return refusedTakenNumber("triple product", tag,
                              theDomain.getTripleProducts()->count(tag) != 0 ||
                                  theDomain.getTripleProducts_PC1Variances()->count(tag) != 0 ||
                                  theDomain.getTripleProducts_basesizes()->count(tag) != 0);
}
bool refusedTakenDoubleProduct(int tag) {
    return refusedTakenNumber("double product", tag,
                              theDomain.getDoubleProducts()->count(tag) != 0 ||
                                  theDomain.getResponsePCSelfDoubleProducts()->count(tag) != 0);
}

// Hands a table to one of the model's stores (addTripleProduct or
// addDoubleProduct); a refused table is destroyed after the refusal line.
bool storeTable(int (Domain::*add)(int, Domain::ProductTable*), int tag, std::unique_ptr<Domain::ProductTable> table,
                const char* refusal) {
    // The store is chosen by a member function pointer, so triple and double products share this
    // code. The unique_ptr keeps the table until the model answers 1; releasing it earlier would
    // leak a refused table.
    if ((theDomain.*add)(tag, table.get()) != 1) {
        std::cerr << refusal << std::endl;
        return false;
    }
    table.release();  // the model owns it now
    return true;
}

// The same for the model's list stores (it keeps a copy).
bool storeList(int (Domain::*add)(int, std::vector<int>&), int tag, std::vector<int> values, const char* refusal) {
    // The list is taken by value because the model's function wants a reference it could change.
    // The caller's list stays as it was, and a braced list can be passed directly.
    if ((theDomain.*add)(tag, values) == 1) return true;
    std::cerr << refusal << std::endl;
    return false;
}

}  // namespace

// Computes the triple products of the first terms of three fields and stores them under one
// number. The computing and converting is finished before anything is stored, so a failure there
// leaves the model as it was.
int add_triple_product_Hermite_polynomial_chaos(int tag, int tag1, int tag2, int tag3) {
    constexpr const char* command = "add triple product with Hermite polynomial chaos from random field";
    if (refusedTakenTripleProduct(tag)) return -1;
    RandomField* fields[3];
    if (!productFields("add triple product", {tag1, tag2, tag3}, fields)) return -1;
    PCBasis bases[3];
    // Each field is taken at its current number of terms, so a truncation set earlier shortens the
    // bases here.
    for (int f = 0; f < 3; ++f)
        if (!storedBasis(command, *fields[f], fields[f]->get_num_PCterms(), bases[f])) return -1;
    TripleProducts products;
    std::vector<int> pc1Variance;
    if (!computeTripleProducts(bases[0], bases[1], bases[2], products) ||
        !varianceInts(fields[0]->get_PC_basis_variance(), pc1Variance))
        return -1;
    // The && chain binds tighter than the conditional: the three calls run from left to right, the
    // first failure stops the rest, and 0 is returned when all three succeed. The base sizes are
    // read after the rows have been moved into the table, which is fine because they are separate
    // numbers.
    return storeList(&Domain::addTripleProduct_PC1Variance, tag, pc1Variance,
                     "Error: (add triple product with Hermite polynomial chaos from random field) the PC1 variances of the triple products are not stored; nothing is added.") &&
                   storeTable(&Domain::addTripleProduct, tag, tripleTable(products, true),
                              "Error: (add triple product with Hermite polynomial chaos from random field) the triple "
                              "products are not stored; nothing is added.") &&
                   storeList(&Domain::addTripleProduct_basesize, tag, {products.P1, products.P2, products.P3},
                             "Error: (add triple product with Hermite polynomial chaos from random field) the base sizes "
                             "of the triple products are not stored; nothing is added.")
               ? 0
               : -1;
}

// The first field is the response and the second the input. The table of matched terms and the
// response's own products are stored under the same number, and both are fully computed before
// either is stored.
int add_double_product_Hermite_polynomial_chaos(int tag, int tag1, int tag2) {
    constexpr const char* command = "add double product with Hermite polynomial chaos from random field";
    if (refusedTakenDoubleProduct(tag)) return -1;
    RandomField* fields[2];
    if (!productFields("add double product", {tag1, tag2}, fields)) return -1;
    PCBasis pc1, pc2;
    if (!storedBasis(command, *fields[0], fields[0]->get_num_PCterms(), pc1) ||
        !storedBasis(command, *fields[1], fields[1]->get_num_PCterms(), pc2))
        return -1;
    // Both lists are converted from the fields' whole variance lists, not from the truncated
    // bases. That is why the warning below can compare the number of terms in use with the size of
    // self.
    std::vector<int> self, norms2;
    if (!varianceInts(fields[0]->get_PC_basis_variance(), self) ||
        !varianceInts(fields[1]->get_PC_basis_variance(), norms2))
        return -1;
    // The first entry of each list is set to 1 whatever the conversion gave. It must be done
    // before matchDoubleProducts reads norms2 and before self is stored, as both would otherwise
    // use the converted value.
    self[0] = 1;
    norms2[0] = 1;
    // A shortened response is allowed, so this is a warning and the work goes on. If the response
    // uses 4 of 10 terms, input terms that match just the other 6 get no entry in the table.
    if (fields[0]->get_num_PCterms() < static_cast<int>(self.size()))
        std::cerr << "WARNING: (" << command << ") random field No " << tag1 << ", the response, takes "
                  << fields[0]->get_num_PCterms() << " of the " << self.size()
                  << " terms of its basis (its polynomial chaos terms were set so): the terms of the input, random "
                     "field No "
                  << tag2 << ", that none of those match are left out of the products, each named below."
                  << std::endl;
    // The marginal order of the input decides nothing but this note; the products are calculated
    // in the same way for any order.
    if (fields[1]->get_marginal_order() != 1)
        std::cout << "Note:: High order PC non-Gaussian random process motions is adopted and calculating its double "
                     "product"
                  << std::endl;
    std::vector<DoubleProduct> matches;
    if (!matchDoubleProducts(pc1, pc1.terms(), pc2, pc2.terms(), norms2,
                             "WARNING: (add double product with Hermite polynomial chaos from random field) term ",
                             matches))
        return -1;
    // The table goes in first and the response's own products second; the second store is not
    // tried when the first refuses.
    return storeTable(&Domain::addDoubleProduct, tag, doubleTable(matches),
                      "Error: (add double product with Hermite polynomial chaos from random field) the double products "
                      "are not stored; nothing is added.") &&
                   storeList(&Domain::addResponsePCSelfDoubleProduct, tag, self,
                             "Error: (add double product with Hermite polynomial chaos from random field) the "
                             "response basis's own products are not stored; nothing is added.")
               ? 0
               : -1;
}

// Writes the full representation without using the stored bases: the file is made from the fields'
// global dimension numbers and marginal orders. A term count set for a field therefore plays no
// part, and storedBasis is not called.
int generate_triple_product_Hermite_polynomial_chaos_hdf5(int tag1, int tag2, int tag3, std::string file) {
    RandomField* fields[3];
    if (!productFields("generate triple product", {tag1, tag2, tag3}, fields)) return -1;
    for (RandomField* field : fields)
        field->warnOfSharedGlobalDimensions(
            "generate triple product of Hermite polynomial chaos using full representation from random field");
    if (RandomField::generate_hdf5_triple_product(
            fields[0]->get_KL_dimension_global_index(), fields[1]->get_KL_dimension_global_index(),
            fields[2]->get_KL_dimension_global_index(), fields[0]->get_marginal_order(),
            fields[1]->get_marginal_order(), fields[2]->get_marginal_order(), file) == 1)
        return 0;
    std::cerr << "Error: (generate triple product of Hermite polynomial chaos using full representation from random "
                 "field) the triple products of random fields No "
              << tag1 << ", " << tag2 << " and " << tag3 << " are not written into \"" << file
              << "\" (the line above says why)." << std::endl;
    return -1;
}

// Computes the products from the stored bases and writes them to a file; no number is taken and no
// table joins the model.
int generate_triple_product_Hermite_polynomial_chaos_hdf5_sparse_representation(int tag1, int tag2, int tag3,
                                                                                std::string file) {
    constexpr const char* command = "generate triple product of Hermite polynomial chaos from random field";
    RandomField* fields[3];
    if (!productFields("generate triple product", {tag1, tag2, tag3}, fields)) return -1;
    PCBasis bases[3];
    std::vector<double> variances[3];
    for (int f = 0; f < 3; ++f) {
        // The -1 asks for the whole basis, so the file covers terms that a truncation would leave
        // out of the add statement. The variances are copied for the same whole basis, and the two
        // must stay matched.
        if (!storedBasis(command, *fields[f], -1, bases[f])) return -1;
        variances[f] = fields[f]->get_PC_basis_variance();
    }
    TripleProducts products;
    if (!computeTripleProducts(bases[0], bases[1], bases[2], products)) return -1;
    return writeTripleProductFile(file, bases, variances, products, false) ? 0 : -1;
}

// The dense file yields the table alone. Variances of the first basis and base sizes are not
// stored by this route, unlike the sparse one below.
int add_triple_product_from_hdf5_file(int tag, std::string file) {
    if (refusedTakenTripleProduct(tag)) return -1;
    TripleProducts products;
    if (!readDenseTripleProductFile(file, products)) return -1;
    // The table gets a key for each row, even an empty one, as it does when the products are
    // computed from fields.
    return storeTable(&Domain::addTripleProduct, tag, tripleTable(products, true),
                      "Error: (add_triple_product_from_hdf5_file) fail to add triple product of Hermite PCs for "
                      "random fields!")
               ? 0
               : -1;
}

// The sparse file also carries the variances of the first basis and the three base sizes, and they
// are stored beside the table. The file is read completely before the first store is touched.
int add_triple_product_from_hdf5_file_sparse_representation(int tag, std::string file) {
    if (refusedTakenTripleProduct(tag)) return -1;
    TripleProducts products;
    std::vector<int> variance, sizes;
    if (!readSparseTripleProductFile(file, products, variance, sizes)) return -1;
    // Passing false leaves out terms without entries, so code that walks this table must not
    // expect a key for each term of the first basis. The stored base sizes are where the full
    // number of terms can be found.
    return storeTable(&Domain::addTripleProduct, tag, tripleTable(products, false),
                      "Error: (add_triple_product_from_hdf5_file_sparse_representation) fail to add triple product of "
                      "Hermite PCs for random fields!") &&
                   storeList(&Domain::addTripleProduct_PC1Variance, tag, variance,
                             "Error: (add_triple_product_from_hdf5_file_sparse_representation) fail to add PC1 "
                             "variance of triple products!") &&
                   storeList(&Domain::addTripleProduct_basesize, tag, sizes,
                             "Error: (add_triple_product_from_hdf5_file_sparse_representation) fail to add base sizes "
                             "of triple products!")
               ? 0
               : -1;
}

// The file counterpart of adding a double product: it works on the whole bases of both fields,
// whatever truncation is set, and leaves the model's stores alone.
int generate_double_product_Hermite_polynomial_chaos_hdf5(int tag1, int tag2, std::string file) {
    constexpr const char* command = "generate double product of Hermite polynomial chaos from random field";
    RandomField* fields[2];
    if (!productFields("generate double product", {tag1, tag2}, fields)) return -1;
    PCBasis pc1, pc2;
    if (!storedBasis(command, *fields[0], -1, pc1) || !storedBasis(command, *fields[1], -1, pc2)) return -1;
    // References to the fields' own lists, valid here because nothing below changes the fields.
    // The writer gets them as the fields hold them.
    const std::vector<double>& variance1 = fields[0]->get_PC_basis_variance();
    const std::vector<double>& variance2 = fields[1]->get_PC_basis_variance();
    std::vector<int> norms2;
    if (!varianceInts(variance2, norms2)) return -1;
    // Changes the integer copy used for matching and nothing else; the variances written to the
    // file keep their own first value.
    norms2[0] = 1;
    if (fields[1]->get_marginal_order() != 1)
        std::cout << "Note:: High order PC non-Gaussian random process motions are adopted and calculating its double "
                     "product"
                  << std::endl;
    std::vector<DoubleProduct> matches;
    if (!matchDoubleProducts(pc1, pc1.terms(), pc2, pc2.terms(), norms2,
                             "WARNING: (generate double product of Hermite polynomial chaos from random field) term ",
                             matches)) return -1;
    return writeDoubleProductFile(file, pc1, pc2, variance1, variance2, matches) ? 0 : -1;
}

// Reads the matches and the response's own products, then fills the same two stores as the
// statement that computes them from fields. One refusal text serves both stores, so the message
// does not tell which of them failed.
int add_double_product_from_hdf5_file(int tag, std::string file) {
    if (refusedTakenDoubleProduct(tag)) return -1;
    std::vector<DoubleProduct> matches;
    std::vector<int> self;
    if (!readDoubleProductFile(file, matches, self)) return -1;
    // Gives the list the same first entry as the statement that computes it from fields, so the
    // stored list starts with 1 by either route.
    self[0] = 1;
    constexpr const char* refusal =
        "Error: (add_double_product_from_hdf5_file) fail to add double product of Hermite PCs from hdf5 file!";
    return storeTable(&Domain::addDoubleProduct, tag, doubleTable(matches), refusal) &&
                   storeList(&Domain::addResponsePCSelfDoubleProduct, tag, self, refusal)
               ? 0
               : -1;
}
