#ifndef VESK_COMMANDS_CONSTRAINT_CHECKS_H
#define VESK_COMMANDS_CONSTRAINT_CHECKS_H

// The constraints of a model at a run's start (constraint_checks.cpp).
//
// Each DOF of a model takes one value. A support (fix) holds its DOF where
// it is, a single point constraint holds it at a value, an imposed motion
// moves it, and the equal-DOF ties join DOFs into sets that share one value
// (domain/TiedDofs.h): the analysis applies all that hold one DOF, or one
// set of tied DOFs, as one constraint. Two of them that agree are one (two
// supports of tied DOFs, motions of the same record, equal values); a
// motion of an earlier stage, held at its last value, gives way to a
// constraint in force on its DOF or its set. Two that would give one DOF,
// or one set, different values cannot both hold: the run is refused.

// True, after one message for each DOF or set of tied DOFs that two
// constraints would set apart, naming each node, DOF and constraint and
// what to remove: nothing is run.
bool refused_for_constraints_at_odds(const char* command);

#endif
