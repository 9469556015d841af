#include "materials/nd/ElasticIsotropic3DLT.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/FEM_ObjectBroker.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

const DTensor2 ElasticIsotropic3DLT::ZeroStrain(3, 3, 0.0);

ElasticIsotropic3DLT::ElasticIsotropic3DLT(int tag, double E_, double nu_, double rho_,
                                           const IntegrationSettings& settings)
    : NDMaterialLT(tag, classTag, settings), E(E_), nu(nu_), rho(rho_) {
    compute_tangent_tensor();
    revertToStart();
}

ElasticIsotropic3DLT::ElasticIsotropic3DLT() : NDMaterialLT(0, classTag) { revertToStart(); }

int ElasticIsotropic3DLT::getObjectSize() { return 8 * (4 * 9 + 81) + 40; }

void ElasticIsotropic3DLT::Print(std::ostream& s, int) {
    s << "ElasticIsotropic3D::" << "\n";
    s << "\tTag: " << getTag() << "\n";
    s << "\tElastic_Modulus: " << E << "\n";
    s << "\tPoissons_Ratio: " << nu << "\n";
    s << "\tDensity: " << rho << "\n";
}

int ElasticIsotropic3DLT::setTrialStrain(const DTensor2& strain) {
    static DTensor2 strain_increment(3, 3, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) strain_increment(i, j) = strain(i, j) - committedStrain(i, j);
    // Through the interface, so that a derived class receives the increment.
    NDMaterialLT& self = *this;
    return self.setTrialStrainIncr(strain_increment);
}

int ElasticIsotropic3DLT::setTrialStrainIncr(const DTensor2& dstrain) {
    const double G = shearModulus();
    const double lam = lambda();
    const double tr = dstrain(0, 0) + dstrain(1, 1) + dstrain(2, 2);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            trialStrain(i, j) = committedStrain(i, j) + dstrain(i, j);
            const double dsigma = 2.0 * G * dstrain(i, j) + (i == j ? lam * tr : 0.0);
            trialStress(i, j) = committedStress(i, j) + dsigma;
        }
    }
    return 0;
}

void ElasticIsotropic3DLT::compute_tangent_tensor() {
    const double G = shearModulus();
    const double lam = lambda();
    Ee *= 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Ee(i, i, j, j) += lam;
            Ee(i, j, i, j) += G;
            Ee(i, j, j, i) += G;
        }
    }
}

DTensor2 ElasticIsotropic3DLT::getTangent() const {
    const double G = shearModulus();
    const double lam = lambda();
    DTensor2 D(6, 6, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) D(i, j) = i == j ? 2.0 * G + lam : lam;
    for (int i = 3; i < 6; ++i) D(i, i) = G;
    return D;
}

double ElasticIsotropic3DLT::getEnergyDensity_SE_Incr() const {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sum += stepAverageStress(i, j) * stepStrainIncrement(i, j);
    return sum;
}

int ElasticIsotropic3DLT::commitState() {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            stepAverageStress(i, j) = (trialStress(i, j) + committedStress(i, j)) * 0.5;
            stepStrainIncrement(i, j) = trialStrain(i, j) - committedStrain(i, j);
        }
    }
    committedStress = trialStress;
    committedStrain = trialStrain;
    return 0;
}

int ElasticIsotropic3DLT::revertToLastCommit() {
    trialStress = committedStress;
    trialStrain = committedStrain;
    return 0;
}

int ElasticIsotropic3DLT::revertToStart() {
    committedStress *= 0.0;
    committedStrain *= 0.0;
    trialStress *= 0.0;
    trialStrain *= 0.0;
    return 0;
}

void ElasticIsotropic3DLT::zeroStrain() {
    trialStrain *= 0.0;
    committedStrain *= 0.0;
}

void ElasticIsotropic3DLT::setStressTensor(const DTensor2& stress) {
    committedStress = stress;
    trialStress = stress;
}

NDMaterialLT* ElasticIsotropic3DLT::getCopy() const {
    return new ElasticIsotropic3DLT(getTag(), E, nu, rho, integrationSettings());
}

namespace {

// The broker makes an empty material of this class for a restart record.
const bool registered = BrokerEntries<NDMaterialLT>::add(ElasticIsotropic3DLT::classTag, []() -> NDMaterialLT* {
    return new ElasticIsotropic3DLT();
});

// A 3x3 tensor travels as a 3x3 Matrix whose nine stored values are the
// tensor's components row by row.
void toMatrix(const DTensor2& t, Matrix& m) {
    double* stored = m.getData();
    for (int k = 0; k < 9; ++k) stored[k] = t(k / 3, k % 3);
}
void fromMatrix(const Matrix& m, DTensor2& t) {
    const double* stored = m.getData();
    for (int k = 0; k < 9; ++k) t(k / 3, k % 3) = stored[k];
}

}  // namespace

int ElasticIsotropic3DLT::sendSelf(int commitTag, Channel& channel) {
    static ID idData(1);
    static Vector vectorData(3);
    static Matrix tensor(3, 3);
    idData(0) = getTag();
    if (channel.sendID(0, commitTag, idData) < 0) {
        std::cerr << "ElasticIsotropic3DLT::sendSelf -- could not send idData\n";
        return -1;
    }
    vectorData(0) = E;
    vectorData(1) = nu;
    vectorData(2) = rho;
    if (channel.sendVector(0, commitTag, vectorData) < 0) {
        std::cerr << "ElasticIsotropic3DLT::sendSelf -- could not send vectorData\n";
        return -1;
    }
    toMatrix(committedStress, tensor);
    if (channel.sendMatrix(0, 0, tensor) < 0) {
        std::cerr << "ElasticIsotropic3DLT::sendSelf -- could not send Elastic Constant strain\n";
        return -1;
    }
    toMatrix(committedStrain, tensor);
    if (channel.sendMatrix(0, 0, tensor) < 0) {
        std::cerr << "ElasticIsotropic3DLT::sendSelf -- could not send Elastic Constant Tensor\n";
        return -1;
    }
    return 0;
}

int ElasticIsotropic3DLT::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    static ID idData(1);
    static Vector vectorData(3);
    static Matrix tensor(3, 3);
    if (channel.receiveID(0, commitTag, idData) < 0) {
        std::cerr << "ElasticIsotropic3DLT::receiveSelf -- could not receive idData\n";
        return -1;
    }
    setTag(idData(0));
    if (channel.receiveVector(0, commitTag, vectorData) < 0) {
        std::cerr << "ElasticIsotropic3DLT::receiveSelf -- could not receive vectorData\n";
        return -1;
    }
    E = vectorData(0);
    nu = vectorData(1);
    rho = vectorData(2);
    if (channel.receiveMatrix(0, 0, tensor) < 0) {
        std::cerr << "ElasticIsotropic3DLT::receiveSelf -- could not receive the committed stress\n";
        return -1;
    }
    fromMatrix(tensor, committedStress);
    if (channel.receiveMatrix(0, 0, tensor) < 0) {
        std::cerr << "ElasticIsotropic3DLT::receiveSelf -- could not receive the committed strain\n";
        return -1;
    }
    fromMatrix(tensor, committedStrain);
    compute_tangent_tensor();
    trialStrain = committedStrain;
    trialStress = committedStress;
    return 0;
}
