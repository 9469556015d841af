#include "stochastic/StochasticElasticUniaxialMaterial.h"

#include <algorithm>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/ID.h"
#include "stochastic/StochasticUniaxial.h"

VESK_REGISTER(UniaxialMaterial, StochasticElasticUniaxialMaterial, 40001);

StochasticElasticUniaxialMaterial::StochasticElasticUniaxialMaterial(int tag, double E, double eta)
    : StochasticElasticUniaxialMaterial(tag, E, eta, E) {}

StochasticElasticUniaxialMaterial::StochasticElasticUniaxialMaterial(int tag, double Epos, double eta, double Eneg)
    : Recorded(tag, classTag), Epos(Epos), Eneg(Eneg), eta(eta) {}

StochasticElasticUniaxialMaterial::StochasticElasticUniaxialMaterial() : Recorded(0, classTag) {}

StochasticElasticUniaxialMaterial::StochasticElasticUniaxialMaterial(int tag,
                                                                     const std::vector<double>& modulusCoefficients,
                                                                     double eta)
    : Recorded(tag, classTag), eta(eta), modulusPCCoefficients(modulusCoefficients),
      uncertainMaterialType(1) {}

StochasticElasticUniaxialMaterial::StochasticElasticUniaxialMaterial(int tag, int variableTag, double scale,
                                                                     double eta, Domain* domain)
    : Recorded(tag, classTag), eta(eta), uncertainMaterialType(1) {
    usable = stochastic_uniaxial::scaledCoefficients(domain, variableTag, scale, modulusPCCoefficients);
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
    return std::max(Epos, Eneg);
}

double StochasticElasticUniaxialMaterial::getInitialTangent() { return std::max(Epos, Eneg); }

std::vector<double> StochasticElasticUniaxialMaterial::uncertainModulus() const {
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
    const double d = increments[0];
    for (std::size_t k = 0; k < stressPCCoefficients.size(); ++k)
        stressPCCoefficients[k] += d * stochastic_uniaxial::entry(modulusPCCoefficients, k);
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

int StochasticElasticUniaxialMaterial::revertToStart() {
    trialStrain = 0.0;
    trialStrainRate = 0.0;
    return 0;
}

UniaxialMaterial* StochasticElasticUniaxialMaterial::getCopy() {
    auto* copy = isUncertain() ? new StochasticElasticUniaxialMaterial(getTag(), modulusPCCoefficients, eta)
                               : new StochasticElasticUniaxialMaterial(getTag(), Epos, eta, Eneg);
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
    r.ints(type, moduli, stresses);
    if (!r.ok()) return;
    if (r.receiving()) {
        using stochastic_uniaxial::mostRecordEntries;
        if (type < 0 || type > 1 || moduli < 0 || moduli > mostRecordEntries || stresses < 0 ||
            stresses > mostRecordEntries) {
            r.refuse(receiveFailure);
            return;
        }
        uncertainMaterialType = type;
        modulusPCCoefficients.assign(moduli, 0.0);
        stressPCCoefficients.assign(stresses, 0.0);
    }
    r.doubles(Wrap::no, r.tag(*this), Epos, Eneg, eta, committedStrain, committedStrainRate,
              RecordIO::span(modulusPCCoefficients), RecordIO::span(stressPCCoefficients));
}

void StochasticElasticUniaxialMaterial::Print(std::ostream& s, int) {
    s << "Elastic tag: " << getTag() << "\n"
      << "  Epos: " << Epos << " Eneg: " << Eneg << " eta: " << eta << "\n";
}
