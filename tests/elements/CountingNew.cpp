// The replacement of the global operator new that the element tests count
// allocations with (one definition for the whole program).
#include "../domain/CountingNew.h"
