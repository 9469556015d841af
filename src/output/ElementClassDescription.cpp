/*
 * Looks up codes by class tag, passing tags outside the table to extraElementClassCode.
 */
#include "output/ElementClassDescription.h"

int elementClassCode(int classTag) {
    if (classTag < 0 || classTag >= ELEMENT_CLASS_DESC_SIZE) return extraElementClassCode(classTag);
    return ELEMENT_CLASS_DESC[classTag];
}
