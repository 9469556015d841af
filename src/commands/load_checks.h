#ifndef VESK_COMMANDS_LOAD_CHECKS_H
#define VESK_COMMANDS_LOAD_CHECKS_H

// What a run is told of the loads of its model that act twice, and of the
// dashpots that cannot act (load_checks.cpp). Warnings, each once a stage,
// at the stage's first run that meets it.

// The same load given twice:
// - elements that carry two self-weight loads whose accelerations point the
//   same way (one of them added in this stage): every stress of their weight
//   would be doubled; the elements and the loads are named;
// - a DRM load and a ground motion (a uniform acceleration or another DRM
//   load) that this stage applies together, or two uniform accelerations
//   along one DOF: the model is shaken by both.
void warn_of_loads_given_twice();

// A dashpot (Kelvin_Voigt) or an inerter whose damping or inertance acts
// only on DOFs that supports hold: it damps nothing.
void warn_of_dashpots_held_at_both_ends();

#endif
