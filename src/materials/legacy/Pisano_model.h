#ifndef VESK_MATERIALS_LEGACY_PISANO_MODEL_H
#define VESK_MATERIALS_LEGACY_PISANO_MODEL_H

// A bounding-surface model for cyclic shear in the 1-3 plane on the older
// tensors. Each increment is one explicit plastic step without a yield test:
// the loading direction is the sign of the 13 shear strain increment (an
// increment without one is elastic); the plastic modulus h p (beta / |beta -
// beta0|)^m grows with the distance beta from the stress ratio to the
// bounding surface of radius sqrt(2/3) M along that direction, beta0 being
// the distance at the last reversal; a dilatancy xi ((sqrt(2/3) kd n -
// alpha):n) (1 - |alpha| / (sqrt(2/3) M)) couples shear and volume. The
// stress ratio, the distances and the loading directions are internal
// variables with committed copies (AcceleratedModel.h), so a reversal is a
// reversal against the last committed step. A step whose plastic
// denominator vanishes or is not a number returns -1.

#include "materials/legacy/AcceleratedModel.h"

class Pisano_model : public AcceleratedModelBase {
public:
    static const int classTag;

    Pisano_model(int tag, double E, double v, double M, double kd, double xi, double h, double m, double rho,
                 double initialConfiningStress, double beta_min);
    Pisano_model();

    NDMaterial* getCopy() override;
    using AcceleratedModelBase::getCopy;
    // Rows and columns 11, 22, 33, 12, 13, 23; the shear columns take half
    // the tensor entry (they multiply engineering shear strains).
    const Matrix& getTangent() override;
    double getE() const override { return E; }

    double getM() const { return M; }
    double getkd() const { return kd; }
    double getxi() const { return xi; }
    double geth() const { return h; }
    double getm() const { return m; }
    double getbeta_min() const { return beta_min; }
    // The present stress ratio dev(sigma) / p.
    stresstensor getInternalTensor() const { return stresstensor(trial.alpha.v); }
    double distanceCoefficient() const { return trial.beta; }
    double distanceCoefficientAtReversal() const { return trial.betaAtReversal; }

protected:
    int integrate(const Tensor2& d) override;
    void commitInternal() override { committed = trial; }
    void revertInternal() override { trial = committed; }
    void startInternal() override { committed = trial = start; }
    Tensor4 initialTangent() const override { return Ee; }
    const char* copyMessage() const override { return "Pisano_model::getCopy failed to get model: "; }
    const char* className() const override { return "Pisano_model"; }

private:
    struct History {
        Tensor2 alpha;
        double betaAtReversal = 0.0;
        double beta = 0.0;
        Tensor2 loadDirection;
        Tensor2 previousLoadDirection;
    };
    // The distance along n from alpha to the bounding surface, never below
    // beta_min; the last one when n is (nearly) zero.
    double distance(const History& s, const Tensor2& n) const;

    double M = 0.0, kd = 0.0, xi = 0.0, h = 0.0, m = 0.0, beta_min = 0.0;
    Tensor4 Ee;
    History start, committed, trial;
    Matrix D{6, 6};
};

#endif
