/*
 * Follows a linear isotropic Cosserat material whose force and twist halves obey two separate laws
 * of the same form. An increment, given whole or for one half, is added with its stress to the
 * committed tensors to form the trial state; commitState and revertToLastCommit copy between the
 * two states. Stress and tangent getters assemble their answers in storage of the calling thread,
 * while tangentBlocks writes straight to the caller's arrays. For a restart, the constants and
 * committed tensors pass through familyRecord, and the trial state is then rebuilt from them.
 */
#include "materials/cosserat/CosseratElasticIsotropic3D.h"

#include <array>
#include <iostream>
#include <string>

#include "domain/ClassRegistry.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

const DTensor2 CosseratElasticIsotropic3D::ZeroStrain(3, 3, 0.0);

VESK_REGISTER(Cosserat3DMaterial, CosseratElasticIsotropic3D, 35);

namespace {
// What the tangent and stress getters answer in, and their work: storage
// of the calling thread, valid until its next such call, so that materials
// asked on different threads do not meet.
struct Answers {
    DTensor4 ForceElastic{3, 3, 3, 3, 0.0}, TwistElastic{3, 3, 3, 3, 0.0};
    DTensor2 ForceD{9, 9, 0.0}, TwistD{9, 9, 0.0}, Full_D{18, 18, 0.0};
    DTensor1 GeneralStress{18, 0.0};
};
Answers& answers() {
    // Built at a thread's first call and destroyed when that thread ends, so a reference taken
    // from it must not outlive the thread. All materials asked on one thread share it: copy an
    // answer before asking the next material.
    thread_local Answers kept;
    return kept;
}
}  // namespace

// Takes the class tag as an argument so that a derived class can pass its own.
CosseratElasticIsotropic3D::CosseratElasticIsotropic3D(int tag, int classTag_, double rho_, double lambda, double mu,
                                                       double chi, double pi1, double pi2, double pi3)
    : Recorded(tag, classTag_),
      rho(rho_),
      el_lambda(lambda),
      el_mu(mu),
      el_chi(chi),
      el_pi1(pi1),
      el_pi2(pi2),
      el_pi3(pi3) {}

CosseratElasticIsotropic3D::CosseratElasticIsotropic3D(int tag, double rho_, double lambda, double mu, double chi,
                                                       double pi1, double pi2, double pi3)
    : CosseratElasticIsotropic3D(tag, classTag, rho_, lambda, mu, chi, pi1, pi2, pi3) {}

// An empty object for a restart: record() fills in the tag, constants and state.
CosseratElasticIsotropic3D::CosseratElasticIsotropic3D()
    : CosseratElasticIsotropic3D(0, classTag, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0) {}

namespace {
// Trial strain = committed + d, trial stress = committed + law(d).
void applyIncrement(const CosseratIsotropicLaw& law, const double* d, const DTensor2& commitStrain,
                    const DTensor2& commitStress, DTensor2& trialStrain, DTensor2& trialStress) {
    double ds[9];
    // The law sees the increment alone. The committed stress is carried over as it stands, so it
    // need not equal the law applied to the committed strain, as after zeroStrain().
    law.apply(d, ds);
    for (int n = 0; n < 9; ++n) {
        trialStrain.data()[n] = commitStrain.data()[n] + d[n];
        trialStress.data()[n] = commitStress.data()[n] + ds[n];
    }
}
}  // namespace

// The halves do not couple: dEps changes no couple stress and dKappa no force stress.
void CosseratElasticIsotropic3D::elasticPredictor(const double* dEps, const double* dKappa) {
    applyIncrement(forceLaw(), dEps, CommitForceStrain, CommitForceStress, TrialForceStrain, TrialForceStress);
    applyIncrement(twistLaw(), dKappa, CommitTwistStrain, CommitTwistStress, TrialTwistStrain, TrialTwistStress);
}

int CosseratElasticIsotropic3D::setTrialStrainIncr(const DTensor1& v) {
    double e[18];
    for (int n = 0; n < 18; ++n) e[n] = v(n);
    // Entries 0 to 8 are the force part and 9 to 17 the twist part, both row by row: v(5) is the
    // (1,2) force strain and v(14) the (1,2) twist strain.
    elasticPredictor(e, e + 9);
    return 0;
}

// Leaves the twist half of the trial state as it was; a full update needs both this call and its
// twist counterpart.
int CosseratElasticIsotropic3D::setTrialForceStrainIncr(const DTensor2& dEps) {
    applyIncrement(forceLaw(), dEps.data(), CommitForceStrain, CommitForceStress, TrialForceStrain, TrialForceStress);
    return 0;
}

int CosseratElasticIsotropic3D::setTrialTwistStrainIncr(const DTensor2& dKappa) {
    applyIncrement(twistLaw(), dKappa.data(), CommitTwistStrain, CommitTwistStress, TrialTwistStrain,
                   TrialTwistStress);
    return 0;
}

int CosseratElasticIsotropic3D::setTrialForceStrain(const DTensor2& eps) {
    DTensor2 d(3, 3, 0.0);
    // The increment is measured from the committed strain, not the last trial: with 0.001
    // committed and 0.003 asked for, d is 0.002 and the trial strain becomes 0.003.
    for (int n = 0; n < 9; ++n) d.data()[n] = eps.data()[n] - CommitForceStrain.data()[n];
    return setTrialForceStrainIncr(d);
}

int CosseratElasticIsotropic3D::setTrialTwistStrain(const DTensor2& kappa) {
    DTensor2 d(3, 3, 0.0);
    for (int n = 0; n < 9; ++n) d.data()[n] = kappa.data()[n] - CommitTwistStrain.data()[n];
    return setTrialTwistStrainIncr(d);
}

void CosseratElasticIsotropic3D::compute_force_tangent_tensor() { forceLaw().tensor(answers().ForceElastic.data()); }
void CosseratElasticIsotropic3D::compute_twist_tangent_tensor() { twistLaw().tensor(answers().TwistElastic.data()); }

// All nine index pairs keep their own row and column because the tensors are not symmetric, so
// (1,2) and (2,1) cannot be merged. T(1,2,0,1) lands in M(5,1).
void CosseratElasticIsotropic3D::flatten_81tensor_to_81matrix(const DTensor4& T, DTensor2& M) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) M(3 * i + j, 3 * k + l) = T(i, j, k, l);
}

// Bypasses answers(), so the blocks stay valid whatever is asked of other materials afterwards.
void CosseratElasticIsotropic3D::tangentBlocks(double (&force)[81], double (&twist)[81]) const {
    forceLaw().tensor(force);
    twistLaw().tensor(twist);
}

const DTensor2& CosseratElasticIsotropic3D::getTangent() {
    compute_force_tangent_tensor();
    compute_twist_tangent_tensor();
    Answers& k = answers();
    flatten_81tensor_to_81matrix(k.ForceElastic, k.ForceD);
    flatten_81tensor_to_81matrix(k.TwistElastic, k.TwistD);
    // The loop fills just the two diagonal 9x9 blocks; the force-twist blocks hold the zeros set
    // here.
    k.Full_D *= 0.0;
    for (int a = 0; a < 9; ++a)
        for (int b = 0; b < 9; ++b) {
            k.Full_D(a, b) = k.ForceD(a, b);
            k.Full_D(9 + a, 9 + b) = k.TwistD(a, b);
        }
    return k.Full_D;
}

// Returns the force tensor alone. A caller that needs the twist part as well has to use getTangent
// or tangentBlocks.
const DTensor4& CosseratElasticIsotropic3D::getTangentTensor() {
    compute_force_tangent_tensor();
    compute_twist_tangent_tensor();
    return answers().ForceElastic;
}

// Reads the trial stresses, so before a commit the answer belongs to the step in progress. The
// order matches that of the strain increment.
const DTensor1& CosseratElasticIsotropic3D::getGeneralStress() {
    DTensor1& GeneralStress = answers().GeneralStress;
    for (int n = 0; n < 9; ++n) {
        GeneralStress(n) = TrialForceStress.data()[n];
        GeneralStress(9 + n) = TrialTwistStress.data()[n];
    }
    return GeneralStress;
}

// Stress and strain of both halves move together; committing some of them would make the next
// increment start from a mixed state.
int CosseratElasticIsotropic3D::commitState() {
    CommitForceStress = TrialForceStress;
    CommitTwistStress = TrialTwistStress;
    CommitForceStrain = TrialForceStrain;
    CommitTwistStrain = TrialTwistStrain;
    return 0;
}

int CosseratElasticIsotropic3D::revertToLastCommit() {
    TrialForceStress = CommitForceStress;
    TrialTwistStress = CommitTwistStress;
    TrialForceStrain = CommitForceStrain;
    TrialTwistStrain = CommitTwistStrain;
    return 0;
}

// Clears the state and keeps the elastic constants.
int CosseratElasticIsotropic3D::revertToStart() {
    for (DTensor2* t : {&TrialForceStress, &TrialTwistStress, &TrialForceStrain, &TrialTwistStrain,
                        &CommitForceStress, &CommitTwistStress, &CommitForceStrain, &CommitTwistStrain})
        *t *= 0.0;
    return 0;
}

// The stresses are kept, trial and committed: strain is counted from zero again while the stress
// already present goes on acting.
void CosseratElasticIsotropic3D::zeroStrain() {
    for (DTensor2* t : {&TrialForceStrain, &TrialTwistStrain, &CommitForceStrain, &CommitTwistStrain}) *t *= 0.0;
}

// The copy has the tag and constants but none of this object's stress or strain. A derived class
// has to override this, or its copies would be of this class.
Cosserat3DMaterial* CosseratElasticIsotropic3D::getCopy() {
    return new CosseratElasticIsotropic3D(getTag(), rho, el_lambda, el_mu, el_chi, el_pi1, el_pi2, el_pi3);
}

// The order is that of the constants array in record(); change both together, or saved constants
// return in the wrong members.
void CosseratElasticIsotropic3D::storeConstants(const double* v) {
    rho = v[0];
    el_lambda = v[1];
    el_mu = v[2];
    el_chi = v[3];
    el_pi1 = v[4];
    el_pi2 = v[5];
    el_pi3 = v[6];
}

// Sends or receives through one sequence, so both directions agree on the order: tag, constants,
// tensors. True means a complete read whose constants the caller should now store; sending and
// failure both give false. count must not exceed kMostRecordTensors, the size of the array m.
bool CosseratElasticIsotropic3D::familyRecord(RecordIO& r, const char* className, RecordIO::Span constants,
                                              DTensor2* const* tensors, const char* const* sendTexts,
                                              const char* const* receiveTexts, int count) {
    const bool out = r.sending();
    const std::string head =
        std::string(className) + (out ? "::sendSelf -- could not send " : "::receiveSelf -- could not receive ");
    int tag = getTag();
    std::array<Matrix, kMostRecordTensors> m;
    // Tensors pass through matrix copies. When sending, these hold the values to write; when
    // receiving, they take what is read, and the material's own tensors wait until the whole
    // record has succeeded.
    for (int n = 0; n < count; ++n) {
        m[n] = Matrix(3, 3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[n](i, j) = (*tensors[n])(i, j);
    }
    r.failingWith(head + "idData\n").ints(tag).failingWith(head + "vectorData\n").doubles(Wrap::no, constants);
    for (int n = 0; n < count; ++n)
        r.failingWith(head + (out ? sendTexts[n] : receiveTexts[n]) + "\n").matrix(m[n]);
    // Nothing of the material has changed up to here, so a read that stops part-way leaves its tag
    // and tensors as they were.
    if (out || !r.ok()) return false;
    setTag(tag);
    for (int n = 0; n < count; ++n)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) (*tensors[n])(i, j) = m[n](i, j);
    return true;
}

// The record: the tag; rho and the six elastic constants; the committed
// force stress, twist stress, force strain and twist strain.
void CosseratElasticIsotropic3D::record(RecordIO& r) {
    // A local array serves both directions, so a failed read cannot leave the members with half of
    // the new constants.
    double constants[7] = {rho, el_lambda, el_mu, el_chi, el_pi1, el_pi2, el_pi3};
    // The trial state is not recorded. The text arrays below run parallel to this one, entry by
    // entry.
    DTensor2* tensors[4] = {&CommitForceStress, &CommitTwistStress, &CommitForceStrain, &CommitTwistStrain};
    const char* sent[4] = {"CommitForceStress", "CommitTwistStress", "CommitForceStrain", "CommitTwistStrain"};
    const char* received[4] = {"Elastic Constant strain", "Elastic Constant strain", "Elastic Constant strain",
                               "Elastic Constant Tensor"};
    if (!familyRecord(r, "CosseratElasticIsotropic3D", RecordIO::span(constants, 7), tensors, sent, received, 4))
        return;
    storeConstants(constants);
    compute_force_tangent_tensor();
    compute_twist_tangent_tensor();
    // A restarted model shows the saved state until its next step.
    CosseratElasticIsotropic3D::revertToLastCommit();
}

// Prints the tag and constants; stress and strain are left to their getters.
void CosseratElasticIsotropic3D::Print(std::ostream& s, int) {
    s << "ElasticIsotropic3D::" << "\n";
    s << "\t Tag:    " << getTag() << "\n";
    s << "\t rho:    " << rho << "\n";
    s << "\t el_lambda  : " << el_lambda << "\n";
    s << "\t el_mu  :     " << el_mu << "\n";
    s << "\t el_chi  :    " << el_chi << "\n";
    s << "\t el_pi1  :    " << el_pi1 << "\n";
    s << "\t el_pi2  :    " << el_pi2 << "\n";
    s << "\t el_pi3  :    " << el_pi3 << "\n";
}
