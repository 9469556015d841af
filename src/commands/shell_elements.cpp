#include "commands/shell_elements.h"
#include "commands/parameter_ranges.h"

#include <iostream>
#include <memory>

#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "elements/shells/FourNodeAndesShell.h"
#include "elements/shells/ThreeNodeAndesShell.h"
#include "materials/nd/MaterialStatementTypes.h"
#include "materials/nd/NDMaterialLT.h"

NDMaterialLT* shellMaterial(const char* command, int number, int material) {
    NDMaterialLT* found = theDomain.getNDMaterialLT(material);
    if (found == nullptr)
        std::cerr << "Error: (" << command << ") Element " << number << ": "
                  << missingSolidMaterialLine(theDomain, material) << "; the element is not made." << std::endl;
    return found;
}

namespace {

// Makes the shell, attaches it to its nodes and hands it to the model; a
// thickness that is not positive, a material copy the shell refuses, nodes
// it cannot use and a tag already taken each end with one refusal line.
template <class Shell, class... Nodes>
int addShell(const char* command, int number, double thickness, int material, Nodes... nodes) {
    NDMaterialLT* found = shellMaterial(command, number, material);
    if (found == nullptr) return -1;
    // The shell is linear elastic: it forms its stiffness once, of its
    // material's stiffness at the start, and never strains the material. A
    // material that yields or follows its stress would be run as the
    // elastic one it starts as, without a word.
    if (!found->isLinearElastic()) {
        std::cerr << "Error: (" << command << ") Element " << number << ": material No " << material
                  << " (type " << materialStatementTypeOf(material, found->getClassTag())
                  << ") is not linear elastic, and this shell is: it would keep the material's stiffness at the "
                     "start and never yield nor follow its stress. Give it a linear_elastic_isotropic_3d or "
                     "linear_elastic_crossanisotropic material; the element is not made."
                  << std::endl;
        return -1;
    }
    // The shell says why it refuses its material copy or its nodes, and the
    // model why it refuses the element (a number taken), each in one line
    // naming the statement's type and the element's number.
    auto shell = std::make_unique<Shell>(number, nodes..., thickness, found);
    if (!shell->hasMaterial() || shell->attachNodes(&theDomain) != 0 || !theDomain.addElement(shell.get()))
        return -1;
    shell.release();
    return 0;
}

}  // namespace

int add_element_shell_andes_3node(int number, int node1, int node2, int node3, double thickness, int material) {
    if (!ranges_hold("add element type 3NodeShell_ANDES", "Element", number,
                     parameter_ranges::fault_of("add_element_shell_andes_3node",
                                                {node1, node2, node3, thickness, material})))
        return -1;
    return addShell<ThreeNodeAndesShell>("add element type 3NodeShell_ANDES", number, thickness,
                                         material, node1, node2, node3);
}

int add_element_shell_andes_4node(int number, int node1, int node2, int node3, int node4, double thickness,
                                  int material) {
    if (!ranges_hold("add element type 4NodeShell_ANDES", "Element", number,
                     parameter_ranges::fault_of("add_element_shell_andes_4node",
                                                {node1, node2, node3, node4, thickness, material})))
        return -1;
    return addShell<FourNodeAndesShell>("add element type 4NodeShell_ANDES", number, thickness,
                                        material, node1, node2, node3, node4);
}
