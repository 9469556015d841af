#ifndef VESK_OUTPUT_ELEMENTCLASSTABLE_H
#define VESK_OUTPUT_ELEMENTCLASSTABLE_H

#include <array>
#include <utility>
#include <vector>

#include "output/ElementClassDescription.h"

// The element class description table as the element registrations fill it
// while the program starts: each element class enters the code of its
// description under its class tag. The result file holds the entries of class
// tags 0 to 136 (tags 0 and 1 are fixed, no element uses them); classes with
// larger tags are found by their tags.
namespace element_class_table {

// Enters the code of an element class. False, and the first code stays, when
// the tag has a code already or the description does not fit its digits.
bool add(int classTag, const ElementDescription& description);

// The code of a class tag: a fixed row, a registered class's, or 0.
int codeOf(int classTag);

// The decoded code of a class tag; a tag without a code gives all counts 0
// and in_table false.
ElementClassInfo infoOf(int classTag);

// The table the result file holds: the fixed rows, the registered codes of
// tags up to 136, 0 for a tag no class has registered.
std::array<int, ELEMENT_CLASS_DESC_SIZE> fileTable();

// Every registered (class tag, code), in the order they were entered.
const std::vector<std::pair<int, int>>& entries();

}  // namespace element_class_table

// The registration row of an element class: VESK_REGISTER (domain/ClassRegistry.h,
// which the file must include too) plus the class's result-file description,
// an ElementDescription:
//
//     VESK_REGISTER_ELEMENT(Truss, 88, ElementDescription{.family = 1, .nodes = 2, .dofs_per_node = 3,
//                                                         .gauss_points = 0, .outputs = 2});
#define VESK_REGISTER_ELEMENT(Class, tag, ...) VESK_REGISTER_ELEMENT_INSTANCE(Class, Class, tag, __VA_ARGS__)

// The same for an element class whose tag its policy Holder holds (see
// VESK_REGISTER_INSTANCE).
#define VESK_REGISTER_ELEMENT_INSTANCE(Class, Holder, tag, ...)                                   \
    VESK_REGISTER_INSTANCE(Element, Class, Holder, tag);                                           \
    namespace {                                                                                    \
    [[maybe_unused]] const bool vesk_described_##Class =                                          \
        element_class_table::add(Class::classTag, __VA_ARGS__);                                    \
    }                                                                                              \
    static_assert(true, "a registration row ends with a semicolon")

#endif
