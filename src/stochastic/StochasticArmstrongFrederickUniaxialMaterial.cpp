/*
 * Integrates a hardening rule, projected on polynomial chaos terms, over a whole strain step with
 * one matrix exponential. The constructors fetch Ha's coefficients, the mean of Cr and the
 * triple-product table in that order, each step relying on the one before, and sizeLists() then
 * gives the lists and the scratch their lengths. setTrialStrainIncr() works from the committed
 * stress and leaves its augmented matrix in the scratch, where stressDerivative() picks it up
 * later if a stiffness is wanted. Commit, both reverts and a zero increment end in
 * takeCommitted(), which rebuilds the trial stress, tangent and derivative from the committed
 * state. A material read from a record has no table until bindTable() finds it.
 */
#include "stochastic/StochasticArmstrongFrederickUniaxialMaterial.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "numerics/ID.h"
#include "stochastic/RandomVariable.h"
#include "stochastic/StochasticUniaxial.h"

VESK_REGISTER(UniaxialMaterial, StochasticArmstrongFrederickUniaxialMaterial, 40002);

using stochastic_uniaxial::entry;

namespace {
const char* const prefix = "StochasticArmstrongFrederickUniaxialMaterial - material ";

// out = exp(A) for the n x n matrix A (row by row): scaling until the norm is
// at most 1/4, a Taylor series to round-off, squaring back. work holds 2 n^2.
void exponential(const double* A, int n, double* out, double* work) {
    const int nn = n * n;
    double norm = 0.0;
    // The norm is the largest absolute row sum. It bounds the absolute value of each entry of A,
    // and its powers bound the entries of A's powers, which is what the series below relies on.
    for (int r = 0; r < n; ++r) {
        double row = 0.0;
        for (int c = 0; c < n; ++c) row += std::fabs(A[r * n + c]);
        norm = std::max(norm, row);
    }
    int squarings = 0;
    double scale = 1.0;
    // Each halving is undone by one squaring at the end. A norm of 3 passes 1.5, 0.75 and 0.375
    // and stops at 0.1875, so scale is 1/16 and squarings is 4. The cap of 64 ends the loop for an
    // infinite norm, which halving cannot reduce.
    while (norm * scale > 0.25 && squarings < 64) {
        scale *= 0.5;
        ++squarings;
    }
    double* term = work;
    double* product = work + nn;
    std::fill(out, out + nn, 0.0);
    std::fill(term, term + nn, 0.0);
    // Both start as the identity, the series' term of order 0: out is the running sum, term the
    // last term added.
    for (int r = 0; r < n; ++r) out[r * n + r] = term[r * n + r] = 1.0;
    // Term k is term k-1 times the scaled A, divided by k. With the norm at most 1/4 its entries
    // are at most 0.25^k / k!, about 4e-20 at k = 14, so the test at the end stops the loop well
    // before 30. A zero matrix stops it at k = 1 with the identity.
    for (int k = 1; k <= 30; ++k) {
        double largest = 0.0, whole = 0.0;
        for (int i = 0; i < nn; ++i) whole = std::max(whole, std::fabs(out[i]));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                double v = 0.0;
                for (int m = 0; m < n; ++m) v += term[r * n + m] * A[m * n + c];
                // The scale is applied here and not to A, so the caller's matrix stays as it was;
                // stressDerivative() needs that of the augmented matrix.
                product[r * n + c] = v * scale / k;
                largest = std::max(largest, std::fabs(product[r * n + c]));
            }
        std::copy(product, product + nn, term);
        for (int i = 0; i < nn; ++i) out[i] += term[i];
        if (largest <= 1e-18 * whole) break;
    }
    // exp(A) is exp(A / 2^q) raised to the power 2^q, reached by q squarings. Each product is
    // built in its own array, because every entry of out is still being read while the square is
    // formed.
    for (int q = 0; q < squarings; ++q) {
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                double v = 0.0;
                for (int m = 0; m < n; ++m) v += out[r * n + m] * out[m * n + c];
                product[r * n + c] = v;
            }
        std::copy(product, product + nn, out);
    }
}

}  // namespace

StochasticArmstrongFrederickUniaxialMaterial::StochasticArmstrongFrederickUniaxialMaterial(
    int tag, int tripleProductTag, int haVariableTag, double haScale, int crVariableTag, int numHaTerms,
    int numCrTerms, int numStrainTerms, Domain* domain)
    : Recorded(tag, classTag), numHaTerms(numHaTerms), numCrTerms(numCrTerms),
      numStrainTerms(numStrainTerms), tripleProductTag(tripleProductTag) {
    takeVariables(domain, haVariableTag, haScale, crVariableTag);
    // Each step runs only if the one before succeeded, so the first failure is the one reported
    // and checkCounts() can count on having variances to look at.
    if (usable) takeTable(domain);
    if (usable) usable = checkCounts();
    if (usable) warnOfCrMeanTaken(domain, crVariableTag, numCrTerms);
    // This runs for an unusable material too, so its lists still have lengths that match its
    // counts; takeCommitted() is then left out.
    sizeLists();
}

StochasticArmstrongFrederickUniaxialMaterial::StochasticArmstrongFrederickUniaxialMaterial(
    int tag, int tripleProductTag, int haVariableTag, double haScale, int crVariableTag, Domain* domain)
    : Recorded(tag, classTag), tripleProductTag(tripleProductTag) {
    takeVariables(domain, haVariableTag, haScale, crVariableTag);
    if (usable) takeTable(domain);
    // The counts are still 0 here and all the lists but Ha's are empty, as nothing has been sized.
    if (!usable) return;
    const std::vector<int> sizes = domain->getTripleProduct_basesize(tripleProductTag);
    if (sizes.size() != 3) {
        unusableWhy = "triple product No " + std::to_string(tripleProductTag) +
                   " has no base sizes (P1, P2, P3) to take the numbers of terms from: give the numbers of terms "
                   "(Polynomial_chaos_terms_ha, polynomial_chaos_terms_cr, polynomial_chaos_terms_incremental_strain)";
        usable = false;
        return;
    }
    // The first size serves both as the number of stress terms and as the number of Ha terms,
    // since one count M bounds both o and i in forEachTriplet().
    numHaTerms = sizes[0];
    numCrTerms = sizes[1];
    numStrainTerms = sizes[2];
    usable = checkCounts();
    // Here the number of Cr terms is the table's, not asked for.
    if (usable) warnOfCrMeanTaken(domain, crVariableTag, 1);
    sizeLists();
}

// Used by getCopy(): the values come ready from a material that has them, so nothing is looked up
// or checked again. If the table is null, the copy needs its own bindTable() before it can take an
// increment.
StochasticArmstrongFrederickUniaxialMaterial::StochasticArmstrongFrederickUniaxialMaterial(
    int tag, const std::vector<double>& haCoefficients, double cr, int numHaTerms, int numCrTerms,
    int numStrainTerms, const ProductTable* table, const std::vector<int>& pc1Variances, int tripleProductTag)
    : Recorded(tag, classTag), haPCCoefficients(haCoefficients), tripleProduct(table),
      pc1Variances(pc1Variances), cr(cr), numHaTerms(numHaTerms), numCrTerms(numCrTerms),
      numStrainTerms(numStrainTerms), tripleProductTag(tripleProductTag) {
    sizeLists();
}

StochasticArmstrongFrederickUniaxialMaterial::StochasticArmstrongFrederickUniaxialMaterial()
    : Recorded(0, classTag) {}

void StochasticArmstrongFrederickUniaxialMaterial::takeVariables(Domain* domain, int haVariableTag, double haScale,
                                                                 int crVariableTag) {
    // This sets usable from Ha's variable, and the lookup of Cr below can only turn it to false,
    // so both variables have to be found.
    usable = stochastic_uniaxial::scaledCoefficients(domain, haVariableTag, haScale, haPCCoefficients);
    RandomVariable* crVariable = domain->getRandomVariable(crVariableTag);
    if (crVariable == nullptr)
        usable = false;
    else
        cr = crVariable->get_marginal_mean();
}

void StochasticArmstrongFrederickUniaxialMaterial::warnOfCrMeanTaken(Domain* domain, int crVariableTag,
                                                                     int askedCrTerms) const {
    RandomVariable* variable = domain->getRandomVariable(crVariableTag);
    if (variable == nullptr) return;
    // The spread of an expansion of Cr's variable: its terms past the mean.
    bool expanded = false;
    if (variable->expanded()) {
        const std::vector<double>& terms = variable->get_multidim_PC_coeff();
        // The start is moved by at most the length of the list, so an empty list gives an empty
        // range and not one that begins past its end. Terms {0.5, 0, 0.1} count as expanded
        // because of the 0.1; {0.5} or {0.5, 0} do not.
        expanded = std::any_of(terms.begin() + std::min<std::size_t>(terms.size(), 1), terms.end(),
                               [](double c) { return c != 0.0; });
    }
    // Either cause alone brings the warning, and the advice at its end names just the causes that
    // apply, joined by "and" when both do.
    if (askedCrTerms <= 1 && !expanded) return;
    std::cerr << "WARNING: stochastic_uniaxial_Armstrong_Frederick material No " << getTag()
              << ": Cr is deterministic in this material, taken as the mean of random variable No " << crVariableTag
              << " (" << cr << "); its spread is not used, ";
    if (askedCrTerms > 1) std::cerr << "nor the polynomial_chaos_terms_cr = " << askedCrTerms << " asked for, ";
    std::cerr << "so the response carries no uncertainty of Cr. To say Cr is deterministic, give "
              << (askedCrTerms > 1 ? "polynomial_chaos_terms_cr = 1" : "")
              << (askedCrTerms > 1 && expanded ? " and " : "")
              << (expanded ? "no polynomial chaos expansion to random variable No " + std::to_string(crVariableTag)
                           : std::string())
              << "." << std::endl;
}

void StochasticArmstrongFrederickUniaxialMaterial::takeTable(Domain* domain) {
    tripleProduct = stochastic_uniaxial::tripleProduct(*domain, tripleProductTag);
    const auto* variances = domain->getTripleProducts_PC1Variances();
    const auto found = variances->find(tripleProductTag);
    // The variances are copied, so setting the first one below does not alter the Domain's own
    // list.
    pc1Variances = found != variances->end() ? found->second : std::vector<int>();
    if (tripleProduct == nullptr || pc1Variances.empty()) {
        // A missing table is the statement's to name; a table read in full
        // representation keeps its products alone.
        if (tripleProduct != nullptr)
            unusableWhy = "triple product No " + std::to_string(tripleProductTag) +
                          " holds no variances of its first basis (a triple product read in full representation "
                          "keeps its products alone), which the material projects its stress with: give it a "
                          "triple product made from random fields (add triple product No ... with Hermite "
                          "polynomial chaos from random field (...)) or read from a sparse file (add triple "
                          "product No ... from hdf5_file = ...)";
        usable = false;
        return;
    }
    // The constant term's polynomial is 1, so its squared norm is 1 whatever number the table
    // holds for it.
    pc1Variances[0] = 1;
}

bool StochasticArmstrongFrederickUniaxialMaterial::checkCounts() {
    std::ostringstream why;
    if (numHaTerms < 1 || numStrainTerms < 1 || numCrTerms < 0) {
        why << "the numbers of polynomial chaos terms of Ha (" << numHaTerms << ") and of the strain increment ("
            << numStrainTerms << ") must be at least 1";
    } else if (static_cast<int>(pc1Variances.size()) < numHaTerms) {
        why << "Polynomial_chaos_terms_ha = " << numHaTerms << " terms of Ha and the stress, but triple product No "
            << tripleProductTag << " has variances for " << pc1Variances.size()
            << " terms only: give at most that many, or a triple product of a higher order";
    } else {
        // projection() and takeCommitted() divide by these numbers, so a zero would give infinite
        // stresses and a negative one would turn the sign of a whole row.
        for (int o = 0; o < numHaTerms; ++o)
            if (pc1Variances[o] <= 0) {
                why << "the variance of polynomial chaos term " << o << " of triple product No " << tripleProductTag
                    << " is " << pc1Variances[o] << "; it must be above 0";
                break;
            }
    }
    // Terms of Ha past those its expansion has are 0 (an expansion of a
    // lower order is that expansion with zeros after it).
    unusableWhy = why.str();
    // The message doubles as the result: an empty one means that no test failed.
    return unusableWhy.empty();
}

void StochasticArmstrongFrederickUniaxialMaterial::sizeLists() {
    // A count below 0, which checkCounts() refuses, would turn into a huge length in assign(), so
    // it is taken as 0.
    const int M = std::max(numHaTerms, 0);
    const int O = std::max(numStrainTerms, 0);
    strainPCCoefficients.assign(O, 0.0);
    committedStrainPCCoefficients.assign(O, 0.0);
    stressPCCoefficients.assign(M, 0.0);
    committedStressPCCoefficients.assign(M, 0.0);
    initialTangentPCCoefficients.assign(M, 0.0);
    for (int o = 0; o < M; ++o) initialTangentPCCoefficients[o] = entry(haPCCoefficients, o);
    derivative.assign(static_cast<std::size_t>(M) * O, 0.0);
    // The update's matrices: A_e and C_j (M^2 each), the augmented matrix
    // and its direction (n^2 each, n = M + 1), the block matrix of the
    // derivative and its exponential (4 n^2 each), the exponential's work
    // (8 n^2).
    const std::size_t n = static_cast<std::size_t>(M) + 1;
    // For M = 3, n is 4 and the length is 18 + 32 + 256 = 306. The update and the derivative cut
    // this one array up with the same offsets, so a change of the layout has to be made here and
    // in both of them.
    scratch.assign(2 * static_cast<std::size_t>(M) * M + 2 * n * n + 16 * n * n, 0.0);
    branch = committedBranch = 1.0;
    // Unstrained, the material is as stiff as Ha.
    tangentPCCoefficients = initialTangentPCCoefficients;
    // takeCommitted() writes the tangent and derivative by index, so it has to come after they are
    // sized, and it reads the table and the norms, so it is kept for a usable material that has
    // them.
    if (tripleProduct != nullptr && usable) takeCommitted();
}

// The table stores a key's triplets end to end in one flat list: {0, 0, 1, 1, 1, 2} under key o
// gives f(o, 0, 0, 1) and then f(o, 1, 1, 2). A key that is absent adds nothing, and one or two
// numbers left over at the end are not read.
template <class F>
void StochasticArmstrongFrederickUniaxialMaterial::forEachTriplet(F&& f) const {
    const int M = numHaTerms;
    const int O = numStrainTerms;
    for (int o = 0; o < M; ++o) {
        auto found = tripleProduct->find(o);
        if (found == tripleProduct->end()) continue;
        const std::vector<int>& triplets = found->second;
        for (std::size_t t = 0; t + 2 < triplets.size(); t += 3) {
            const int i = triplets[t];
            const int j = triplets[t + 1];
            // A table made for larger bases can serve a material with fewer terms: products
            // outside its M and O are dropped, which also keeps the callers' indices within their
            // arrays.
            if (i < 0 || i >= M || j < 0 || j >= O) continue;
            f(o, i, j, triplets[t + 2]);
        }
    }
}

void StochasticArmstrongFrederickUniaxialMaterial::projection(const std::vector<double>& e, int onlyTerm,
                                                              double* out) const {
    const int M = numHaTerms;
    std::fill(out, out + static_cast<std::size_t>(M) * M, 0.0);
    forEachTriplet([&](int o, int i, int j, double c) {
        // With onlyTerm at 0 or above, e is not read and may be empty.
        const double w = onlyTerm < 0 ? entry(e, j) : (j == onlyTerm ? 1.0 : 0.0);
        // Several strain terms j can meet the same pair (o, i), so the shares are summed. For
        // Hermite terms o = 2, i = 1, j = 1 the product is 2 and the norm is 2, so e_1 = 0.001
        // adds 0.001.
        out[o * M + i] += c * w / termNorm(o);
    });
}

void StochasticArmstrongFrederickUniaxialMaterial::takeCommitted() {
    const int M = numHaTerms;
    const int O = numStrainTerms;
    stressPCCoefficients = committedStressPCCoefficients;
    branch = committedBranch;
    const double s = branch;
    std::vector<double>& h = tangentPCCoefficients;
    // With Ha = 100, Cr = 10 and S = 4 the tangent is 60 on the branch s = 1 and 140 on s = -1:
    // the same stress softens further loading and stiffens a reversal. All of h is filled before
    // the triplets below read h[i] for other terms.
    for (int o = 0; o < M; ++o) h[o] = entry(haPCCoefficients, o) - s * cr * stressPCCoefficients[o];
    // The derivative is formed right here, so stressDerivative() must not replace it with one from
    // an augmented matrix left by an earlier update.
    derivativeDue = false;
    // With no increment the derivative is the rule's own factor: dS_o/de_j =
    // sum of c (Ha_i - s Cr S_i) / norm_o over key o's triplets (i, j).
    std::fill(derivative.begin(), derivative.end(), 0.0);
    if (tripleProduct == nullptr) return;
    forEachTriplet([&](int o, int i, int j, double c) {
        derivative[static_cast<std::size_t>(o) * O + j] += c * h[i] / termNorm(o);
    });
}

bool StochasticArmstrongFrederickUniaxialMaterial::bindTable(Domain& domain) {
    // The lookup is made only while the table is missing, so calling this again does not discard a
    // trial state. takeCommitted() then fills the derivative, which could not be formed without
    // the table.
    if (tripleProduct == nullptr) {
        tripleProduct = stochastic_uniaxial::tripleProduct(domain, tripleProductTag);
        if (tripleProduct != nullptr) takeCommitted();
    }
    return tripleProduct != nullptr;
}

int StochasticArmstrongFrederickUniaxialMaterial::setTrialStrainIncr(const std::vector<double>& e) {
    if (e.empty() || tripleProduct == nullptr) {
        std::cerr << prefix << getTag()
                  << (e.empty() ? ": no strain increment coefficients were given"
                                : ": the triple product table is missing")
                  << "; the stress is not updated" << std::endl;
        return -1;
    }
    // Terms past those the increment or Ha's expansion has are 0 (entry()).
    const int M = numHaTerms;
    const int O = numStrainTerms;
    // Only the first O coefficients count: an increment that is nonzero just past them is treated
    // as none.
    const bool still = std::all_of(e.begin(), e.begin() + std::min<std::size_t>(e.size(), O),
                                   [](double x) { return x == 0.0; });
    if (still) {
        // This also wipes out the trial state of an earlier iteration, which a plain return would
        // leave standing.
        takeCommitted();
        return 0;
    }
    // The sign of the mean increment chooses the branch for every term; with
    // none, the committed branch goes on.
    const double s = e[0] > 0.0 ? 1.0 : e[0] < 0.0 ? -1.0 : committedBranch;
    // stressDerivative() and commitState() read the branch later, so it is stored with the trial
    // state.
    branch = s;
    const int n = M + 1;
    // Only Ae, aug, blockExp and work are used here; the other pointers mark the places that
    // stressDerivative() fills.
    double* Ae = scratch.data();
    double* Cj = Ae + M * M;
    double* aug = Cj + M * M;
    double* direction = aug + n * n;
    double* block = direction + n * n;
    double* blockExp = block + 4 * n * n;
    double* work = blockExp + 4 * n * n;
    const std::vector<double>& Sc = committedStressPCCoefficients;
    // h = Ha - s Cr S_c; the augmented matrix [[X, A_e h], [0, 0]], X = -s Cr
    // A_e, whose exponential's last column holds phi(X) A_e h.
    auto h = [&](int i) { return entry(haPCCoefficients, i) - s * cr * Sc[i]; };
    auto augmented = [&](const double* A, double* out) {
        std::fill(out, out + n * n, 0.0);
        for (int o = 0; o < M; ++o) {
            double last = 0.0;
            for (int i = 0; i < M; ++i) {
                // The row for the added 1 stays zero, so the last column acts as a constant load.
                // This gives phi(X) without dividing by X, which can be singular.
                out[o * n + i] = -s * cr * A[o * M + i];
                last += A[o * M + i] * h(i);
            }
            out[o * n + M] = last;
        }
    };
    projection(e, -1, Ae);
    augmented(Ae, aug);
    // The n x n result takes only the first quarter of blockExp, and aug is left unchanged for the
    // derivative.
    exponential(aug, n, blockExp, work);
    std::vector<double>& S = stressPCCoefficients;
    for (int o = 0; o < M; ++o) {
        // For one term with Ha = 100, Cr = 10, S_c = 0 and e = 0.1, X is -1 and the load is 10, so
        // the last column gives 10 (1 - exp(-1)) = 6.32 and the tangent becomes 100 - 63.2 = 36.8.
        S[o] = Sc[o] + blockExp[o * n + M];
        tangentPCCoefficients[o] = entry(haPCCoefficients, o) - s * cr * S[o];
    }
    // Its derivative is formed when asked for (a stiffness), from the
    // augmented matrix kept in the scratch.
    derivativeDue = true;
    return 0;
}

const std::vector<double>& StochasticArmstrongFrederickUniaxialMaterial::stressDerivative() const {
    if (!derivativeDue) return derivative;
    // The result is kept, so further calls for the same trial state cost nothing.
    derivativeDue = false;
    // The derivative along term j of the increment: the exponential's
    // derivative in the direction of the augmented matrix of C_j (the
    // increment's derivative by e_j), the upper right block of exp([[Aug,
    // dAug], [0, Aug]]).
    const int M = numHaTerms;
    const int O = numStrainTerms;
    const int n = M + 1;
    const double s = branch;
    double* Ae = scratch.data();
    double* Cj = Ae + M * M;
    const double* aug = Cj + M * M;
    double* direction = Cj + M * M + n * n;
    double* block = direction + n * n;
    double* blockExp = block + 4 * n * n;
    double* work = blockExp + 4 * n * n;
    // This is still the stress the update started from: commitState() and the reverts end in
    // takeCommitted(), which clears derivativeDue before a changed list could be read here.
    const std::vector<double>& Sc = committedStressPCCoefficients;
    const int b = 2 * n;
    for (int j = 0; j < O; ++j) {
        projection({}, j, Cj);
        std::fill(direction, direction + n * n, 0.0);
        for (int o = 0; o < M; ++o) {
            double last = 0.0;
            for (int i = 0; i < M; ++i) {
                // A_e is linear in e and the factor Ha - s Cr S_c does not depend on e, so putting
                // C_j in place of A_e in the augmented matrix gives its exact derivative by e_j.
                direction[o * n + i] = -s * cr * Cj[o * M + i];
                last += Cj[o * M + i] * (entry(haPCCoefficients, i) - s * cr * Sc[i]);
            }
            direction[o * n + M] = last;
        }
        std::fill(block, block + b * b, 0.0);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                // The augmented matrix goes on both diagonal blocks, the direction in the upper
                // right, and the lower left stays zero. For M = 1 the blocks are 2 x 2 and the
                // direction fills rows 0 and 1 of columns 2 and 3.
                block[r * b + c] = block[(n + r) * b + n + c] = aug[r * n + c];
                block[r * b + n + c] = direction[r * n + c];
            }
        exponential(block, b, blockExp, work);
        // Column n + M is the last column of the upper right block, the place matching the one the
        // stress was read from. The one-term example of the update gives 100 exp(-1) = 36.8 here,
        // equal to its tangent.
        for (int o = 0; o < M; ++o) derivative[static_cast<std::size_t>(o) * O + j] = blockExp[o * b + n + M];
    }
    return derivative;
}

int StochasticArmstrongFrederickUniaxialMaterial::commitState() {
    // The trial lists have to be saved before takeCommitted(), which overwrites the trial stress
    // and branch with the committed ones. Afterwards the derivative is the one for a zero
    // increment from the new state.
    committedStrainPCCoefficients = strainPCCoefficients;
    committedStressPCCoefficients = stressPCCoefficients;
    committedBranch = branch;
    takeCommitted();
    return 0;
}

int StochasticArmstrongFrederickUniaxialMaterial::revertToLastCommit() {
    strainPCCoefficients = committedStrainPCCoefficients;
    takeCommitted();
    return 0;
}

int StochasticArmstrongFrederickUniaxialMaterial::revertToStart() {
    strainPCCoefficients.assign(strainPCCoefficients.size(), 0.0);
    committedStrainPCCoefficients.assign(committedStrainPCCoefficients.size(), 0.0);
    committedStressPCCoefficients.assign(committedStressPCCoefficients.size(), 0.0);
    // With zero stress the branch does not affect the tangent, which returns to Ha; 1 is the value
    // a new material starts with.
    committedBranch = 1.0;
    takeCommitted();
    return 0;
}

UniaxialMaterial* StochasticArmstrongFrederickUniaxialMaterial::getCopy() {
    return new StochasticArmstrongFrederickUniaxialMaterial(getTag(), haPCCoefficients, cr, numHaTerms, numCrTerms,
                                                            numStrainTerms, tripleProduct, pc1Variances,
                                                            tripleProductTag);
}

void StochasticArmstrongFrederickUniaxialMaterial::record(RecordIO& r) {
    int haTerms = static_cast<int>(haPCCoefficients.size());
    int varianceCount = static_cast<int>(pc1Variances.size());
    // The counts go first, in their own message, because the receiver has to size its lists before
    // it can read the numbers into them.
    r.ints(numHaTerms, numCrTerms, numStrainTerms, tripleProductTag, haTerms, varianceCount);
    if (!r.ok()) return;
    std::vector<double> variances(pc1Variances.begin(), pc1Variances.end());
    if (r.receiving()) {
        // These numbers set the lengths of allocations, so they are checked before any list is
        // sized by them.
        for (int n : {numHaTerms, numCrTerms, numStrainTerms, haTerms, varianceCount})
            if (n < 0 || n > stochastic_uniaxial::mostRecordEntries) {
                r.refuse(receiveFailure);
                return;
            }
        haPCCoefficients.assign(haTerms, 0.0);
        variances.assign(varianceCount, 0.0);
        // The stress, tangent and strain lists need their final lengths before the doubles are
        // read into them. It also sets the tangent and the branch, which the values read below
        // replace.
        sizeLists();
    }
    r.doubles(Wrap::no, r.tag(*this), cr, RecordIO::span(haPCCoefficients), RecordIO::span(stressPCCoefficients),
              RecordIO::span(tangentPCCoefficients), RecordIO::span(strainPCCoefficients),
              RecordIO::span(committedStrainPCCoefficients), RecordIO::span(variances));
    if (!r.receiving() || !r.ok()) return;
    // There must be a norm for each stress term, the same rule checkCounts() applies to a new
    // material.
    if (static_cast<int>(variances.size()) < numHaTerms) {
        r.refuse(receiveFailure);
        return;
    }
    pc1Variances.assign(variances.begin(), variances.end());
    for (int o = 0; o < numHaTerms; ++o) initialTangentPCCoefficients[o] = entry(haPCCoefficients, o);
    // The record is of a committed state; its tangent list Ha - s Cr S
    // carries the branch it was on.
    committedStressPCCoefficients = stressPCCoefficients;
    committedBranch = 1.0;
    // The first term with a nonzero Cr S tells the branch. With Ha = 100, Cr = 10 and S = 4, a
    // tangent of 60 gives 40 / 40 = 1 and one of 140 gives -1. Only the sign is taken, so
    // round-off in the quotient does no harm. If all the products are zero, the tangent holds no
    // sign and 1 stays.
    for (int o = 0; o < numHaTerms; ++o)
        if (cr * stressPCCoefficients[o] != 0.0) {
            const double s = (entry(haPCCoefficients, o) - tangentPCCoefficients[o]) / (cr * stressPCCoefficients[o]);
            committedBranch = s < 0.0 ? -1.0 : 1.0;
            break;
        }
    branch = committedBranch;
    // A pointer cannot travel in a record. Only a receiver gets this far, so a sender keeps its
    // table.
    tripleProduct = nullptr;
}
