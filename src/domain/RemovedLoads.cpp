/*
 * Holds one program-wide map, built on first use and shared by reference.
 */
#include "domain/RemovedLoads.h"

namespace removed_loads {

std::map<int, int>& together() {
    static std::map<int, int> removed;
    return removed;
}

}  // namespace removed_loads
