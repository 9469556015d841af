#ifndef VESK_NUMERICS_STEPTIMERS_H
#define VESK_NUMERICS_STEPTIMERS_H

// The analysis and the solvers time their phases ("Domain_Step",
// "SOE_Solve", ...) through the program's named wall-clock timers. The
// program shell owns those timers and installs them here at start-up; until
// then timing does nothing.
namespace step_timers {

using Hook = void (*)(const char* name);
using AddHook = void (*)(const char* name, double seconds);

void install(Hook start, Hook stop, AddHook add = nullptr);
void start(const char* name);
void stop(const char* name);
// Adds seconds measured by the caller (a phase whose name is known only at
// its end) to the name's total.
void add(const char* name, double seconds);

// Starts a timer and stops it when the scope ends normally; a phase that
// fails calls abandon() so that its timer accumulates nothing. A timer that
// cannot be stopped (the shell's timers take memory for a name, which a
// memory limit may refuse, most likely while the phase is left by the
// memory error itself) is left as it is: an exception out of the
// destructor would end the program, its result files left open.
class Scope {
public:
    explicit Scope(const char* name) : name(name) { start(name); }
    ~Scope() {
        if (name == nullptr) return;
        try {
            stop(name);
        } catch (...) {
        }
    }
    void abandon() { name = nullptr; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const char* name;
};

// Runs phase under the timer name and hands back its result.
template <class Phase>
auto timed(const char* name, Phase&& phase) {
    Scope timer(name);
    return phase();
}

}  // namespace step_timers

#endif
