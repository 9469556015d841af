/*
 * Applies strain increments to a committed elastic state and manages that state through commit,
 * revert and restart. Each trial starts from the committed stress and strain, so repeated trials
 * within a step replace one another instead of adding up. A derived law supplies the tangent,
 * either once or through the hooks called before and after an increment. The tangent may be shared
 * between objects, and tangentToWrite separates them before a write.
 */
#include "materials/nd/ElasticMaterialLT.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "materials/nd/ElasticStateRecord.h"
#include "numerics/Matrix.h"

// The className pointer is kept, not the text, so the string must outlive the object; a string
// literal does.
ElasticMaterialLT::ElasticMaterialLT(int tag, int classTag, const char* className,
                                     const IntegrationSettings& settings)
    : Recorded(tag, classTag, settings), className(className) {}

const DTensor2& ElasticMaterialLT::getPlasticStrainTensor() const {
    // One zero tensor serves every object, so the returned reference stays valid after the
    // material is gone.
    static const DTensor2 zero(3, 3, 0.0);
    return zero;
}

int ElasticMaterialLT::setTrialStrain(const DTensor2& strain) {
    DTensor2 increment(3, 3, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) increment(i, j) = strain(i, j) - committedStrain(i, j);
    // Through the contract, so that a derived class receives the increment.
    NDMaterialLT& self = *this;
    return self.setTrialStrainIncr(increment);
}

const DTensor4& ElasticMaterialLT::zeroTangent() {
    static const DTensor4 zero(3, 3, 3, 3, 0.0);
    return zero;
}

DTensor4& ElasticMaterialLT::tangentToWrite() {
    // A newly made tensor is zero, but an unshared one keeps its old values, so a law must also
    // overwrite entries that should become zero.
    if (!Ee || Ee.use_count() > 1) Ee = std::make_shared<Tangent>();
    // The caller is about to change the values, which makes the list of nonzero places stale; the
    // next increment builds it again.
    Ee->listed = false;
    return Ee->E;
}

// For an isotropic tangent with nonzero lambda and G, row 0 (xx) lists places 0, 4 and 8, and row
// 1 (xy) lists 1 and 3, so start begins 0, 3, 5. The full list has 21 entries; even a full tangent
// has only 81, which fits an unsigned char.
void ElasticMaterialLT::Tangent::list() {
    const double* values = E.data();
    int count = 0;
    for (int ij = 0; ij < 9; ++ij) {
        start[ij] = static_cast<unsigned char>(count);
        for (int c = 0; c < 9; ++c)
            if (values[9 * ij + c] != 0.0) kl[count++] = static_cast<unsigned char>(c);
    }
    start[9] = static_cast<unsigned char>(count);
    listed = true;
}

int ElasticMaterialLT::setTrialStrainIncr(const DTensor2& dstrain) {
    // Must come before the tangent is listed or read, since the law may rewrite it here from the
    // stress of the previous trial.
    prepareIncrement(trialStress);
    // The arrays are row-major and contiguous: the contraction runs over the
    // tangent's nonzero values, in the order of the index formula (k, then
    // l).
    static const Tangent none;
    // A tangent obtained through shareTangentOf is already listed, so this write touches only a
    // tangent that is not yet shared. Without any tangent, the empty list gives a zero stress
    // increment.
    if (Ee && !Ee->listed) Ee->list();
    const Tangent& tangent = Ee ? *Ee : none;
    const double* E = tangent.E.data();
    const double* de = dstrain.data();
    const double* committedEps = committedStrain.data();
    const double* committedSigma = committedStress.data();
    double* eps = trialStrain.data();
    double* sigma = trialStress.data();
    for (int ij = 0; ij < 9; ++ij) {
        const double* Eij = E + 9 * ij;
        double dsigma = 0.0;
        for (int n = tangent.start[ij]; n < tangent.start[ij + 1]; ++n) dsigma += Eij[tangent.kl[n]] * de[tangent.kl[n]];
        // The trial strain is written while later rows still read the increment, so dstrain must
        // not refer to this object's own trial strain.
        eps[ij] = committedEps[ij] + de[ij];
        sigma[ij] = committedSigma[ij] + dsigma;
    }
    // Runs last because a law may derive its tangent from the trial stress just completed.
    finishIncrement();
    return 0;
}

DTensor2 ElasticMaterialLT::getTangent() const {
    static constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    const DTensor4& tangent = getTangentTensor();
    DTensor2 D(6, 6, 0.0);
    // One index order stands for each pair, which represents the tangent fully only when it is
    // unchanged by swapping i with j or k with l.
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) D(a, b) = tangent(pairs[a][0], pairs[a][1], pairs[b][0], pairs[b][1]);
    return D;
}

double ElasticMaterialLT::getEnergyDensity_SE_Incr() const { return stepStrainEnergy; }

int ElasticMaterialLT::commitState() {
    // The step's average stress times its strain increment; the trial state
    // becomes the committed one (row-major arrays of nine values).
    const double* sigma = trialStress.data();
    const double* eps = trialStrain.data();
    double* committedSigma = committedStress.data();
    double* committedEps = committedStrain.data();
    double sum = 0.0;
    for (int ij = 0; ij < 9; ++ij) {
        // Has to be evaluated before the two assignments below overwrite the old committed values.
        // A stress going from 0 to 10 over a strain from 0 to 0.001 adds 0.005; the sum covers all
        // nine components, so each shear pair counts twice.
        sum += ((sigma[ij] + committedSigma[ij]) * 0.5) * (eps[ij] - committedEps[ij]);
        committedSigma[ij] = sigma[ij];
        committedEps[ij] = eps[ij];
    }
    stepStrainEnergy = sum;
    return 0;
}

// A law whose tangent follows the trial stress moves it back with it: a
// failed trial's is not left for the next step, nor for a restart record.
int ElasticMaterialLT::revertToLastCommit() {
    trialStress = committedStress;
    trialStrain = committedStrain;
    finishIncrement();
    return 0;
}

int ElasticMaterialLT::revertToStart() {
    // The law sets the initial stress in the committed tensor first, and the trial stress is then
    // copied from it, so both start equal.
    initialStress(committedStress);
    trialStress = committedStress;
    committedStrain *= 0.0;
    trialStrain *= 0.0;
    finishIncrement();
    return 0;
}

// Stresses stay as they are, so the present stress becomes the one held at zero strain, and later
// total strains are measured from here.
void ElasticMaterialLT::zeroStrain() {
    trialStrain *= 0.0;
    committedStrain *= 0.0;
}

// Both stresses change together, so a later revert to the last commit keeps the imposed stress;
// the strains are not touched.
void ElasticMaterialLT::setStressTensor(const DTensor2& stress) {
    committedStress = stress;
    trialStress = stress;
    finishIncrement();
}

namespace {

// The upper triangle of a 3x3 tensor held row by row, row by row.
constexpr int kUpper[6] = {0, 1, 2, 4, 5, 8};
// The place of each component of the tensor in its upper triangle.
constexpr int kTriangle[9] = {0, 1, 2, 1, 3, 4, 2, 4, 5};

// Compares representations, not values: 0.0 and -0.0 differ here, though == calls them equal.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

bool symmetricBits(const double* t) { return sameBits(t[1], t[3]) && sameBits(t[2], t[6]) && sameBits(t[5], t[7]); }

}  // namespace

// Only the upper triangle is written, so a lower one that differs is lost; symmetricStates tells
// whether that can happen.
void ElasticMaterialLT::storeCommitted(double* state) const {
    for (int k = 0; k < 6; ++k) {
        state[k] = committedStress.data()[kUpper[k]];
        state[6 + k] = committedStrain.data()[kUpper[k]];
    }
}

// Neither the tangent nor the step's strain energy is updated, and finishIncrement is not called,
// so this suits laws whose tangent does not depend on stress.
void ElasticMaterialLT::loadCommitted(const double* state) {
    for (int ij = 0; ij < 9; ++ij) {
        committedStress.data()[ij] = trialStress.data()[ij] = state[kTriangle[ij]];
        committedStrain.data()[ij] = trialStrain.data()[ij] = state[6 + kTriangle[ij]];
    }
}

bool ElasticMaterialLT::symmetricStates() const {
    for (const DTensor2* t : {&trialStress, &trialStrain, &committedStress, &committedStrain})
        if (!symmetricBits(t->data())) return false;
    // An absent tangent reads as zero, which is symmetric.
    if (!Ee) return true;
    const double* E = Ee->E.data();
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            for (int kl = 0; kl < 9; ++kl)
                if (!sameBits(E[9 * (3 * i + j) + kl], E[9 * (3 * j + i) + kl])) return false;
    return true;
}

bool ElasticMaterialLT::sameLaw(const ElasticMaterialLT& other) const {
    return getClassTag() == other.getClassTag() && getTag() == other.getTag() &&
           restartConstants() == other.restartConstants();
}

// ------------------------------------------------------------- restart

namespace {

void toMatrix(const DTensor2& t, Matrix& m) {
    double* stored = m.getData();
    // Place k stands for row k / 3 and column k % 3, so k = 5 is (1, 2); fromMatrix uses the same
    // rule, which makes the round trip exact.
    for (int k = 0; k < 9; ++k) stored[k] = t(k / 3, k % 3);
}

void fromMatrix(const Matrix& m, DTensor2& t) {
    const double* stored = m.getData();
    for (int k = 0; k < 9; ++k) t(k / 3, k % 3) = stored[k];
}

}  // namespace

void ElasticMaterialLT::record(RecordIO& r) {
    int tag = getTag();
    // Sending fills the vector from the law, while receiving only needs one of the right length to
    // read into.
    std::vector<double> constants = r.sending() ? restartConstants() : std::vector<double>(restartConstantCount());
    Matrix stress(3, 3), strain(3, 3);
    toMatrix(committedStress, stress);
    toMatrix(committedStrain, strain);
    elasticStateRecord(r, className, tag, constants, olderRestartConstantCount(), stress, strain);
    // Everything was read into locals, so leaving here after a failed read keeps the object as it
    // was.
    if (!r.receiving() || !r.ok()) return;
    setTag(tag);
    setRestartConstants(constants);
    fromMatrix(stress, committedStress);
    fromMatrix(strain, committedStrain);
    trialStrain = committedStrain;
    trialStress = committedStress;
    // Comes last because the law computes its tangent from the constants and trial stress that
    // were just restored.
    computeTangent();
}
