/*
 * Integrates strain increments of a perfectly plastic material by handing the return-mapping
 * engine a small view of itself, Model, which supplies the yield value, its gradient and the
 * elastic stiffness. A trial starts from the committed stress and plastic strain, and its result
 * goes into the trial state and the tangent before publish is called. The stiffness Ee is derived
 * from E and v, so setUp has to rebuild it whenever they are set, on construction and after a
 * record is read.
 */
#include "materials/elastoplastic/vonMisesPPLT.h"

#include <iostream>

#include <string>

#include "domain/ClassRegistry.h"
#include "domain/StatementMaker.h"
#include "materials/nd/ElasticLaws.h"
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"
#include "materials/nd/IntegrationPlace.h"

VESK_REGISTER(NDMaterialLT, vonMisesPPLT, 4001);

VESK_STATEMENT(NDMaterialLT, vonMisesPPLT,
               [](int number, double mass_density, double elastic_modulus, double poisson_ratio,
                  double von_mises_radius, double initial_confining_stress, int maximum_iterations,
                  double crossing_tolerance, double yield_tolerance) -> statement_maker::Made<NDMaterialLT> {
                   std::string fault = elastic_laws::isotropicFault(elastic_modulus, poisson_ratio, mass_density);
                   if (!fault.empty()) return fault;
                   // The statement takes the density first, the constructor takes it after the
                   // radius; all are doubles, so a swapped pair would still compile.
                   return new vonMisesPPLT(number, elastic_modulus, poisson_ratio, von_mises_radius, mass_density,
                       initial_confining_stress, maximum_iterations, crossing_tolerance, yield_tolerance);
               });

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;

vonMisesPPLT::vonMisesPPLT(int tag, double E, double v, double k, double rho, double initial_confining_stress,
                           int max_iterations, double root_tolerance, double yield_tolerance)
    : NDLaw(tag), E(E), v(v), k(k), p0(initial_confining_stress) {
    // rho is inherited, so the initialiser list cannot set it, and the parameter hides it without
    // this->.
    this->rho = rho;
    policy.crossingMaxIterations = max_iterations;
    policy.crossingTolerance = root_tolerance;
    policy.explicitElasticThreshold = yield_tolerance;
    policy.nonNegativeMultiplier = true;
    // Ee must be built before revertToStart copies it into the tangent.
    setUp();
    revertToStart();
}

vonMisesPPLT::vonMisesPPLT() : NDLaw(0) {
    // The multiplier rule is not part of the record, so it is set here; the crossing controls are
    // overwritten by the record.
    policy.crossingMaxIterations = 0;
    policy.nonNegativeMultiplier = true;
}

void vonMisesPPLT::setUp() {
    // The arguments are the two Lame constants: E = 200 and v = 0.25 give 50 / (0.5 * 1.25) = 80
    // and 200 / 2.5 = 80. v = 0.5 would divide by zero.
    elastoplastic::isotropicStiffness(v * E / ((1.0 - 2.0 * v) * (1.0 + v)), E / (2.0 * (1.0 + v)), Ee);
}

double vonMisesPPLT::YieldFunctionValue(const Tensor2& sigma) const {
    // The factor is sqrt(2/3). Uniaxial stress 300 has |s| = 244.95, so with k = 300 the value is
    // zero.
    return elastoplastic::norm(elastoplastic::dev(sigma)) - 0.816496580927726 * k;
}

void vonMisesPPLT::Model::yieldGradient(const Tensor2& sigma, Tensor2& n, elastoplastic::Vec<NQ>&) const {
    flowDirection(sigma, n);
}

// n = s / |s|, zero where the deviator vanishes.
void vonMisesPPLT::Model::flowDirection(const Tensor2& sigma, Tensor2& m) const {
    const Tensor2 s = elastoplastic::dev(sigma);
    const double length = elastoplastic::norm(s);
    m = length > 0.0 ? (1.0 / length) * s : Tensor2{};
}

void vonMisesPPLT::Model::flowDerivatives(const Tensor2& sigma, Tensor4& dm_dsigma,
                                          elastoplastic::Mat<9, NQ>&) const {
    const Tensor2 s = elastoplastic::dev(sigma);
    const double length = elastoplastic::norm(s);
    // The negated test also sends a NaN length here.
    if (!(length > 0.0)) {
        dm_dsigma = Tensor4{};
        return;
    }
    const Tensor2 n = (1.0 / length) * s;
    dm_dsigma = (1.0 / length) * (elastoplastic::deviatoricProjector() - elastoplastic::outer(n, n));
}

int vonMisesPPLT::setTrialStrainIncr(const DTensor2& strainIncrement) {
    const Tensor2 d = elastoplastic::toTensor2(strainIncrement);
    static const IntegrationSettings explicitStep = [] {
        IntegrationSettings s;
        s.method = 1;
        return s;
    }();
    Model model{*this};
    elastoplastic::ReturnMapping engine(model, explicitStep, policy, report);
    elastoplastic::TrialPoint out;
    // Starting from the committed values keeps repeated trials within one step from adding up.
    if (engine.integrate(1, d, committed.stress, committed.plastic, out) != 0) {
        std::cerr << "vonMisesPPLT::setTrialStrainIncr - the increment cannot be integrated" << integrationPlaceText()
                  << std::endl;
        // A failed increment leaves no partial result: the trial returns to the committed state,
        // with the elastic tangent.
        trial = committed;
        tangent = Ee;
        publish();
        return -1;
    }
    trial.strain = committed.strain + d;
    trial.stress = out.stress;
    trial.plastic = out.plasticStrain;
    tangent = out.tangent;
    publish();
    return 0;
}

int vonMisesPPLT::revertToStart() {
    committed = State{};
    // Entries 0, 4 and 8 are the diagonal of the row-major 3x3 tensor; p0 = 100 puts -100 on each.
    for (int i : {0, 4, 8}) committed.stress[i] = -p0;
    trial = committed;
    tangent = Ee;
    commitTangent();
    publish();
    return 0;
}

NDMaterialLT* vonMisesPPLT::getCopy() const {
    // Only the parameters are handed over, so the copy begins in the start state, not in this
    // material's committed one.
    return new vonMisesPPLT(getTag(), E, v, k, rho, p0, policy.crossingMaxIterations, policy.crossingTolerance,
                            policy.explicitElasticThreshold);
}

void vonMisesPPLT::Print(std::ostream& s, int) {
    s << "vonMisesPPLT::" << std::endl;
    s << "\tTag: " << getTag() << "\n";
    s << "\tElastic_Modulus: " << E << "\n";
    s << "\tPoissons_Ratio: " << v << "\n";
    s << "\tDensity: " << rho << "\n";
    s << "\tYield_Stress: " << k << "\n";
}

void vonMisesPPLT::record(RecordIO& r) {
    const auto fields = [&](auto&&... tangentValues) {
        r.doubles(Wrap::no, r.tag(*this), E, v, k, rho, p0, policy.crossingMaxIterations, policy.crossingTolerance,
                  policy.explicitElasticThreshold, committed.stress.v, committed.strain.v, committed.plastic.v,
                  tangentValues...);
    };
    // The 36 values are 9 scalars and three tensors of 9; the tangent's 81 make 117.
    if (recordsTangent(r, 36))
        fields(RecordIO::span(committedTangent.a, 81));
    else
        fields();
}

void vonMisesPPLT::afterReceive() {
    // Ee is not recorded and takeRecordedTangent is given it, so it is rebuilt first.
    setUp();
    trial = committed;
    takeRecordedTangent(Ee);
    publish();
}
