/*
 * Builds older-interface material models from plain numbers and puts them in the model's store. A
 * command first turns its constants into a fault text, where an empty text means accepted, and
 * hands that text to addModel with a lambda that constructs the model. addModel runs the lambda
 * after the text has proved empty, so refused constants do not reach a constructor. The von Mises
 * and Drucker-Prager commands share coneFault, while Cam-Clay and Pisano have checks of their own.
 * Finished materials go into theDomain, the state the commands share.
 */
#include "commands/legacy_materials.h"

#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "commands/session.h"
#include "domain/Domain.h"
#include "materials/legacy/HandCodedModels.h"
#include "domain/ParameterChecks.h"
#include "materials/elastoplastic/StartOutsideSurface.h"
#include "materials/legacy/Pisano_model.h"
#include "materials/nd/ElasticLaws.h"

namespace {

// Refuses with the command's message what `fault` names; otherwise adds the
// material to the older interface's store (a tag already taken is refused).
int addModel(const char* label, int number, const std::string& fault, const std::function<NDMaterial*()>& make) {
    // The caller has worked out the fault before this call, and make has not run yet, so a refusal
    // here leaves nothing to free.
    if (!fault.empty()) {
        std::cerr << "Error: (" << label << ") Material " << number << ": " << fault << "; the material is not made."
                  << std::endl;
        return -1;
    }
    // The unique_ptr owns the model until the store has taken it, so the early return on a taken
    // number deletes it.
    std::unique_ptr<NDMaterial> material(make());
    // The model says why it refused (a number taken).
    if (theDomain.addNDMaterial(*material) != 0)
        return -1;
    // Ownership is given up after the store's acceptance and not before: released earlier, a
    // refused model would leak, and never released, the model would be deleted when this function
    // returns.
    material.release();
    return 0;
}

// The elastic constants, then a non-negative radius or slope.
std::string coneFault(double E, double v, double rho, double k) {
    // The first fault found is the one reported: with a bad elastic constant and k = -1, the
    // message speaks of the elastic constant alone.
    std::string fault = elastic_laws::isotropicFault(E, v, rho);
    // Written as a negated comparison so that a NaN is refused too, because NaN >= 0.0 is false. A
    // k of exactly 0 passes.
    if (fault.empty() && !(k >= 0.0)) fault = "the yield radius or slope k must not be negative";
    return fault;
}

}  // namespace

// The command takes rho before E, while the constructor wants it after k, so the arguments are
// reordered in the lambda. Since they are nearly all doubles, a swapped pair would still compile.
// The lambda may capture by reference because addModel calls it before this function returns.
int add_constitutive_model_NDMaterial_accelerated_vonmises_perfectly_plastic(int number, double rho, double E,
                                                                             double v, double k, double p0,
                                                                             int it, double rt, double yt) {
    return addModel("add_constitutive_model_NDMaterial_accelerated_vonmises_perfectly_plastic", number,
                    coneFault(E, v, rho, k), [&] { return new vonMisesPP(number, E, v, k, rho, p0, it, rt, yt); });
}

// H goes to the constructor between k and rho. coneFault looks at E, v, rho and k, and the other
// values are passed on as given.
int add_constitutive_model_NDMaterial_accelerated_vonmises_isotropic_hardening(int number, double rho, double E,
                                                                               double v, double k, double H,
                                                                               double p0, int it, double rt,
                                                                               double yt) {
    return addModel("add_constitutive_model_NDMaterial_accelerated_vonmises_isotropic_hardening", number,
                    coneFault(E, v, rho, k), [&] { return new vonMisesIH(number, E, v, k, H, rho, p0, it, rt, yt); });
}

// Two hardening constants, ha and cr, stand where the isotropic and linear kinematic models take
// the single H.
int add_constitutive_model_NDMaterial_accelerated_vonmises_kinematic_hardening(int number, double rho, double E,
                                                                               double v, double k, double ha,
                                                                               double cr, double p0, int it,
                                                                               double rt, double yt) {
    return addModel("add_constitutive_model_NDMaterial_accelerated_vonmises_kinematic_hardening", number,
                    coneFault(E, v, rho, k),
                    [&] { return new vonMisesKH(number, E, v, k, ha, cr, rho, p0, it, rt, yt); });
}

// The argument list is the same as for isotropic hardening, so the class named in the lambda is
// what decides how H is used.
int add_constitutive_model_NDMaterial_accelerated_vonmises_linear_kinematic_hardening(int number, double rho,
                                                                                      double E, double v, double k,
                                                                                      double H, double p0, int it,
                                                                                      double rt, double yt) {
    return addModel("add_constitutive_model_NDMaterial_accelerated_vonmises_linear_kinematic_hardening", number,
                    coneFault(E, v, rho, k),
                    [&] { return new vonMisesLinearKH(number, E, v, k, H, rho, p0, it, rt, yt); });
}

int add_constitutive_model_NDMaterial_accelerated_druckerprager_perfectly_plastic(int number, double rho, double E,
                                                                                  double v, double k, double p0,
                                                                                  int it, double rt, double yt) {
    return addModel("add_constitutive_model_NDMaterial_accelerated_druckerprager_perfectly_plastic", number,
                    coneFault(E, v, rho, k),
                    [&] { return new DruckerPragerPP(number, E, v, k, rho, p0, it, rt, yt); });
}

int add_constitutive_model_NDMaterial_accelerated_druckerprager_isotropic_hardening(int number, double rho,
                                                                                    double E, double v, double k,
                                                                                    double H, double p0, int it,
                                                                                    double rt, double yt) {
    return addModel("add_constitutive_model_NDMaterial_accelerated_druckerprager_isotropic_hardening", number,
                    coneFault(E, v, rho, k),
                    [&] { return new DruckerPragerIH(number, E, v, k, H, rho, p0, it, rt, yt); });
}

int add_constitutive_model_NDMaterial_accelerated_druckerprager_kinematic_hardening(int number, double rho,
                                                                                    double E, double v, double k,
                                                                                    double ha, double cr, double p0,
                                                                                    int it, double rt, double yt) {
    return addModel("add_constitutive_model_NDMaterial_accelerated_druckerprager_kinematic_hardening", number,
                    coneFault(E, v, rho, k),
                    [&] { return new DruckerPragerKH(number, E, v, k, ha, cr, rho, p0, it, rt, yt); });
}

int add_constitutive_model_NDMaterial_accelerated_camclay(int number, double rho, double e0, double M, double lambda,
                                                         double kappa, double v, double Kc, double p0,
                                                         double initialConfiningStress, int it, double rt,
                                                         double yt) {
    // The chain stops at the first broken rule, and its order matters: once kappa > 0 is known,
    // lambda > kappa also makes lambda positive. With kappa = 0.05 and lambda = 0.05 the second
    // rule refuses, as equality is not enough. In Cam-Clay theory kappa and lambda - kappa are
    // divisors. The open range of v keeps the shear modulus 3K(1 - 2v) / (2(1 + v)) finite and
    // positive for a positive bulk modulus K: v = 0.3 gives about 0.46 K, v = 0.5 would give 0.
    std::string fault;
    if (!(kappa > 0.0))
        fault = "kappa must be positive";
    else if (!(lambda > kappa))
        fault = "lambda must exceed kappa";
    else if (!(M > 0.0))
        fault = "M must be positive";
    else if (!(p0 > 0.0))
        fault = "the preconsolidation pressure p0 must be positive";
    else if (!(v > -1.0 && v < 0.5))
        fault = "Poisson's ratio must lie between -1 and 0.5";
    else if (!(rho >= 0.0) || !(Kc >= 0.0) || !(e0 > -1.0))
        fault = "the mass density and Kc must not be negative and e0 must exceed -1";
    return addModel("add_constitutive_model_NDMaterial_accelerated_camclay", number, fault, [&] {
        return new CamClay(number, e0, M, lambda, kappa, v, Kc, p0, initialConfiningStress, rho, it, rt, yt);
    });
}

// Three checks run in turn, and a later one is skipped once a fault is found, so its text does not
// overwrite the earlier one.
int add_constitutive_model_NDMaterial_pisano(int number, double E, double v, double M, double kd, double xi,
                                            double h, double m, double rho, double p0, double beta_min) {
    std::string fault = elastic_laws::isotropicFault(E, v, rho);
    if (fault.empty() && !(M > 0.0)) fault = "M must be positive";
    // A confinement of 0 passes here, whereas the Cam-Clay command wants its p0 strictly positive.
    // When the rule holds, the text comes back empty and the material is built.
    if (fault.empty())
        fault = ParameterChecks()
                    .require(p0 >= 0.0, "initial_confining_stress", p0, elastoplastic::kSandConfinementRule, " Pa")
                    .faultText();
    return addModel("add_constitutive_model_pisano", number, fault,
                    [&] { return new Pisano_model(number, E, v, M, kd, xi, h, m, rho, p0, beta_min); });
}
