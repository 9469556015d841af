#include "analysis/TransientIntegrators.h"
#include "commands/analysis.h"

namespace {

int set_transient_integrator(TransientIntegrator* integrator)
{
    theTransientIntegrator = stage_owned(integrator);
    return 0;
}

} // namespace

int define_dynamic_solution_advancement_integrator_newmark(double gamma, double beta)
{
    return set_transient_integrator(new Newmark(gamma, beta, true));
}

int define_dynamic_solution_advancement_integrator_hilber_hughes_taylor(double alpha)
{
    return set_transient_integrator(new HHT_alpha_method(alpha));
}

int define_dynamic_solution_advancement_integrator_hilber_hughes_taylor(double alpha, double beta, double gamma)
{
    return set_transient_integrator(new HHT_alpha_method(alpha, beta, gamma));
}

int define_dynamic_solution_advancement_integrator_trbdf2()
{
    return set_transient_integrator(new TRBDF2());
}
