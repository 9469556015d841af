#ifndef VESK_OUTPUT_ELEMENTCLASSDESCRIPTION_H
#define VESK_OUTPUT_ELEMENTCLASSDESCRIPTION_H

#include <array>

// The element class description: one nine-digit code F NN D GGG OO per
// element class (family, nodes, DOFs per node, Gauss points, element outputs),
// which each class's registration gives (output/ElementClassTable.h). The
// result writer decodes it to lay out the mesh and the time histories, and
// writes the codes of class tags 0 to 136 into every result file.
constexpr int ELEMENT_CLASS_DESC_SIZE = 137;

// The entries of class tags 0 and 1, which no element uses.
inline constexpr int NO_CLASS_CODES[2] = {235789180, 100000000};

namespace element_class_detail {

constexpr int makeCode(int family, int nodes, int dofs, int gauss, int outputs) {
    return family * 100000000 + nodes * 1000000 + dofs * 100000 + gauss * 100 + outputs;
}

}  // namespace element_class_detail

// What the result writer needs to know of an element class, as its
// registration states it: the family digit, nodes, DOFs per node, Gauss points
// and element outputs. Each field must fit its digits of the code.
struct ElementDescription {
    int family = 0;
    int nodes = 0;
    int dofs_per_node = 0;
    int gauss_points = 0;
    int outputs = 0;

    constexpr bool fits() const {
        return family >= 0 && family <= 9 && nodes >= 0 && nodes <= 99 && dofs_per_node >= 0 &&
               dofs_per_node <= 9 && gauss_points >= 0 && gauss_points <= 999 && outputs >= 0 && outputs <= 99;
    }
    constexpr int code() const {
        return element_class_detail::makeCode(family, nodes, dofs_per_node, gauss_points, outputs);
    }
};

struct ElementClassInfo {
    int code = 0;            // 0 for a class tag without a code
    int family = 0;
    int nodes = 0;
    int dofs_per_node = 0;
    int gauss_points = 0;
    int outputs = 0;
    bool in_table = false;   // false: the class tag has no entry
};

// Decodes a nine-digit code into its fields.
constexpr ElementClassInfo decodeElementClassCode(int code) {
    ElementClassInfo info;
    info.code = code;
    info.family = code / 100000000 % 10;
    info.nodes = code / 1000000 % 100;
    info.dofs_per_node = code / 100000 % 10;
    info.gauss_points = code / 100 % 1000;
    info.outputs = code % 100;
    info.in_table = true;
    return info;
}

#endif
