/*
 * Integrates isotropic linear elasticity in single precision, with a committed and a trial state.
 * Each trial is measured from the committed strain and stress, and commitState or
 * revertToLastCommit then makes the two states equal. The elastic constants stay in double
 * precision and are narrowed when stiffness or stress is formed. The four-index tangent is held
 * through a shared pointer, so copies can use one block, and a restart record restores the
 * committed state before the trial state is set from it.
 */
#include "materials/nd/ElasticIsotropic3DST.h"

#include <iostream>

#include "domain/ClassRegistry.h"
#include "materials/nd/ElasticStateRecord.h"
#include "numerics/Matrix.h"

namespace {

struct Lame {
    double G, lambda;
};
// For E = 200 and nu = 0.25, G = 100 / 1.25 = 80 and lambda = 50 / (0.5 * 1.25) = 80. nu must
// differ from 0.5 and -1, where a denominator vanishes.
Lame lame(double E, double nu) { return {0.5 * E / (1.0 + nu), nu * E / ((1.0 - 2.0 * nu) * (1.0 + nu))}; }

void toMatrix(const NDMaterialST::Strain& t, Matrix& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = t(i, j);
}
void fromMatrix(const Matrix& m, NDMaterialST::Strain& t) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t(i, j) = static_cast<float>(m(i, j));
}

}  // namespace

VESK_REGISTER(NDMaterialST, ElasticIsotropic3DST, 69991);

ElasticIsotropic3DST::ElasticIsotropic3DST(int tag, double E_, double nu_, double rho_)
    : Recorded(tag, classTag), E(E_), nu(nu_), rho(rho_) {
    compute_tangent_tensor();
    revertToStart();
}

ElasticIsotropic3DST::ElasticIsotropic3DST() : Recorded(0, classTag) {
    compute_tangent_tensor();
    revertToStart();
}

// The int merely distinguishes this constructor from a plain copy. Ee is shared with the source,
// while strains and stresses start at zero.
ElasticIsotropic3DST::ElasticIsotropic3DST(const ElasticIsotropic3DST& source, int)
    : Recorded(source.getTag(), classTag), E(source.E), nu(source.nu), rho(source.rho), Ee(source.Ee) {
    revertToStart();
}

void ElasticIsotropic3DST::Print(std::ostream& s, int) {
    s << "ElasticIsotropic3D::" << "\n";
    s << "\tTag: " << getTag() << "\n";
    s << "\tElastic_Modulus: " << E << "\n";
    s << "\tPoissons_Ratio: " << nu << "\n";
    s << "\tDensity: " << rho << "\n";
}

NDMaterialST::Voigt ElasticIsotropic3DST::getTangent() const {
    const double twoG = E / (1.0 + nu), G = 0.5 * E / (1.0 + nu);
    const double lambda = lame(E, nu).lambda;
    Voigt D;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) D(i, j) = static_cast<float>(i == j ? twoG + lambda : lambda);
        // G rather than 2 G on the shear diagonal means that the matching strain entries are
        // engineering shears.
        D(3 + i, 3 + i) = static_cast<float>(G);
    }
    return D;
}

void ElasticIsotropic3DST::compute_tangent_tensor() {
    const Lame c = lame(E, nu);
    const float G = static_cast<float>(c.G), lambda = static_cast<float>(c.lambda);
    auto tangent = std::make_shared<Tangent>();
    Tangent& t = *tangent;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            t(i, i, k, k) = lambda;
            // Both index orders receive G, so contracting with a symmetric strain tensor adds two
            // equal terms and gives 2 G times the tensor shear.
            if (i != k) t(i, k, i, k) = t(i, k, k, i) = G;
        }
    // The loop above left lambda on these entries, so they are overwritten last with lambda + 2 G.
    for (int i = 0; i < 3; ++i) t(i, i, i, i) = static_cast<float>(c.lambda + 2.0 * c.G);
    // A new block replaces the pointer instead of being written through it, so copies that share
    // the old tangent keep their values.
    Ee = std::move(tangent);
}

int ElasticIsotropic3DST::setTrialStrainIncr(const Strain& d) {
    const Lame c = lame(E, nu);
    // Starts from the committed strain, so a second call before a commit replaces the first trial
    // instead of adding to it.
    TrialStrain = CommitStrain + d;
    const float trace = d(0, 0) + d(1, 1) + d(2, 2);
    const float volumetric = static_cast<float>(c.lambda * trace);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // With G = lambda = 80 and d(0,0) = 0.001 alone, the stress rises by 0.16 + 0.08 =
            // 0.24 on that axis and by 0.08 on the other two.
            float sigma = CommitStress(i, j) + static_cast<float>(2.0 * c.G * d(i, j));
            if (i == j) sigma += volumetric;
            TrialStress(i, j) = sigma;
        }
    return 0;
}

int ElasticIsotropic3DST::setTrialStrain(const Strain& strain) {
    NDMaterialST& self = *this;
    // The total strain becomes an increment from the last commit, so both entry points share one
    // stress update.
    return self.setTrialStrainIncr(strain - CommitStrain);
}

int ElasticIsotropic3DST::commitState() {
    // The average and the increment need the old committed values, so they come before the
    // overwrite; afterwards the increment would be zero.
    AvgStress = (TrialStress + CommitStress) * 0.5f;
    IncrStrain = TrialStrain - CommitStrain;
    CommitStress = TrialStress;
    CommitStrain = TrialStrain;
    return 0;
}

int ElasticIsotropic3DST::revertToLastCommit() {
    TrialStress = CommitStress;
    TrialStrain = CommitStrain;
    return 0;
}

int ElasticIsotropic3DST::revertToStart() {
    TrialStrain = {};
    TrialStress = {};
    CommitStress = {};
    CommitStrain = {};
    return 0;
}

void ElasticIsotropic3DST::zeroStrain() {
    // The stresses are kept: later increments build on the committed stress, but total strains now
    // count from zero.
    TrialStrain = {};
    CommitStrain = {};
}

NDMaterialST* ElasticIsotropic3DST::getCopy() const { return new ElasticIsotropic3DST(*this, 0); }

void ElasticIsotropic3DST::record(RecordIO& r) {
    int tag = getTag();
    double constants[3] = {E, nu, rho};
    // The locals are filled with the present state first, because the same call below serves both
    // sending and receiving.
    Matrix stress(3, 3), strain(3, 3);
    toMatrix(CommitStress, stress);
    toMatrix(CommitStrain, strain);
    elasticStateRecord(r, "ElasticIsotropic3DST", tag, RecordIO::span(constants, 3), stress, strain);
    // On sending or on a failed read the object is left as it was.
    if (!r.receiving() || !r.ok()) return;
    setTag(tag);
    E = constants[0];
    nu = constants[1];
    rho = constants[2];
    fromMatrix(stress, CommitStress);
    fromMatrix(strain, CommitStrain);
    // Needs the E and nu just read; the tangent itself is not passed to the record.
    compute_tangent_tensor();
    TrialStrain = CommitStrain;
    TrialStress = CommitStress;
}
