#ifndef VESK_OUTPUT_ELEMENTCLASSDESCRIPTION_H
#define VESK_OUTPUT_ELEMENTCLASSDESCRIPTION_H

#include <array>

// The element class description table: one nine-digit code F NN D GGG OO per
// element class tag 0 to 136 (family, nodes, DOFs per node, Gauss points,
// element outputs). The result writer decodes it to lay out the mesh and the
// time histories, and writes it whole into every result file.
constexpr int ELEMENT_CLASS_DESC_SIZE = 137;

// The entries of class tags 0 and 1, which no element uses.
inline constexpr int NO_CLASS_CODES[2] = {235789180, 100000000};

namespace element_class_detail {

constexpr int makeCode(int family, int nodes, int dofs, int gauss, int outputs) {
    return family * 100000000 + nodes * 1000000 + dofs * 100000 + gauss * 100 + outputs;
}

constexpr std::array<int, ELEMENT_CLASS_DESC_SIZE> buildTable() {
    std::array<int, ELEMENT_CLASS_DESC_SIZE> t{};
    t[0] = NO_CLASS_CODES[0];
    t[1] = NO_CLASS_CODES[1];

    // Bricks: seven blocks of twelve classes from tag 2 on. Within a block the
    // position gives the node set (8, 20, 27, variable 27) and the formulation
    // (u: 3, u-p: 4, u-p-U: 7 DOFs per node). Block 0 has the natural Gauss
    // rule (8 points for the eight-node classes, 27 for the others); blocks 1
    // to 6 have the rules of order one to six.
    constexpr int nodeSets[4] = {8, 20, 27, 27};
    constexpr int formulationDofs[3] = {3, 4, 7};
    constexpr int orderGauss[7] = {0, 1, 8, 27, 64, 125, 216};
    for (int block = 0; block < 7; ++block) {
        for (int p = 0; p < 12; ++p) {
            const int nodes = nodeSets[p / 3];
            const int dofs = formulationDofs[p % 3];
            const int gauss = block == 0 ? (nodes == 8 ? 8 : 27) : orderGauss[block];
            t[2 + 12 * block + p] = makeCode(3, nodes, dofs, gauss, 0);
        }
    }

    constexpr int contact9 = 202300009;
    t[86] = contact9;             // HardContact
    t[87] = contact9;             // SoftContact
    t[88] = 102300002;            // Truss
    t[89] = 102600024;            // ElasticBeam
    t[90] = 102600024;            // ElasticBeamLumpedMass
    t[91] = 103600006;            // ThreeNodeAndesShell
    t[92] = 104600000;            // FourNodeAndesShell
    t[93] = 302300100;            // ShearBeam
    t[94] = 102600012;            // rank_one_deficient_elastic_pinned_fixed_beam
    t[95] = 102600012;            // DispBeamColumn3d
    t[96] = 408600800;            // Cosserat_8node_brick
    t[97] = contact9;             // CoupledHardContact
    t[98] = contact9;             // CoupledSoftContact
    for (int tag = 99; tag <= 101; ++tag) t[tag] = contact9;   // HardContact shear models
    t[102] = 202300006;           // ContactStick
    t[103] = 202300006;           // ForceBasedElasticContact
    for (int tag = 104; tag <= 124; ++tag) t[tag] = contact9;  // coupled, soft and automatic contacts
    t[125] = 102600012;           // ElastomericBearingPlasticity3d
    t[126] = 104300412;           // FourNodeQuad
    t[127] = 308412500;           // EightNodeBrick_fluid_incompressible_up
    t[128] = 308300800;           // EightNodeBrickOrderTwoST
    t[129] = 102600024;           // ElasticBeam_Timoshenko
    t[130] = 104600400;           // ShellNLDKGQ
    t[131] = 402300005;           // Dashpot_KelvinVoigt
    t[132] = 102600024;           // ElasticBeam_Timoshenko_Directional
    t[133] = 102300000;           // StochasticTruss
    t[134] = 102600024;           // ElasticBeam_Corotational
    t[135] = 402300005;           // Inerter
    t[136] = 202300006;           // CoupledBondedContact
    return t;
}

}  // namespace element_class_detail

// Built at compile time, so that an element class can check its own entry.
inline constexpr std::array<int, ELEMENT_CLASS_DESC_SIZE> ELEMENT_CLASS_DESC = element_class_detail::buildTable();

// Element classes whose class tags lie beyond the table, with their codes
// (read as the table's): the two MITC4 shells, four nodes of six DOFs, no
// Gauss-point or element outputs. The result file's table keeps its 137
// entries; these classes are found by their class tags.
struct ExtraElementClass {
    int classTag;
    int code;
};
inline constexpr ExtraElementClass EXTRA_ELEMENT_CLASSES[] = {
    {2024, 104600000},  // ShellMITC4
    {2025, 104600000},  // NewShellMITC4
};

// The code of a class tag beyond the table, or 0.
constexpr int extraElementClassCode(int classTag) {
    for (const ExtraElementClass& e : EXTRA_ELEMENT_CLASSES)
        if (e.classTag == classTag) return e.code;
    return 0;
}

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
    int code = 0;            // 0 for a class tag outside the table
    int family = 0;
    int nodes = 0;
    int dofs_per_node = 0;
    int gauss_points = 0;
    int outputs = 0;
    bool in_table = false;   // false: the class tag has no entry
};

// The code of a class tag (of the table, or of the classes beyond it), or 0
// when the tag has none. The table is never read past its end.
int elementClassCode(int classTag);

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

// Looks the class tag up and decodes it; a tag without an entry gives all
// counts 0 and in_table false.
constexpr ElementClassInfo elementClassInfo(int classTag) {
    if (classTag < 0 || classTag >= ELEMENT_CLASS_DESC_SIZE) {
        const int code = extraElementClassCode(classTag);
        return code != 0 ? decodeElementClassCode(code) : ElementClassInfo{};
    }
    return decodeElementClassCode(ELEMENT_CLASS_DESC[classTag]);
}

#endif
