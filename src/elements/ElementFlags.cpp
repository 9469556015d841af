/*
 * Defines the one program-wide flag, which starts out false.
 */
#include "elements/ElementFlags.h"

bool DYNAMIC_SFI_TAG = false;
