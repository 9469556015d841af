#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "analysis/TransientIntegrators.h"
#include "commands/analysis.h"
#include "commands/control.h"
#include "commands/helpers.h"

namespace {

// A stage start drops it: one that no transient run takes holds for no run,
// which the next stage's start or the script's end warns of; one that
// another replaces before a run is warned of as the run takes the other.
// `key`: the scheme and its parameters, exactly.
int set_transient_integrator(TransientIntegrator* integrator, const char* command, std::initializer_list<double> values,
                             const char* statement)
{
    theTransientIntegrator = stage_owned(integrator);
    std::ostringstream key;
    key.precision(17);
    key << command;
    for (const double v : values)
        key << ' ' << v;
    note_piece_chosen("the dynamic integrator", key.str(), statement);
    return 0;
}

// Newmark's rule is stable for every time step when 2 beta >= gamma >= 1/2
// (with gamma above 1/2 the highest modes are damped, most by beta =
// (gamma + 1/2)^2 / 4). A gamma below 1/2 makes every mode grow whatever the step; a beta
// below gamma / 2 is stable up to w dt = 1 / sqrt(gamma / 2 - beta) for the
// model's highest natural frequency w, which a transient stage estimates
// when it starts (check_stable_step). Parameters outside say so: the user
// may mean them, so the integrator is made all the same.
void warn_unless_unconditionally_stable(const char* command, double gamma, double beta)
{
    if (gamma < 0.5) {
        std::cerr << "WARNING: (" << command << ") gamma = " << gamma
                  << " makes the method unstable whatever the time step: it needs gamma >= 0.5." << std::endl;
        return;
    }
    if (beta > 0.0 && beta < gamma / 2.0)
        std::cerr << "WARNING: (" << command << ") beta = " << beta << " with gamma = " << gamma
                  << " is below gamma / 2 = " << gamma / 2.0
                  << ": the method is stable only up to a time step dt with w_max dt = 1 / sqrt(gamma / 2 - beta) = "
                  << 1.0 / std::sqrt(gamma / 2.0 - beta)
                  << ", w_max the model's highest natural frequency (a transient stage estimates it when it starts "
                     "and warns if its time step is beyond that). A beta of gamma / 2 or more is stable at "
                     "every time step (gamma = 0.5 and beta = 0.25: the average acceleration)."
                  << std::endl;
}

// alpha, gamma and beta as messages write them: in its shortest round-trip digits, so that a
// value beside a bound (one ulp below -1/3, 1e-300 above 0) reads apart from
// it.
struct Exact {
    double x;
};
std::ostream& operator<<(std::ostream& out, Exact e)
{
    write_exact(out, e.x);
    return out;
}

// A value the parameters give (gamma = 1/2 - alpha, a growth a step) as the
// other messages write numbers, in 12 significant digits (1.5, not the
// 1.4999999999999998 of -0.6 / 0.4), unless those digits read as the bound
// the value misses (a growth of 1 + 4e-16 is no "1"): then in the digits of
// the double.
struct Derived {
    double x;
    double bound;
};
std::ostream& operator<<(std::ostream& out, Derived d)
{
    std::ostringstream text;
    text << std::setprecision(12) << d.x;
    if (d.x != d.bound && std::strtod(text.str().c_str(), nullptr) == d.bound)
        write_exact(out, d.x);
    else
        out << text.str();
    return out;
}

// What Newmark's rule here cannot run: it solves each step for the
// displacement increment, dividing by beta and by gamma. A negative beta or
// a negative gamma is unstable at every step (a negative gamma makes the
// numerical damping negative: every mode grows); beta = 0 is the explicit
// central-difference scheme, which this form cannot run. Parameters given
// (not those an alpha gives) are held to the family's weights as well: the
// velocity's step weighs the accelerations at its two ends by 1 - gamma and
// gamma, so that gamma above 1 takes the start's with a negative weight (and
// damps every mode at once: 50 for 0.5 typed as a percentage leaves a free
// vibration without one swing), and beta above (gamma + 1/2)^2 / 4, the
// choice that damps the highest modes most, or above 1/2, where the
// displacement's step takes the start's acceleration negatively, only
// lengthens the periods (beta = 25 for 0.25: 12 % at 60 steps a period).
// True, after the message, when refused.
bool refused_newmark_parameters(const char* command, double gamma, double beta, const double* fromAlpha = nullptr)
{
    const double betaLimit = std::max(0.5, (gamma + 0.5) * (gamma + 0.5) / 4.0);
    const char* why = nullptr;
    if (!std::isfinite(gamma) || !std::isfinite(beta))
        why = "gamma and beta must be numbers";
    else if (beta < 0.0)
        why = "a negative beta makes the method unstable at every time step";
    else if (gamma < 0.0)
        why = "a negative gamma makes the method unstable at every time step";
    else if (beta == 0.0)
        why = "beta = 0 is the explicit (central-difference) form, which this integrator cannot run: it solves "
              "each step implicitly and divides by beta";
    else if (gamma == 0.0)
        why = "gamma = 0 cannot be run: each step divides by gamma";
    else if (fromAlpha == nullptr && gamma > 1.0)
        why = "gamma must be at most 1: the step's velocity weighs the accelerations at its start and its end by "
              "1 - gamma and gamma, and above 1 it takes the start's negatively, damping every mode at once (a "
              "gamma of 50 is 0.5 typed as a percentage)";
    else if (fromAlpha == nullptr && beta > betaLimit)
        why = "beta must be at most the larger of 1/2 and (gamma + 1/2)^2 / 4, the beta that damps the highest modes "
              "most: the step's displacement weighs the accelerations at its start and its end by 1/2 - beta and "
              "beta, and a larger beta only lengthens every period (a beta of 25 is 0.25 typed as a percentage)";
    if (why == nullptr)
        return false;
    // Parameters given are written as given; those an alpha gives, as
    // numbers the program formed.
    if (fromAlpha != nullptr)
        std::cerr << "Error: (" << command << ") " << why << " (gamma = " << Derived{gamma, 0.0}
                  << ", beta = " << Derived{beta, 0.0};
    else
        std::cerr << "Error: (" << command << ") " << why << " (gamma = " << Exact{gamma} << ", beta = " << Exact{beta};
    if (fromAlpha != nullptr)
        std::cerr << ", which alpha = " << Exact{*fromAlpha}
                  << " gives: gamma = 1/2 - alpha, beta = (1 - alpha)^2 / 4); the integrator is not defined. An "
                     "alpha from -1/3 to 0 is stable at every time step (-0.1 damps the highest modes a little)."
                  << std::endl;
    else
        std::cerr << "); the integrator is not defined. The usual choice is gamma = 0.5 and beta = 0.25 (average "
                     "acceleration, stable at every time step)."
                  << std::endl;
    return true;
}

// An alpha of -1 or below leaves the step's equation without its stiffness
// (the weight 1 + alpha of the end of the step is 0) or with a negative one:
// the method is not defined. True, after the message, when refused.
bool refused_hht_alpha(const char* command, double alpha)
{
    if (!(alpha <= -1.0))
        return false;
    std::cerr << "Error: (" << command << ") alpha = " << Exact{alpha} << " gives the stiffness at the end of a step "
              << "the weight 1 + alpha = " << Derived{1.0 + alpha, 0.0}
              << (alpha == -1.0 ? ", which leaves the step's equation without its stiffness"
                                : ", which makes the step's stiffness negative")
              << ": the integrator is not defined. Give an alpha above -1; from -1/3 to 0 the method is stable at "
                 "every time step (-0.1 damps the highest modes a little)."
              << std::endl;
    return true;
}

// The alpha of the form that takes alpha alone, whose gamma = 1/2 - alpha
// and beta = (1 - alpha)^2 / 4 it gives (`gammaFromAlpha`). Its amplification
// over a step tends, for modes whose period is short beside the step, to
// the larger of (1 + alpha) / (1 - alpha) and -alpha / (1 + alpha): above 0
// gamma is below 1/2 and every mode grows whatever the time step, as a
// Newmark gamma there; from -1/2 to 0 every mode is bounded at every time
// step, the highest damped most at -1/3 (1/2 a step) and less on either
// side, every mode less below -1/3 than at -1/3; below -1/2 the highest
// modes grow by |alpha / (1 + alpha)| a step, and only a short enough step
// keeps them bounded (-1 and below are refused before). The form that takes its own gamma and beta is told
// of an alpha outside -1/3 to 0, its gamma and beta apart.
void warn_unless_hht_alpha_in_range(const char* command, double alpha, bool gammaFromAlpha)
{
    if (!gammaFromAlpha) {
        if (alpha < -1.0 / 3.0 || alpha > 0.0)
            std::cerr << "WARNING: (" << command << ") alpha = " << Exact{alpha}
                      << " is outside -1/3 <= alpha <= 0, where the method is unconditionally stable." << std::endl;
        return;
    }
    // An alpha within round-off of 0 (1e-17) leaves gamma at 0.5 itself and
    // 1 + alpha at 1: the run is the alpha = 0 method, and nothing grows.
    if (alpha > 0.0 && 0.5 - alpha < 0.5)
        std::cerr << "WARNING: (" << command << ") alpha = " << Exact{alpha} << " gives gamma = 1/2 - alpha = "
                  << Derived{0.5 - alpha, 0.5}
                  << ", which makes the method unstable whatever the time step, as a Newmark gamma below 0.5: "
                     "every mode grows. Take an alpha from -1/3 to 0 (-0.1 damps the highest modes a little)."
                  << std::endl;
    else if (alpha < -0.5)
        std::cerr << "WARNING: (" << command << ") alpha = " << Exact{alpha}
                  << " is below -1/2: the modes whose period is short beside the time step grow, by up to "
                  << Derived{std::abs(alpha / (1.0 + alpha)), 1.0}
                  << " times a step (|alpha / (1 + alpha)|), so that only a short enough time step is stable. Take "
                     "an alpha from -1/3 to 0 (-1/3 damps the highest modes most)."
                  << std::endl;
    else if (alpha < -1.0 / 3.0)
        std::cerr << "WARNING: (" << command << ") alpha = " << Exact{alpha}
                  << " is below -1/3: the method stays stable at every time step down to alpha = -1/2, but damps "
                     "every mode less than alpha = -1/3 does (the highest keep "
                  << Derived{-alpha / (1.0 + alpha), 0.5}
                  << " of their amplitude a step, against 1/2 at -1/3). Take an alpha from -1/3 to 0." << std::endl;
}

} // namespace

int define_dynamic_solution_advancement_integrator_newmark(double gamma, double beta)
{
    const char* command = "define dynamic integrator Newmark";
    if (refused_newmark_parameters(command, gamma, beta))
        return -1;
    warn_unless_unconditionally_stable(command, gamma, beta);
    return set_transient_integrator(new Newmark(gamma, beta, true), command, {gamma, beta},
                                    "define dynamic integrator Newmark ...;");
}

int define_dynamic_solution_advancement_integrator_hilber_hughes_taylor(double alpha)
{
    const char* command = "define dynamic integrator Hilber_Hughes_Taylor";
    // The Newmark parameters this alpha gives: alpha = 1 gives beta = 0,
    // above 1/2 gamma is negative.
    if (refused_hht_alpha(command, alpha) ||
        refused_newmark_parameters(command, 0.5 - alpha, (1.0 - alpha) * (1.0 - alpha) / 4.0, &alpha))
        return -1;
    warn_unless_hht_alpha_in_range(command, alpha, true);
    // The choice as the form with the Newmark parameters gives it.
    return set_transient_integrator(new HHT_alpha_method(alpha), command,
                                    {alpha, (1.0 - alpha) * (1.0 - alpha) / 4.0, 0.5 - alpha},
                                    "define dynamic integrator Hilber_Hughes_Taylor ...;");
}

int define_dynamic_solution_advancement_integrator_hilber_hughes_taylor(double alpha, double beta, double gamma)
{
    const char* command = "define dynamic integrator Hilber_Hughes_Taylor";
    if (refused_hht_alpha(command, alpha) || refused_newmark_parameters(command, gamma, beta))
        return -1;
    warn_unless_hht_alpha_in_range(command, alpha, false);
    warn_unless_unconditionally_stable(command, gamma, beta);
    return set_transient_integrator(new HHT_alpha_method(alpha, beta, gamma), command, {alpha, beta, gamma},
                                    "define dynamic integrator Hilber_Hughes_Taylor ...;");
}

int define_dynamic_solution_advancement_integrator_trbdf2()
{
    return set_transient_integrator(new TRBDF2(), "define dynamic integrator TRBDF2", {},
                                    "define dynamic integrator TRBDF2;");
}
