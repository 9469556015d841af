#ifndef VESK_OUTPUT_ELEMENTCLASSDESCRIPTION_H
#define VESK_OUTPUT_ELEMENTCLASSDESCRIPTION_H

#include <array>

// The element class description table: one nine-digit code F NN D GGG OO per
// element class tag 0 to 136 (family, nodes, DOFs per node, Gauss points,
// element outputs). The result writer decodes it to lay out the mesh and the
// time histories, and writes it whole into every result file.
constexpr int ELEMENT_CLASS_DESC_SIZE = 137;

extern const std::array<int, ELEMENT_CLASS_DESC_SIZE> ELEMENT_CLASS_DESC;

struct ElementClassInfo {
    int code = 0;            // 0 for a class tag outside the table
    int family = 0;
    int nodes = 0;
    int dofs_per_node = 0;
    int gauss_points = 0;
    int outputs = 0;
    bool in_table = false;   // false: the class tag has no entry (e.g. the MITC4 and other shells)
};

// The code of a class tag, or 0 when the tag lies outside 0 to 136. The table
// is never read past its end.
int elementClassCode(int classTag);

// Decodes a nine-digit code into its fields.
ElementClassInfo decodeElementClassCode(int code);

// Looks the class tag up and decodes it; a tag outside the table gives all
// counts 0 and in_table false.
ElementClassInfo elementClassInfo(int classTag);

#endif
