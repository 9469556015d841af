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

#include "materials/elastoplastic/NDLaw.h"
#include "materials/elastoplastic/ReturnMapping.h"
#include "materials/elastoplastic/Sanisand2004Surfaces.h"

namespace elastoplastic::sanisand2004 {
// The whole state of a material point: stress, strain and plastic strain
// with the variables the equations read.
struct PointState : State {
    Tensor2 stress, strain, plastic;
};
}  // namespace elastoplastic::sanisand2004

class SANISAND2004Independent : public NDLaw<SANISAND2004Independent, elastoplastic::sanisand2004::PointState> {
public:
    static const int classTag;

    // Me is the extension ratio c Mc; the initial stress is -p0 delta, the
    // initial void ratio e0, alpha = z = 0.
    SANISAND2004Independent(int tag, double rho, double p0, double G0, double Pat, double nu, double h0, double ch,
                            double Me, double Mc, double ec_ref, double lambda_c, double xi, double nb, double A0,
                            double cz, double z_max, double nd, double m, double e0, double p_cut,
                            const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    SANISAND2004Independent();

    int setTrialStrainIncr(const DTensor2& strainIncrement) override;
    // Forward_Euler, Backward_Euler and Forward_Euler_Subincrement.
    unsigned integrationMethods() const override { return 0b10110; }
    // Back to the state after construction.
    int revertToStart() override;
    NDMaterialLT* getCopy() const override;
    int internalVariableCount() const override { return 4; }
    InternalVariableView internalVariable(int index) const override;
    void Print(std::ostream& s, int flag = 0) override;

    // Restart record: one Vector of 163 doubles (tag, the twenty constants,
    // committed stress, strain, plastic strain, alpha and z, k, the five
    // method settings, committed e and alpha_in, then the tangent row by
    // row). The settings travel for the layout only: reading the record
    // leaves every material's settings as they are. A record written before
    // the tangent was kept, or while a trial state is pending, holds the
    // first 82 values alone: the tangent comes back elastic at the committed
    // state. Read into a copy, which the material takes once it is read
    // whole.
    static constexpr bool readsIntoCopy = true;
    void record(RecordIO& r);
    void afterReceive();
    void afterStressSet();
    void afterCommit();
    // Judged by the yield cone |s - p alpha| - sqrt(2/3) m p the integration
    // evaluates, at the trial back-stress ratio.
    std::string startOutsideSurface(const DTensor2& stress) const override;
    static constexpr const char* sendFailure = "SANISAND2004Independent::sendSelf() - Failed sending vec_data\n";
    static constexpr const char* receiveFailure =
        "SANISAND2004Independent::receiveSelf() - Failed receiving vec_data\n";

    // ---- The model's equations at the trial state, for tests.
    const elastoplastic::sanisand2004::Constants& constants() const { return c; }
    const elastoplastic::sanisand2004::State& trialState() const { return trial; }
    const elastoplastic::sanisand2004::State& committedState() const { return committed; }
    // Replaces the trial internal variables (tests set up a state with it).
    void setTrialState(const elastoplastic::sanisand2004::State& s) {
        static_cast<elastoplastic::sanisand2004::State&>(trial) = s;
    }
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
    void sayWhyNotIntegrated(double pEnd);
    void noteExplicitStep(double strain, double steps) const;
    void restoreTrialFromCommitted();
    void setInitialState();
    // The elastic stiffness at the committed state as the tangent, and as
    // the committed one.
    void committedElasticTangent(const Tensor2& sigma);
    // The elastic stiffness at the committed state as the trial's tangent,
    // after a failed integration.
    void failedStepTangent();

    double p0 = 0.0, e0 = 0.0;
    elastoplastic::sanisand2004::Constants c;
    elastoplastic::IntegrationReport report;
    // Whether a failed step from the committed state has said why.
    bool explained = false;
};

#endif
