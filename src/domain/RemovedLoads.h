#ifndef VESK_DOMAIN_REMOVEDLOADS_H
#define VESK_DOMAIN_REMOVEDLOADS_H

#include <map>

// The loads of the model removed with another one as one load with it (the
// held copies a load went on from), by number, with the number of the load
// named in the removal: the removals a warning names for such a load, one
// statement a piece, stay quiet once the first has taken them all. The
// model's own record: forgotten with the model, kept by its restart file
// (a piece removed before the file was written is removed already when the
// model is read back).
namespace removed_loads {

std::map<int, int>& together();

}  // namespace removed_loads

#endif
