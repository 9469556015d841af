#ifndef VESK_DOMAIN_STEPREFUSAL_H
#define VESK_DOMAIN_STEPREFUSAL_H

// A step refused by a part of the model that cannot go on as given (not a
// step too large to converge), whose refusal has said why in a line of its
// own: the analysis then adds no failure lines of its own, does not take the
// step again in halves, and writes no restart file for a run that took no
// step (the model is as it was before the run). Cleared as each run starts.
namespace step_refusal {

inline bool& refusedFlag() {
    static bool refused = false;
    return refused;
}
inline void note() { refusedFlag() = true; }
inline bool noted() { return refusedFlag(); }
inline void clear() { refusedFlag() = false; }

}  // namespace step_refusal

#endif
