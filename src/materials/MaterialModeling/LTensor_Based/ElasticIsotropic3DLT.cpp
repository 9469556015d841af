/*
 * Follows linear isotropic elasticity at one material point, in full 3x3 tensors. setTrialStrain
 * turns a total strain into an increment from the committed state; setTrialStrainIncr adds that
 * increment and its stress to the committed tensors. commitState then makes the trial state the
 * new base, and revertToLastCommit drops it. Both tangent forms are rebuilt from the moduli at
 * each request in class-wide objects, so a returned reference shows whatever material wrote there
 * last.
 */
#include "materials/MaterialModeling/LTensor_Based/ElasticIsotropic3DLT.h"

#include <iostream>

#include "domain/RestartPending.h"

DTensor4 ElasticIsotropic3DLT::Ee(3, 3, 3, 3, 0.0);
DTensor2 ElasticIsotropic3DLT::D(6, 6, 0.0);
DTensor2 ElasticIsotropic3DLT::ZeroStrain(3, 3, 0.0);

ElasticIsotropic3DLT::ElasticIsotropic3DLT(int tag, double E_, double nu_, double rho_)
    : NDMaterialLT(tag, classTag), E(E_), nu(nu_), rho(rho_) {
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

// Starts from the committed state each time, so a repeated call replaces the trial state: from a
// committed 0.001, increments of 0.002 and then 0.003 leave 0.004, not 0.006. The stress comes
// straight from G and lam, not from Ee.
int ElasticIsotropic3DLT::setTrialStrainIncr(const DTensor2& dstrain) {
    compute_tangent_tensor();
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
    // The loop accumulates, because index patterns coincide on the diagonal; old values must go
    // first. With G = 80 and lam = 120, Ee(0,0,0,0) gathers 120 + 80 + 80 = 280, while Ee(0,1,0,1)
    // gets 80.
    Ee *= 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Ee(i, i, j, j) += lam;
            Ee(i, j, i, j) += G;
            Ee(i, j, j, i) += G;
        }
    }
}

const DTensor4& ElasticIsotropic3DLT::getTangentTensor() {
    compute_tangent_tensor();
    return Ee;
}

const DTensor2& ElasticIsotropic3DLT::getTangent() {
    const double G = shearModulus();
    const double lam = lambda();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) D(i, j) = i == j ? 2.0 * G + lam : lam;
    // G, not 2G: this matrix form expects engineering shear strains, twice the tensor components.
    for (int i = 3; i < 6; ++i) D(i, i) = G;
    return D;
}

// Average stress times strain increment of the last committed step, exact for a linear law: stress
// rising from 0 to 10 over a strain of 0.002 gives 5 * 0.002 = 0.01.
double ElasticIsotropic3DLT::getEnergyDensity_SE_Incr() const {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sum += stepAverageStress(i, j) * stepStrainIncrement(i, j);
    return sum;
}

int ElasticIsotropic3DLT::commitState() {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Must come before the committed tensors are overwritten below, or the increment would
            // be zero.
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

// The stresses stay, so later increments add to them while strain counts from zero.
void ElasticIsotropic3DLT::zeroStrain() {
    trialStrain *= 0.0;
    committedStrain *= 0.0;
}

void ElasticIsotropic3DLT::setStressTensor(DTensor2& stress) {
    committedStress = stress;
    trialStress = stress;
}

// The copy takes the tag and constants but starts with zero stress and strain.
NDMaterialLT* ElasticIsotropic3DLT::getCopy() { return new ElasticIsotropic3DLT(getTag(), getE(), getv(), getRho()); }

// The restart transport has no body yet: refuse clearly rather than pretend.
int ElasticIsotropic3DLT::sendSelf(int, Channel&) { return restartRecordPending("ElasticIsotropic3DLT::sendSelf"); }

int ElasticIsotropic3DLT::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    return restartRecordPending("ElasticIsotropic3DLT::receiveSelf");
}
