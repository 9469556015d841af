/*
 * Writes and reads a back stress's hardening state through one routine.
 */
#include "materials/elastoplastic/LinearHardeningTensor_EV.h"

void LinearHardeningTensor_EV::record(RecordIO& r) { r.doubles(Wrap::no, H, a.v, a_committed.v); }
