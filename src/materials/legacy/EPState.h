#ifndef VESK_MATERIALS_LEGACY_EPSTATE_H
#define VESK_MATERIALS_LEGACY_EPSTATE_H

// The state of one point of the template elastoplastic material: stress,
// total, elastic and plastic strain with their last increments, the
// elastoplastic tangent, up to four scalar and four tensor internal
// variables, each as a trial, a committed and an initial value, and the
// flags the integrations read and write. Indexed accessors count from 1; an
// index outside the variables in use is refused with a message (0.0 or a
// zero tensor from a getter, -1 from a setter). The restart record carries
// every tensor as a Vector, so it is complete on every channel.

#include <iosfwd>

#include "domain/RecordIO.h"
#include "numerics/MovableObject.h"
#include "numerics/TaggedObject.h"
#include "tensors/nDarray/straint.h"
#include "tensors/nDarray/stresst.h"

class Channel;
class FEM_ObjectBroker;

class EPState : public TaggedObject, public Recorded<EPState, MovableObject> {
public:
    static constexpr int classTag = 8014;
    static constexpr int kSlots = 4;

    EPState();
    EPState(const stresstensor& stress, const straintensor& strain, const straintensor& elasticStrain,
            const straintensor& plasticStrain, const straintensor& dElasticStrain,
            const straintensor& dPlasticStrain, int nScalar, const double* scalars, int nTensor,
            const stresstensor* tensors, const ZQtensor& Eep, const stresstensor& stressCommit,
            const straintensor& strainCommit, const straintensor& elasticStrainCommit, const double* scalarsCommit,
            const stresstensor* tensorsCommit, const ZQtensor& EepCommit, const stresstensor& stressInit,
            const straintensor& strainInit, const double* scalarsInit, const stresstensor* tensorsInit,
            const ZQtensor& EepInit, bool converged, double e, double psi, int integratorFlag, int tag);
    EPState(const stresstensor& stress, const straintensor& strain, const straintensor& elasticStrain,
            const straintensor& plasticStrain, int nScalar, const double* scalars, int nTensor,
            const stresstensor* tensors, double e, double psi, int integratorFlag, int tag);
    EPState(int nScalar, const double* scalars, int nTensor, const stresstensor* tensors, int tag);
    EPState(const EPState& other);
    EPState& operator=(const EPState& other);
    ~EPState() override = default;

    // A heap copy with tag 0, owned by the caller.
    EPState* newObj() const;

    stresstensor getStress() const { return CurrentStress; }
    stresstensor getIterativeStress() const { return IterativeStress; }
    straintensor getStrain() const { return CurrentStrain; }
    straintensor getElasticStrain() const { return ElasticStrain; }
    straintensor getPlasticStrain() const { return PlasticStrain; }
    straintensor getdElasticStrain() const { return dElasticStrain; }
    straintensor getdPlasticStrain() const { return dPlasticStrain; }
    ZQtensor getEep() const { return Eep; }
    stresstensor getStress_commit() const { return Stress_commit; }
    straintensor getStrain_commit() const { return Strain_commit; }
    straintensor getElasticStrain_commit() const { return ElasticStrain_commit; }
    ZQtensor getEep_commit() const { return Eep_commit; }
    stresstensor getStress_init() const { return Stress_init; }
    straintensor getStrain_init() const { return Strain_init; }
    ZQtensor getEep_init() const { return Eep_init; }
    int getNScalarVar() const { return NScalarVar; }
    int getNTensorVar() const { return NTensorVar; }
    bool getConverged() const { return Converged; }
    double gete() const { return e; }
    double getpsi() const { return psi; }
    int getIntegratorFlag() const { return IntegratorFlag; }

    // Every setter stores its own copy of the values.
    void setStress(const stresstensor& t) { CurrentStress = t.deep_copy(); }
    void setIterativeStress(const stresstensor& t) { IterativeStress = t.deep_copy(); }
    void setStrain(const straintensor& t) { CurrentStrain = t.deep_copy(); }
    void setElasticStrain(const straintensor& t) { ElasticStrain = t.deep_copy(); }
    void setPlasticStrain(const straintensor& t) { PlasticStrain = t.deep_copy(); }
    void setdElasticStrain(const straintensor& t) { dElasticStrain = t.deep_copy(); }
    void setdPlasticStrain(const straintensor& t) { dPlasticStrain = t.deep_copy(); }
    void setEep(const ZQtensor& t) { Eep = ZQtensor(t.deep_copy()); }
    void setStress_commit(const stresstensor& t) { Stress_commit = t.deep_copy(); }
    void setStrain_commit(const straintensor& t) { Strain_commit = t.deep_copy(); }
    void setStress_init(const stresstensor& t) { Stress_init = t.deep_copy(); }
    void setStrain_init(const straintensor& t) { Strain_init = t.deep_copy(); }
    // Counts above 4 are refused (-1).
    int setNScalarVar(int n);
    int setNTensorVar(int n);
    void setConverged(bool b) { Converged = b; }
    void sete(double value) { e = value; }
    void setpsi(double value) { psi = value; }

    double getScalarVar(int i) const;
    double getScalarVar_commit(int i) const;
    double getScalarVar_init(int i) const;
    stresstensor getTensorVar(int i) const;
    stresstensor getTensorVar_commit(int i) const;
    stresstensor getTensorVar_init(int i) const;
    int setScalarVar(int i, double value);
    int setScalarVar_commit(int i, double value);
    int setScalarVar_init(int i, double value);
    int setTensorVar(int i, const stresstensor& value);
    int setTensorVar_commit(int i, const stresstensor& value);
    int setTensorVar_init(int i, const stresstensor& value);
    double* getScalarVar() { return ScalarVar; }
    double* getScalarVar_commit() { return ScalarVar_commit; }
    double* getScalarVar_init() { return ScalarVar_init; }
    stresstensor* getTensorVar() { return TensorVar; }
    stresstensor* getTensorVar_commit() { return TensorVar_commit; }
    stresstensor* getTensorVar_init() { return TensorVar_init; }
    // The first NScalarVar (NTensorVar) values; a null array is refused (-1).
    int setScalarVar(const double* values);
    int setTensorVar(const stresstensor* values);

    int setInit();
    int commitState();
    int revertToLastCommit();
    int revertToStart();

    // The multiplier of the last explicit step, from which the implicit one starts.
    double PlasticMultiplier = 0.0;

    int getObjectSize();
    void print() {}
    void Print(std::ostream& s, int flag = 0) override;
    // Restart record: an ID (tag, counts, Converged, IntegratorFlag), the
    // Vector "EPSData" (the twelve scalar slots, e, psi, the multiplier), then
    // the 26 tensors, each a Vector of its entries. A record refused or cut
    // short changes nothing.
    void record(RecordIO& r);

private:
    void zeroAll();
    bool scalarInRange(int i, const char* operation) const;
    bool tensorInRange(int i, const char* operation) const;
    // The record's tensors in their restart order, with their names.
    template <class F>
    void forEachRecordTensor(F&& f);

    stresstensor CurrentStress{0.0};
    straintensor CurrentStrain{0.0};
    stresstensor IterativeStress{0.0};
    straintensor ElasticStrain{0.0};
    straintensor PlasticStrain{0.0};
    straintensor dElasticStrain{0.0};
    straintensor dPlasticStrain{0.0};
    ZQtensor Eep{4, def_dim_4, 0.0};
    int NScalarVar = kSlots;
    int NTensorVar = kSlots;
    double ScalarVar[kSlots] = {};
    stresstensor TensorVar[kSlots];
    stresstensor Stress_commit{0.0};
    straintensor Strain_commit{0.0};
    straintensor ElasticStrain_commit{0.0};
    double ScalarVar_commit[kSlots] = {};
    stresstensor TensorVar_commit[kSlots];
    ZQtensor Eep_commit{4, def_dim_4, 0.0};
    stresstensor Stress_init{0.0};
    straintensor Strain_init{0.0};
    double ScalarVar_init[kSlots] = {};
    stresstensor TensorVar_init[kSlots];
    ZQtensor Eep_init{4, def_dim_4, 0.0};
    bool Converged = false;
    int IntegratorFlag = 0;
    double e = 0.85;
    double psi = 0.05;
};

#endif
