#ifndef VESK_COMMANDS_RUN_CHECKS_H
#define VESK_COMMANDS_RUN_CHECKS_H

// The checks before an analysis run, in one place that every kind of run
// passes through (run_checks.cpp), so that no kind of run skips a check the
// others make. Each kind calls refused_when_asked first, as the run is asked
// for, and refused_before_first_step once its pieces are there.
//
// Which check each kind makes, and why a kind leaves one out:
//
//   check                                static transient variable stochastic eigen point
//   a failed stage before it (refusal)      x      x         x        x        x     -
//   a result file it cannot write           x      x         x        x        x     -
//   a restart file read, no stage begun     x      x         x        x        -     -
//   a model without nodes                   x      x         x        x        x     -
//   failed statements (told, recorded)      x      x         x        x        x     x
//   an unsymmetric tangent on ProfileSPD    x      x         x        x        -     -
//   the materials' integration settings     x      x         x        x        -     x
//   constraints at odds on one DOF or set   x      x         x        x        x     -
//     of tied DOFs (refusal)
//   contacts without faces, wrong normals   x      x         x        x        x     -
//   fluid faces moving with solids without  -      -         -        -        x     -
//     an interface load (refusal; warned
//     among the transient stage warnings)
//   loads on nodes off the model            x      x         x        x        -     -
//   DRM layers marked the wrong way round   x      x         x        x        -     -
//     by the supports as they stand
//     (refusal)
//   an Armstrong-Frederick stochastic       x      x         x        x        -     -
//     beam loaded across both directions
//   a static reference load                 x      -         -        -        -     -
//   a displacement-controlled DOF that      x      -         -        -        -     -
//     exists and is free (refusal)
//   ground motions moving no mass           -      x         x        x        -     -
//   a uniform acceleration on stochastic    -      x         x        x        -     -
//     elements
//   Newmark and one solve a step            -      -         -        x        -     -
//   loads on elements that change (warned)  -      -         -        x        -     -
//   a record read at longer steps (warned)  x      x         x        x        -     -
//   a load given twice (warned)             x      x         x        x        -     -
//   a load on a held DOF (warned)           x      x         x        x        -     -
//   a dashpot held at both ends (warned)    -      x         x        x        -     -
//   an imposed motion away from where its   x      x         x        x        -     -
//     DOF stands (warned)
//   a single point constraint away from     -      x         x        x        -     -
//     where its DOF stands (warned)
//   a record of pairs that begins late, or  x      x         x        x        -     -
//     one added after the stage's clock
//     moved on (warned)
//   damping its class leaves out (warned)   -      x         x        x        -     -
//   the transient stage warnings            -      x         x        x        -     -
//   water in tension at any step (warned)   x      x         x        x        -     -
//
// (transient: the fixed-step and solid-fluid runs and the inverse motion;
// stochastic: the stochastic transient run, whose incremental form steps by
// Newmark's rule with one solve a step and takes the loads on elements
// through its start state alone; point: every material-point test,
// deterministic and stochastic.) An eigen analysis reads no load and
// integrates no material (it takes the tangent and the mass of the state the
// model is in) and its
// eigen solver is of its own; a material-point test drives one material
// outside the model, after no stage of its own, and its failure fails no
// stage; a dashpot does nothing in a static run anyway; the transient stage
// warnings are of masses, damping and loads that grow in time.

class NDMaterialLT;

enum class RunKind {
    staticRun,
    transient,
    variableStep,
    stochastic,  // the stochastic transient run
    eigen,
    inverseMotion,  // transient steps of an inverse-motion search: no ground motion of its own
};

// As a run is asked for, before its pieces are checked: true, after its
// message, when it is refused (after a failed stage; a run before any stage
// once a restart file was read; a result file the stage cannot write; for an
// eigen analysis, a model without nodes); `command` is the run's statement as
// the script writes it, which the refusal opens with.
bool refused_when_asked(RunKind kind, const char* command);

// The run's pieces there, before its first step: true, after its message,
// when the model cannot run as given (nothing has run then, and the run can
// be asked for again once mended); otherwise the warnings of the table, each
// once a stage (or once a run where it says so). `step` is the run's longest
// step: the time step (the maximum time step of a variable-step run), the
// load factor increment of a static run (0 where the integrator finds its
// own); nsteps the steps of the run (the first step's size is `firstStep`
// for a variable-step run).
bool refused_before_first_step(RunKind kind, const char* command, double step = 0.0, int nsteps = 0,
                               double firstStep = 0.0);
// The run starts (refused_before_first_step calls it where the run passes
// its checks): it takes the pieces of the analysis of its kind, warning of
// each choice another replaced before it (control.h).
void note_run_takes_pieces(RunKind kind, const char* command);

// Before a material-point test of `material` (null for a material of
// another interface): true, after its message, when the material cannot
// integrate with the settings it reads.
bool refused_before_material_point_test(const char* command, const NDMaterialLT* material);
// As a material-point test starts to drive its material, every refusal of
// it past: the statements of the script that failed before it are told of
// (once a script), a test that is refused is not one that runs after them.
void tell_before_material_point_test();

#endif
