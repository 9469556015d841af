#ifndef VESK_MATERIALS_PARTRECORDS_H
#define VESK_MATERIALS_PARTRECORDS_H

// The part records moved beside the record mechanism that uses them; the
// holders of this folder still include them from here.
#include "domain/FEM_ObjectBroker.h"
#include "domain/PartRecords.h"

#endif
