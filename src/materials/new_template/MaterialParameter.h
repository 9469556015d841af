#ifndef VESK_MATERIALS_NEW_TEMPLATE_MATERIALPARAMETER_H
#define VESK_MATERIALS_NEW_TEMPLATE_MATERIALPARAMETER_H

// The numbers of one component-assembled material (NewTemplate3Dep): material
// constants, which never change after construction, and the internal
// variables (scalars and 3x3 tensors), which the integration changes. The
// components hold 1-based indices into it, never numbers of their own.
//
// The store keeps two copies of the internal variables: the current ones,
// which an integration writes, and the committed ones, from which every
// integration starts; commitState and revertToLastCommit of the material move
// values between them. Each Gauss point's material copy owns its store.
//
// A read through a bad index never ends the process: it prints the class's
// message once, reads 0 and marks the store failed; the material then
// reports the update as failed (-1). The commands check every component's
// indices before a material is made, so a run never meets one.

#include <iosfwd>
#include <vector>

#include "materials/elastoplastic/SmallTensors.h"
#include "domain/RecordIO.h"
#include "numerics/MovableObject.h"

class Channel;
class FEM_ObjectBroker;

class MaterialParameter : public Recorded<MaterialParameter, MovableObject> {
public:
    using Tensor2 = elastoplastic::Tensor2;
    static constexpr int classTag = 3201;

    MaterialParameter(const double* constants, int nConstants, const double* scalars, int nScalars,
                      const Tensor2* tensors, int nTensors);
    MaterialParameter(const double* constants, int nConstants, const Tensor2* tensors, int nTensors);
    MaterialParameter() : Recorded(classTag) {}
    MaterialParameter* newObj() const { return new MaterialParameter(*this); }

    int getNum_Material_Constant() const { return static_cast<int>(constants_.size()); }
    int getNum_Internal_Scalar() const { return static_cast<int>(scalars_.size()); }
    int getNum_Internal_Tensor() const { return static_cast<int>(tensors_.size()); }

    // 0-based store index; a bad one reads 0 (a zero tensor) and fails the store.
    double getMaterial_Constant(int i) const;
    double getInternal_Scalar(int i) const;
    const Tensor2& getInternal_Tensor(int i) const;
    // 0, or 1 on a bad index (nothing stored).
    int setMaterial_Constant(int i, double v);
    int setInternal_Scalar(int i, double v);
    int setInternal_Tensor(int i, const Tensor2& t);

    // Committed internal variables.
    void commit();
    void revert();
    double committedScalar(int i) const { return committedScalars_[i]; }
    const Tensor2& committedTensor(int i) const { return committedTensors_[i]; }

    // Whether a read or write went through a bad index since the last clear.
    bool failed() const { return failed_; }
    void clearFailure() const { failed_ = false; }

    // An ID of the counts (constants, scalars, tensors), then one Vector of
    // the constants, the current and committed scalars, and 18 values per
    // tensor (current, then committed); none for an empty store. A record
    // refused or cut short changes nothing.
    void record(RecordIO& r);

private:
    void fail(const char* message) const;

    std::vector<double> constants_;
    std::vector<double> scalars_, committedScalars_;
    std::vector<Tensor2> tensors_, committedTensors_;
    mutable bool failed_ = false;
};

#endif
