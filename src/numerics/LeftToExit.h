#ifndef VESK_NUMERICS_LEFTTOEXIT_H
#define VESK_NUMERICS_LEFTTOEXIT_H

class TaggedObjectStorage;

// Objects kept, undeleted, until the process ends. When a run ends the
// process ends with it, and deleting a model of a million small objects one
// by one only costs time: the system takes the process's memory back whole.
// Only objects whose destructors do nothing but free memory are left here;
// they stay reachable from this list to the end, so that a leak check at
// exit does not count them as lost.
namespace left_to_exit {

// Moves every object of the store into the list; the store is left empty, as
// clearAll(true) leaves it, without deleting any of them.
void take(TaggedObjectStorage& store);

} // namespace left_to_exit

#endif
