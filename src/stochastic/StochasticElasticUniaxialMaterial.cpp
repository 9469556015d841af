/*
 * Gives stress and stiffness for a linear elastic law in two forms held by one class. The
 * deterministic form works on a single strain and strain rate, with one modulus for positive
 * strain, one for negative and a viscous part. The uncertain form holds the modulus as a list of
 * polynomial chaos coefficients, and setTrialStrainIncr() adds the stress of each increment to a
 * list of stress coefficients. That list is filled only in a material built from a random
 * variable, and its being empty is what tells setTrialStrainIncr() to do nothing. Commit and
 * revert act on the single strain and rate alone.
 */
#include "stochastic/StochasticElasticUniaxialMaterial.h"

#include <algorithm>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "numerics/ID.h"
#include "stochastic/RandomVariable.h"
#include "stochastic/StochasticUniaxial.h"

VESK_REGISTER(UniaxialMaterial, StochasticElasticUniaxialMaterial, 40001);

StochasticElasticUniaxialMaterial::StochasticElasticUniaxialMaterial(int tag, double E, double eta)
    : StochasticElasticUniaxialMaterial(tag, E, eta, E) {}

// eta stands between the two moduli in the argument list, so swapping it with Eneg would compile
// without a word.
StochasticElasticUniaxialMaterial::StochasticElasticUniaxialMaterial(int tag, double Epos, double eta, double Eneg)
    : Recorded(tag, classTag), Epos(Epos), Eneg(Eneg), eta(eta) {}

StochasticElasticUniaxialMaterial::StochasticElasticUniaxialMaterial() : Recorded(0, classTag) {}

// The stress list is left empty on purpose: getCopy() builds uncertain copies this way, and they
// then accept increments without adding up stress.
StochasticElasticUniaxialMaterial::StochasticElasticUniaxialMaterial(int tag,
                                                                     const std::vector<double>& modulusCoefficients,
                                                                     double eta)
    : Recorded(tag, classTag), eta(eta), modulusPCCoefficients(modulusCoefficients),
      uncertainMaterialType(ownBasis) {}

StochasticElasticUniaxialMaterial::StochasticElasticUniaxialMaterial(int tag, int variableTag, double scale,
                                                                     double eta, Domain* domain)
    : Recorded(tag, classTag), eta(eta), uncertainMaterialType(ownBasis) {
    usable = stochastic_uniaxial::scaledCoefficients(domain, variableTag, scale, modulusPCCoefficients);
    // The variable is looked up again only after the coefficients were taken from it with success,
    // so the pointer is not followed for a missing variable.
    if (usable && domain->getRandomVariable(variableTag)->multidimensionalCoefficientsSet())
        uncertainMaterialType = multidimensionalBasis;
    // A nonempty stress list marks this material as one that adds up its own stress.
    stressPCCoefficients.assign(modulusPCCoefficients.size(), 0.0);
}

StochasticElasticUniaxialMaterial::StochasticElasticUniaxialMaterial(int tag, int variableTag, double scale,
                                                                     Domain* domain, double eta)
    : StochasticElasticUniaxialMaterial(tag, variableTag, scale, eta, domain) {}

int StochasticElasticUniaxialMaterial::setTrialStrain(double strain, double strainRate) {
    trialStrain = strain;
    trialStrainRate = strainRate;
    return 0;
}

int StochasticElasticUniaxialMaterial::setTrial(double strain, double& stress, double& tangent, double strainRate) {
    setTrialStrain(strain, strainRate);
    const double E = modulusAt(strain);
    // With a modulus of 200, a strain of 0.01, eta = 5 and a rate of 0.1 the stress is 2 + 0.5 =
    // 2.5. The tangent is the modulus alone, without the viscous part.
    stress = E * strain + eta * strainRate;
    tangent = E;
    return 0;
}

double StochasticElasticUniaxialMaterial::getStress() {
    return modulusAt(trialStrain) * trialStrain + eta * trialStrainRate;
}

double StochasticElasticUniaxialMaterial::getTangent() {
    if (trialStrain > 0.0) return Epos;
    if (trialStrain < 0.0) return Eneg;
    // At zero strain neither side applies, so the stiffer one is given: with Epos = 200 and Eneg =
    // 0 an unstrained material still has stiffness 200 and does not leave a zero on the diagonal.
    return std::max(Epos, Eneg);
}

double StochasticElasticUniaxialMaterial::getInitialTangent() { return std::max(Epos, Eneg); }

std::vector<double> StochasticElasticUniaxialMaterial::uncertainModulus() const {
    // An empty list is reported but still returned, so a caller has to be ready for a result
    // without coefficients.
    if (modulusPCCoefficients.empty())
        std::cerr << "StochasticElasticUniaxialMaterial::getTangent() - Multidimensional Hermite PC coefficients for "
                     "uncertain elastic modulus is not properly set!!"
                  << std::endl;
    return modulusPCCoefficients;
}

std::vector<double> StochasticElasticUniaxialMaterial::getTangent(int) {
    if (isUncertain()) return uncertainModulus();
    return {getTangent()};
}

std::vector<double> StochasticElasticUniaxialMaterial::getInitialTangent(int) {
    if (isUncertain()) return uncertainModulus();
    return {std::max(Epos, Eneg)};
}

int StochasticElasticUniaxialMaterial::setTrialStrainIncr(const std::vector<double>& increments) {
    if (increments.empty()) {
        std::cerr << "StochasticElasticUniaxialMaterial::setTrialStrainIncr() - material " << getTag()
                  << " was given no strain increment coefficients" << std::endl;
        return -1;
    }
    // A copy (in a stochastic truss, which forms the coupling itself) and a
    // deterministic material keep no stress coefficients.
    if (stressPCCoefficients.empty()) return 0;
    // A single coefficient is a certain strain, which just scales the modulus: d = 0.001 on {200,
    // 20} adds {0.2, 0.02}. No products are needed, so this holds in either basis, and it has to
    // come before the test that turns the multidimensional one away.
    if (increments.size() == 1) {
        const double d = increments[0];
        for (std::size_t k = 0; k < stressPCCoefficients.size(); ++k)
            stressPCCoefficients[k] += d * stochastic_uniaxial::entry(modulusPCCoefficients, k);
        return 0;
    }
    if (uncertainMaterialType == multidimensionalBasis) {
        std::cerr << "StochasticElasticUniaxialMaterial::setTrialStrainIncr() - material " << getTag()
                  << ": its modulus is expanded in the multidimensional basis of a random field, whose products it "
                     "does not hold, so it takes a strain increment of one coefficient (its mean) only; it was given "
                  << increments.size() << std::endl;
        return -1;
    }
    // sigma = E eps in the Hermite basis of the modulus's variable: stress
    // term o gains sum_ij E_i e_j E[He_o He_i He_j] / E[He_o^2].
    const int n = static_cast<int>(stressPCCoefficients.size());
    const int q = static_cast<int>(increments.size());
    // The products depend only on the two numbers of terms, so they are kept and formed again only
    // when one of these changes.
    if (products.P1 != n || products.P3 != q) {
        auto basis = [](int terms) {
            PCBasis b{{1}, {}};
            // Term k gets the single index k, so it is the Hermite polynomial of degree k in one
            // variable.
            for (int k = 0; k < terms; ++k) b.multiIndex.push_back(k);
            return b;
        };
        if (!computeTripleProducts(basis(n), basis(n), basis(q), products)) {
            // Clearing the products keeps a partly filled table from passing the size test on the
            // next call. The stress list has not been touched yet.
            products = TripleProducts{};
            std::cerr << "StochasticElasticUniaxialMaterial::setTrialStrainIncr() - material " << getTag()
                      << ": the products of a strain increment of " << q << " coefficients cannot be formed"
                      << std::endl;
            return -1;
        }
    }
    double norm = 1.0;  // E[He_o^2] = o!
    for (int o = 0; o < n; ++o) {
        // The factorial is built up along the loop: 1, 1, 2, 6 for o = 0 to 3.
        if (o > 0) norm *= o;
        double dS = 0.0;
        const std::vector<int>& row = products.rows[static_cast<std::size_t>(o)];
        // Each triplet is (i, j, product). Moduli {200, 20} and increments {0.001, 0.0001} give
        // 0.2 + 0.002 = 0.202 for term 0, and 0.02 + 0.02 = 0.04 for term 1. The sums are added to
        // what the list holds, so an increment given twice counts twice.
        for (std::size_t t = 0; t + 2 < row.size(); t += 3)
            dS += row[t + 2] * stochastic_uniaxial::entry(modulusPCCoefficients, row[t]) *
                  increments[static_cast<std::size_t>(row[t + 1])];
        stressPCCoefficients[static_cast<std::size_t>(o)] += dS / norm;
    }
    return 0;
}

std::vector<double> StochasticElasticUniaxialMaterial::getStress(int) { return stressPCCoefficients; }

int StochasticElasticUniaxialMaterial::commitState() {
    committedStrain = trialStrain;
    committedStrainRate = trialStrainRate;
    return 0;
}

int StochasticElasticUniaxialMaterial::revertToLastCommit() {
    trialStrain = committedStrain;
    trialStrainRate = committedStrainRate;
    return 0;
}

// Clears the trial pair only; the committed pair and the stress coefficients are left to
// setBackToStart().
int StochasticElasticUniaxialMaterial::revertToStart() {
    trialStrain = 0.0;
    trialStrainRate = 0.0;
    return 0;
}

int StochasticElasticUniaxialMaterial::setBackToStart() {
    revertToStart();
    committedStrain = 0.0;
    committedStrainRate = 0.0;
    // The length is kept, because an empty list would stop the material from adding up stress.
    stressPCCoefficients.assign(stressPCCoefficients.size(), 0.0);
    return 0;
}

UniaxialMaterial* StochasticElasticUniaxialMaterial::getCopy() {
    auto* copy = isUncertain() ? new StochasticElasticUniaxialMaterial(getTag(), modulusPCCoefficients, eta)
                               : new StochasticElasticUniaxialMaterial(getTag(), Epos, eta, Eneg);
    // The constructor used for uncertain copies sets ownBasis, so a multidimensional basis has to
    // be put back by hand.
    if (isUncertain()) copy->uncertainMaterialType = uncertainMaterialType;
    copy->trialStrain = trialStrain;
    copy->trialStrainRate = trialStrainRate;
    copy->committedStrain = committedStrain;
    copy->committedStrainRate = committedStrainRate;
    return copy;
}

void StochasticElasticUniaxialMaterial::record(RecordIO& r) {
    int type = uncertainMaterialType;
    int moduli = static_cast<int>(modulusPCCoefficients.size());
    int stresses = static_cast<int>(stressPCCoefficients.size());
    // The type and the two lengths go ahead of the numbers, so that a receiver can size its lists
    // first. A copy without stress coefficients sends a length of 0 and is restored as such.
    r.ints(type, moduli, stresses);
    if (!r.ok()) return;
    if (r.receiving()) {
        using stochastic_uniaxial::mostRecordEntries;
        // The test takes deterministic and multidimensionalBasis as the ends of the range of
        // types, so a new type has to lie between them or move the limit. The lengths are checked
        // before they size anything.
        if (type < deterministic || type > multidimensionalBasis || moduli < 0 || moduli > mostRecordEntries ||
            stresses < 0 || stresses > mostRecordEntries) {
            r.refuse(receiveFailure);
            return;
        }
        uncertainMaterialType = type;
        modulusPCCoefficients.assign(moduli, 0.0);
        stressPCCoefficients.assign(stresses, 0.0);
    }
    // The strain and rate in the record are the committed ones; the trial pair is not part of it.
    // The order of the arguments is the layout of the record, shared by sender and receiver.
    r.doubles(Wrap::no, r.tag(*this), Epos, Eneg, eta, committedStrain, committedStrainRate,
              RecordIO::span(modulusPCCoefficients), RecordIO::span(stressPCCoefficients));
}

void StochasticElasticUniaxialMaterial::Print(std::ostream& s, int) {
    s << "Elastic tag: " << getTag() << "\n"
      << "  Epos: " << Epos << " Eneg: " << Eneg << " eta: " << eta << "\n";
}
