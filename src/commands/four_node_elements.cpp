#include "commands/four_node_elements.h"
#include "commands/parameter_ranges.h"

#include <iostream>
#include <memory>

#include "commands/sections.h"
#include "commands/session.h"
#include "commands/shell_elements.h"
#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "elements/shells/FourNodeQuad.h"
#include "elements/shells/NewShellMITC4.h"
#include "elements/shells/ShellMITC4.h"
#include "elements/shells/ShellNLDKGQ.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/nd/ElasticIsotropicMaterial.h"
#include "materials/nd/NDMaterial.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/sections/ElasticMembranePlateSection.h"

namespace {

// Attaches the element to its nodes and hands it to the model. A refusal
// frees the element; the element has said why it does not attach (a missing
// node, a node without the element's DOFs, a bad geometry) and the model why
// it does not take it (a number taken), each in one line naming the
// statement's type and the element's number, so the command adds none.
template <class E>
int addElement(std::unique_ptr<E> element) {
    if (element->attachNodes(&theDomain) != 0 || !theDomain.addElement(element.get())) return -1;
    element.release();
    return 0;
}

// The element's material, or section, copied to its Gauss points failed to
// copy (the copy said why): the element is not made.
int notCopied(const char* command, int number, const char* what) {
    std::cerr << "Error: (" << command << ") Element " << number << ": its " << what
              << " could not be copied to its Gauss points; the element is not made." << std::endl;
    return -1;
}

// The material of a MITC4 shell that is not the elastic isotropic material
// the shell's section is made of: the element is not made.
int notElasticIsotropic(const char* command, int number, int material) {
    std::cerr << "Error: (" << command << ") Element " << number << ": material No " << material
              << " is not a linear_elastic_isotropic_3d material, of whose constants the shell makes its section; "
                 "the element is not made."
              << std::endl;
    return -1;
}

// The statement's values against their ranges.
bool rangesPass(const char* command, int number, const char* function, std::initializer_list<parameter_ranges::Given> values) {
    return ranges_hold(command, "Element", number, parameter_ranges::fault_of(function, values));
}

// Both MITC4 commands once the material's constants are known: the elastic
// membrane-plate section of the element's number into the model, then the
// shell on it. The section shares the numbers of the sections' statements
// (a restart file keeps it by that number): a section of the shell's number
// refuses the shell, saying so, before the model's store is asked.
template <class Shell>
int addMITC4(const char* command, const char* type, int number, const int (&nodes)[4], double thickness,
             int material, double E, double nu, double rho) {
    // An element of the number refuses the shell as it refuses any element;
    // its section (a shell's own, when the element is such a shell) is not
    // the fault.
    if (theDomain.refusesTakenElementNumber(number, type)) return -1;
    if (theDomain.getSection(number) != nullptr) {
        std::cerr << "Error: (" << command << ") " << type << " element " << number
                  << " keeps the elastic section it makes of material " << material << " and its thickness under "
                  << "its own number, " << number << ", which section No " << number << " has already";
        if (const char* by = kept_through(kept_section(number)); by != nullptr) {
            tell_kept_once(kept_section(number));
            const std::string shell = shell_of_section(number);
            std::cerr << (shell.empty() ? std::string()
                                        : " (the elastic section of " + shell + " element " + std::to_string(number) +
                                              " of the model before)")
                      << ": " << by << " kept it from the model before it (clearing the model keeps its sections, "
                         "a shell's own among them, and its physical groups): give the shell a number that no "
                         "section has; the element is not made." << std::endl;
        } else {
            std::cerr << ": give the shell a number that no section has, or give section No " << number
                      << " another number; the element is not made." << std::endl;
        }
        return -1;
    }
    auto owned = std::make_unique<ElasticMembranePlateSection>(number, E, nu, thickness, rho);
    // The model says why it refused (the number is free of sections here).
    if (theDomain.addSection(*owned) != 0) return -1;
    ElasticMembranePlateSection& section = *owned.release();
    auto shell = std::make_unique<Shell>(number, nodes[0], nodes[1], nodes[2], nodes[3], section);
    shell->setMaterialTag(material);
    // A shell that is not made takes its section out of the model again: the
    // number stays free for the shell given again, or for a section.
    if (!shell->hasSections()) {
        shell.reset();
        delete theDomain.removeSection(number);
        return notCopied(command, number, "section");
    }
    if (addElement(std::move(shell)) != 0) {
        delete theDomain.removeSection(number);
        return -1;
    }
    note_shell_section(number, type);
    return 0;
}

}  // namespace

int add_element_shell_MITC4(int number, int node1, int node2, int node3, int node4, double thickness, int material) {
    const char* command = "add element type 4NodeShell_MITC4";
    if (!rangesPass(command, number, "add_element_shell_MITC4", {node1, node2, node3, node4, thickness, material}))
        return -1;
    // The elastic isotropic material of the older interface, or, when that
    // store holds no material of the number, the one of the index-notation
    // interface (the material a script's linear_elastic_isotropic_3d makes).
    double E = 0.0, nu = 0.0, rho = 0.0;
    bool elastic = false;
    if (NDMaterial* found = theDomain.getNDMaterial(material)) {
        if (auto* m = dynamic_cast<ElasticIsotropicMaterial*>(found)) {
            E = m->getE(), nu = m->getnu(), rho = m->getRho();
            elastic = true;
        }
    } else if (NDMaterialLT* foundLT = theDomain.getNDMaterialLT(material)) {
        if (auto* m = dynamic_cast<ElasticIsotropic3DLT*>(foundLT)) {
            E = m->getE(), nu = m->getv(), rho = m->getRho();
            elastic = true;
        }
    } else {
        std::cerr << "Error: (" << command << ") Element " << number << ": "
                  << missingSolidMaterialLine(theDomain, material) << "; the element is not made." << std::endl;
        return -1;
    }
    if (!elastic) return notElasticIsotropic(command, number, material);
    return addMITC4<ShellMITC4>(command, "4NodeShell_MITC4", number, {node1, node2, node3, node4}, thickness, material, E, nu, rho);
}

int add_element_shell_NewMITC4(int number, int node1, int node2, int node3, int node4, double thickness,
                               int material) {
    const char* command = "add element type 4NodeShell_NewMITC4";
    if (!rangesPass(command, number, "add_element_shell_NewMITC4", {node1, node2, node3, node4, thickness, material}))
        return -1;
    NDMaterialLT* found = shellMaterial(command, number, material);
    if (found == nullptr) return -1;
    // The section is made of Young's modulus and Poisson's ratio, which only
    // the elastic isotropic material states.
    auto* elastic = dynamic_cast<ElasticIsotropic3DLT*>(found);
    if (elastic == nullptr) return notElasticIsotropic(command, number, material);
    return addMITC4<NewShellMITC4>(command, "4NodeShell_NewMITC4", number, {node1, node2, node3, node4}, thickness, material,
                                   elastic->getE(), elastic->getv(), elastic->getRho());
}

int add_element_shell_NLDKGQ(int number, int node1, int node2, int node3, int node4, int section_number) {
    const char* command = "add element type 4NodeShell_NLDKGQ";
    SectionForceDeformation* section = theDomain.getSection(section_number);
    if (section == nullptr) {
        std::cerr << "Error: (" << command << ") Element " << number << ": section No " << section_number
                  << " is not defined; the element is not made." << std::endl;
        return -1;
    }
    // The element hands each section eight deformations and reads eight
    // resultants: a beam section cannot serve it.
    if (!is_shell_section(*section)) {
        std::cerr << "Error: (" << command << ") Element " << number << ": section No " << section_number << " is "
                  << section_kind_text(*section) << ", which the shell cannot take: it takes "
                  << shell_sections_taken << "; the element is not made." << std::endl;
        return -1;
    }
    auto shell = std::make_unique<ShellNLDKGQ>(number, node1, node2, node3, node4, *section);
    shell->setMaterialTag(section_number);
    if (!shell->hasSections()) return notCopied(command, number, "section");
    return addElement(std::move(shell));
}

namespace {

// The quadrilateral of either statement: `type` is its statement's type, by
// which its messages name it (both make the class FourNodeQuad).
int addQuad(const char* command, const char* type, int number, const int (&nodes)[4], double thickness, int material) {
    NDMaterial* found = theDomain.getNDMaterial(material);
    if (found == nullptr) {
        std::cerr << "Error: (" << command << ") Element " << number << ": ";
        // A three-dimensional material of the other interface has the tag.
        if (theDomain.getNDMaterialLT(material) != nullptr)
            std::cerr << "material No " << material
                      << " is a three-dimensional material; the quadrilateral needs a plane-stress material such as "
                         "PlasticDamageConcretePlaneStress or PlaneStressLayeredMaterial";
        else
            std::cerr << missingMaterialLine(material);
        std::cerr << "; the element is not made." << std::endl;
        return -1;
    }
    auto quad = std::make_unique<FourNodeQuad>(number, nodes[0], nodes[1], nodes[2], nodes[3], *found, "PlaneStress2D",
                                               thickness, 0.0, 0.0, 0.0, 0.0);
    quad->setMaterialTag(material);
    quad->setStatementType(type);
    if (!quad->isComplete()) return notCopied(command, number, "material");
    return addElement(std::move(quad));
}

}  // namespace

int add_element_fourNodeQuad(int number, int node1, int node2, int node3, int node4, double thickness, int material) {
    if (!rangesPass("add element type ElasticFourNodeQuad", number, "add_element_fourNodeQuad",
                    {node1, node2, node3, node4, thickness, material}))
        return -1;
    return addQuad("add element type ElasticFourNodeQuad", "ElasticFourNodeQuad", number, {node1, node2, node3, node4}, thickness, material);
}

int add_element_NonlinearFourNodeQuad(int number, int node1, int node2, int node3, int node4, int material) {
    return addQuad("add element type NonlinearFourNodeQuad", "NonlinearFourNodeQuad", number, {node1, node2, node3, node4}, 1.0, material);
}
