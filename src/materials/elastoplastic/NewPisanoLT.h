#ifndef VESK_MATERIALS_ELASTOPLASTIC_NEWPISANOLT_H
#define VESK_MATERIALS_ELASTOPLASTIC_NEWPISANOLT_H

// An explicit bounding-surface sand model. The stress ratio alpha =
// dev(sigma) / p moves towards a bounding surface of size M (with n != 0 a
// Lode-angle dependent one: M g(theta)); the hardening modulus
// H = beta^m h p grows with the distance coefficient beta between alpha and
// the surface, measured from the projection centre alpha0, the stress ratio
// at the last load reversal; the dilatancy D = xi (alpha_d - alpha) : N
// follows the distance to a dilatancy surface of size kd; the elastic
// modulus is E0 (p / patm)^a, at least E0 0.5^a. A strain increment is
// integrated from the committed state by one forward Euler step in which the
// pressure increment is found by fixed-point iterations (at most
// n_max_iterations, to stress_relative_tol); a step that would take the mean
// pressure below 1 kPa resets the point to an isotropic 1 kPa with alpha = 0
// and a softened elastic tangent. The tangent is the model's continuum
// tangent at the trial state. The model starts from the at-rest stress of
// K0 = v / (1 - v) with mean pressure p0.

#include <iosfwd>
#include <string>

#include "materials/elastoplastic/NDLaw.h"
#include "materials/elastoplastic/SmallTensors.h"

namespace elastoplastic::new_pisano {
// The model's equations at the trial state.
struct State {
    Tensor2 stress, strain, plastic, alpha, alpha0, alpha0mem, N, strainplcum;
    bool floored = false;  // the last increment reset the point to the pressure floor
};
}  // namespace elastoplastic::new_pisano

class NewPisanoLT : public NDLaw<NewPisanoLT, elastoplastic::new_pisano::State> {
public:
    using State = elastoplastic::new_pisano::State;
    static const int classTag;
    static constexpr double patm = 101300.0;
    static constexpr double beta_max = 1e16;
    static constexpr double beta_min = 1e-16;
    static constexpr double check_for_zero = 1.4901161193847656e-8;
    static constexpr double pressureFloor = 1000.0;

    // A negative kd selects the alternative flow rule (with a warning) and is
    // kept as |kd|.
    NewPisanoLT(int tag, double E0, double v, double M, double kd, double xi, double h, double m, double rho,
                double initial_confining_stress, double n, double a, double eplcum_cr,
                const IntegrationSettings& settings = IntegrationSettings::processDefault());
    // An empty material for a restart record.
    NewPisanoLT();

    int setTrialStrainIncr(const DTensor2& strainIncrement) override;
    // Forward_Euler only.
    unsigned integrationMethods() const override { return 0b10; }
    // Back to the initial (at-rest) state.
    int revertToStart() override;
    // A start that is no compression (the sand has no cohesion).
    std::string startOutsideSurface(const DTensor2& stress) const override;
    NDMaterialLT* getCopy() const override;
    int internalVariableCount() const override { return 3; }
    InternalVariableView internalVariable(int index) const override;
    void Print(std::ostream& s, int flag = 0) override;
    // The tangent follows the state it goes back to.
    void afterRevert();
    // The tangent of an imposed stress (its moduli follow the pressure).
    void afterStressSet() { computeTangent(); }

    // Restart record: 19 doubles (beta, the twelve constants with kd negative
    // under the alternative flow rule, the cumulated plastic strain, four
    // method settings kept for the layout, the tag), then the 15 tensors of
    // the state. Reading it leaves the method settings as they are; a record
    // that fails changes nothing.
    void record(RecordIO& r);
    void afterReceive();
    static constexpr bool readsIntoCopy = true;
    static constexpr const char* sendFailure = "WARNING NewPisanoLT::sendSelf() - ";
    static constexpr const char* receiveFailure = "WARNING NewPisanoLT::receiveSelf() - ";

    const State& trialState() const { return trial; }
    void setTrialState(const State& s) { trial = s; }
    // E0 (max(p, patm/2) / patm)^a, with the isotropic stiffness in Ee.
    double getE(Tensor4& Ee) const;
    double get_lode_angle(const Tensor2& s) const;
    double get_distance_coeff(const Tensor2& alpha0);
    double get_distance_coeff_lode(const Tensor2& alpha0);
    double getBeta(const Tensor2& alpha0);
    double getH(const Tensor2& alpha0);
    double getD() const;
    double beta() const { return beta_; }
    // One evaluation over the increment from the trial state: 0, 10 when the
    // pressure floor was applied (the trial stress is then the floor state),
    // -1 when the iteration or the flow fails. ds and dep get the stress and
    // plastic-strain increments.
    int compute_stress_increment(const Tensor2& de, Tensor2& ds, Tensor2& dep);
    // One forward Euler step from the trial state (0 or -1).
    int Forward_Euler(const Tensor2& de);
    // The increment in error-controlled modified Euler sub-steps from the
    // trial state (0 or -1); no integration setting selects it.
    int Modified_Euler_Error_Control(const Tensor2& de);

private:
    void initialState();
    void computeTangent();
    double dilatancyLode() const;

    double E0 = 0, v = 0, M = 0, kd = 0, xi = 0, h = 0, m = 0, p0 = 0, n = 0, a = 0, eplcum_cr = 0;
    double eplcum = 0.0;
    bool alternative_flow_rule = false;
    double beta_ = 0.0;
};

#endif
