#ifndef VESK_MATERIALS_ELASTOPLASTIC_SANISAND2004INDEPENDENT_H
#define VESK_MATERIALS_ELASTOPLASTIC_SANISAND2004INDEPENDENT_H

// The SANISAND 2004 bounding-surface sand model as one material: critical
// state, bounding and dilatancy surfaces that follow the state parameter
// psi = e - e_c(p), a back-stress ratio alpha driven towards the bounding
// surface with the memory of the last load reversal alpha_in, a fabric tensor
// z that dilation builds and that enhances the next contraction, and the void
// ratio e, which follows the whole volumetric strain (equations in
// Sanisand2004Surfaces.h).
//
// A strain increment is integrated from the committed state by the
// return-mapping engine with the method of the material's integration
// settings:
//   1 Forward_Euler: one explicit step from the yield crossing, the rates
//     evaluated at the elastic predictor;
//   2 Backward_Euler: Newton on stress, fabric and back-stress ratio (27
//     unknowns) with the multiplier eliminated, consistent tangent;
//   4 Forward_Euler_Subincrement: n_max_iterations equal sub-steps of method
//     1, each accepted when its yield value stays within bounds; a predictor
//     below the cut-off pressure resets the point to 10 p_cut with no fabric
//     and no back-stress ratio; a rejected attempt is retried with ten times
//     as many sub-steps, at most four attempts in all.
// Any other method is refused. A step that cannot be integrated returns -1
// with the trial state at the committed state.

#include <iosfwd>

#include "materials/elastoplastic/ReturnMapping.h"
#include "materials/elastoplastic/Sanisand2004Surfaces.h"
#include "materials/nd/NDMaterialLT.h"

class SANISAND2004Independent : public NDMaterialLT {
public:
    using Tensor2 = elastoplastic::Tensor2;
    using Tensor4 = elastoplastic::Tensor4;
    static const int classTag;

    // Me is the extension ratio c Mc; the initial stress is -p0 delta, the
    // initial void ratio e0, alpha = z = 0.
    SANISAND2004Independent(int tag, double rho, double p0, double G0, double Pat, double nu, double h0, double ch,
                            double Me, double Mc, double ec_ref, double lambda_c, double xi, double nb, double A0,
                            double cz, double z_max, double nd, double m, double e0, double p_cut,
                            const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    SANISAND2004Independent();

    int setTrialStrain(const DTensor2& strain) override;
    int setTrialStrainIncr(const DTensor2& strainIncrement) override;
    const DTensor2& getStressTensor() const override { return TrialStress; }
    const DTensor2& getStrainTensor() const override { return TrialStrain; }
    const DTensor2& getPlasticStrainTensor() const override { return TrialPlastic_Strain; }
    const DTensor4& getTangentTensor() const override { return Stiffness; }
    // This model computes no energies: the three increments are 0.
    double getEnergyDensity_SE_Incr() const override { return 0.0; }
    int commitState() override;
    int revertToLastCommit() override;
    // Back to the state after construction.
    int revertToStart() override;
    NDMaterialLT* getCopy() const override;
    double getRho() const override { return rho; }
    void zeroStrain() override;
    // Imposes a stress; the internal variables and the tangent stay.
    void setStressTensor(const DTensor2& stress) override;
    int internalVariableCount() const override { return 4; }
    InternalVariableView internalVariable(int index) const override;
    int getObjectSize() override { return static_cast<int>(sizeof(*this)); }
    void Print(std::ostream& s, int flag = 0) override;

    // Restart record: one Vector of 82 doubles (tag, the twenty constants,
    // committed stress, strain, plastic strain, alpha and z, k, the five
    // method settings, committed e and alpha_in). The settings travel for the
    // layout only: reading the record leaves every material's settings as
    // they are.
    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;

    // ---- The model's equations at the trial state, for tests.
    const elastoplastic::sanisand2004::Constants& constants() const { return c; }
    const elastoplastic::sanisand2004::State& trialState() const { return trial; }
    const elastoplastic::sanisand2004::State& committedState() const { return committed; }
    // Replaces the trial internal variables (tests set up a state with it).
    void setTrialState(const elastoplastic::sanisand2004::State& s) { trial = s; }
    elastoplastic::sanisand2004::Point evaluate(const Tensor2& sigma, bool derivatives = false) const;
    void et(const Tensor2& sigma, Tensor4& E) const;
    double yf(const Tensor2& sigma) const;
    // The void-ratio change of a strain increment: (1 + e_committed) tr(d).
    double e_getIncrement(const Tensor2& d) const;
    const elastoplastic::IntegrationReport& lastIntegration() const { return report; }

    // The engine's view of the model: the unknowns after the stress are z,
    // then alpha (18 values); the void ratio and alpha_in of `state` are held.
    struct Model {
        static constexpr int NQ = 18;
        static constexpr bool implicitCapable = true;
        const elastoplastic::sanisand2004::Constants& c;
        elastoplastic::sanisand2004::State& state;
        const elastoplastic::sanisand2004::State& base;
        bool& reversal;
        // The last evaluation of the equations, reused while the stress and
        // the state it was made at stay the same (the engine asks for the
        // flow, the rates and their derivatives at one iterate in turn).
        const elastoplastic::sanisand2004::Point& at(const Tensor2& sigma, bool derivatives) const;
        mutable elastoplastic::sanisand2004::Point cache{};
        mutable Tensor2 cacheSigma{};
        mutable elastoplastic::sanisand2004::State cacheState{};
        mutable int cached = 0;  // 0 none, 1 values, 2 values and derivatives

        void elasticStiffness(const Tensor2& sigma, Tensor4& E) const;
        double yieldValue(const Tensor2& sigma) const;
        void yieldGradient(const Tensor2& sigma, Tensor2& n, elastoplastic::Vec<NQ>& nq) const;
        void flowDirection(const Tensor2& sigma, Tensor2& m) const;
        void flowDerivatives(const Tensor2& sigma, Tensor4& dm_dsigma, elastoplastic::Mat<9, NQ>& dm_dq) const;
        void hardeningRates(const Tensor2& m, const Tensor2& sigma, elastoplastic::Vec<NQ>& h) const;
        void hardeningJacobian(const Tensor2& m, const Tensor4& dm_dsigma, const elastoplastic::Mat<9, NQ>& dm_dq,
                               const Tensor2& sigma, elastoplastic::Mat<NQ, 9>& dh_dsigma,
                               elastoplastic::Mat<NQ, NQ>& dh_dq) const;
        void evolve(double dLambda, const Tensor2& depsilon, const Tensor2& m, const Tensor2& sigma);
        void internalValues(elastoplastic::Vec<NQ>& q) const;
        void setInternalValues(const elastoplastic::Vec<NQ>& q);
        void symmetrise(elastoplastic::Vec<NQ>& q) const;
        void resetInternalToCommitted();
        // d(E(sigma):m)/dsigma at fixed m: the moduli grow with sqrt(p) above p_cut.
        void elasticStiffnessDerivative(const Tensor2& sigma, const Tensor2& m, Tensor4& D) const;
    };

    // The policy of this model's integrations.
    static const elastoplastic::ReturnMappingPolicy& integrationPolicy();

private:
    int integrate(int method, const Tensor2& d);
    int subIncrements(const Tensor2& d, int n);
    void restoreTrialFromCommitted();
    void setInitialState();

    double rho = 0.0, p0 = 0.0, e0 = 0.0;
    elastoplastic::sanisand2004::Constants c;
    // Trial and committed internal variables.
    elastoplastic::sanisand2004::State trial, committed;
    Tensor2 CommitStress, CommitStrain, CommitPlastic_Strain;
    DTensor2 TrialStrain{3, 3, 0.0};
    DTensor2 TrialStress{3, 3, 0.0};
    DTensor2 TrialPlastic_Strain{3, 3, 0.0};
    DTensor4 Stiffness{3, 3, 3, 3, 0.0};
    elastoplastic::IntegrationReport report;
};

#endif
