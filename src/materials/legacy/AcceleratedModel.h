#ifndef VESK_MATERIALS_LEGACY_ACCELERATEDMODEL_H
#define VESK_MATERIALS_LEGACY_ACCELERATEDMODEL_H

// The frame of the hand-coded elastoplastic models on the older tensors: the
// von Mises, Drucker-Prager and Cam-Clay models integrate one strain
// increment in one explicit step (elastic predictor, Brent's search for the
// crossing of the yield surface, one plastic correction from the crossing
// with a multiplier never below zero, no return to the surface) and the
// Pisano model in one plastic step of its own.
//
// Every increment is measured from the committed state, and the internal
// variables (hardened radius or slope, back stress, preconsolidation
// pressure, the Pisano loading history) have a committed copy, and so has
// the tangent: repeated trial strains within one step give the result of one
// call, and commit, revert and revertToStart cover stresses, strains,
// internal variables and the tangent (a revert gives back the tangent of the
// last commit, not a failed trial's).
// An increment that cannot be integrated returns -1 and leaves the trial
// state at the committed one. Stresses are positive in tension.

#include <iosfwd>

#include "materials/elastoplastic/SmallTensors.h"
#include "materials/nd/NDMaterial.h"

class AcceleratedModelBase : public NDMaterial {
public:
    using Tensor2 = elastoplastic::Tensor2;
    using Tensor4 = elastoplastic::Tensor4;

    // The constants of the crossing search and the elastic test.
    struct Search {
        int maxRootIterations = 0;
        double rootTolerance = 0.0;
        double yieldTolerance = 0.0;
    };

    int setTrialStrain(const ZQtensor& strain) override;
    int setTrialStrainIncr(const ZQtensor& increment) override;
    const ZQtensor& getTangentTensor() override { return tangentT; }
    const stresstensor& getStressTensor() override { return stressT; }
    const straintensor& getStrainTensor() override { return strainT; }
    const straintensor& getPlasticStrainTensor() override { return plasticT; }

    int commitState() override;
    int revertToLastCommit() override;
    // Back to the state of construction: the initial stress, zero strains,
    // the initial internal variables and the elastic tangent.
    int revertToStart() override;

    using NDMaterial::getCopy;
    // A copy for "ThreeDimensional"; for any other kind the message and null.
    NDMaterial* getCopy(const char* kind) override;
    int getCopyOrder(const char* kind) const override;
    const char* getType() const override { return "ThreeDimensional"; }
    int getOrder() const override { return 6; }

    double getRho() const override { return rho; }
    double getv() const { return v; }
    double getInitialConfiningStress() const { return p0; }
    const Search& search() const { return searchConstants; }

    // The models keep no restart record: both say so and return -1.
    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;
    void Print(std::ostream& s, int flag = 0) override;

    // The state as plain tensors, for tests and drivers.
    const Tensor2& trialStress() const { return sigT; }
    const Tensor2& trialPlasticStrain() const { return epT; }
    const Tensor4& trialTangent() const { return tangent; }

protected:
    // initialStress: the state the material starts from and returns to.
    AcceleratedModelBase(int tag, int classTag, double E, double v, double rho, double p0,
                         const Tensor2& initialStress, const Search& search);

    // Integrates d from the committed state into the trial fields (sigT, epT,
    // tangent and the internal variables); 0, or -1 with the trial state left
    // at the committed one.
    virtual int integrate(const Tensor2& d) = 0;
    virtual void commitInternal() = 0;
    virtual void revertInternal() = 0;
    virtual void startInternal() = 0;
    // The elastic tangent at the start state.
    virtual Tensor4 initialTangent() const = 0;
    // The beginning of getCopy's message for a kind it does not give.
    virtual const char* copyMessage() const = 0;
    virtual const char* className() const = 0;

    double E, v, rho, p0;
    Search searchConstants;
    Tensor2 sigStart;
    Tensor2 sigC, epsC, epC;
    Tensor2 sigT, epsT, epT;
    Tensor4 tangent;
    // The tangent of the last commit.
    Tensor4 committedTangent;

private:
    // The older tensors the interface hands out, each with storage of its own.
    void publish();

    stresstensor stressT{0.0};
    straintensor strainT{0.0};
    straintensor plasticT{0.0};
    ZQtensor tangentT{4, def_dim_4, 0.0};
};

namespace legacy {
// The elastic stiffness of the constant-modulus models.
elastoplastic::Tensor4 isotropicElasticity(double E, double v);
elastoplastic::Tensor2 hydrostatic(double value);
elastoplastic::Tensor2 toTensor2(const nDarray& t);
}  // namespace legacy

#endif
