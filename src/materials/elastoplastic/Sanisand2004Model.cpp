/*
 * Builds the template material from one flat list of constants and limits it to explicit
 * integration. The constructor hands the same critical-state constants to the flow, the fabric and
 * the back-stress ratio, each of which keeps its own copy, so a change must reach all three. The
 * template is instantiated here, matching the header's extern declaration.
 */
#include "materials/elastoplastic/Sanisand2004Model.h"

#include "domain/ClassRegistry.h"

#include <ostream>

VESK_REGISTER(NDMaterialLT, sanisand2004, 5011);

template class VESK_SANISAND_TEMPLATE;

using namespace sanisand2004_parts;

// Both back-stress tensors and the fabric start at zero, so at first (alpha - alpha_in) : n is 0
// and the hardening modulus is b0 / 1e-12.
sanisand2004::sanisand2004(int tag, double rho, double p0, double G0, double Pat, double nu, double h0, double ch,
                           double Me, double Mc, double ec_ref, double lambda_c, double xi, double nb, double A0,
                           double cz, double z_max, double nd, double m, double e0,
                           const IntegrationSettings& settings)
    : DruckerPragerTemplate(tag, rho, p0, YF{}, sanisand2004_EL(G0, Pat, nu),
                            PF(Me, Mc, A0, ec_ref, lambda_c, Pat, xi, nd),
                            Variables(sanisand2004_alpha_in_EV(),
                                      sanisand2004_z_EV(A0, cz, z_max, Pat, Me, Mc, ec_ref, lambda_c, xi, nd),
                                      sanisand2004_alpha_EV(G0, h0, ch, Pat, Me, Mc, ec_ref, lambda_c, xi, nb),
                                      sanisand2004_e_EV(e0), LinearHardeningScalar_EV(0.0, m)),
                            settings) {}

// Until a record replaces the zeros, Me / Mc is 0 / 0 and the flow is not a number.
sanisand2004::sanisand2004() : sanisand2004(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) {}

const elastoplastic::ReturnMappingPolicy& sanisand2004::integrationPolicy() {
    // Built once, on the first call, so the returned reference stays valid.
    static const elastoplastic::ReturnMappingPolicy policy = [] {
        elastoplastic::ReturnMappingPolicy p;
        p.methods = 0b10010;  // Forward_Euler and Forward_Euler_Subincrement
        p.notOfferedReason =
            "its reversal point is reset by a test and its plastic modulus jumps at a reversal, so a Newton "
            "iteration has no derivative to use; the stand-alone SANISAND 2004 model (type sanisand2004) "
            "integrates implicitly";
        return p;
    }();
    return policy;
}

void sanisand2004::Print(std::ostream& s, int) {
    s << "sanisand2004" << std::endl << "\tTag: " << getTag() << std::endl;
    ClassicElastoplasticMaterial::Print(s, 0);
    s << "Internal Variables: " << getTag() << std::endl;
    for (int v = 0; v < internalVariableCount(); ++v) {
        const InternalVariableView x = internalVariable(v);
        s << x.name << ": " << std::endl << "     > a           =";
        for (int i = 0; i < x.size; ++i) s << " " << x.values[i];
        s << std::endl;
    }
}
