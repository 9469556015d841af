#ifndef VESK_COMMANDS_SHELL_CHECKS_H
#define VESK_COMMANDS_SHELL_CHECKS_H

// What an analysis run is told of the model's four-node shells at its start
// (shell_checks.cpp): the elements whose four nodes lie so far off one plane
// that the flat element they carry is too stiff.

// Before every analysis run of the model (static, transient, eigen, inverse
// motion): once for each element, a warning per class naming the four-node
// shells (4NodeShell_MITC4, 4NodeShell_NewMITC4, 4NodeShell_NLDKGQ,
// 4NodeShell_ANDES) warped beyond what the class takes, the most warped
// with its warp against its size, and what to change.
void warn_of_warped_shells();

// The model was cleared: its elements are warned of anew.
void forget_warned_shells();

#endif
