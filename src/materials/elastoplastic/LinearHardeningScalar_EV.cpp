#include "materials/elastoplastic/LinearHardeningScalar_EV.h"

void LinearHardeningScalar_EV::record(RecordIO& r) { r.doubles(Wrap::no, H, a, a_committed); }
