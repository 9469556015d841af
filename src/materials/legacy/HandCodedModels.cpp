/*
 * Evaluates yield, flow and hardening for two plasticity laws, a family of cones and an ellipse in
 * pressure and shear, and lets a shared return-mapping engine integrate one strain increment with
 * them. The integrate method wraps the law in an Adapter that refers to the model's own trial
 * values and report, so the engine changes the model's internal values in place. Each increment is
 * taken from the committed stress and strains, and a failure puts the trial state back there. The
 * model classes choose the constants of a law, and their getCopy passes the committed first
 * internal value on as the start of the copy. Pressure is positive in compression, while stress
 * and strain components are positive in tension.
 */
#include "materials/legacy/HandCodedModels.h"

#include <cmath>
#include <iostream>

#include "domain/ClassRegistry.h"
#include "materials/nd/IntegrationPlace.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

using elastoplastic::dev;
using elastoplastic::dot;
using elastoplastic::kronecker;
using elastoplastic::norm;
using elastoplastic::pressure;
using elastoplastic::Tensor2;
using elastoplastic::Tensor4;

// No statement makes the hand-coded models; the broker makes the perfectly
// plastic von Mises one only.
VESK_REGISTER(NDMaterial, vonMisesPP, 3236);
VESK_REGISTER_TAG(NDMaterial, vonMisesIH, 3237);
VESK_REGISTER_TAG(NDMaterial, vonMisesKH, 3238);
VESK_REGISTER_TAG(NDMaterial, DruckerPragerPP, 3240);
VESK_REGISTER_TAG(NDMaterial, DruckerPragerIH, 3241);
VESK_REGISTER_TAG(NDMaterial, DruckerPragerKH, 3242);
VESK_REGISTER_TAG(NDMaterial, CamClay, 3243);
VESK_REGISTER_TAG(NDMaterial, vonMisesLinearKH, 3244);

namespace {
constexpr double kSqrt23 = 0.816496580927726;

void printTensor(const char* name, const Tensor2& t) {
    std::printf("%s\n", name);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) std::printf("%s(%2d,%2d)=%+12.8e ", name, i + 1, j + 1, t[3 * i + j]);
        std::printf("\n");
    }
}
}  // namespace

namespace legacy {

double equivalent(const Tensor2& x) { return std::sqrt(2.0 * dot(x, x) / 3.0); }

// ------------------------------------------------------------ cones
double ConeLaw::shifted(const Tensor2& sigma, const Vec<NQ>& q, Tensor2& n, double& p, Tensor2& alpha) const {
    for (int i = 0; i < 9; ++i) alpha[i] = q[1 + i];
    p = pressure(sigma);
    // Taking the deviator after the subtraction drops any spherical part of alpha, so such a part
    // never affects the yield value.
    const Tensor2 s = dev(sigma - (pressureScaled ? p : 1.0) * alpha);
    const double length = norm(s);
    // A stress on the axis of the surface has no deviatoric direction; the zero normal avoids a
    // division by zero and leaves only the pressure terms in the gradient.
    n = length > 0.0 ? (1.0 / length) * s : Tensor2{};
    return length;
}

double ConeLaw::yield(const Tensor2& sigma, const Vec<NQ>& q) const {
    Tensor2 n, alpha;
    double p;
    const double length = shifted(sigma, q, n, p, alpha);
    // The factor sqrt(2/3) turns k into a deviator norm. With k = 300 and no back stress, a
    // uniaxial stress of 300 has the deviator (200, -100, -100) of norm 244.95, which equals
    // 0.8165 * 300, so F = 0. When the bound is scaled by pressure, tension makes it negative for
    // a positive k, and F is then positive whatever the deviator.
    return length - kSqrt23 * q[0] * (pressureScaled ? p : 1.0);
}

void ConeLaw::gradient(const Tensor2& sigma, const Vec<NQ>& q, Tensor2& m, Vec<NQ>& df_dq) const {
    Tensor2 n, alpha;
    double p;
    shifted(sigma, q, n, p, alpha);
    m = n;
    const double scale = pressureScaled ? p : 1.0;
    if (pressureScaled) {
        // Pressure falls by a third of each diagonal stress, so the terms of F that carry -p come
        // back as +c on the diagonal. With k = 1.2 and alpha = 0, c is 0.8165 * 1.2 / 3 = 0.327,
        // and the flow dilates by 3c = 0.98 per unit multiplier.
        const double c = kSqrt23 / 3.0 * q[0] + dot(n, alpha) / 3.0;
        for (int i : {0, 4, 8}) m[i] += c;
    }
    df_dq[0] = -kSqrt23 * scale;
    // No projection is needed here, because n is already deviatoric.
    for (int i = 0; i < 9; ++i) df_dq[1 + i] = -scale * n[i];
}

void ConeLaw::rates(const Tensor2& m, const Tensor2& sigma, const Tensor2&, const Vec<NQ>& q, Vec<NQ>& h) const {
    // The whole of m enters, its volumetric part included. A von Mises normal has unit length and
    // gives 0.8165; a Drucker-Prager gradient with k = 1.2 and alpha = 0 has m:m = 1.32 and gives
    // 0.938, so the same H hardens it faster per unit multiplier.
    const double eq = equivalent(m);
    const Tensor2 devm = dev(m);
    h[0] = H * eq;
    // The recall term Cr opposes the growth of alpha: under steady von Mises flow the two terms
    // balance at a back stress of norm 0.8165 ha / Cr. Constants left at zero remove their terms,
    // which is how the perfectly plastic models keep a fixed surface.
    for (int i = 0; i < 9; ++i) h[1 + i] = 2.0 * ha / 3.0 * m[i] - Cr * eq * q[1 + i] + Hlin * devm[i];
    // The listing is tied to the call of rates, not to the acceptance of a step, so each
    // evaluation prints.
    if (listSteps) {
        Tensor2 n, alpha;
        double p;
        const double length = shifted(sigma, q, n, p, alpha);
        printTensor("internal_tensor", alpha);
        printTensor("intersection_stress", sigma);
        std::cout.flush();
        std::cout << "s_norm: " << length << std::endl;
    }
}

// ------------------------------------------------------------ Cam-Clay
void CamClayLaw::stiffness(const Tensor2& sigma, const Tensor2& strain, Tensor4& E) const {
    // One plus the void ratio scales with the volume: e0 = 1 and a volumetric strain of -0.01 give
    // 2 * 0.99 = 1.98.
    const double onePlusE = (1.0 + e0) * (1.0 + elastoplastic::trace(strain));
    double K = onePlusE * pressure(sigma) / kappa;
    // The negated comparison also catches a NaN, such as 0/0 from zero pressure and zero kappa. In
    // tension K comes out negative and is replaced by Kc as well.
    if (!(K >= Kc)) K = Kc;
    // Poisson's ratio stays constant while both moduli follow the pressure. For v = 0.25, G is 0.6
    // K and the first Lame constant passed on below is also 0.6 K.
    const double G = 1.5 * K * (1.0 - 2.0 * v) / (1.0 + v);
    elastoplastic::isotropicStiffness(K - 2.0 * G / 3.0, G, E);
}

double CamClayLaw::yield(const Tensor2& sigma, const Vec<NQ>& q) const {
    const Tensor2 s = dev(sigma);
    const double p = pressure(sigma);
    return 1.5 * dot(s, s) - M * M * p * (q[0] - p);
}

void CamClayLaw::gradient(const Tensor2& sigma, const Vec<NQ>& q, Tensor2& m, Vec<NQ>& df_dq) const {
    const double p = pressure(sigma);
    // The diagonal term changes sign at p = q[0] / 2: below that pressure the flow dilates, above
    // it the flow compacts, and at it the flow is purely deviatoric.
    m = 3.0 * dev(sigma) + (M * M * (q[0] - 2.0 * p) / 3.0) * kronecker();
    df_dq[0] = -M * M * p;
}

void CamClayLaw::rates(const Tensor2&, const Tensor2& sigma, const Tensor2& strain, const Vec<NQ>& q,
                       Vec<NQ>& h) const {
    const double onePlusE = (1.0 + e0) * (1.0 + elastoplastic::trace(strain));
    // The factor (2p - p0) M^2 is the plastic compaction per unit multiplier, the negative trace
    // of the gradient. With p0 = 200, p = 150 hardens the surface and p = 50 softens it. Lambda
    // must differ from kappa, since their difference divides.
    h[0] = (2.0 * pressure(sigma) - q[0]) * M * M * q[0] * onePlusE / (lambda - kappa);
}

}  // namespace legacy

// ------------------------------------------------------------ the frame
namespace {
// The engine's view of a law: its internal values are the model's trial
// ones; the strain the stiffness and the rates are taken at is the start of
// the increment, or the crossing once the engine has found it.
template <class Law>
struct Adapter {
    // Lends a law to the engine without copying state: the references must outlive the engine's
    // run, and report has to be the object the engine itself writes, because strain reads the
    // crossing from it.
    static constexpr int NQ = Law::NQ;
    static constexpr bool implicitCapable = false;
    using Q = elastoplastic::Vec<NQ>;
    const Law& law;
    Q& q;
    const Q& qC;
    const Tensor2& eps0;
    const Tensor2& deps;
    const elastoplastic::IntegrationReport& report;

    // A crossing at 0.4 gives eps0 + 0.4 * deps. Only the strain-dependent Cam-Clay law makes use
    // of the result; the cone law ignores it.
    Tensor2 strain() const { return report.crossing > 0.0 ? eps0 + report.crossing * deps : eps0; }
    void elasticStiffness(const Tensor2& sigma, Tensor4& E) const { law.stiffness(sigma, strain(), E); }
    double yieldValue(const Tensor2& sigma) const { return law.yield(sigma, q); }
    void yieldGradient(const Tensor2& sigma, Tensor2& n, Q& df_dq) const { law.gradient(sigma, q, n, df_dq); }
    // Flow is associated, so the direction is the yield gradient and the derivative by the
    // internal values is discarded.
    void flowDirection(const Tensor2& sigma, Tensor2& m) const {
        Q unused;
        law.gradient(sigma, q, m, unused);
    }
    // Left empty, as is hardeningJacobian, because implicitCapable is false; their output
    // arguments stay untouched, so an implicit method cannot be run on this adapter.
    void flowDerivatives(const Tensor2&, Tensor4&, elastoplastic::Mat<9, NQ>&) const {}
    void hardeningRates(const Tensor2& m, const Tensor2& sigma, Q& h) const { law.rates(m, sigma, strain(), q, h); }
    void hardeningJacobian(const Tensor2&, const Tensor4&, const elastoplastic::Mat<9, NQ>&, const Tensor2&,
                           elastoplastic::Mat<NQ, 9>&, elastoplastic::Mat<NQ, NQ>&) const {}
    void symmetrise(Q&) const {}
    // The rates are taken at the old internal values and added only afterwards, which makes this a
    // forward Euler update. With H = 1000 and a unit von Mises normal, dLambda = 0.001 raises k by
    // 0.8165.
    void evolve(double dLambda, const Tensor2&, const Tensor2& m, const Tensor2& sigma) {
        Q h;
        law.rates(m, sigma, strain(), q, h);
        elastoplastic::axpy(q, dLambda, h);
    }
    void internalValues(Q& out) const { out = q; }
    void setInternalValues(const Q& in) { q = in; }
    void resetInternalToCommitted() { q = qC; }
    // Available only for a law that has an apex method of its own; for the Cam-Clay law the
    // constraint fails and the adapter offers none.
    bool apex(Tensor2& sigma) const
        requires requires(const Law& l, const Q& v, Tensor2& t) { l.apex(v, t); }
    {
        return law.apex(q, sigma);
    }
};
}  // namespace

template <class Law>
int AcceleratedModel<Law>::integrate(const Tensor2& d) {
    // Built once and shared by all calls for the same law; it is constant, so no model can alter
    // the method of another.
    static const IntegrationSettings explicitStep = [] {
        IntegrationSettings s;
        s.method = 1;
        return s;
    }();
    elastoplastic::ReturnMappingPolicy policy;
    policy.crossingMaxIterations = searchConstants.maxRootIterations;
    policy.crossingTolerance = searchConstants.rootTolerance;
    policy.explicitElasticThreshold = searchConstants.yieldTolerance;
    policy.nonNegativeMultiplier = true;
    policy.vanishingDenominatorElastic = true;
    policy.unconvergedCrossingAtStart = true;
    policy.apexReturn = true;
    // The adapter gets the trial values qT by reference, so there is no copy back from the
    // engine's result on success.
    Adapter<Law> model{law, qT, qC, epsC, d, report};
    elastoplastic::ReturnMapping engine(model, explicitStep, policy, report);
    elastoplastic::TrialPoint out;
    if (engine.integrate(1, d, sigC, epC, out) != 0) {
        // No statement makes these models: the class names the model.
        std::cerr << "material " << getTag() << " (the " << className()
                  << " model): the strain increment is not integrated" << integrationPlaceText() << "." << std::endl;
        // The engine may already have moved qT through the adapter, so the whole trial state
        // returns to the committed one, including the strain, which this method does not otherwise
        // write. The tangent keeps its earlier value.
        sigT = sigC;
        epsT = epsC;
        epT = epC;
        qT = qC;
        return -1;
    }
    sigT = out.stress;
    epT = out.plasticStrain;
    tangent = out.tangent;
    return 0;
}

// The body of integrate is visible only here and the header declares both instantiations extern,
// so a further law needs a line in each place or it will not link.
template class AcceleratedModel<legacy::ConeLaw>;
template class AcceleratedModel<legacy::CamClayLaw>;

// ------------------------------------------------------------ the cone models
namespace {
using Search = AcceleratedModelBase::Search;

// The base of all cone models: elastic constants and the kind of cone, with every hardening
// constant at zero. The helpers after it take a law by value and return it with their own
// constants set, so they can be chained.
legacy::ConeLaw cone(double E, double v, bool pressureScaled) {
    legacy::ConeLaw law;
    law.Ee = legacy::isotropicElasticity(E, v);
    law.pressureScaled = pressureScaled;
    return law;
}
legacy::ConeLaw withIsotropic(legacy::ConeLaw law, double H) {
    law.H = H;
    return law;
}
legacy::ConeLaw withArmstrongFrederick(legacy::ConeLaw law, double ha, double Cr) {
    law.ha = ha;
    law.Cr = Cr;
    return law;
}
legacy::ConeLaw withLinearKinematic(legacy::ConeLaw law, double H) {
    law.Hlin = H;
    return law;
}
}  // namespace

// The start is hydrostatic with -p0 on the diagonal, so a positive p0 means compression. It
// matters for the pressure-scaled cones, whose radius shrinks to nothing at zero pressure.
ConeModel::ConeModel(int tag, int classTag, double E, double v, double k, double rho, double p0, const Search& search,
                     const legacy::ConeLaw& law)
    : AcceleratedModel(tag, classTag, E, v, rho, p0, legacy::hydrostatic(-p0), search, law, [k] {
          Q q;
          q[0] = k;
          return q;
      }()) {
    // Called here and not in the base constructor, because only now do virtual calls reach the
    // overrides of AcceleratedModel, with the law and qStart already set.
    revertToStart();
}

// Reads the trial back stress, so the result changes during an increment before anything is
// committed.
stresstensor ConeModel::getInternalTensor() const {
    Tensor2 alpha;
    for (int i = 0; i < 9; ++i) alpha[i] = qT[1 + i];
    return stresstensor(alpha.v);
}

vonMisesPP::vonMisesPP(int tag, double E, double v, double k, double rho, double p0, int maxRootIterations,
                       double rootTolerance, double yieldTolerance)
    : ConeModel(tag, classTag, E, v, k, rho, p0, {maxRootIterations, rootTolerance, yieldTolerance},
                cone(E, v, false)) {}
vonMisesPP::vonMisesPP() : vonMisesPP(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0, 0.0) {}
// The copy gets the parameters and the committed k, but no stress, strain or back stress; it
// begins at its own initial state. The getCopy of the other cone models works the same way.
NDMaterial* vonMisesPP::getCopy() {
    const Search& s = search();
    return new vonMisesPP(getTag(), E, v, committedK(), rho, p0, s.maxRootIterations, s.rootTolerance,
                          s.yieldTolerance);
}

vonMisesIH::vonMisesIH(int tag, double E, double v, double k, double H, double rho, double p0, int maxRootIterations,
                       double rootTolerance, double yieldTolerance)
    : ConeModel(tag, classTag, E, v, k, rho, p0, {maxRootIterations, rootTolerance, yieldTolerance},
                withIsotropic(cone(E, v, false), H)) {}
vonMisesIH::vonMisesIH() : vonMisesIH(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0, 0.0) {}
// The hardened radius becomes the starting one: a model begun at k = 300 and committed at 310
// gives a copy whose revertToStart goes to 310.
NDMaterial* vonMisesIH::getCopy() {
    const Search& s = search();
    return new vonMisesIH(getTag(), E, v, committedK(), law.H, rho, p0, s.maxRootIterations, s.rootTolerance,
                          s.yieldTolerance);
}

// The one model that turns on the step listing. Inside the lambda, E and v are the constructor's
// parameters, not the members of the base, which are not yet initialised at that point.
vonMisesKH::vonMisesKH(int tag, double E, double v, double k, double ha, double Cr, double rho, double p0,
                       int maxRootIterations, double rootTolerance, double yieldTolerance)
    : ConeModel(tag, classTag, E, v, k, rho, p0, {maxRootIterations, rootTolerance, yieldTolerance}, [&] {
          legacy::ConeLaw law = withArmstrongFrederick(cone(E, v, false), ha, Cr);
          law.listSteps = true;
          return law;
      }()) {}
vonMisesKH::vonMisesKH() : vonMisesKH(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0, 0.0) {}
NDMaterial* vonMisesKH::getCopy() {
    const Search& s = search();
    return new vonMisesKH(getTag(), E, v, committedK(), law.ha, law.Cr, rho, p0, s.maxRootIterations,
                          s.rootTolerance, s.yieldTolerance);
}

// H goes into Hlin, so the radius stays at k and only the centre moves. Hlin carries no factor
// 2/3: for this deviatoric flow, H = 1000 moves the centre as ha = 1500 with Cr = 0 would.
vonMisesLinearKH::vonMisesLinearKH(int tag, double E, double v, double k, double H, double rho, double p0,
                                   int maxRootIterations, double rootTolerance, double yieldTolerance)
    : ConeModel(tag, classTag, E, v, k, rho, p0, {maxRootIterations, rootTolerance, yieldTolerance},
                withLinearKinematic(cone(E, v, false), H)) {}
vonMisesLinearKH::vonMisesLinearKH() : vonMisesLinearKH(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0, 0.0) {}
NDMaterial* vonMisesLinearKH::getCopy() {
    const Search& s = search();
    return new vonMisesLinearKH(getTag(), E, v, committedK(), law.Hlin, rho, p0, s.maxRootIterations,
                                s.rootTolerance, s.yieldTolerance);
}

// Here k is a slope: with k = 1.2 and no back stress, yield at p = 100 comes at a shear stress q
// of 120. With p0 = 0 the model starts at the tip of the cone, where F is already zero.
DruckerPragerPP::DruckerPragerPP(int tag, double E, double v, double k, double rho, double p0, int maxRootIterations,
                                 double rootTolerance, double yieldTolerance)
    : ConeModel(tag, classTag, E, v, k, rho, p0, {maxRootIterations, rootTolerance, yieldTolerance},
                cone(E, v, true)) {}
NDMaterial* DruckerPragerPP::getCopy() {
    const Search& s = search();
    return new DruckerPragerPP(getTag(), E, v, committedK(), rho, p0, s.maxRootIterations, s.rootTolerance,
                               s.yieldTolerance);
}

DruckerPragerIH::DruckerPragerIH(int tag, double E, double v, double k, double H, double rho, double p0,
                                 int maxRootIterations, double rootTolerance, double yieldTolerance)
    : ConeModel(tag, classTag, E, v, k, rho, p0, {maxRootIterations, rootTolerance, yieldTolerance},
                withIsotropic(cone(E, v, true), H)) {}
DruckerPragerIH::DruckerPragerIH() : DruckerPragerIH(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0, 0.0) {}
NDMaterial* DruckerPragerIH::getCopy() {
    const Search& s = search();
    return new DruckerPragerIH(getTag(), E, v, committedK(), law.H, rho, p0, s.maxRootIterations, s.rootTolerance,
                               s.yieldTolerance);
}

// Since alpha is a stress ratio, ha and Cr govern a dimensionless centre, and the same alpha
// shifts the surface further as pressure grows.
DruckerPragerKH::DruckerPragerKH(int tag, double E, double v, double k, double ha, double Cr, double rho, double p0,
                                 int maxRootIterations, double rootTolerance, double yieldTolerance)
    : ConeModel(tag, classTag, E, v, k, rho, p0, {maxRootIterations, rootTolerance, yieldTolerance},
                withArmstrongFrederick(cone(E, v, true), ha, Cr)) {}
DruckerPragerKH::DruckerPragerKH() : DruckerPragerKH(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0.0, 0.0) {}
NDMaterial* DruckerPragerKH::getCopy() {
    const Search& s = search();
    return new DruckerPragerKH(getTag(), E, v, committedK(), law.ha, law.Cr, rho, p0, s.maxRootIterations,
                               s.rootTolerance, s.yieldTolerance);
}

// ------------------------------------------------------------ Cam-Clay
CamClay::CamClay(int tag, double e0, double M, double lambda, double kappa, double v, double Kc, double p0,
                 double initialConfiningStress, double rho, int maxRootIterations, double rootTolerance,
                 double yieldTolerance)
    : AcceleratedModel(tag, classTag, 0.0, v, rho, initialConfiningStress, legacy::hydrostatic(initialConfiningStress),
                       {maxRootIterations, rootTolerance, yieldTolerance},
                       legacy::CamClayLaw{e0, M, lambda, kappa, v, Kc}, [p0] {
                           Q q;
                           q[0] = p0;
                           return q;
                       }()) {
    revertToStart();
}

NDMaterial* CamClay::getCopy() {
    const Search& s = search();
    // The argument qC[0] is the committed preconsolidation pressure, while p0 is the base member
    // that holds the initial confining stress; swapping them would still compile.
    return new CamClay(getTag(), law.e0, law.M, law.lambda, law.kappa, law.v, law.Kc, qC[0], p0, rho,
                       s.maxRootIterations, s.rootTolerance, s.yieldTolerance);
}
