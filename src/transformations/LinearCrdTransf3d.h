#ifndef VESK_TRANSFORMATIONS_LINEARCRDTRANSF3D_H
#define VESK_TRANSFORMATIONS_LINEARCRDTRANSF3D_H

// LinearCrdTransf3d is one of the small-displacement transformations.
#include "transformations/SmallDispCrdTransf3d.h"

#endif
