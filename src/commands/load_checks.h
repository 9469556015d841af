#ifndef VESK_COMMANDS_LOAD_CHECKS_H
#define VESK_COMMANDS_LOAD_CHECKS_H

#include <string>
#include <vector>

// What a run is told of the loads of its model that act twice, and of the
// dashpots that cannot act (load_checks.cpp). Warnings, each once a stage,
// at the stage's first run that meets it.

// The same load given twice:
// - elements that carry two self-weight loads whose accelerations point the
//   same way (one of them added in this stage): every stress of their weight
//   would be doubled; the elements and the loads are named;
// - the same pressure given to one brick face more than once, one of the
//   loads of this stage (an earlier stage's held copy goes on acting): the
//   loads and the face are named;
//   where a held copy acts at a factor other than 1 (it grew in time), the
//   warning gives each held copy's factor and the removals that leave one
//   load, and is quiet where the held copy and the new load are the load
//   going on in time (a transient run from t = 0 after a stage that ended in
//   one, both factors following the time at one rate); a held copy at the
//   factor 0 (held before any run applied it) loads nothing and is not
//   counted;
// - a DRM load and a ground motion (a uniform acceleration, an imposed
//   motion along a displacement or another DRM load) that this stage applies
//   together, two uniform accelerations along one DOF, or an imposed motion
//   and a uniform acceleration along one DOF: the model is shaken by both.
void warn_of_loads_given_twice(bool transientRun);

// A dashpot (Kelvin_Voigt) or an inerter whose damping or inertance acts
// only on DOFs that supports hold: it damps nothing.
void warn_of_dashpots_held_at_both_ends();

// Loads (node loads, force histories) on DOFs that a support or an imposed
// motion holds: they go into the reaction and move nothing. One warning,
// naming the count and the first.
void warn_of_loads_on_held_dofs();

// Elements given damping (add damping ... to element) that their class
// leaves out, its damping being its own (Element::dampingInPlaceOfFactors):
// one warning per class, naming the count, the first element and what
// damps them.
void warn_of_damping_left_out();

// Pore pressures held on u-p-U bricks at boundary nodes where the water's
// displacement across every boundary face through the node is held as well,
// or tied to the water's at a node of the side opposite (the tied sides of
// a column, which let no water out) or to the skeleton's at the node: such
// a brick drains through a face whose fluid displacement across it is
// free, so these faces are impervious whatever p does, and the pressure held
// there makes the pressures beside it alternate from node to node (bricks
// whose every pressure is held, or whose skeleton and water are held at
// every node, are not judged: no pressure of theirs is disturbed). One
// warning, naming the count, the first node, its face and what would drain
// it.
void warn_of_pore_pressure_held_at_impervious_faces();

// At a transient run: nodes of u-p-U bricks where the water's displacement
// along an axis is held (fixed, given an imposed motion, or tied to a held
// DOF) while the skeleton's along it is free. The water's drag on the
// skeleton, proportional to their relative velocity, then pulls the
// skeleton toward the water's motion along that axis. One warning a stage,
// naming the nodes, the first node's DOFs and what holds the water, what
// the hold does along each held axis (whether it is the vertical, whether
// the stage shakes the model along it, whether the water is fixed, with the
// ground under a uniform acceleration or at rest under imposed motions, or
// given a motion of its own), and what to give instead.
void warn_of_water_held_where_the_skeleton_moves();

// A static stage carries the load of u-p-U bricks drained: the water moves
// with the skeleton, and the pore pressure is that of steady flow from where
// p is held. Tells each u-p-U brick which of its fluid displacements keep
// their own equation (held ones, and those that elements of other kinds
// stiffen), and refuses the run (a message naming the bricks, the node
// and what to change, and true) where the load cannot be carried so: a set
// of u-p-U bricks joined by their nodes that holds p nowhere (its pressure
// would be undetermined), and a node load on a fluid displacement that moves
// with the skeleton (the mixture carries a node's load on the skeleton's
// DOF).
bool refused_static_drained_upU(const char* command);

// After the static run that refused_static_drained_upU let go: nodes of
// u-p-U bricks on faces of the model's boundary whose p is free and across
// which the water's displacement moves with the skeleton. The static run's
// steady flow takes such a face as impervious; the transient equations of
// the water drain it at the pressure of its load, so where the static run
// left a pressure there a transient stage after it does not start at rest.
// One warning a stage, naming the nodes (the count and the first few), the
// face of the first and what to hold.
void warn_of_static_pressure_at_draining_faces();

// The advice of a message on a load that grows through a transient stage
// where it may be meant at its full size throughout (`load`: "load",
// "force"): a static stage first, which the next new loading stage holds it
// from; on a model with pore fluid (u-p or u-p-U bricks), where a static
// stage carries its loads drained, that only for a load the soil carries
// drained from the start, and for one the water is to take first a ramp
// over a short first transient stage, held by the next.
std::string full_size_advice(const std::string& load);
// At the transient run of a stage that applies them first, the forces of
// type linear that the stage adds (`tags`), which grow with the time as
// their statement asks: a note naming them, with their factor at the run's
// start and, in `atEnd` (" and 0.5 at its end (t = 0.5 s)"), at its end, so
// that no load grows unseen (loads that grow where their statement gives a
// size are warned of at the same moment, stage_start.cpp).
void note_forces_of_type_linear_growing(const std::vector<int>& tags, double first, double start,
                                        const std::string& atEnd);

#endif
