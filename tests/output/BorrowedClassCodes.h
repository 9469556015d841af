#ifndef VESK_TESTS_OUTPUT_BORROWEDCLASSCODES_H
#define VESK_TESTS_OUTPUT_BORROWEDCLASSCODES_H

#include "output/ElementClassTable.h"

// The model's and the result writer's tests give elements of their own the
// class tags of the truss (88: code 102300002) and the shear beam (93: code
// 302300100). In the program those codes come from the classes'
// registrations; these tests do not link the element libraries, so they enter
// the two codes themselves (a second entry of the same tag is refused, which
// leaves the first).
inline const bool borrowedClassCodes =
    (element_class_table::add(88, {.family = 1, .nodes = 2, .dofs_per_node = 3, .gauss_points = 0, .outputs = 2}),
     element_class_table::add(93, {.family = 3, .nodes = 2, .dofs_per_node = 3, .gauss_points = 1, .outputs = 0}),
     true);

#endif
