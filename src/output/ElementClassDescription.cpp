#include "output/ElementClassDescription.h"

int elementClassCode(int classTag) {
    if (classTag < 0 || classTag >= ELEMENT_CLASS_DESC_SIZE) return 0;
    return ELEMENT_CLASS_DESC[classTag];
}
