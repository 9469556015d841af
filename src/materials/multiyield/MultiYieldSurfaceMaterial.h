#ifndef VESK_MATERIALS_MULTIYIELD_MULTIYIELDSURFACEMATERIAL_H
#define VESK_MATERIALS_MULTIYIELD_MULTIYIELDSURFACEMATERIAL_H

// Nested yield surfaces with kinematic hardening for the cyclic response of
// soil: surfaces 1 (innermost) to TNYS (outermost, the failure surface), each
// with a size, a hardening parameter and a centre (back stress) that moves;
// number 0 stands for the elastic state, and every per-surface list holds
// TNYS + 1 entries (entry 0: the size of surface 1 and the elastic shear
// modulus). The shear response so follows a piecewise-linear backbone, and
// unloading and reloading follow it scaled by two about the reversal point
// (Masing's rule).
//
// This base owns the state and the integration of a strain increment through
// the nest; a subclass gives the surfaces their shape through the hooks
// below (yield function, its gradients, the flow direction, the elastic
// moduli and the scale of the back stress: 1 for surfaces in stress units,
// the mean pressure for surfaces whose centres are stress ratios).
//
// Integration of an increment, always from the committed state (stress,
// plastic strain, back stresses and active surface): an elastic predictor;
// when it lies outside surface 1, corrections on the active surface (at most
// twenty), each followed by the translation of that surface along the way to
// the conjugate point that the first correction found on the next surface
// (the one the denominator counts); while the corrected stress lies
// outside the next surface, the flow is handed over to it, which becomes
// active; at the end the inner surfaces are realigned so that they touch the
// active one at the stress. A surface that needs more than twenty corrections, or a hand-over
// that takes the stress out of the surfaces' domain, makes the increment
// start again in ten sub-steps (each from where the previous one ended); a
// failure inside that retry (reported with its strain increment and the state
// it started from), a zero denominator, a zero gradient, a
// mean pressure of zero where the back stresses are ratios, or a yield
// tolerance that is not positive makes the increment fail: setTrialStrainIncr
// prints why and returns -1, and the trial state is the committed one.
//
// The tolerance of the yield-function tests is the integration settings'
// f_relative_tol (relative to the predictor's yield value; 100 times it is the
// absolute one), but not below tol times the stress. The tangent handed out
// is the elastic stiffness at the last stress where the integration
// refreshed the moduli; each object holds its own. No allocation happens in an update: the per-surface lists are sized
// when the object is made (or read from a restart record).

#include <algorithm>
#include <iosfwd>
#include <memory>
#include <vector>

#include "domain/RecordIO.h"
#include "materials/elastoplastic/SmallTensors.h"
#include "materials/nd/NDMaterialLT.h"

class MultiYieldSurfaceMaterial : public Recorded<MultiYieldSurfaceMaterial, NDMaterialLT> {
public:
    using Tensor2 = elastoplastic::Tensor2;
    using Tensor4 = elastoplastic::Tensor4;

    // The corrections on one surface before the increment is retried, and the
    // sub-steps of the retry.
    static constexpr int kMaxCorrections = 20;
    static constexpr int kRetrySubsteps = 10;
    // The largest surface count a restart record may hold.
    static constexpr int kMaxSurfaces = 100000;

    // The surfaces' sizes and hardening parameters: a list of TNYS values is
    // completed at its front (sizes: the first size again; hardening: the
    // elastic shear modulus E / (2 (1 + v))); a list of TNYS + 1 values is
    // taken as it is (longer lists: their first TNYS + 1 values).
    MultiYieldSurfaceMaterial(int tag, int classTag, double E, double v, double rho, int TNYS,
                              const std::vector<double>& radii, const std::vector<double>& hardening,
                              const IntegrationSettings& settings);
    // An empty material for a restart record.
    explicit MultiYieldSurfaceMaterial(int classTag);

    // ------------------------------------------------------------ NDMaterialLT
    int setTrialStrainIncr(const DTensor2& strainIncrement) override;
    int setTrialStrain(const DTensor2& strain) override;
    const DTensor2& getStressTensor() const override { return stressOut; }
    const DTensor2& getStrainTensor() const override { return strainOut; }
    const DTensor2& getPlasticStrainTensor() const override { return plasticStrainOut; }
    const DTensor4& getTangentTensor() const override { return tangentOut; }
    double getEnergyDensity_SE_Incr() const override { return 0.0; }
    int commitState() override;
    int revertToLastCommit() override;
    // Back to the state the constructor gives (the subclass's initial stress
    // and the moduli there).
    int revertToStart() override;
    double getRho() const override { return rho; }
    // Clears the strains and plastic strains of every level; stresses, back
    // stresses and active surfaces stay.
    void zeroStrain() override;
    // Imposes a stress on the committed and trial levels. A stress beyond
    // surface 1 of concentric surfaces (a material no loading has moved)
    // takes the surfaces where a loading from their centre along one
    // direction to it leaves them: the outermost surface m it lies beyond
    // translated along that direction until the stress lies on it, the
    // surfaces inside m touching it at the stress with the same normal, m
    // active, the outer ones in place. A zero strain step then holds the
    // stress, and the next steps load on surface m or unload from it
    // elastically, as after the loading itself.
    void setStressTensor(const DTensor2& stress) override;
    // Why a start stress is no state of the material: outside the outermost
    // surface (the material's strength), where the surfaces are not defined
    // (below a cone's apex), or beyond surface 1 of surfaces that a loading
    // has moved apart (no placement is known there: the surface it lies
    // beyond is named). Empty where setStressTensor makes a state of it.
    std::string startOutsideSurface(const DTensor2& stress) const override;
    const char* getType() const override { return getClassType(); }
    int getObjectSize() override;
    // The restart record: an ID (the tag); a Vector of six (committed active
    // surface, E, v, rho, TNYS, E0); a Vector of 2 TNYS + 2 (the sizes, then
    // the hardening parameters); the committed stress, strain and plastic
    // strain and the TNYS + 1 committed back stresses, each a 3x3 Matrix
    // whose storage holds the tensor's nine values in their own order; then
    // what the subclass adds. Reading it restores the constants and the
    // committed level, starts the trial level from it and takes the moduli
    // of the committed stress; a record cut short changes nothing.
    void record(RecordIO& r);

    // ------------------------------------------------------------ the family
    virtual const char* getClassType() const = 0;
    double getE() const { return E; }
    double getv() const { return v; }
    double getE0() const { return E0; }
    double getNumActiveYS() const { return trial.nActive; }
    double getTNYS() const { return TNYS; }
    const std::vector<double>& getYieldSize() const { return yield_size; }
    const std::vector<double>& getHardPara() const { return hard_para; }
    // Back stress of surface i (0 to TNYS) at the trial and committed levels.
    const Tensor2& backStress(int i) const { return trial.alpha[i]; }
    const Tensor2& committedBackStress(int i) const { return committed.alpha[i]; }
    const Tensor2& trialStress() const { return trial.stress; }
    const Tensor2& committedStress() const { return committed.stress; }

    // ------------------------------------------------------------ surface hooks
    // The yield function of a surface of size `size` centred by `alpha`:
    // negative inside, zero on it, positive outside, in stress units.
    virtual double yield_surface_val(const Tensor2& sigma, const Tensor2& alpha, double size) const = 0;
    // Its gradients with respect to the stress and the back stress, for
    // surface N (1 to TNYS) with its trial back stress.
    virtual Tensor2 df_dsigma(int N, const Tensor2& sigma) const = 0;
    virtual Tensor2 df_dalpha(int N, const Tensor2& sigma) const = 0;
    // Both gradients at once (a subclass whose two share their work
    // overrides it).
    virtual void gradients(int N, const Tensor2& sigma, Tensor2& n, Tensor2& xi) const {
        n = df_dsigma(N, sigma);
        xi = df_dalpha(N, sigma);
    }
    // The plastic flow direction for the gradient n of surface N.
    virtual Tensor2 plastic_flow_direct(const Tensor2& n, const Tensor2& sigma, int N) const = 0;
    // Refreshes E (and the elastic stiffness) for surface N at sigma.
    virtual void update_modulus(int N, const Tensor2& sigma) = 0;
    // What the back stresses are multiplied by to be stresses: 1, or the mean
    // pressure (refused where it is zero).
    virtual double backStressScale(const Tensor2& sigma) const = 0;
    // Whether a stress lies where the surfaces are defined (a cone: above
    // its apex).
    virtual bool insideDomain(const Tensor2&) const { return true; }
    // Why a start stress outside the surfaces' domain is none of the
    // material's states (the words after "lies outside the yield surface of
    // material N: "), or empty where it still is one (a cone's apex itself).
    virtual std::string startOutsideDomain(const Tensor2&) const { return {}; }
    // Whether update_modulus depends on the stress (then the corrections on a
    // surface take the moduli where the elastic path enters it).
    virtual bool modulusFollowsStress() const = 0;
    // Whether the back stresses are stresses (backStressScale is 1): then
    // the corrections on a surface move it along the way to the conjugate
    // point that the first of them found. Surfaces whose centres are stress
    // ratios take that way anew at each corrected stress, whose mean pressure
    // scales them.
    virtual bool backStressesAreStresses() const { return false; }

    // The direction in which the back stress of surface N moves per unit
    // multiplier: towards the conjugate point of the stress on surface N + 1,
    // scaled so that the hardening modulus -df_dalpha : alpha_bar is the
    // surface's hardening parameter; on the outermost surface along the
    // deviatoric part of its normal.
    Tensor2 alpha_bar(int N, const Tensor2& sigma) const {
        return alpha_bar(N, sigma, df_dsigma(std::min(N, TNYS), sigma));
    }
    // The same with the gradient n = df_dsigma(N, sigma) already at hand.
    Tensor2 alpha_bar(int N, const Tensor2& sigma, const Tensor2& n) const;
    // Moves surfaces 0 to N - 1 so that each touches surface N at sigma with
    // the same normal.
    virtual void update_inner_yield_surfaces(int N, const Tensor2& sigma);

    // Ee : x with this object's current moduli.
    Tensor2 elasticTimes(const Tensor2& x) const;
    double shearModulus() const { return mu; }
    double lameLambda() const { return lambda; }
    // I1, J2 and J3 of a stress (the invariants of its deviator).
    static void calc_I1J2J3(const Tensor2& sigma, double& I1, double& J2, double& J3);

protected:
    // One level of the state.
    struct Level {
        Tensor2 stress, strain, plasticStrain;
        std::vector<Tensor2> alpha;  // TNYS + 1 back stresses
        int nActive = 0;
    };

    // Sets E and the Lame constants from it and v.
    void setModulus(double youngsModulus);
    // A hook or a step found the increment cannot be integrated: says why on
    // the error stream (with the class and the surface) and marks the
    // integration failed.
    void refuse(const char* why, int N) const;
    // Whether a hook has refused since the increment began.
    bool refused() const { return failed; }
    // The subclass's initial stress (zero, or an isotropic pressure), which
    // revertToStart returns to.
    virtual Tensor2 initialStress() const { return Tensor2{}; }
    // The subclass's items of the restart record, after the base's: when
    // receiving, read into locals that it takes only if r is still ok after
    // them (they are the record's last items).
    virtual void recordParameters(RecordIO&) {}
    // Puts every level to the initial state: the initial stress, zero strains
    // and back stresses, surface 0, the moduli there.
    void startState();
    // Writes the trial level into the tensors the accessors hand out.
    void publishTrial();

    // Constants.
    double E = 0.0;   // current Young's modulus
    double v = 0.0;
    double rho = 0.0;
    int TNYS = 0;
    std::vector<double> yield_size;  // TNYS + 1
    std::vector<double> hard_para;   // TNYS + 1
    double E0 = 0.0;  // Young's modulus given to the constructor

    Level trial, committed, saved;

private:
    enum class Outcome { Done, Retry, Failed };
    struct Substep;

    int integrate(const Tensor2& strainIncrement);
    // The outermost surface (1 to TNYS) that sigma lies beyond, by more than
    // the round-off of a stress on it, where the trial surfaces stand; 0
    // inside surface 1.
    int surfaceBeyond(const Tensor2& sigma) const;
    // Whether the trial surfaces share one centre (as made, or back at the
    // start).
    bool concentric() const;
    int integrateSubsteps(const Tensor2& strainIncrement, int n, double tol);
    Outcome substep(const Tensor2& d, double tol);
    Outcome correctOnSurface(Substep& s);
    bool handOver(Substep& s, double fNext);
    // Prints, for an increment that could not be integrated, the sub-step's
    // strain increment and the state it started from (stress, active
    // surface, back stresses of the surfaces up to the next one).
    void reportUnintegrated(const Tensor2& increment) const;
    static void copyLevel(const Level& from, Level& to);
    void sizeLevels();

    double lambda = 0.0, mu = 0.0;
    mutable bool failed = false;
    DTensor2 stressOut{3, 3, 0.0};
    DTensor2 strainOut{3, 3, 0.0};
    DTensor2 plasticStrainOut{3, 3, 0.0};
    DTensor4 tangentOut{3, 3, 3, 3, 0.0};
};

#endif
