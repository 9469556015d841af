#ifndef VESK_MATERIALS_LEGACY_HANDCODEDMODELS_H
#define VESK_MATERIALS_LEGACY_HANDCODEDMODELS_H

// The eight models of the explicit frame (AcceleratedModel.h), one template
// over a law: the von Mises and Drucker-Prager cones with perfect plasticity,
// isotropic hardening of the radius or slope, Armstrong-Frederick or linear
// kinematic hardening of the centre; the modified Cam-Clay ellipse with a
// pressure-dependent elasticity and a hardening preconsolidation pressure.
// The step is the return-mapping engine's forward Euler (method 1): the
// crossing by Brent's method to rootTolerance in the path fraction within
// maxRootIterations (a search that does not converge takes the crossing at
// the start of the path; one that is not bracketed fails the increment), one
// plastic correction from the crossing, no sub-increments; a Drucker-Prager
// step with no return on its cone ends at the apex.

#include "materials/elastoplastic/ReturnMapping.h"
#include "materials/legacy/AcceleratedModel.h"

namespace legacy {

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;
using elastoplastic::Vec;

// sqrt(2/3 x:x).
double equivalent(const Tensor2& x);

// The cone family. Internal values: q[0] the radius k (von Mises, in terms of
// q = sqrt(3 J2)) or the slope k (Drucker-Prager, q = k p on the surface),
// q[1..9] the back stress alpha (von Mises: a stress; Drucker-Prager: a
// stress ratio, the surface centred on p alpha).
//   von Mises       F = |dev(sigma - alpha)| - sqrt(2/3) k
//   Drucker-Prager  F = |dev(sigma - p alpha)| - sqrt(2/3) k p
// Flow is associated. Per unit multiplier: dk = H equivalent(m); dalpha =
// (2 ha / 3) m - Cr equivalent(m) alpha + Hlin dev(m).
struct ConeLaw {
    static constexpr int NQ = 10;
    Tensor4 Ee;
    bool pressureScaled = false;
    double H = 0.0, ha = 0.0, Cr = 0.0, Hlin = 0.0;
    // Lists the back stress, the crossing stress and the deviator norm of
    // every plastic step on standard output.
    bool listSteps = false;

    void stiffness(const Tensor2&, const Tensor2&, Tensor4& E) const { E = Ee; }
    double yield(const Tensor2& sigma, const Vec<NQ>& q) const;
    void gradient(const Tensor2& sigma, const Vec<NQ>& q, Tensor2& m, Vec<NQ>& df_dq) const;
    void rates(const Tensor2& m, const Tensor2& sigma, const Tensor2& strain, const Vec<NQ>& q, Vec<NQ>& h) const;
    // The Drucker-Prager cone's apex, the origin (of an open cone); the von
    // Mises cylinder has none.
    bool apex(const Vec<NQ>& q, Tensor2& sigma) const {
        if (!pressureScaled || !(q[0] > 0.0)) return false;
        sigma = Tensor2{};
        return true;
    }

private:
    // The shifted deviator and its unit normal (zero where the deviator is).
    double shifted(const Tensor2& sigma, const Vec<NQ>& q, Tensor2& n, double& p, Tensor2& alpha) const;
};

// Modified Cam-Clay: F = q^2 - M^2 p (p0 - p), bulk modulus (1 + e) p / kappa
// (never below Kc), shear modulus from Poisson's ratio, void ratio e from e0
// and the volumetric strain; q[0] = p0, which moves by (2p - p0) M^2 p0
// (1 + e) / (lambda - kappa) per unit multiplier.
struct CamClayLaw {
    static constexpr int NQ = 1;
    double e0 = 0.0, M = 0.0, lambda = 0.0, kappa = 0.0, v = 0.0, Kc = 0.0;

    void stiffness(const Tensor2& sigma, const Tensor2& strain, Tensor4& E) const;
    double yield(const Tensor2& sigma, const Vec<NQ>& q) const;
    void gradient(const Tensor2& sigma, const Vec<NQ>& q, Tensor2& m, Vec<NQ>& df_dq) const;
    void rates(const Tensor2& m, const Tensor2& sigma, const Tensor2& strain, const Vec<NQ>& q, Vec<NQ>& h) const;
};

}  // namespace legacy

template <class Law>
class AcceleratedModel : public AcceleratedModelBase {
public:
    static constexpr int NQ = Law::NQ;
    using Q = elastoplastic::Vec<NQ>;

    const Q& trialInternal() const { return qT; }
    const Q& committedInternal() const { return qC; }
    const elastoplastic::IntegrationReport& lastIntegration() const { return report; }

protected:
    AcceleratedModel(int tag, int classTag, double E, double v, double rho, double p0, const Tensor2& initialStress,
                     const Search& search, const Law& law, const Q& q0)
        : AcceleratedModelBase(tag, classTag, E, v, rho, p0, initialStress, search), law(law), qStart(q0) {}

    int integrate(const Tensor2& d) override;
    void commitInternal() override { qC = qT; }
    void revertInternal() override { qT = qC; }
    void startInternal() override { qC = qT = qStart; }
    Tensor4 initialTangent() const override {
        Tensor4 E;
        law.stiffness(sigStart, Tensor2{}, E);
        return E;
    }

    Law law;
    Q qStart, qC, qT;
    elastoplastic::IntegrationReport report;
};

extern template class AcceleratedModel<legacy::ConeLaw>;
extern template class AcceleratedModel<legacy::CamClayLaw>;

// The cone models share their constructors' shape: the hardening constants
// are the only difference.
class ConeModel : public AcceleratedModel<legacy::ConeLaw> {
public:
    double getE() const override { return E; }
    // The present (trial) radius or slope.
    double getk() const { return qT[0]; }
    // The present back stress (von Mises) or back-stress ratio (Drucker-Prager).
    stresstensor getInternalTensor() const;

protected:
    ConeModel(int tag, int classTag, double E, double v, double k, double rho, double p0, const Search& search,
              const legacy::ConeLaw& law);
    // The hardened radius or slope a copy starts from.
    double committedK() const { return qC[0]; }
};

#define VESK_CONE_MODEL_BOILERPLATE(NAME)                                                        \
public:                                                                                          \
    static const int classTag;                                                                   \
    NDMaterial* getCopy() override;                                                              \
    using AcceleratedModelBase::getCopy;                                                         \
                                                                                                 \
protected:                                                                                       \
    const char* className() const override { return #NAME; }

class vonMisesPP : public ConeModel {
    VESK_CONE_MODEL_BOILERPLATE(vonMisesPP)
    const char* copyMessage() const override { return "NewTemplate3Dep::getCopy failed to get model: "; }

public:
    vonMisesPP(int tag, double E, double v, double k, double rho, double p0, int maxRootIterations,
               double rootTolerance, double yieldTolerance);
    vonMisesPP();
};

class vonMisesIH : public ConeModel {
    VESK_CONE_MODEL_BOILERPLATE(vonMisesIH)
    const char* copyMessage() const override { return "vonMisesIH::getCopy failed to get model: "; }

public:
    vonMisesIH(int tag, double E, double v, double k, double H, double rho, double p0, int maxRootIterations,
               double rootTolerance, double yieldTolerance);
    vonMisesIH();
    double getH() const { return law.H; }
};

class vonMisesKH : public ConeModel {
    VESK_CONE_MODEL_BOILERPLATE(vonMisesKH)
    const char* copyMessage() const override { return "vonMisesKH::getCopy failed to get model: "; }

public:
    vonMisesKH(int tag, double E, double v, double k, double ha, double Cr, double rho, double p0,
               int maxRootIterations, double rootTolerance, double yieldTolerance);
    vonMisesKH();
    double getha() const { return law.ha; }
    double getCr() const { return law.Cr; }
};

class vonMisesLinearKH : public ConeModel {
    VESK_CONE_MODEL_BOILERPLATE(vonMisesLinearKH)
    const char* copyMessage() const override { return "vonMisesLinearKH::getCopy failed to get model: "; }

public:
    vonMisesLinearKH(int tag, double E, double v, double k, double H, double rho, double p0, int maxRootIterations,
                     double rootTolerance, double yieldTolerance);
    vonMisesLinearKH();
    double getH() const { return law.Hlin; }
};

class DruckerPragerPP : public ConeModel {
    VESK_CONE_MODEL_BOILERPLATE(DruckerPragerPP)
    const char* copyMessage() const override { return "NewTemplate3Dep::getCopy failed to get model: "; }

public:
    DruckerPragerPP(int tag, double E, double v, double k, double rho, double p0, int maxRootIterations,
                    double rootTolerance, double yieldTolerance);
};

class DruckerPragerIH : public ConeModel {
    VESK_CONE_MODEL_BOILERPLATE(DruckerPragerIH)
    const char* copyMessage() const override { return "DruckerPragerIH::getCopy failed to get model: "; }

public:
    DruckerPragerIH(int tag, double E, double v, double k, double H, double rho, double p0, int maxRootIterations,
                    double rootTolerance, double yieldTolerance);
    DruckerPragerIH();
    double getH() const { return law.H; }
};

class DruckerPragerKH : public ConeModel {
    VESK_CONE_MODEL_BOILERPLATE(DruckerPragerKH)
    const char* copyMessage() const override { return "DruckerPragerKH::getCopy failed to get model: "; }

public:
    DruckerPragerKH(int tag, double E, double v, double k, double ha, double Cr, double rho, double p0,
                    int maxRootIterations, double rootTolerance, double yieldTolerance);
    DruckerPragerKH();
    double getha() const { return law.ha; }
    double getCr() const { return law.Cr; }
};

#undef VESK_CONE_MODEL_BOILERPLATE

// Modified Cam-Clay. Unlike the cones it stores initialConfiningStress itself
// on the diagonal of the initial stress: a compressive start needs a negative
// value. The preconsolidation pressure p0 is its internal variable.
class CamClay : public AcceleratedModel<legacy::CamClayLaw> {
public:
    static const int classTag;
    CamClay(int tag, double e0, double M, double lambda, double kappa, double v, double Kc, double p0,
            double initialConfiningStress, double rho, int maxRootIterations, double rootTolerance,
            double yieldTolerance);
    NDMaterial* getCopy() override;
    using AcceleratedModelBase::getCopy;

    double gete0() const { return law.e0; }
    double getM() const { return law.M; }
    double getlambda() const { return law.lambda; }
    double getkappa() const { return law.kappa; }
    double getKc() const { return law.Kc; }
    // The present (trial) preconsolidation pressure.
    double getp0() const { return qT[0]; }

protected:
    const char* className() const override { return "CamClay"; }
    const char* copyMessage() const override { return "NewTemplate3Dep::getCopy failed to get model: "; }
};

#endif
