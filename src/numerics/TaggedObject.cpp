/*
 * Streaming an object runs its own Print with flag 0; the default getObjectSize only warns and
 * returns 1.
 */
#include "numerics/TaggedObject.h"

#include <iostream>

int TaggedObject::getObjectSize() {
    std::cerr << "TaggedObject::getObjectSize(). Derived class must provide overload for this "
                 "function. \n";
    return 1;
}

std::ostream& operator<<(std::ostream& s, TaggedObject& obj) {
    obj.Print(s, 0);
    return s;
}
