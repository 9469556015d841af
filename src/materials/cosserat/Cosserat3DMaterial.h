#ifndef VESK_MATERIALS_COSSERAT_COSSERAT3DMATERIAL_H
#define VESK_MATERIALS_COSSERAT_COSSERAT3DMATERIAL_H

#include <iosfwd>

#include "materials/Material.h"
#include "tensors/ltensor/LTensor.h"

class Channel;
class FEM_ObjectBroker;

// Interface of the three-dimensional Cosserat (micropolar) materials. A
// material point carries a force strain eps and a twist strain (curvature)
// kappa, and answers a force stress sigma and a couple stress m; all four are
// non-symmetric 3x3 tensors. A general vector holds 18 values: the force part
// at 3i + j, then the twist part at 9 + 3i + j. The 18x18 tangent relates a
// general strain to a general stress and is block diagonal (force, twist).
//
// The brick hands each copy the general strain increment since the last
// commit; the material rebuilds its trial state from its committed state, so
// repeated calls within a step do not add up. Operations a material does not
// provide print "... subclass responsibility" and return -1, null, 0 or an
// all-zero class-wide object; nothing is fatal.
class Cosserat3DMaterial : public Material {
public:
    Cosserat3DMaterial(int tag, int classTag);
    Cosserat3DMaterial();
    ~Cosserat3DMaterial() override = default;

    int getObjectSize() override { return static_cast<int>(sizeof(*this)); }
    void Print(std::ostream& s, int flag = 0) override;

    // Process-wide integration settings of the family. No material of the
    // system reads them; a method outside 0 to 4 is refused (0 returned,
    // nothing changed), otherwise 1.
    static int set_constitutive_integration_method(int method, double f_relative_tol, double stress_relative_tol,
                                                   int n_max_iterations, double allowed_subincrement);
    static int constitutive_integration_method;
    static int n_max_iterations;
    static double f_relative_tol;
    static double stress_relative_tol;
    static double allowed_subincrement;

    virtual double getRho() { return 0.0; }
    virtual double getE() { return 0.0; }
    virtual double getnu() { return 0.0; }
    virtual double getpsi() { return 0.0; }
    virtual int setTrialStrain(const DTensor1& v);
    virtual int setTrialStrain(const DTensor1& v, const DTensor1& r);
    // The general strain increment (18 values) since the last commit; 0, or
    // -1 when the material cannot answer it (the trial state is then not to
    // be used).
    virtual int setTrialStrainIncr(const DTensor1& v);
    virtual int setTrialStrainIncr(const DTensor1& v, const DTensor1& r);
    virtual const DTensor2& getTangent();
    virtual const DTensor2& getInitialTangent() { return getTangent(); }
    virtual const DTensor1& getStress();
    virtual const DTensor1& getStrain();
    virtual const DTensor1& getCommittedStress() { return getStress(); }
    virtual const DTensor1& getCommittedStrain() { return getStrain(); }
    virtual const DTensor2& getForceStress() const = 0;
    virtual const DTensor2& getTwistStress() const = 0;
    virtual const DTensor1& getGeneralStress() = 0;
    virtual const DTensor2& getForceStrain() const = 0;
    virtual const DTensor2& getTwistStrain() const = 0;
    virtual const DTensor2& getPlasticForceStrain() const = 0;
    virtual const DTensor2& getPlasticTwistStrain() const = 0;
    virtual int setTrialStrain(const DTensor2& v);
    virtual int setTrialStrain(const DTensor2& v, const DTensor2& r);
    virtual int setTrialStrainIncr(const DTensor2& v);
    virtual int setTrialStrainIncr(const DTensor2& v, const DTensor2& r);
    virtual const DTensor4& getTangentTensor() = 0;
    virtual const DTensor2& getStressTensor();
    virtual const DTensor2& getStrainTensor();
    virtual const DTensor2& getPlasticStrainTensor();
    virtual void setStressTensor(DTensor2& s);
    virtual int commitState();
    virtual int revertToLastCommit();
    virtual int revertToStart();
    virtual Cosserat3DMaterial* getCopy();
    virtual const char* getType() const;
    virtual int getOrder() const { return 1; }
    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;
    virtual int CheckMesh(std::ostream&) { return 0; }
    virtual void setVolume(double v) { point_volume = v; }
    virtual int getOutputSize() { return 0; }
    virtual void zeroStrain();

    // The two 9x9 blocks of the tangent (force, twist), each flattened
    // (3i + j, 3k + l) row-major, written into the caller's arrays: the
    // element's path to the tangent, with no class-wide object between.
    // The default writes zeros after the getTangent message.
    virtual void tangentBlocks(double (&force)[81], double (&twist)[81]) const;
    // Whether the tangent never changes with the state (none of the family
    // asks its bricks to keep their stiffness).
    bool isLinearElastic() const { return false; }

protected:
    double point_volume = 0.0;

    static const DTensor2 errTensor;
    static const DTensor2 errTensor2;
    static const DTensor2 errstraintensor;
    static const DTensor1 errVector;
};

#endif
