#include "materials/liquefaction/TsinghuaLiquefaction.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace tsinghua {

void matrixToTensor(const double (&m)[6][6], DTensor4& tangent) {
    // Matrix position of the index pair (i, j).
    static constexpr int V[3][3] = {{0, 5, 4}, {5, 1, 3}, {4, 3, 2}};
    double* t = tangent.data();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) t[((i * 3 + j) * 3 + k) * 3 + l] = m[V[i][j]][V[k][l]];
}

double loadingProduct(const double (&D)[6][6], const double (&a)[6], const double (&b)[6]) {
    double sum = 0.0;
    for (int i = 0; i < 6; ++i) {
        double Db = 0.0;
        for (int j = 0; j < 6; ++j) Db += D[i][j] * b[j];
        sum += a[i] * Db;
    }
    return sum;
}

void subtractPlasticPart(double (&D)[6][6], const double (&a)[6], const double (&b)[6], double den) {
    double Db[6] = {}, aD[6] = {};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            Db[i] += D[i][j] * b[j];
            aD[i] += a[j] * D[j][i];
        }
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) D[i][j] -= Db[i] * aD[j] / den;
}

void isotropicTangent(double K, double G, DTensor4& tangent) {
    double m[6][6] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = K - (G + G) / 3.0;
        m[i][i] = (G * 4.0) / 3.0 + K;
        m[i + 3][i + 3] = G;
    }
    matrixToTensor(m, tangent);
}

}  // namespace tsinghua

using tsinghua::Tensor2;

TsinghuaLiquefactionBase::TsinghuaLiquefactionBase(int tag, int classTag, const std::vector<double>& constants,
                                                   double confinement, double rho)
    : Recorded(tag, classTag), confinement(confinement), rho(rho) {
    std::copy_n(constants.begin(), std::min<std::size_t>(constants.size(), tsinghua::kConstantCount), c.begin());
}

TsinghuaLiquefactionBase::TsinghuaLiquefactionBase(int classTag) : Recorded(0, classTag) {}

void TsinghuaLiquefactionBase::publish() {
    // Compression positive inside, tension positive for the elements.
    elastoplastic::store(-1.0 * trialStress, stressOut);
    elastoplastic::store(-1.0 * trialStrain, strainOut);
    elastoplastic::store(-1.0 * trialPlastic, plasticOut);
}

void TsinghuaLiquefactionBase::trialFromCommitted() {
    trialStress = commitStress;
    trialStrain = commitStrain;
    trialPlastic = commitPlastic;
    publish();
}

void TsinghuaLiquefactionBase::commitTensors() {
    commitStress = trialStress;
    commitStrain = trialStrain;
    commitPlastic = trialPlastic;
}

void TsinghuaLiquefactionBase::submitResult(const Tensor2& stress, const Tensor2& de, const Tensor2& dep) {
    trialStress = stress;
    trialStrain = commitStrain + de;
    trialPlastic = commitPlastic + dep;
}

Tensor2 TsinghuaLiquefactionBase::startingStress() const {
    Tensor2 s = commitStress;
    const double p = elastoplastic::trace(s) / 3.0;
    if (!(p > 0.0))
        for (int k : {0, 4, 8}) s[k] += c[tsinghua::PMIN] - p;
    return s;
}

int TsinghuaLiquefactionBase::setTrialStrainIncr(const DTensor2& strainIncrement) {
    const int rc = integrate(-1.0 * elastoplastic::toTensor2(strainIncrement));
    if (rc != 0) {
        trialFromCommitted();
        return -1;
    }
    publish();
    return 0;
}

int TsinghuaLiquefactionBase::setTrialStrain(const DTensor2& strain) {
    // The elements' total strain is the negative of the committed one here.
    DTensor2 increment(3, 3, 0.0);
    for (int i = 0; i < 9; ++i) increment.data()[i] = strain.data()[i] + commitStrain[i];
    return setTrialStrainIncr(increment);
}

int TsinghuaLiquefactionBase::revertToStart() {
    commitStress = commitStrain = commitPlastic = Tensor2{};
    trialFromCommitted();
    clearHistory();
    return 0;
}

void TsinghuaLiquefactionBase::zeroStrain() {
    commitStrain = commitPlastic = trialStrain = trialPlastic = Tensor2{};
    publish();
}

void TsinghuaLiquefactionBase::setStressTensor(const DTensor2& stress) {
    commitStress = trialStress = -1.0 * elastoplastic::toTensor2(stress);
    publish();
}

void TsinghuaLiquefactionBase::Print(std::ostream& s, int) {
    static constexpr const char* labels[tsinghua::kConstantCount] = {
        "\t C_G0     : ", "\t C_POSS   : ", "\t C_EXPN   : ", "\t C_H      : ", "\t C_MPC    : ",
        "\t C_MDC    : ", "\t C_DRE1   : ", "\t C_DRE2   : ", "\t C_DIR    : ", "\t C_ALFA   : ",
        "\t C_GAMAR  : ", "\t PA       : ", "\t PMIN     : "};
    s << className() << "::" << std::endl;
    if (printsTag()) s << "\t Tag      : " << getTag() << std::endl;
    for (int i = 0; i < tsinghua::kConstantCount; ++i) s << labels[i] << c[i] << std::endl;
}

void TsinghuaLiquefactionBase::record(RecordIO& r) {
    r.failingWith(std::string(className()) + (r.sending() ? "::sendSelf -- could not send the material record\n"
                                                           : "::receiveSelf -- could not receive the material record\n"))
        .doubles(Wrap::no, r.tag(*this), rho, confinement, c, commitStress.v, commitStrain.v, commitPlastic.v,
                 RecordIO::span(committedHistory(), historySize()));
}
