#ifndef VESK_ELEMENTS_ELEMENTFLAGS_H
#define VESK_ELEMENTS_ELEMENTFLAGS_H

// Set by the solid-fluid interaction transient command and never cleared:
// while it is set, the bricks apply surface pressure loads with factor 1.0
// instead of the load factor.
extern bool DYNAMIC_SFI_TAG;

#endif
