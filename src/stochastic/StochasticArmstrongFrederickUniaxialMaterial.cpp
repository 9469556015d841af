#include "stochastic/StochasticArmstrongFrederickUniaxialMaterial.h"

#include <algorithm>
#include <iostream>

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
}

StochasticArmstrongFrederickUniaxialMaterial::StochasticArmstrongFrederickUniaxialMaterial(
    int tag, int tripleProductTag, int haVariableTag, double haScale, int crVariableTag, int numHaTerms,
    int numCrTerms, int numStrainTerms, Domain* domain)
    : Recorded(tag, classTag), numHaTerms(numHaTerms), numCrTerms(numCrTerms),
      numStrainTerms(numStrainTerms), tripleProductTag(tripleProductTag) {
    takeVariables(domain, haVariableTag, haScale, crVariableTag);
    if (usable) takeTable(domain);
    if (usable) usable = checkCounts();
    sizeLists();
}

StochasticArmstrongFrederickUniaxialMaterial::StochasticArmstrongFrederickUniaxialMaterial(
    int tag, int tripleProductTag, int haVariableTag, double haScale, int crVariableTag, Domain* domain)
    : Recorded(tag, classTag), tripleProductTag(tripleProductTag) {
    takeVariables(domain, haVariableTag, haScale, crVariableTag);
    if (usable) takeTable(domain);
    if (!usable) return;
    const std::vector<int> sizes = domain->getTripleProduct_basesize(tripleProductTag);
    if (sizes.size() != 3) {
        std::cerr << prefix << tag << ": the triple product " << tripleProductTag
                  << " has no base sizes (P1, P2, P3) to take the numbers of terms from" << std::endl;
        usable = false;
        return;
    }
    numHaTerms = sizes[0];
    numCrTerms = sizes[1];
    numStrainTerms = sizes[2];
    usable = checkCounts();
    sizeLists();
}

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
    usable = stochastic_uniaxial::scaledCoefficients(domain, haVariableTag, haScale, haPCCoefficients);
    RandomVariable* crVariable = domain->getRandomVariable(crVariableTag);
    if (crVariable == nullptr)
        usable = false;
    else
        cr = crVariable->get_marginal_mean();
}

void StochasticArmstrongFrederickUniaxialMaterial::takeTable(Domain* domain) {
    tripleProduct = domain->getTripleProduct(tripleProductTag);
    pc1Variances = domain->getTripleProduct_PC1Variance(tripleProductTag);
    if (tripleProduct == nullptr || pc1Variances.empty()) {
        usable = false;
        return;
    }
    pc1Variances[0] = 1;
}

bool StochasticArmstrongFrederickUniaxialMaterial::checkCounts() {
    if (numHaTerms < 1 || numStrainTerms < 1 || numCrTerms < 0) {
        std::cerr << prefix << getTag() << ": the numbers of PC terms of Ha (" << numHaTerms
                  << ") and of the strain increment (" << numStrainTerms << ") must be at least 1" << std::endl;
        return false;
    }
    if (static_cast<int>(pc1Variances.size()) < numHaTerms) {
        std::cerr << prefix << getTag() << ": " << numHaTerms << " PC terms of Ha and stress, but the triple product "
                  << tripleProductTag << " has variances for " << pc1Variances.size() << " terms only" << std::endl;
        return false;
    }
    for (int o = 0; o < numHaTerms; ++o)
        if (pc1Variances[o] <= 0) {
            std::cerr << prefix << getTag() << ": the variance of PC term " << o << " of the triple product "
                      << tripleProductTag << " is " << pc1Variances[o] << "; it must be above 0" << std::endl;
            return false;
        }
    if (static_cast<int>(haPCCoefficients.size()) < numHaTerms)
        std::cerr << "The specified number of PC terms of Ha should not be greater than that of the input parameter Ha."
                  << std::endl;
    return true;
}

void StochasticArmstrongFrederickUniaxialMaterial::sizeLists() {
    const int M = std::max(numHaTerms, 0);
    const int O = std::max(numStrainTerms, 0);
    strainPCCoefficients.assign(O, 0.0);
    committedStrainPCCoefficients.assign(O, 0.0);
    stressPCCoefficients.assign(M, 0.0);
    initialTangentPCCoefficients.assign(M, 0.0);
    for (int o = 0; o < M; ++o) initialTangentPCCoefficients[o] = entry(haPCCoefficients, o);
    // Unstrained, the material is as stiff as Ha.
    tangentPCCoefficients = initialTangentPCCoefficients;
}

bool StochasticArmstrongFrederickUniaxialMaterial::bindTable(Domain& domain) {
    if (tripleProduct == nullptr) tripleProduct = domain.getTripleProduct(tripleProductTag);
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
    const int M = numHaTerms;
    const int O = numStrainTerms;
    if (O > static_cast<int>(e.size()))
        std::cerr << "The constitutive PC term of incremental strain should not be greater than PC term of global "
                     "displacement!"
                  << std::endl;
    if (M > static_cast<int>(haPCCoefficients.size()))
        std::cerr << "The constitutive PC term of Ha parameter should not be greater than input PC term of Ha "
                     "parameter!"
                  << std::endl;
    // The sign of the mean increment chooses the branch for every term.
    const double sign = e[0] > 0.0 ? -1.0 : 1.0;
    std::vector<double>& S = stressPCCoefficients;
    for (int o = 0; o < M; ++o) {
        tangentPCCoefficients[o] = entry(haPCCoefficients, o) + sign * cr * S[o];
        double dS = 0.0;
        auto found = tripleProduct->find(o);
        if (found != tripleProduct->end()) {
            const std::vector<int>& triplets = found->second;
            for (std::size_t t = 0; t + 2 < triplets.size(); t += 3) {
                const int i = triplets[t];
                const int j = triplets[t + 1];
                if (i < 0 || i >= M || j < 0 || j >= O) continue;
                const double ej = entry(e, j);
                dS += triplets[t + 2] * (entry(haPCCoefficients, i) * ej + sign * cr * S[i] * ej);
            }
        }
        S[o] += dS / pc1Variances[o];
    }
    return 0;
}

int StochasticArmstrongFrederickUniaxialMaterial::commitState() {
    committedStrainPCCoefficients = strainPCCoefficients;
    return 0;
}

int StochasticArmstrongFrederickUniaxialMaterial::revertToLastCommit() {
    strainPCCoefficients = committedStrainPCCoefficients;
    return 0;
}

int StochasticArmstrongFrederickUniaxialMaterial::revertToStart() {
    strainPCCoefficients.assign(strainPCCoefficients.size(), 0.0);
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
    r.ints(numHaTerms, numCrTerms, numStrainTerms, tripleProductTag, haTerms, varianceCount);
    if (!r.ok()) return;
    std::vector<double> variances(pc1Variances.begin(), pc1Variances.end());
    if (r.receiving()) {
        for (int n : {numHaTerms, numCrTerms, numStrainTerms, haTerms, varianceCount})
            if (n < 0 || n > stochastic_uniaxial::mostRecordEntries) {
                r.refuse(receiveFailure);
                return;
            }
        haPCCoefficients.assign(haTerms, 0.0);
        variances.assign(varianceCount, 0.0);
        sizeLists();
    }
    r.doubles(Wrap::no, r.tag(*this), cr, RecordIO::span(haPCCoefficients), RecordIO::span(stressPCCoefficients),
              RecordIO::span(tangentPCCoefficients), RecordIO::span(strainPCCoefficients),
              RecordIO::span(committedStrainPCCoefficients), RecordIO::span(variances));
    if (!r.receiving() || !r.ok()) return;
    if (static_cast<int>(variances.size()) < numHaTerms) {
        r.refuse(receiveFailure);
        return;
    }
    pc1Variances.assign(variances.begin(), variances.end());
    for (int o = 0; o < numHaTerms; ++o) initialTangentPCCoefficients[o] = entry(haPCCoefficients, o);
    tripleProduct = nullptr;
}
