/*
 * Keeps the describing data of a random field: its marginals and correlation, the random variables
 * behind it, the mapping of its local expansion dimensions to global ones, and its
 * polynomial-chaos basis. The dimension and order fix the basis: the term count, the exponent
 * table and the variances derived from that table all follow from the same two numbers. Variables
 * are either registered by tag and read back from the domain, or created in the domain from given
 * marginals. Setters return 1 on success and -1 on refusal, while several getters only print a
 * complaint and still return the stored value.
 */
#include "stochastic/RandomField.h"
#include "stochastic/NumberLines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

#include "domain/Domain.h"
#include "stochastic/RandomVariables.h"

namespace {
// The model destroys the fields it holds when it is cleared.
const bool deleterSet = (Domain::setRandomFieldDeleter([](RandomField* f) { delete f; }), true);
}  // namespace

RandomField::RandomField(int tag) : tag(tag) {}

// The order is stored directly, but the dimension goes through its setter so that the default
// global numbering can be built with it. The term count may end up as -1 here when the basis is
// refused, since a constructor has no status to return.
RandomField::RandomField(int tag, int dimension, int order) : tag(tag) {
    marginal_order = order;
    set_dimension_num(dimension);
    set_num_PCterms(dimension, order);
}

// Base answer for a field that has no way of its own to compute correlations: it reports, changes
// nothing and returns -1.
int RandomField::set_correlation_matrix(Domain*) {
    std::cerr << "RandomField::set_correlation_matrix() -- Subclass responsibility.\n" << std::endl;
    return -1;
}

// An unset dimension is reported but still returned, so a caller must be ready for a value of 0 or
// less.
int RandomField::get_dimension_num() const {
    if (dimension_num <= 0)
        std::cerr << "Dimension of Karhunen Loeve expansion for random field # " << tag << " is not properly set!"
                  << std::endl;
    return dimension_num;
}

// The first call numbers the local dimensions 1 to n globally, so n = 3 gives the mapping {1, 2,
// 3}. Once the mapping is flagged as set, a later call changes only dimension_num and leaves the
// mapping, and any global numbers the user gave, as they are.
int RandomField::set_dimension_num(int n) {
    dimension_num = n;
    if (!Is_KL_dimension_global_index_set) {
        KL_dimension_global_index.clear();
        for (int k = 1; k <= n; ++k) KL_dimension_global_index.push_back(k);
        // An empty origin means that the entry still has its default number; the sharing warning
        // words such an entry differently.
        KL_dimension_origin.assign(KL_dimension_global_index.size(), std::string());
        Is_KL_dimension_global_index_set = true;
    }
    return 1;
}

int RandomField::get_marginal_order() const {
    if (marginal_order <= 0)
        std::cerr << "Order of marginal Hermite polynomial chaos expansion for random field # " << tag
                  << " is not properly set!" << std::endl;
    return marginal_order;
}

// Only the order changes here. The term count, the exponent table and the basis variances keep
// their earlier values until their own setters run again.
int RandomField::set_marginal_order(int order) {
    marginal_order = order;
    return 1;
}

// The count comes from the marginal means and not from the list of tags, so variables added by tag
// are counted only after set_marginal_mean_var has read them.
int RandomField::get_num_RVs() const {
    if (!Is_marginal_set)
        std::cerr << "RandomField::get_num_RVs() - Random field # " << tag << " is not properly set up." << std::endl;
    return static_cast<int>(marginal_means.size());
}

// Returns a reference to the member, not a copy, so its contents change with the field. When
// nothing was computed, the complaint is printed and the vector is returned as it stands.
const std::vector<double>& RandomField::get_total_PC_coeff() const {
    if (!Is_PC_KL_computed)
        std::cerr << "RandomField::get_total_PC_coeff() - PC KL expansion for random field # " << tag
                  << " is not computed!" << std::endl;
    return total_PC_coeff;
}

// The matrix is copied in whole and flagged as set; its shape is not compared with the number of
// variables.
int RandomField::set_computed_correlation_matrix(const std::vector<std::vector<double>>& matrix) {
    correlation_matrix = matrix;
    Is_correlation_set = true;
    return 1;
}

int RandomField::set_corr_length(const double& length) {
    corr_length = length;
    return 1;
}

int RandomField::set_Is_correlation_Gaussian(const bool& value) {
    Is_correlation_Gaussian = value;
    return 1;
}

// Only the tag is recorded, without looking the variable up or checking for a duplicate. The order
// of these calls becomes the order of the marginal lists.
int RandomField::add_random_variable(int variable) {
    random_variable_tags.push_back(variable);
    return 1;
}

// Every occurrence of the tag is removed, and a tag that is not in the list still returns 1. The
// marginal lists are not touched, so they match the tags again only after set_marginal_mean_var.
int RandomField::remove_random_variable(int variable) {
    random_variable_tags.erase(std::remove(random_variable_tags.begin(), random_variable_tags.end(), variable),
                               random_variable_tags.end());
    return 1;
}

namespace {

// The statement that maps a field's dimensions, as its refusals name it.
const char* const defineStatement = "Error: (define random field) ";

// The refusal of a field whose mapping is empty: it has no dimensions yet.
void sayNoDimensions(int field) {
    std::cerr << defineStatement << "random field No " << field
              << " has no Karhunen Loeve dimensions yet (its global dimension index is not properly initialized): "
                 "give it a dimension first (Hermite polynomial chaos karhunen Loeve expansion to random field No "
              << field << " ...); nothing is changed." << std::endl;
}

// The mapping entry of a local dimension, or null (after the refusal where
// `say`) when the mapping has no such entry (never written outside the list).
int* mappingEntry(std::vector<int>& mapping, int local, int field, bool say = true) {
    // An empty mapping is handled first, because the range message below would otherwise offer the
    // impossible range from 1 to 0.
    if (mapping.empty()) {
        if (say) sayNoDimensions(field);
        return nullptr;
    }
    if (local < 1 || local > static_cast<int>(mapping.size())) {
        if (say)
            std::cerr << defineStatement << "local dimension " << local << " is not one of the " << mapping.size()
                      << " Karhunen Loeve dimensions of random field No " << field << ": give one from 1 to "
                      << mapping.size() << "; nothing is changed." << std::endl;
        return nullptr;
    }
    // Local dimensions count from 1 and the vector from 0, so local dimension 2 is entry 1. The
    // pointer is valid only until the vector is resized or replaced.
    return &mapping[static_cast<std::size_t>(local - 1)];
}

// The global dimensions are numbered from 1: 0 or a negative number names
// none, and a basis term on it would be found in no other basis.
const char* const globalsFromOne = "the global dimensions are numbered from 1";

// The warning of two local dimensions or more of a field that one global
// dimension carries, after a mapping read from `path`: one Gaussian
// variable then stands for them, which makes them fully correlated where
// the expansion made them independent. `lineOf[k]` is the line of the file
// that mapped local dimension k + 1, 0 where the file left it as it was.
bool warnOfSharedGlobals(const std::vector<int>& mapping, const std::vector<text_file::LineNumber>& lineOf, const std::string& path,
                         int field) {
    // Groups the local dimensions by global dimension, keeping them zero-based and in ascending
    // order. The mapping {3, 5, 3, 5} gives 3 -> {0, 2} and 5 -> {1, 3}.
    std::map<int, std::vector<int>> localsOf;
    for (std::size_t k = 0; k < mapping.size(); ++k) localsOf[mapping[k]].push_back(static_cast<int>(k));
    const std::vector<int>* first = nullptr;
    int shared = 0;
    for (std::size_t k = 0; k < mapping.size(); ++k) {
        const std::vector<int>& locals = localsOf[mapping[k]];
        // A group is counted only when the loop stands on its lowest member, so each shared global
        // dimension counts once. For {3, 5, 3, 5} this gives shared = 2, and the group of global
        // dimension 3 is the one spelled out.
        if (locals.size() < 2 || locals.front() != static_cast<int>(k)) continue;
        // The pointer stays valid during the loop: every key already exists, and std::map does not
        // move its elements.
        if (first == nullptr) first = &locals;
        ++shared;
    }
    if (first == nullptr) return false;
    std::ostringstream which;
    for (std::size_t i = 0; i < first->size(); ++i) {
        const int k = (*first)[i];
        which << (i == 0 ? "" : i + 1 == first->size() ? " and " : ", ") << k + 1;
        if (lineOf[static_cast<std::size_t>(k)] > 0)
            which << " (line " << lineOf[static_cast<std::size_t>(k)] << ")";
        else
            which << " (not in the file: kept as it was)";
    }
    std::cout << "Warning: (define random field) after \"" << path << "\", local dimensions " << which.str()
              << " of random field No " << field << (first->size() == 2 ? " are both" : " are all") << " global dimension " << mapping[static_cast<std::size_t>(first->front())]
              << (shared == 2   ? std::string(" (and one more global dimension is shared the same way)")
                  : shared > 2 ? " (and " + std::to_string(shared - 1) + " more global dimensions are shared the same way)"
                               : std::string())
              << ": one Gaussian variable stands for them, so that they vary together where the expansion made them "
                 "independent. Give each local dimension a global dimension of its own."
              << std::endl;
    return true;
}

}  // namespace

// Warns about the field's current mapping, naming where each shared number came from. A mapping
// that was already reported is remembered in KL_shared_told and passed over silently, so repeated
// statements on an unchanged field do not repeat the warning.
void RandomField::warnOfSharedGlobalDimensions(const char* statement) {
    const std::vector<int>& mapping = KL_dimension_global_index;
    if (mapping == KL_shared_told) return;
    std::map<int, std::vector<std::size_t>> localsOf;
    for (std::size_t k = 0; k < mapping.size(); ++k) localsOf[mapping[k]].push_back(k);
    const std::vector<std::size_t>* first = nullptr;
    int shared = 0;
    for (const auto& [global, locals] : localsOf) {
        if (locals.size() < 2) continue;
        // The map is walked in order of global number, so the group to spell out is picked by its
        // lowest local dimension. With {5, 3, 5, 3} global dimension 3 comes first in the walk,
        // yet the group of 5 wins because it holds local dimension 1.
        if (first == nullptr || locals.front() < first->front()) first = &locals;
        ++shared;
    }
    if (first == nullptr) return;
    KL_shared_told = mapping;
    std::ostringstream which;
    for (std::size_t i = 0; i < first->size(); ++i) {
        const std::size_t k = (*first)[i];
        // The origin list may be shorter than the mapping; an entry beyond its end is treated like
        // one with no recorded origin.
        const std::string origin = k < KL_dimension_origin.size() ? KL_dimension_origin[k] : std::string();
        which << (i == 0 ? "" : i + 1 == first->size() ? " and " : ", ") << k + 1 << " ("
              << (origin.empty() ? "as the expansion numbered it" : origin) << ")";
    }
    std::cout << "Warning: (" << statement << ") local dimensions " << which.str() << " of random field No " << tag
              << (first->size() == 2 ? " are both" : " are all") << " global dimension "
              << mapping[first->front()]
              << (shared == 2  ? std::string(" (and one more global dimension is shared the same way)")
                  : shared > 2 ? " (and " + std::to_string(shared - 1) +
                                     " more global dimensions are shared the same way)"
                               : std::string())
              << ": one Gaussian variable stands for them, so that they vary together where the expansion made them "
                 "independent. Give each local dimension a global dimension of its own (define random field No "
              << tag << " karhunen Loeve dimension No ... as global dimension No ...)." << std::endl;
}

// Both numbers are checked before anything is written, so a refusal leaves the mapping and its
// origins unchanged. Sharing a global dimension is not refused or reported here.
int RandomField::set_KL_dimension_global_index(int local, int global) {
    int* entry = mappingEntry(KL_dimension_global_index, local, tag);
    if (entry == nullptr) return -1;
    if (global < 1) {
        std::cerr << defineStatement << "global dimension " << global << " names no dimension: " << globalsFromOne
                  << " (give local dimension " << local << " of random field No " << tag
                  << " a global dimension of 1 or more); nothing is changed." << std::endl;
        return -1;
    }
    *entry = global;
    // Brings the origin list to the length of the mapping before it is indexed; origins already
    // recorded survive the resize.
    KL_dimension_origin.resize(KL_dimension_global_index.size());
    KL_dimension_origin[static_cast<std::size_t>(local - 1)] =
        "given by define random field No " + std::to_string(tag) + " karhunen Loeve dimension No " +
        std::to_string(local) + " as global dimension No " + std::to_string(global);
    Is_KL_dimension_global_index_set = true;
    return 1;
}

// Works as all or nothing: the lines are applied to a copy, which replaces the field's mapping
// only after the last line has passed. Local dimensions the file does not name keep their present
// global number.
int RandomField::set_KL_dimension_global_index_from_file(const std::string& path) {
    std::cout << "Define global Hermite polynomial chaos dimension information for random field # " << tag << "."
              << std::endl;
    const char* const head = defineStatement;
    if (KL_dimension_global_index.empty()) {
        sayNoDimensions(tag);
        return -1;
    }
    // Every line is checked before the mapping changes: a file with a line
    // that names no dimension, or one outside the field, changes nothing.
    // The reader looks at what the path is before it opens it (a FIFO
    // would hold the open).
    std::vector<WholeNumberLine> lines;
    std::string problem;
    if (!readWholeNumberLines(path, 2, "a local and a global dimension (lines starting with // are comments)", lines,
                              problem, true)) {
        if (problem.empty())
            std::cerr << head << "the dimension file \"" << path
                      << "\" cannot be opened (not found, or not readable); the dimensions of random field No " << tag
                      << " are not changed." << std::endl;
        else
            std::cerr << head << problem << "; the dimensions of random field No " << tag << " are not changed."
                      << std::endl;
        return -1;
    }
    // A file without any mapping line is no error: the existing mapping remains in force, so the
    // call warns and returns 1.
    if (lines.empty()) {
        std::cout << "Warning: (define random field) the dimension file \"" << path
                  << "\" holds no line of a local and a global dimension: the dimensions of random field No " << tag
                  << " are not changed. Give a line \"local global\" for each dimension to map." << std::endl;
        return 1;
    }
    std::vector<int> mapping = KL_dimension_global_index;
    // Holds for each local dimension the line that mapped it, with 0 for none. It serves the
    // duplicate check, the warning and the recorded origins.
    std::vector<text_file::LineNumber> lineOf(mapping.size(), 0);
    for (const WholeNumberLine& line : lines) {
        // A local dimension named on two lines: which of its global
        // dimensions the file means is not for the reader to choose.
        if (line.numbers[0] >= 1 && line.numbers[0] <= static_cast<int>(mapping.size()) &&
            lineOf[static_cast<std::size_t>(line.numbers[0] - 1)] > 0) {
            std::cerr << head << line.where(path) << " maps local dimension " << line.numbers[0]
                      << " again, which line " << lineOf[static_cast<std::size_t>(line.numbers[0] - 1)]
                      << " maps: give each local dimension one line; the dimensions of random field No " << tag
                      << " are not changed." << std::endl;
            return -1;
        }
        // The entry is looked up silently because the refusal below also names the line of the
        // file.
        int* entry = mappingEntry(mapping, line.numbers[0], tag, false);
        if (entry == nullptr) {
            std::cerr << head << line.where(path) << " names a local dimension outside the field's "
                      << mapping.size() << " dimensions: give one from 1 to " << mapping.size()
                      << "; the dimensions of random field No " << tag << " are not changed." << std::endl;
            return -1;
        }
        if (line.numbers[1] < 1) {
            std::cerr << head << line.where(path) << " gives local dimension " << line.numbers[0]
                      << " the global dimension " << line.numbers[1] << ", which names no dimension: "
                      << globalsFromOne << "; the dimensions of random field No " << tag << " are not changed."
                      << std::endl;
            return -1;
        }
        *entry = line.numbers[1];
        lineOf[static_cast<std::size_t>(line.numbers[0] - 1)] = line.line;
    }
    // Checked on the finished copy, since a clash may be between a line of the file and an entry
    // the file left alone. For {1, 2, 3}, a single line "1 2" makes local dimensions 1 and 2 share
    // global dimension 2.
    const bool told = warnOfSharedGlobals(mapping, lineOf, path, tag);
    KL_dimension_origin.resize(mapping.size());
    for (std::size_t k = 0; k < mapping.size(); ++k)
        if (lineOf[k] > 0) KL_dimension_origin[k] = "line " + std::to_string(lineOf[k]) + " of \"" + path + "\"";
    // Remembers the mapping just reported so that warnOfSharedGlobalDimensions does not report it
    // again. It has to happen before the move below empties the copy.
    if (told) KL_shared_told = mapping;
    KL_dimension_global_index = std::move(mapping);
    Is_KL_dimension_global_index_set = true;
    return 1;
}

// Gives one more than the largest tag in use, so gaps are not filled: tags 2 and 7 give 8. A
// domain without variables starts at 1.
int RandomField::nextRandomVariableTag(Domain* domain) {
    const auto& variables = *domain->getRandomVariables();
    if (variables.empty()) return 1;
    int largest = -1;
    for (const auto& entry : variables) largest = std::max(largest, entry.first);
    return largest + 1;
}

// Builds one variable of the distribution named by class_tag and hands it to the domain. A tag
// already in use is refused before anything is built; `who` only names the calling statement in
// the messages.
int RandomField::createVariable(Domain* domain, int variable_tag, int class_tag, double mean, double variance,
                                const char* who) {
    if (domain->getRandomVariables()->count(variable_tag) != 0) {
        std::cerr << "Error: (" << who << ") the file's random variable No " << variable_tag
                  << " has a number a random variable of the model has: remove that variable (remove random variable "
                     "No "
                  << variable_tag << ";) or number the model's variables apart from the file's; nothing is read."
                  << std::endl;
        return -1;
    }
    std::unique_ptr<RandomVariable> made;
    // The Gaussian, lognormal and gamma constructors receive the standard deviation and not the
    // variance, so a variance of 4 is passed as 2. The Weibull case uses the two numbers
    // unchanged.
    const double s = std::sqrt(variance);
    switch (class_tag) {
        case 1: made = std::make_unique<RandomVariableGaussian>(variable_tag, mean, s); break;
        case 2: made = std::make_unique<RandomVariableLognormal>(variable_tag, mean, s); break;
        case 3: made = std::make_unique<RandomVariableGamma>(variable_tag, mean, s, 1); break;
        case 4:
            std::cout << "Warning: (" << who << ") random variable No " << variable_tag
                      << " of the file is a Weibull variable, which the file gives by its shape and scale parameters "
                         "in place of its mean and variance: its \"Marginal Mean\" is taken for the shape parameter "
                         "and its \"Marginal Variance\" for the scale parameter."
                      << std::endl;
            made = std::make_unique<RandomVariableWeibull>(variable_tag, mean, variance);
            break;
        default:
            std::cerr << " Undefined marginal distribution type with class tag: " << class_tag << std::endl;
            std::cerr << "Error: (" << who << ") random variable No " << variable_tag
                      << " of the file has the marginal distribution " << class_tag
                      << " in \"Marginal Distributions\", which is none of 1 (Gaussian), 2 (lognormal), 3 (gamma) and "
                         "4 (Weibull): give the file a field writes; nothing is read."
                      << std::endl;
            return -1;
    }
    // Until the domain accepts the variable, the unique_ptr owns it, so a refusal here destroys it
    // on return.
    if (domain->addRandomVariable(variable_tag, made.get()) != 1) return -1;
    made.release();  // the model owns it now
    return 1;
}

// Stores the given marginals and correlation, then creates one domain variable for each entry and
// records its tag in the same order, so entry i of the lists belongs to the i-th tag.
int RandomField::set_marginal_and_correlation_info(const std::vector<int>& class_tags,
                                                   const std::vector<double>& means,
                                                   const std::vector<double>& variances,
                                                   const std::vector<std::vector<double>>& correlation,
                                                   Domain* domain) {
    correlation_matrix = correlation;
    Is_correlation_set = true;
    marginal_means = means;
    marginal_variances = variances;
    Is_marginal_set = true;
    marginal_distribution_class_tags = class_tags;
    Is_distribution_type_set = true;
    // The largest tag is searched for once; counting up from it stays free of clashes because the
    // loop adds the variables in that order. With 7 as the largest tag, three entries become 8, 9
    // and 10.
    int next = nextRandomVariableTag(domain);
    random_variable_tags.clear();
    // The shortest list sets the number of variables, so no list is read past its end.
    const std::size_t n = std::min({means.size(), variances.size(), class_tags.size()});
    for (std::size_t i = 0; i < n; ++i, ++next) {
        if (createVariable(domain, next, class_tags[i], means[i], variances[i], "set_marginal_and_correlation_info") !=
            1)
            return -1;
        random_variable_tags.push_back(next);
    }
    return 1;
}

// Rebuilds the three marginal lists from the domain's variables, in the order of the tags. Each
// tag must name a variable the domain holds, because the lookup uses at(). Run it after adding or
// removing tags to bring the lists back in step.
int RandomField::set_marginal_mean_var(Domain* domain) {
    marginal_means.clear();
    marginal_variances.clear();
    marginal_distribution_class_tags.clear();
    auto& variables = *domain->getRandomVariables();
    for (int variable_tag : random_variable_tags) {
        RandomVariable* variable = variables.at(variable_tag);
        marginal_variances.push_back(variable->get_marginal_variance());
        marginal_means.push_back(variable->get_marginal_mean());
        marginal_distribution_class_tags.push_back(variable->get_distribution_class_tag());
    }
    Is_marginal_set = true;
    Is_distribution_type_set = true;
    // A field without variables has no distribution of its own.
    field_distribution_class_tag = marginal_distribution_class_tags.empty() ? 0 : marginal_distribution_class_tags[0];
    return 1;
}

// --- polynomial-chaos basis ---

int RandomField::num_PCterms(int n, int p) {
    if (n < 0) {
        std::cerr << "Error: a polynomial chaos basis of " << n
                  << " dimensions has no terms: its dimension is 0 or more." << std::endl;
        return -1;
    }
    // C(n + p, p) = C(n + p, m), m = min(n, p): m steps of
    // C(r + k, k) = C(r + k - 1, k - 1) (r + k) / k with r = n + p - m, so an
    // absurd order of few dimensions is counted (and refused) at once. Each
    // step is exact in 64 bits while the count stays within the int range.
    const int m = std::min(n, p);
    // This is the larger of n and p, summed in 64 bits because n + p may exceed the int range.
    const long long r = static_cast<long long>(n) + p - m;
    long long count = 1;
    for (int k = 1; k <= m; ++k) {
        // Multiplying before dividing keeps the division exact, as each step yields a binomial
        // coefficient. For n = 2 and p = 2, r is 2 and the count goes 1, 3, 6. A negative order
        // skips the loop and counts one term.
        count = count * (r + k) / k;
        // Testing at each step, and not after the loop, keeps the next product within 64 bits: the
        // count is below 2^31 and r + k below 2^32.
        if (count > INT_MAX) {
            std::cerr << "Error: a polynomial chaos basis of dimension " << n << " and order " << p
                      << " has more terms than this program can number (" << INT_MAX
                      << "): give a lower order or fewer dimensions." << std::endl;
            return -1;
        }
    }
    return static_cast<int>(count);
}

int RandomField::set_num_PCterms(int n, int p) {
    num_PCterms_in_use = num_PCterms(n, p);
    return num_PCterms_in_use < 0 ? -1 : 1;
}

int RandomField::set_num_PCterms_truncation(int m) {
    // The limit is the full basis and not the number now in use, so an earlier cut can be widened
    // again: of 6 terms one may keep 4 and later 6. A refused basis counts as -1, which refuses
    // every m.
    const int full = num_PCterms(dimension_num, marginal_order);
    if (m > full || m < 1) {
        std::cerr << "Error: (set random field) random field No " << tag << " cannot keep " << m
                  << " polynomial-chaos terms: its expansion has " << full << "; give from 1 to " << full
                  << "; nothing is changed." << std::endl;
        return -1;
    }
    num_PCterms_in_use = m;
    return 1;
}

// Orders rows by total order alone. Rows of equal sum compare as equal, which the sort needs for a
// valid ordering and which leaves their sequence to the stable sort.
bool sort_base_row_summation(const std::vector<int>& a, const std::vector<int>& b) {
    long long sa = 0, sb = 0;
    for (int v : a) sa += v;
    for (int v : b) sb += v;
    return sa < sb;
}

// Returns the exponents of all terms with total order up to p as one flat table, n numbers per
// term: term k has its exponent in dimension j at k * n + j. The result is empty when n is 0 or
// less or the count is refused.
std::vector<int> RandomField::generate_PC_info(int n, int p) {
    const int count = num_PCterms(n, p);
    if (n <= 0 || count < 0) return {};
    // A negative order is treated as 0, leaving the single constant row that num_PCterms counts
    // for it.
    p = std::max(p, 0);
    // Dimension by dimension: the new exponent is the outer loop, the rows
    // so far the inner one; rows above the total order are dropped at once.
    std::vector<std::vector<int>> rows;
    for (int c = 0; c <= p; ++c) {
        std::vector<int> row(static_cast<std::size_t>(n), 0);
        row[0] = c;
        rows.push_back(row);
    }
    for (int j = 1; j < n; ++j) {
        std::vector<std::vector<int>> next;
        for (int c = 0; c <= p; ++c)
            for (const auto& row : rows) {
                int sum = c;
                for (int v : row) sum += v;
                // Exponents never lower the sum, so a row above p could not come back within it.
                // Dropping it here keeps every intermediate list no longer than the final one.
                if (sum > p) continue;
                next.push_back(row);
                next.back()[static_cast<std::size_t>(j)] = c;
            }
        rows = std::move(next);
    }
    if (static_cast<int>(rows.size()) != count)
        std::cerr << "Something wrong with PC info setting, the number of PC terms is not correct" << std::endl;
    // The sort must be stable, since the sequence within one order fixes the term numbers. For n =
    // 2 and p = 2 the rows become (0,0), (1,0), (0,1), (2,0), (1,1), (0,2), with the constant term
    // first.
    std::stable_sort(rows.begin(), rows.end(), sort_base_row_summation);
    std::vector<int> table;
    table.reserve(rows.size() * static_cast<std::size_t>(n));
    for (const auto& row : rows) table.insert(table.end(), row.begin(), row.end());
    return table;
}

int RandomField::set_PC_info(int n, int p) {
    PC_info = generate_PC_info(n, p);
    Is_PC_info_set = true;
    return 1;
}

// The table is built on first use and then kept, so after a change of dimension or order
// set_PC_info has to be called to renew it.
const std::vector<int>& RandomField::get_PC_info() {
    if (!Is_PC_info_set) set_PC_info(dimension_num, marginal_order);
    return PC_info;
}

// The variance of a term is the product of the factorials of its exponents, as for products of
// probabilists' Hermite polynomials in independent standard Gaussian variables. For n = 2 and p =
// 2 the result is 0, 1, 1, 2, 1, 2, in the row order of generate_PC_info.
std::vector<double> RandomField::compute_PC_variance(int n, int p) {
    const std::vector<int> table = generate_PC_info(n, p);
    if (n <= 0) return std::vector<double>(1, 0.0);
    const std::size_t rows = table.size() / static_cast<std::size_t>(n);
    std::vector<double> variance(rows, 0.0);
    // Starts at 1 because row 0 is the constant term, whose variance stays 0.
    for (std::size_t k = 1; k < rows; ++k) {
        double product = 1.0;
        for (int j = 0; j < n; ++j) product *= fact(table[k * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)]);
        variance[k] = product;
    }
    return variance;
}

int RandomField::set_PC_basis_variance(int n, int p) {
    PC_basis_variance = compute_PC_variance(n, p);
    Is_PC_basis_variance_set = true;
    return 1;
}

// Built once on demand and then kept, like the exponent table; set_PC_basis_variance renews it.
const std::vector<double>& RandomField::get_PC_basis_variance() {
    if (!Is_PC_basis_variance_set) set_PC_basis_variance(dimension_num, marginal_order);
    return PC_basis_variance;
}

// Returns the factorial as a double, with 1 for every k below 2.
double fact(int k) {
    // 171! is beyond the largest double: from there on the product is
    // infinite, and a basis of a high order need not count up to it.
    if (k > 170) return std::numeric_limits<double>::infinity();
    double value = 1.0;
    for (int i = 2; i <= k; ++i) value *= i;
    return value;
}

// Piecewise linear interpolation through the points (xs, ys). It needs at least two points, xs in
// strictly ascending order, and a ys value for each. Outside the range it returns the end value
// or, with extrapolate, continues the nearest end segment.
double interpolate(const std::vector<double>& xs, const std::vector<double>& ys, double x, bool extrapolate) {
    const std::size_t n = xs.size();
    // k is the right end of the segment used. It starts at the last segment, which serves every x
    // from xs[n - 2] upwards; a smaller x is searched for from the left, and one below xs[0] stops
    // at the first segment.
    std::size_t k = n - 1;
    if (x < xs[n - 2]) {
        k = 1;
        while (k < n - 1 && x > xs[k]) ++k;
    }
    const std::size_t a = k - 1;
    if (!extrapolate) {
        if (x < xs[a]) return ys[a];
        if (x > xs[k]) return ys[k];
    }
    // With xs {0, 1, 3}, ys {0, 10, 30} and x = 2 the segment is 1 to 3, giving 10 + 20 / 2 * 1 =
    // 20. For x = 5 extrapolation gives 50, while the clamp above returns 30.
    return ys[a] + (ys[k] - ys[a]) / (xs[k] - xs[a]) * (x - xs[a]);
}
