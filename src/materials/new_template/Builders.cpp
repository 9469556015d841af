/*
 * Assembles ready-made elastoplastic models from an elastic law, a yield function, a flow rule and
 * evolution laws that all read one parameter store. Components refer to store entries by position,
 * counted from 1, and where the kind can vary a number goes before the position: 0 for a constant,
 * 1 for a scalar variable, 2 for a tensor variable. The pair -1, 0 stands where a yield or flow
 * function has no back stress. Reordering a constant array therefore means renumbering the
 * components of that builder. Every builder ends in assemble, which checks the combination before
 * it allocates the material.
 */
#include "materials/new_template/Builders.h"

#include <vector>

#include "materials/new_template/NewTemplate3Dep.h"
#include "materials/new_template/SanisandComponents.h"
#include "materials/new_template/SoilComponents.h"
#include "materials/new_template/VonMisesComponents.h"

namespace new_template {

namespace {

// Stress is positive in tension, so a confining pressure of 100 becomes -100 on the diagonal.
Tensor2 isotropic(double p0) { return (-p0) * delta(); }

// The material of a store and its components, after the checks.
NewTemplate3Dep* assemble(int tag, const MaterialParameter& store, const ElasticState& el, const YieldFunction& yf,
                          const PlasticFlow& pf, std::vector<const ScalarEvolution*> sl,
                          std::vector<const TensorEvolution*> tl, const Settings& s, std::ostream& why) {
    // A model without evolution laws of a kind passes null rather than the data pointer of an
    // empty vector, which need not be null.
    const ScalarEvolution* const* scalars = sl.empty() ? nullptr : sl.data();
    const TensorEvolution* const* tensors = tl.empty() ? nullptr : tl.data();
    // The check runs on the same arguments as the constructor, so a refused combination allocates
    // nothing. The store, components and laws are locals or temporaries of the builder and end
    // with it, so the material must not keep references to them.
    if (!NewTemplate3Dep::check(store, el, yf, pf, scalars, tensors, s.method, s.subincrements, s.maxIterations,
                                s.tolerance1, s.tolerance2, why))
        return nullptr;
    return new NewTemplate3Dep(tag, store, el, yf, pf, scalars, tensors, s.method, s.subincrements, s.maxIterations,
                               s.tolerance1, s.tolerance2);
}

}  // namespace

NewTemplate3Dep* vonMisesPP(int tag, double rho, double E, double nu, double k, double p0, const Settings& s,
                            std::ostream& why) {
    const double c[] = {rho, E, nu, k};
    const MaterialParameter store(c, 4, nullptr, 0, nullptr, 0);
    return assemble(tag, store, Isotropic_Elastic(2, 3, isotropic(p0)), VM_YF(0, 4, -1, 0), VM_PF(0, 4), {}, {}, s,
                    why);
}

// k enters twice: as constant 4 and as the starting value of scalar variable 1. The yield function
// reads the variable, pair 1, 1, so the radius can grow by the law, whose 5 is the position of H.
// Pointing it at 0, 4 would freeze the radius.
NewTemplate3Dep* vonMisesIH(int tag, double rho, double E, double nu, double k, double H, double p0,
                            const Settings& s, std::ostream& why) {
    const double c[] = {rho, E, nu, k, H};
    const MaterialParameter store(c, 5, &k, 1, nullptr, 0);
    const Linear_Eeq law(5);
    return assemble(tag, store, Isotropic_Elastic(2, 3, isotropic(p0)), VM_YF(1, 1, -1, 0), VM_PF(0, 4), {&law}, {},
                    s, why);
}

// The back stress is tensor variable 1 and starts at zero. Yield and flow both name it as 2, 1, so
// the flow direction is measured from the same centre as the yield surface.
NewTemplate3Dep* vonMisesKH(int tag, double rho, double E, double nu, double k, double ha, double p0,
                            const Settings& s, std::ostream& why) {
    const double c[] = {rho, E, nu, k, ha};
    const Tensor2 alpha{};
    const MaterialParameter store(c, 5, nullptr, 0, &alpha, 1);
    const Linear_Eij law(5);
    return assemble(tag, store, Isotropic_Elastic(2, 3, isotropic(p0)), VM_YF(0, 4, 2, 1), VM_PF(2, 1), {}, {&law},
                    s, why);
}

// The law takes ha at 5, Cr at 6 and the back stress it evolves as tensor 1.
NewTemplate3Dep* vonMisesAF(int tag, double rho, double E, double nu, double k, double ha, double Cr, double p0,
                            const Settings& s, std::ostream& why) {
    const double c[] = {rho, E, nu, k, ha, Cr};
    const Tensor2 alpha{};
    const MaterialParameter store(c, 6, nullptr, 0, &alpha, 1);
    const AF_Eij law(5, 6, 1);
    return assemble(tag, store, Isotropic_Elastic(2, 3, isotropic(p0)), VM_YF(0, 4, 2, 1), VM_PF(2, 1), {}, {&law},
                    s, why);
}

NewTemplate3Dep* druckerPragerPP(int tag, double rho, double E, double nu, double M, double p0, const Settings& s,
                                 std::ostream& why) {
    const double c[] = {rho, E, nu, M};
    const MaterialParameter store(c, 4, nullptr, 0, nullptr, 0);
    return assemble(tag, store, Isotropic_Elastic(2, 3, isotropic(p0)), DP_YF(0, 4, -1, 0), DP_PF(0, 4, -1, 0), {},
                    {}, s, why);
}

NewTemplate3Dep* druckerPragerKH(int tag, double rho, double E, double nu, double M, double ha, double Cr, double p0,
                                 const Settings& s, std::ostream& why) {
    const double c[] = {rho, E, nu, M, ha, Cr};
    const Tensor2 alpha{};
    const MaterialParameter store(c, 6, nullptr, 0, &alpha, 1);
    const AF_Eij law(5, 6, 1);
    return assemble(tag, store, Isotropic_Elastic(2, 3, isotropic(p0)), DP_YF(0, 4, 2, 1), DP_PF(0, 4, 2, 1), {},
                    {&law}, s, why);
}

// Unlike the perfectly plastic cone, both yield and flow read M from scalar variable 1, so the
// flow rule follows the slope as it hardens.
NewTemplate3Dep* druckerPragerIH(int tag, double rho, double E, double nu, double M, double H, double p0,
                                 const Settings& s, std::ostream& why) {
    const double c[] = {rho, E, nu, M, H};
    const MaterialParameter store(c, 5, &M, 1, nullptr, 0);
    const Linear_Eeq law(5);
    return assemble(tag, store, Isotropic_Elastic(2, 3, isotropic(p0)), DP_YF(1, 1, -1, 0), DP_PF(1, 1, -1, 0),
                    {&law}, {}, s, why);
}

// The store has its own order, and the components pick from it: the elastic law takes kappa, nu,
// Kc and e0 (5, 6, 7, 2), the hardening law M, lambda, kappa and e0 (3, 4, 5, 2) and then scalar
// 1, which is pc. With pc = 200 and p0 = 100 the material starts overconsolidated by a factor of
// 2.
NewTemplate3Dep* camClay(int tag, double rho, double e0, double M, double lambda, double kappa, double nu, double Kc,
                         double pc, double p0, const Settings& s, std::ostream& why) {
    const double c[] = {rho, e0, M, lambda, kappa, nu, Kc};
    const MaterialParameter store(c, 7, &pc, 1, nullptr, 0);
    const CC_Ev law(3, 4, 5, 2, 1);
    return assemble(tag, store, elnp_Elastic(5, 6, 7, 2, isotropic(p0)), CC_YF(0, 3, 1, 1), CC_PF(0, 3, 1, 1),
                    {&law}, {}, s, why);
}

// The array reference fixes the length at 19 when compiled. Tensor 1 is the back-stress ratio and
// tensor 2 the fabric, and the law list must keep that order. The fabric law ends its constants
// with 19, 18, which is cz before z_max.
NewTemplate3Dep* sanisand2004(int tag, const double (&constants)[19], double p0, const Settings& s,
                              std::ostream& why) {
    const Tensor2 tensors[2] = {};
    const MaterialParameter store(constants, 19, nullptr, 0, tensors, 2);
    const DM04_alpha_Eij alphaLaw(2, 11, 9, 10, 5, 12, 7, 8, 15, 13, 14, 3, 1, 2);
    const DM04_z_Eij zLaw(2, 11, 9, 10, 5, 12, 7, 8, 16, 17, 19, 18, 1, 2);
    return assemble(tag, store, DM04_Elastic(3, 4, 5, 6, 2, isotropic(p0)), DM04_YF(0, 12, 2, 1),
                    DM04_PF(0, 2, 0, 11, 0, 9, 0, 10, 0, 5, 0, 12, 0, 7, 0, 8, 0, 16, 0, 17, 2, 1, 2, 2), {},
                    {&alphaLaw, &zLaw}, s, why);
}

// Here p0 is the cap pressure, stored as scalar variable 1, and the confining pressure is pIn,
// whereas the other builders use p0 for the confinement. The last two constants are cz and z_max
// at 22 and 23, the reverse of their order in the 2004 model, so a constant array cannot be
// carried over by extending it.
NewTemplate3Dep* sanisand2008(int tag, const double (&constants)[23], double p0, double pIn, const Settings& s,
                              std::ostream& why) {
    const Tensor2 tensors[2] = {};
    const MaterialParameter store(constants, 23, &p0, 1, tensors, 2);
    const SANISAND_p0_bar capLaw(2, 5, 7, 18, 19, 20, 4, 1, 1);
    const SANISAND_alpha_Eij alphaLaw(2, 11, 9, 10, 5, 7, 8, 15, 13, 14, 3, 12, 1);
    const SANISAND_z_Eij zLaw(2, 11, 9, 10, 5, 7, 8, 15, 13, 14, 3, 12, 22, 23, 1, 2);
    return assemble(tag, store, SANISAND_Elastic(3, 4, 5, 6, 2, isotropic(pIn)), SANISAND_YF(0, 12, 1, 1, 2, 1),
                    SANISAND_PF(0, 2, 0, 11, 0, 9, 0, 10, 0, 5, 0, 7, 0, 8, 0, 16, 0, 17, 0, 12, 2, 1, 2, 2, 0, 21),
                    {&capLaw}, {&alphaLaw, &zLaw}, s, why);
}

}  // namespace new_template
