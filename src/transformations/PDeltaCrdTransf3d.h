#ifndef VESK_TRANSFORMATIONS_PDELTACRDTRANSF3D_H
#define VESK_TRANSFORMATIONS_PDELTACRDTRANSF3D_H

// PDeltaCrdTransf3d is one of the small-displacement transformations.
#include "transformations/SmallDispCrdTransf3d.h"

#endif
