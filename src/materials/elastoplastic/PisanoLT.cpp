/*
 * Integrates a strain increment into stress, plastic strain and tangent by one explicit step, and
 * builds and records the material. setTrialStrainIncr restarts the trial state from the committed
 * one and runs Explicit, which sets the loading direction, gets beta along it from
 * get_distance_coeff and then updates trial and tangent in place. Explicit leaves a failed step
 * half done; setTrialStrainIncr undoes it. Stress is tension positive, so a confinement p0 is
 * stored as -p0 on the diagonal.
 */
#include "materials/elastoplastic/PisanoLT.h"

#include <cmath>
#include <iostream>

#include <string>

#include "domain/ClassRegistry.h"
#include "domain/ParameterChecks.h"
#include "domain/StatementMaker.h"
#include "materials/elastoplastic/StartOutsideSurface.h"
#include "materials/nd/ElasticLaws.h"
#include "materials/elastoplastic/BoundingSurfaceSand.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

VESK_REGISTER(NDMaterialLT, PisanoLT, 4002);

VESK_STATEMENT(NDMaterialLT, PisanoLT,
               [](int number, double elastic_modulus, double poisson_ratio, double M, double kd, double xi,
                  double h, double m, double mass_density, double initial_confining_stress,
                  double beta_min) -> statement_maker::Made<NDMaterialLT> {
                   std::string fault = elastic_laws::isotropicFault(elastic_modulus, poisson_ratio, mass_density);
                   if (fault.empty())
                       fault = ParameterChecks()
                                   .require(initial_confining_stress >= 0.0, "initial_confining_stress",
                                            initial_confining_stress, elastoplastic::kSandConfinementRule, " Pa")
                                   .faultText();
                   if (!fault.empty()) return fault;
                   return new PisanoLT(number, elastic_modulus, poisson_ratio, M, kd, xi, h, m, mass_density,
                       initial_confining_stress, beta_min);
               });

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;
namespace bs = elastoplastic::boundingsand;

namespace {
constexpr double kSqrt2over3 = 0.816496580927726;
constexpr double kCheckForZero = 1.4901161193847656e-08;
}  // namespace

PisanoLT::PisanoLT(int tag, double E, double v, double M, double kd, double xi, double h, double m, double rho,
                   double initial_confining_stress, double beta_min)
    : NDLaw(tag), E(E), v(v), M(M), kd(kd), xi(xi), h(h), m(m), p0(initial_confining_stress),
      beta_min(beta_min) {
    this->rho = rho;
    initialState();
}

// Does not run initialState: the constants are zero until a record is read, and afterReceive then
// builds Ee and the trial state.
PisanoLT::PisanoLT() : NDLaw(0) {}

void PisanoLT::initialState() {
    elastoplastic::isotropicStiffness(v * E / ((1.0 - 2.0 * v) * (1.0 + v)), E / (2.0 * (1.0 + v)), Ee);
    committed = State{};
    for (int k : {0, 4, 8}) committed.stress[k] = -p0;
    // The starting direction is negative shear, so a first positive increment already counts as a
    // reversal in Explicit.
    committed.nij_dev[2] = committed.nij_dev[6] = -0.7071;
    committed.beta0 = committed.beta = kSqrt2over3 * M;
    trial = committed;
    tangent = Ee;
    commitTangent();
    publish();
}

double PisanoLT::get_distance_coeff() {
    const Tensor2& n = trial.nij_dev;
    if (!(elastoplastic::norm(n) > 1000.0 * kCheckForZero)) return trial.beta;
    const double an = elastoplastic::dot(trial.alpha, n);
    const double alphaNorm = elastoplastic::norm(trial.alpha);
    const double disc = 4.0 * an * an - 4.0 * (alphaNorm * alphaNorm - 2.0 / 3.0 * M * M);
    // With alpha outside the surface, the line along n can miss it (no real root) or have it
    // behind (negative r); both give beta_min.
    if (disc < 0.0) return trial.beta = beta_min;
    const double r = 0.5 * (std::sqrt(disc) - 2.0 * an);
    return trial.beta = std::fmax(r, beta_min);
}

int PisanoLT::Explicit(const Tensor2& de) {
    const bs::Moduli moduli = bs::moduli(E, v);
    const double p = elastoplastic::trace(trial.stress) / 3.0;  // tension positive
    const Tensor2 previous = trial.nij_dev;
    const double c = std::fabs(de[2]) > kCheckForZero ? (de[2] > 0 ? 0.7071 : -0.7071) : 0.0;
    Tensor2 n;
    n[2] = n[6] = c;
    trial.nij_dev = n;
    const double beta = get_distance_coeff();
    // The product is about -1 after a change of sign, and 0 where either direction is zero, which
    // leaves beta0 alone.
    if (elastoplastic::dot(n, previous) < 0.0) trial.beta0 = beta;  // a load reversal
    // At a reversal beta equals beta0 and the quotient would divide by zero; 1e20 makes that step
    // practically elastic. Otherwise beta = 0.4, beta0 = 0.9 and m = 1 give H = 0.8 h (-p).
    const double H = std::fabs(beta - trial.beta0) > 1e-15
                         ? h * (-p) * std::pow(beta / std::fabs(beta - trial.beta0), m)
                         : 1e20;
    const Tensor2 alpha = trial.alpha;
    // The first factor falls from 1 at alpha = 0 to 0 on the bounding surface; the second changes
    // sign where alpha : n passes about sqrt(2/3) kd.
    const double D = xi * (1.0 - elastoplastic::norm(alpha) / (kSqrt2over3 * M)) *
                     elastoplastic::dot(kSqrt2over3 * kd * n - alpha, n);
    bs::Flow flow;
    if (!bs::plasticFlow(moduli, n, alpha, H, D, de, flow)) {
        std::cerr << "PisanoLT::Explicit - the plastic multiplier has no value (denominator " << flow.den << ")"
                  << std::endl;
        return -1;
    }
    const Tensor2 dep = flow.lambda * flow.m;
    trial.stress += Ee * (de - dep);
    trial.strain += de;
    trial.plastic += dep;
    const double pn = elastoplastic::trace(trial.stress) / 3.0;
    // The ratio needs a compressive pressure clear of zero; otherwise alpha is reset to zero
    // instead of dividing by a vanishing pn.
    trial.alpha = pn < -1000.0 * kCheckForZero ? (-1.0 / pn) * elastoplastic::dev(trial.stress) : Tensor2{};
    bs::tangent(moduli, n, flow, D, tangent);
    if (!elastoplastic::allFinite(trial.stress.v) || !elastoplastic::allFinite(tangent.a)) {
        std::cerr << "PisanoLT::Explicit - the stress or the tangent is not a number" << std::endl;
        return -1;
    }
    return 0;
}

int PisanoLT::setTrialStrainIncr(const DTensor2& strainIncrement) {
    // Each call replaces the previous trial, so repeated increments within a step do not add up.
    trial = committed;
    const int rc = Explicit(elastoplastic::toTensor2(strainIncrement));
    if (rc != 0) {
        trial = committed;
        tangent = Ee;
    }
    publish();
    return rc;
}

std::string PisanoLT::startOutsideSurface(const DTensor2& stress) const {
    return elastoplastic::cohesionlessSandStart(elastoplastic::toTensor2(stress));
}

int PisanoLT::revertToStart() {
    initialState();
    return 0;
}

// Only the constants are passed on: the copy starts at the at-rest state, without this material's
// stress or history.
NDMaterialLT* PisanoLT::getCopy() const { return new PisanoLT(getTag(), E, v, M, kd, xi, h, m, rho, p0, beta_min); }

InternalVariableView PisanoLT::internalVariable(int index) const {
    return index == 0 ? InternalVariableView{"alpha", 9, trial.alpha.v} : InternalVariableView{};
}

void PisanoLT::Print(std::ostream& s, int) {
    s << "PisanoLT::" << std::endl
      << "\tTag: " << getTag() << "\n\tElastic_Modulus: " << E << "\n\tPoissons_Ratio: " << v
      << "\n\tDensity: " << rho << "\n\tM: " << M << "\n\tkd: " << kd << "\n\txi: " << xi << "\n\th: " << h
      << "\n\tm: " << m << "\n\tbeta_min: " << beta_min << std::endl;
}

void PisanoLT::record(RecordIO& r) {
    const auto fields = [&](auto&&... tangentValues) {
        // The order is the record's layout: 1 tag + 10 constants + 5 x 9 tensor entries + 2 betas
        // = 58, the count given to recordsTangent below.
        r.doubles(Wrap::no, r.tag(*this), E, v, M, kd, xi, h, m, rho, p0, beta_min, committed.stress.v,
                  committed.strain.v, committed.plastic.v, committed.alpha.v, committed.nij_dev.v, committed.beta0,
                  committed.beta, tangentValues...);
    };
    if (recordsTangent(r, 58))
        fields(RecordIO::span(committedTangent.a, 81));
    else
        fields();
}

void PisanoLT::afterReceive() {
    // Ee is not recorded, so it is rebuilt from the E and v just read, before takeRecordedTangent
    // needs it.
    elastoplastic::isotropicStiffness(v * E / ((1.0 - 2.0 * v) * (1.0 + v)), E / (2.0 * (1.0 + v)), Ee);
    trial = committed;
    takeRecordedTangent(Ee);
    publish();
}
