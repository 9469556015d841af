/*
 * Holds the stress, strain, stiffness and hardening variables of one material point in three
 * versions: current, committed and initial. Committing copies current to committed, and the two
 * reverts copy back from committed or from initial. Hardening variables sit in fixed arrays of
 * kSlots entries, of which the first NScalarVar or NTensorVar are active; callers index them from
 * 1. Tensors are deep-copied between versions so that changing one does not change another.
 * Sending, receiving and sizing walk the tensors through one shared routine, whose order is
 * therefore the layout of the record.
 */
#include "materials/legacy/EPState.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "numerics/Vector.h"

namespace {
// Fills the whole array, whatever n is: with n = 2 the first two slots are copied and the others
// become zero. A null source gives zeros throughout.
void copyScalars(double (&to)[EPState::kSlots], const double* from, int n) {
    for (int i = 0; i < EPState::kSlots; ++i) to[i] = i < n && from ? from[i] : 0.0;
}
// Follows the same rule as copyScalars, with storage of its own for each copied tensor.
void copyTensors(stresstensor (&to)[EPState::kSlots], const stresstensor* from, int n) {
    for (int i = 0; i < EPState::kSlots; ++i) to[i] = i < n && from ? from[i].deep_copy() : stresstensor(0.0);
}
// Forces a constructor's count into range without a message, so -1 becomes 0 and 7 becomes 4;
// setNScalarVar and setNTensorVar refuse such values instead.
int clampCount(int n) { return n < 0 ? 0 : (n > EPState::kSlots ? EPState::kSlots : n); }
}  // namespace

void EPState::zeroAll() {
    // Inactive slots are filled as well, because the record and the size count include every slot.
    for (int i = 0; i < kSlots; ++i) TensorVar[i] = TensorVar_commit[i] = TensorVar_init[i] = stresstensor(0.0);
}

EPState::EPState() : TaggedObject(0), Recorded(classTag) { zeroAll(); }

EPState::EPState(const stresstensor& stress, const straintensor& strain, const straintensor& elasticStrain,
                 const straintensor& plasticStrain, const straintensor& dElastic, const straintensor& dPlastic,
                 int nScalar, const double* scalars, int nTensor, const stresstensor* tensors, const ZQtensor& eep,
                 const stresstensor& stressCommit, const straintensor& strainCommit,
                 const straintensor& elasticStrainCommit, const double* scalarsCommit,
                 const stresstensor* tensorsCommit, const ZQtensor& eepCommit, const stresstensor& stressInit,
                 const straintensor& strainInit, const double* scalarsInit, const stresstensor* tensorsInit,
                 const ZQtensor& eepInit, bool converged, double eValue, double psiValue, int integratorFlag, int tag)
    : TaggedObject(tag), Recorded(classTag) {
    setStress(stress);
    setStrain(strain);
    setElasticStrain(elasticStrain);
    setPlasticStrain(plasticStrain);
    setdElasticStrain(dElastic);
    setdPlasticStrain(dPlastic);
    // The counts are clamped before use, since the copies below read that many entries from the
    // caller's arrays. Each array supplied must hold at least the clamped count.
    NScalarVar = clampCount(nScalar);
    NTensorVar = clampCount(nTensor);
    if (NScalarVar != 0 && !scalars)
        std::cerr << "EPState::EPState   No initial values for scalar hardening vars, set to zero\n";
    if (NTensorVar != 0 && !tensors)
        std::cerr << "EPState::EPState   No initial values for tensorial hardening vars, set to zero\n";
    // The current values decide for all three versions: if scalars is null, the committed and
    // initial scalars become zero even when their own arrays are given. The tensors follow the
    // same rule.
    const bool haveScalars = scalars != nullptr, haveTensors = tensors != nullptr;
    copyScalars(ScalarVar, scalars, NScalarVar);
    copyScalars(ScalarVar_commit, haveScalars ? scalarsCommit : nullptr, NScalarVar);
    copyScalars(ScalarVar_init, haveScalars ? scalarsInit : nullptr, NScalarVar);
    copyTensors(TensorVar, tensors, NTensorVar);
    copyTensors(TensorVar_commit, haveTensors ? tensorsCommit : nullptr, NTensorVar);
    copyTensors(TensorVar_init, haveTensors ? tensorsInit : nullptr, NTensorVar);
    setEep(eep);
    setStress_commit(stressCommit);
    setStrain_commit(strainCommit);
    ElasticStrain_commit = elasticStrainCommit.deep_copy();
    Eep_commit = ZQtensor(eepCommit.deep_copy());
    setStress_init(stressInit);
    setStrain_init(strainInit);
    Eep_init = ZQtensor(eepInit.deep_copy());
    Converged = converged;
    e = eValue;
    psi = psiValue;
    IntegratorFlag = integratorFlag;
}

// Uses the given stress, strain, elastic strain and variables for the committed version too, and
// all but the elastic strain for the initial one, so a revert right after construction gives the
// same values back. The strain increments and the three stiffnesses start at zero, and the state
// is not marked converged.
EPState::EPState(const stresstensor& stress, const straintensor& strain, const straintensor& elasticStrain,
                 const straintensor& plasticStrain, int nScalar, const double* scalars, int nTensor,
                 const stresstensor* tensors, double eValue, double psiValue, int integratorFlag, int tag)
    : EPState(stress, strain, elasticStrain, plasticStrain, straintensor(0.0), straintensor(0.0), nScalar, scalars,
              nTensor, tensors, ZQtensor(4, def_dim_4, 0.0), stress, strain, elasticStrain, scalars, tensors,
              ZQtensor(4, def_dim_4, 0.0), stress, strain, scalars, tensors, ZQtensor(4, def_dim_4, 0.0), false,
              eValue, psiValue, integratorFlag, tag) {}

// By position, 0.85 becomes eValue, 0.05 psiValue and 0 the integrator flag.
EPState::EPState(int nScalar, const double* scalars, int nTensor, const stresstensor* tensors, int tag)
    : EPState(stresstensor(0.0), straintensor(0.0), straintensor(0.0), straintensor(0.0), nScalar, scalars, nTensor,
              tensors, 0.85, 0.05, 0, tag) {}

EPState::EPState(const EPState& o) : TaggedObject(o.getTag()), Recorded(classTag) {
    // The assignment copies only active slots, so the remaining tensor slots have to be given
    // zeros first.
    zeroAll();
    *this = o;
}

// Copies the contents but not the tag: the target keeps its own identity. The copy constructor
// takes the tag over separately.
EPState& EPState::operator=(const EPState& o) {
    if (this == &o) return *this;
    setStress(o.CurrentStress);
    setStrain(o.CurrentStrain);
    setElasticStrain(o.ElasticStrain);
    setPlasticStrain(o.PlasticStrain);
    setdElasticStrain(o.dElasticStrain);
    setdPlasticStrain(o.dPlasticStrain);
    setEep(o.Eep);
    NScalarVar = o.NScalarVar;
    NTensorVar = o.NTensorVar;
    // Slots beyond the source's counts are not touched and keep what the target held.
    for (int i = 0; i < NScalarVar; ++i) {
        ScalarVar[i] = o.ScalarVar[i];
        ScalarVar_commit[i] = o.ScalarVar_commit[i];
        ScalarVar_init[i] = o.ScalarVar_init[i];
    }
    for (int i = 0; i < NTensorVar; ++i) {
        TensorVar[i] = o.TensorVar[i].deep_copy();
        TensorVar_commit[i] = o.TensorVar_commit[i].deep_copy();
        TensorVar_init[i] = o.TensorVar_init[i].deep_copy();
    }
    setStress_commit(o.Stress_commit);
    setStrain_commit(o.Strain_commit);
    ElasticStrain_commit = o.ElasticStrain_commit.deep_copy();
    Eep_commit = ZQtensor(o.Eep_commit.deep_copy());
    setStress_init(o.Stress_init);
    setStrain_init(o.Strain_init);
    Eep_init = ZQtensor(o.Eep_init.deep_copy());
    Converged = o.Converged;
    IntegratorFlag = o.IntegratorFlag;
    PlasticMultiplier = o.PlasticMultiplier;
    e = o.e;
    psi = o.psi;
    return *this;
}

// Returns a heap copy that the caller has to delete. Unlike the copy constructor, it resets the
// tag to 0 and the iterative stress to zero.
EPState* EPState::newObj() const {
    EPState* copy = new EPState(*this);
    copy->setTag(0);
    copy->IterativeStress = stresstensor(0.0);
    return copy;
}

// Changes only how many slots are active; no value is cleared or initialised. A refused count
// leaves the old one in force.
int EPState::setNScalarVar(int n) {
    if (n < 0 || n > kSlots) {
        std::cerr << "EPState::setNScalarVar - a state holds 0 to 4 scalar variables, not " << n << "\n";
        return -1;
    }
    NScalarVar = n;
    return 0;
}

int EPState::setNTensorVar(int n) {
    if (n < 0 || n > kSlots) {
        std::cerr << "EPState::setNTensorVar - a state holds 0 to 4 tensor variables, not " << n << "\n";
        return -1;
    }
    NTensorVar = n;
    return 0;
}

bool EPState::scalarInRange(int i, const char* operation) const {
    // The limit is the active count, not the capacity: with two active variables, index 3 is
    // refused although the array has a slot for it. Index 0 is refused too, because counting
    // starts at 1.
    if (i >= 1 && i <= NScalarVar) return true;
    std::cerr << "EPState::" << operation << " Out of ScalarVar's range: " << i << " of " << NScalarVar << "\n";
    return false;
}

bool EPState::tensorInRange(int i, const char* operation) const {
    if (i >= 1 && i <= NTensorVar) return true;
    std::cerr << "EPState::" << operation << " Out of Tensor Var's range: " << i << " of " << NTensorVar << "\n";
    return false;
}

// An index out of range prints a message and gives 0.0, which the caller cannot tell from a stored
// zero. The other getters do likewise, those for tensors with a zero tensor.
double EPState::getScalarVar(int i) const { return scalarInRange(i, "getScalarVar") ? ScalarVar[i - 1] : 0.0; }
double EPState::getScalarVar_commit(int i) const {
    return scalarInRange(i, "getScalarVar_commit") ? ScalarVar_commit[i - 1] : 0.0;
}
double EPState::getScalarVar_init(int i) const {
    return scalarInRange(i, "getScalarVar_init") ? ScalarVar_init[i - 1] : 0.0;
}
stresstensor EPState::getTensorVar(int i) const {
    return tensorInRange(i, "getTensorVar") ? TensorVar[i - 1] : stresstensor(0.0);
}
stresstensor EPState::getTensorVar_commit(int i) const {
    return tensorInRange(i, "getTensorVar_commit") ? TensorVar_commit[i - 1] : stresstensor(0.0);
}
stresstensor EPState::getTensorVar_init(int i) const {
    return tensorInRange(i, "getTensorVar_init") ? TensorVar_init[i - 1] : stresstensor(0.0);
}

// The current, committed and initial versions have separate setters, so writing one leaves the
// other two as they were. A refused index returns -1 and stores nothing.
int EPState::setScalarVar(int i, double value) {
    if (!scalarInRange(i, "setScalarVar")) return -1;
    ScalarVar[i - 1] = value;
    return 0;
}
int EPState::setScalarVar_commit(int i, double value) {
    if (!scalarInRange(i, "setScalarVar_commit")) return -1;
    ScalarVar_commit[i - 1] = value;
    return 0;
}
int EPState::setScalarVar_init(int i, double value) {
    if (!scalarInRange(i, "setScalarVar_init")) return -1;
    ScalarVar_init[i - 1] = value;
    return 0;
}
int EPState::setTensorVar(int i, const stresstensor& value) {
    if (!tensorInRange(i, "setTensorVar")) return -1;
    // The deep copy keeps the state unaffected when the caller changes its tensor afterwards.
    TensorVar[i - 1] = value.deep_copy();
    return 0;
}
int EPState::setTensorVar_commit(int i, const stresstensor& value) {
    if (!tensorInRange(i, "setTensorVar_commit")) return -1;
    TensorVar_commit[i - 1] = value.deep_copy();
    return 0;
}
int EPState::setTensorVar_init(int i, const stresstensor& value) {
    if (!tensorInRange(i, "setTensorVar_init")) return -1;
    TensorVar_init[i - 1] = value.deep_copy();
    return 0;
}

// Replaces all active scalars at once, so values must hold at least NScalarVar entries. Null
// returns -1 even when no variable is active.
int EPState::setScalarVar(const double* values) {
    if (!values) {
        std::cerr << "EPState::setScalarVar No scalar vars supplied\n";
        return -1;
    }
    for (int i = 0; i < NScalarVar; ++i) ScalarVar[i] = values[i];
    return 0;
}

int EPState::setTensorVar(const stresstensor* values) {
    if (!values) {
        std::cerr << "EPState::setTensorVar No tensorial vars supplied\n";
        return -1;
    }
    // Reads NTensorVar entries from the caller's array; the committed and initial tensors stay as
    // they are.
    for (int i = 0; i < NTensorVar; ++i) TensorVar[i] = values[i].deep_copy();
    return 0;
}

int EPState::setInit() {
    // revertToStart restores what has an initial version. The elastic and plastic strains and
    // their increments have none there, so they are cleared separately below.
    revertToStart();
    ElasticStrain = PlasticStrain = dElasticStrain = dPlasticStrain = straintensor(0.0);
    ElasticStrain_commit = straintensor(0.0);
    Converged = false;
    return 0;
}

int EPState::commitState() {
    Stress_commit = CurrentStress.deep_copy();
    Strain_commit = CurrentStrain.deep_copy();
    ElasticStrain_commit = ElasticStrain.deep_copy();
    Eep_commit = ZQtensor(Eep.deep_copy());
    // Only active slots are committed, so the counts must be set before the values that are to be
    // kept.
    for (int i = 0; i < NScalarVar; ++i) ScalarVar_commit[i] = ScalarVar[i];
    for (int i = 0; i < NTensorVar; ++i) TensorVar_commit[i] = TensorVar[i].deep_copy();
    return 0;
}

int EPState::revertToLastCommit() {
    setStress(Stress_commit);
    setStrain(Strain_commit);
    setElasticStrain(ElasticStrain_commit);
    setEep(Eep_commit);
    // The committed version is only read here, so reverting twice gives the same state as
    // reverting once.
    for (int i = 0; i < NScalarVar; ++i) ScalarVar[i] = ScalarVar_commit[i];
    for (int i = 0; i < NTensorVar; ++i) TensorVar[i] = TensorVar_commit[i].deep_copy();
    return 0;
}

int EPState::revertToStart() {
    setStress(Stress_init);
    setStrain(Strain_init);
    setEep(Eep_init);
    // The committed version is reset along with the current one; otherwise a later
    // revertToLastCommit would bring back the stress from before the restart.
    Stress_commit = Stress_init.deep_copy();
    Strain_commit = Strain_init.deep_copy();
    Eep_commit = ZQtensor(Eep_init.deep_copy());
    for (int i = 0; i < NScalarVar; ++i) ScalarVar[i] = ScalarVar_commit[i] = ScalarVar_init[i];
    for (int i = 0; i < NTensorVar; ++i) {
        TensorVar[i] = TensorVar_init[i].deep_copy();
        TensorVar_commit[i] = TensorVar_init[i].deep_copy();
    }
    return 0;
}

int EPState::getObjectSize() {
    long entries = 0;
    forEachRecordTensor([&](nDarray& t, const char*) { entries += t.total_number(); });
    // Inactive slots count too, so the number of variables does not matter. With 3x3 tensors and
    // 3x3x3x3 stiffnesses there are 23 * 9 + 3 * 81 = 450 entries, giving 140 + 3600 = 3740.
    return static_cast<int>(140 + 8 * entries);
}

void EPState::Print(std::ostream& s, int) {
    s << "EPState " << getTag() << ": " << NScalarVar << " scalar and " << NTensorVar
      << " tensor variables, integrator " << IntegratorFlag << (Converged ? ", converged" : "") << "\n";
    s << "  stress";
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) s << " " << CurrentStress.cval(i, j);
    s << "\n  strain";
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) s << " " << CurrentStrain.cval(i, j);
    s << "\n  scalars";
    for (int i = 0; i < NScalarVar; ++i) s << " " << ScalarVar[i];
    s << std::endl;
}

// Calls f with each recorded tensor and its name. The order is part of the record's format:
// moving, adding or removing a line makes records written earlier unreadable or puts their values
// into the wrong tensors.
template <class F>
void EPState::forEachRecordTensor(F&& f) {
    f(CurrentStress, "CurrentStress");
    f(CurrentStrain, "CurrentStrain");
    f(ElasticStrain, "ElasticStrain");
    f(PlasticStrain, "PlasticStrain");
    f(dElasticStrain, "dElasticStrain");
    f(dPlasticStrain, "dPlasticStrain");
    f(Stress_commit, "Stress_commit");
    f(Strain_commit, "Strain_commit");
    f(ElasticStrain_commit, "ElasticStrain_commit");
    f(Stress_init, "Stress_init");
    f(Strain_init, "Strain_init");
    f(Eep, "Eep");
    f(Eep_commit, "Eep_commit");
    f(Eep_init, "Eep_init");
    // All slots are visited, not just the active ones, so the layout does not depend on the
    // counts.
    for (int k = 0; k < kSlots; ++k) {
        f(TensorVar[k], "TensorVar");
        f(TensorVar_commit[k], "TensorVar_commit");
        f(TensorVar_init[k], "TensorVar_init");
    }
}

// Serves both directions. Values pass through local variables, and when receiving the members
// change only after everything has been read, so a failure midway leaves the state as it was.
void EPState::record(RecordIO& r) {
    const bool out = r.sending();
    const std::string says =
        out ? "WARNING EPState::sendSelf() -  failed to send " : "WARNING EPState::receiveSelf() -  failed to recv ";
    int tag = getTag(), nScalar = NScalarVar, nTensor = NTensorVar, converged = Converged ? 1 : 0,
        flag = IntegratorFlag;
    r.failingWith(says + "ID\n").ints(tag, nScalar, nTensor, converged, flag);
    if (!r.ok()) return;
    // The counts later bound loops over arrays of four slots, so a received count of 5 would run
    // past their end. They are checked before anything is stored.
    if (!out && (nScalar < 0 || nScalar > kSlots || nTensor < 0 || nTensor > kSlots)) {
        const std::string why = "WARNING EPState::receiveSelf() -  the record's variable counts " +
                                std::to_string(nScalar) + " and " + std::to_string(nTensor) + " are outside 0 to 4\n";
        r.refuse(why.c_str());
        return;
    }
    double scalars[kSlots], committedScalars[kSlots], initialScalars[kSlots];
    std::copy(ScalarVar, ScalarVar + kSlots, scalars);
    std::copy(ScalarVar_commit, ScalarVar_commit + kSlots, committedScalars);
    std::copy(ScalarVar_init, ScalarVar_init + kSlots, initialScalars);
    double voidRatio = e, stateParameter = psi, multiplier = PlasticMultiplier;
    r.failingWith(says + "Vector EPSData\n")
        .doubles(Wrap::no, scalars, committedScalars, initialScalars, voidRatio, stateParameter, multiplier);
    // Each tensor's entries, read into a Vector of its own.
    std::vector<Vector> entries;
    forEachRecordTensor([&](nDarray& t, const char* name) {
        // The length comes from this object's own tensor, and the shape is not sent, so the
        // receiver must already have tensors of the sender's shapes.
        Vector v(static_cast<int>(t.total_number()));
        if (out)
            for (int i = 0; i < v.size(); ++i) v(i) = t.data()[i];
        r.failingWith(says + "nDarray " + name + "\n").vector(v);
        // Kept for the second walk below, which runs only when receiving.
        entries.push_back(v);
    });
    // Up to this point a receiving object is unchanged; from here on nothing can fail in the
    // reading, and the values are taken over.
    if (out || !r.ok()) return;
    setTag(tag);
    NScalarVar = nScalar;
    NTensorVar = nTensor;
    Converged = converged == 1;
    IntegratorFlag = flag;
    std::copy(scalars, scalars + kSlots, ScalarVar);
    std::copy(committedScalars, committedScalars + kSlots, ScalarVar_commit);
    std::copy(initialScalars, initialScalars + kSlots, ScalarVar_init);
    e = voidRatio;
    psi = stateParameter;
    PlasticMultiplier = multiplier;
    std::size_t k = 0;
    forEachRecordTensor([&](nDarray& t, const char*) {
        // The second walk visits the tensors in the same order as the first, so k pairs each one
        // with the vector read for it.
        const Vector& v = entries[k++];
        // A fresh record of the tensor's shape: no other tensor shares it.
        t = nDarray(t.rank(), t.dim(), 0.0);
        // data() gives read-only access; the cast is acceptable here because the storage has just
        // been created for this tensor alone.
        double* values = const_cast<double*>(t.data());
        for (int i = 0; i < v.size(); ++i) values[i] = v(i);
    });
}
