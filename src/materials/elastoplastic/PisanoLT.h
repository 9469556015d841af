#ifndef VESK_MATERIALS_ELASTOPLASTIC_PISANOLT_H
#define VESK_MATERIALS_ELASTOPLASTIC_PISANOLT_H

// A bounding-surface sand model for cyclic simple shear in the plane of the
// first and third axes: the loading direction n has only the (0,2) and (2,0)
// entries, 0.7071 times the sign of the shear strain increment (0,2); the
// distance coefficient beta from the stress ratio alpha along n to the
// bounding surface of radius sqrt(2/3) M sets the hardening modulus
// H = h p (beta / |beta - beta0|)^m, beta0 being its value at the last load
// reversal (a change of sign of the shear increment); the dilatancy is
// D = xi (1 - |alpha| / (sqrt(2/3) M)) (sqrt(2/3) kd n - alpha) : n. Each
// increment is one explicit step from the committed state with the model's
// continuum tangent; a vanishing denominator or a multiplier that is not a
// number fails the increment.

#include <iosfwd>
#include <string>

#include "materials/elastoplastic/NDLaw.h"
#include "materials/elastoplastic/SmallTensors.h"

namespace elastoplastic::pisano {
struct State {
    Tensor2 stress, strain, plastic, alpha, nij_dev;
    double beta0 = 0.0, beta = 0.0;
};
}  // namespace elastoplastic::pisano

class PisanoLT : public NDLaw<PisanoLT, elastoplastic::pisano::State> {
public:
    using State = elastoplastic::pisano::State;
    static const int classTag;

    PisanoLT(int tag, double E, double v, double M, double kd, double xi, double h, double m, double rho,
             double initial_confining_stress, double beta_min);
    // An empty material for a restart record.
    PisanoLT();

    int setTrialStrainIncr(const DTensor2& strainIncrement) override;
    // A start that is no compression (the sand has no cohesion).
    std::string startOutsideSurface(const DTensor2& stress) const override;
    // Back to the construction state.
    int revertToStart() override;
    NDMaterialLT* getCopy() const override;
    int internalVariableCount() const override { return 1; }
    InternalVariableView internalVariable(int index) const override;
    void Print(std::ostream& s, int flag = 0) override;

    // Restart record: one Vector of 139 doubles (tag, the ten constants, the
    // committed stress, strain, plastic strain, alpha and loading direction,
    // beta0 and beta, then the tangent row by row). A record written before
    // the tangent was kept, or while a trial state is pending, holds the
    // first 58 values alone: the tangent comes back elastic. Read into a
    // copy, which the material takes once it is read whole.
    static constexpr bool readsIntoCopy = true;
    void record(RecordIO& r);
    void afterReceive();
    static constexpr const char* sendFailure = "PisanoLT::sendSelf() - Failed sending data\n";
    static constexpr const char* receiveFailure = "PisanoLT::receiveSelf() - Failed receiving data\n";

    const State& trialState() const { return trial; }
    // The distance coefficient along the trial loading direction (stored as
    // beta; unchanged while that direction is zero).
    double get_distance_coeff();
    // One explicit step of the increment from the trial state; 0 or -1.
    int Explicit(const Tensor2& increment);

private:
    void initialState();

    double E = 0, v = 0, M = 0, kd = 0, xi = 0, h = 0, m = 0, p0 = 0, beta_min = 0;
    Tensor4 Ee;
};

#endif
