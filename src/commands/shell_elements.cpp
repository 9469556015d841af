#include "commands/shell_elements.h"

#include <iostream>
#include <memory>

#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "elements/shells/FourNodeAndesShell.h"
#include "elements/shells/ThreeNodeAndesShell.h"
#include "materials/nd/NDMaterialLT.h"

NDMaterialLT* shellMaterial(const char* command, const char* word, int number, int material) {
    NDMaterialLT* found = theDomain.getNDMaterialLT(material);
    if (found == nullptr)
        std::cerr << "Error: (" << command << ") " << word << " # " << number << ": "
                  << missingSolidMaterialLine(theDomain, material) << "; the element is not made." << std::endl;
    return found;
}

namespace {

// Makes the shell, attaches it to its nodes and hands it to the model; a
// thickness that is not positive, a material copy the shell refuses, nodes
// it cannot use and a tag already taken each end with the refusal lines.
template <class Shell, class... Nodes>
int addShell(const char* command, const char* word, int number, double thickness, int material, Nodes... nodes) {
    NDMaterialLT* found = shellMaterial(command, word, number, material);
    if (found == nullptr) return -1;
    auto refuse = [&] {
        std::cerr << "WARNING: (" << command << ") could not add element to the domain\n"
                  << "Element number: " << number << std::endl;
        return -1;
    };
    if (!(thickness > 0.0)) {
        std::cerr << "Error: (" << command << ") " << word << " # " << number << ": thickness = " << thickness
                  << " m must be positive" << std::endl;
        return refuse();
    }
    auto shell = std::make_unique<Shell>(number, nodes..., thickness, found);
    if (!shell->hasMaterial() || shell->attachNodes(&theDomain) != 0 || !theDomain.addElement(shell.get()))
        return refuse();
    shell.release();
    return 0;
}

}  // namespace

int add_element_shell_andes_3node(int number, int node1, int node2, int node3, double thickness, int material) {
    return addShell<ThreeNodeAndesShell>("add_element_shell_andes_3node", "3NodeShell_ANDES", number, thickness,
                                         material, node1, node2, node3);
}

int add_element_shell_andes_4node(int number, int node1, int node2, int node3, int node4, double thickness,
                                  int material) {
    return addShell<FourNodeAndesShell>("add_element_shell_andes_4node", "4NodeShell_ANDES", number, thickness,
                                        material, node1, node2, node3, node4);
}
