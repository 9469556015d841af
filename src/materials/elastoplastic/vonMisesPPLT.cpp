#include "materials/elastoplastic/vonMisesPPLT.h"

#include <iostream>

#include "domain/ClassRegistry.h"
#include "materials/elastoplastic/ComponentRecord.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

VESK_REGISTER(NDMaterialLT, vonMisesPPLT, 4001);

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;

namespace {
constexpr int kRecordSize = 36;
}  // namespace

vonMisesPPLT::vonMisesPPLT(int tag, double E, double v, double k, double rho, double initial_confining_stress,
                           int max_iterations, double root_tolerance, double yield_tolerance)
    : NDMaterialLT(tag, classTag), E(E), v(v), k(k), rho(rho), p0(initial_confining_stress) {
    policy.crossingMaxIterations = max_iterations;
    policy.crossingTolerance = root_tolerance;
    policy.explicitElasticThreshold = yield_tolerance;
    policy.nonNegativeMultiplier = true;
    setUp();
    revertToStart();
}

vonMisesPPLT::vonMisesPPLT() : NDMaterialLT(0, classTag) {
    policy.crossingMaxIterations = 0;
    policy.nonNegativeMultiplier = true;
}

void vonMisesPPLT::setUp() {
    elastoplastic::isotropicStiffness(v * E / ((1.0 - 2.0 * v) * (1.0 + v)), E / (2.0 * (1.0 + v)), Ee);
}

double vonMisesPPLT::YieldFunctionValue(const Tensor2& sigma) const {
    return elastoplastic::norm(elastoplastic::dev(sigma)) - 0.816496580927726 * k;
}

void vonMisesPPLT::Model::yieldGradient(const Tensor2& sigma, Tensor2& n, elastoplastic::Vec<NQ>&) const {
    flowDirection(sigma, n);
}

// n = s / |s|, zero where the deviator vanishes.
void vonMisesPPLT::Model::flowDirection(const Tensor2& sigma, Tensor2& m) const {
    const Tensor2 s = elastoplastic::dev(sigma);
    const double length = elastoplastic::norm(s);
    m = length > 0.0 ? (1.0 / length) * s : Tensor2{};
}

void vonMisesPPLT::Model::flowDerivatives(const Tensor2& sigma, Tensor4& dm_dsigma,
                                          elastoplastic::Mat<9, NQ>&) const {
    const Tensor2 s = elastoplastic::dev(sigma);
    const double length = elastoplastic::norm(s);
    if (!(length > 0.0)) {
        dm_dsigma = Tensor4{};
        return;
    }
    const Tensor2 n = (1.0 / length) * s;
    dm_dsigma = (1.0 / length) * (elastoplastic::deviatoricProjector() - elastoplastic::outer(n, n));
}

void vonMisesPPLT::restoreTrial() {
    elastoplastic::store(CommitStress, TrialStress);
    elastoplastic::store(CommitStrain, TrialStrain);
    elastoplastic::store(CommitPlastic_Strain, TrialPlastic_Strain);
}

int vonMisesPPLT::setTrialStrain(const DTensor2& strain) {
    DTensor2 increment(3, 3, 0.0);
    for (int i = 0; i < 9; ++i) increment.data()[i] = strain.data()[i] - CommitStrain[i];
    return setTrialStrainIncr(increment);
}

int vonMisesPPLT::setTrialStrainIncr(const DTensor2& strainIncrement) {
    const Tensor2 d = elastoplastic::toTensor2(strainIncrement);
    static const IntegrationSettings explicitStep = [] {
        IntegrationSettings s;
        s.method = 1;
        return s;
    }();
    Model model{*this};
    elastoplastic::ReturnMapping engine(model, explicitStep, policy, report);
    elastoplastic::TrialPoint out;
    if (engine.integrate(1, d, CommitStress, CommitPlastic_Strain, out) != 0) {
        std::cerr << "vonMisesPPLT::setTrialStrainIncr - the increment cannot be integrated" << std::endl;
        restoreTrial();
        elastoplastic::store(Ee, Stiffness);
        return -1;
    }
    elastoplastic::store(CommitStrain + d, TrialStrain);
    elastoplastic::store(out.stress, TrialStress);
    elastoplastic::store(out.plasticStrain, TrialPlastic_Strain);
    elastoplastic::store(out.tangent, Stiffness);
    return 0;
}

int vonMisesPPLT::commitState() {
    CommitStress = elastoplastic::toTensor2(TrialStress);
    CommitStrain = elastoplastic::toTensor2(TrialStrain);
    CommitPlastic_Strain = elastoplastic::toTensor2(TrialPlastic_Strain);
    return 0;
}

int vonMisesPPLT::revertToLastCommit() {
    restoreTrial();
    return 0;
}

int vonMisesPPLT::revertToStart() {
    CommitStress = Tensor2{};
    for (int i : {0, 4, 8}) CommitStress[i] = -p0;
    CommitStrain = CommitPlastic_Strain = Tensor2{};
    restoreTrial();
    elastoplastic::store(Ee, Stiffness);
    return 0;
}

NDMaterialLT* vonMisesPPLT::getCopy() const {
    return new vonMisesPPLT(getTag(), E, v, k, rho, p0, policy.crossingMaxIterations, policy.crossingTolerance,
                            policy.explicitElasticThreshold);
}

void vonMisesPPLT::zeroStrain() {
    CommitStrain = CommitPlastic_Strain = Tensor2{};
    TrialStrain *= 0.0;
    TrialPlastic_Strain *= 0.0;
}

void vonMisesPPLT::setStressTensor(const DTensor2& stress) {
    CommitStress = elastoplastic::toTensor2(stress);
    TrialStress = stress;
}

void vonMisesPPLT::Print(std::ostream& s, int) {
    s << "vonMisesPPLT::" << std::endl;
    s << "\tTag: " << getTag() << "\n";
    s << "\tElastic_Modulus: " << E << "\n";
    s << "\tPoissons_Ratio: " << v << "\n";
    s << "\tDensity: " << rho << "\n";
    s << "\tYield_Stress: " << k << "\n";
}

int vonMisesPPLT::sendSelf(int commitTag, Channel& channel) {
    double r[kRecordSize] = {double(getTag()),
                             E,
                             v,
                             k,
                             rho,
                             p0,
                             double(policy.crossingMaxIterations),
                             policy.crossingTolerance,
                             policy.explicitElasticThreshold};
    elastoplastic::putTensor(r + 9, CommitStress);
    elastoplastic::putTensor(r + 18, CommitStrain);
    elastoplastic::putTensor(r + 27, CommitPlastic_Strain);
    return elastoplastic::sendRecord(channel, commitTag, r, kRecordSize, "vonMisesPPLT::sendSelf() - Failed sending data");
}

int vonMisesPPLT::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double r[kRecordSize];
    if (elastoplastic::receiveRecord(channel, commitTag, r, kRecordSize,
                                     "vonMisesPPLT::receiveSelf() - Failed receiving data") != 0)
        return -1;
    setTag(static_cast<int>(r[0]));
    E = r[1];
    v = r[2];
    k = r[3];
    rho = r[4];
    p0 = r[5];
    policy.crossingMaxIterations = static_cast<int>(r[6]);
    policy.crossingTolerance = r[7];
    policy.explicitElasticThreshold = r[8];
    elastoplastic::getTensor(r + 9, CommitStress);
    elastoplastic::getTensor(r + 18, CommitStrain);
    elastoplastic::getTensor(r + 27, CommitPlastic_Strain);
    setUp();
    restoreTrial();
    elastoplastic::store(Ee, Stiffness);
    return 0;
}
