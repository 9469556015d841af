#ifndef VESK_ELEMENTS_SHELLS_SHELLELEMENTCLASSES_H
#define VESK_ELEMENTS_SHELLS_SHELLELEMENTCLASSES_H

// Enters the shell element classes that restart files may name into the
// object broker (also done at start-up); calling it again changes nothing.
void registerShellElementClasses();

#endif
