#include "commands/sections.h"

#include <iostream>
#include <memory>

#include "commands/session.h"
#include "domain/Domain.h"
#include "materials/sections/ElasticSection3d.h"
#include "materials/sections/ElasticShearSection3d.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/sections/UniaxialFiber3d.h"
#include "materials/uniaxial/UniaxialMaterial.h"

namespace {

// Hands a new section to the model; a taken number leaves the section
// stored earlier in place and frees the new one.
int addSection(std::unique_ptr<SectionForceDeformation> section) {
    if (theDomain.addSection(*section) != 0) {
        std::cerr << "WARNING could not add section to the domain\n"
                  << "Section number: " << section->getTag() << "\n";
        return -1;
    }
    section.release();
    return 0;
}

// The first beam constant that is not positive, by name and value; its
// flexibility would divide by it.
struct Constant {
    const char* name;
    double value;
    const char* unit;
};
bool positiveConstants(const char* label, int number, std::initializer_list<Constant> constants) {
    for (const auto& [name, value, unit] : constants) {
        if (value > 0.0) continue;
        std::cerr << "Error: (" << label << ") Section " << number << ": " << name << " must be positive (" << name
                  << " = " << value << unit << "); the section is not made." << std::endl;
        return false;
    }
    return true;
}

}  // namespace

int add_section_elastic_to_beam(int section_number, double elastic_modulus, double cross_section, double bending_Iz,
                                double bending_Iy, double shear_modulus, double torsion_Jx) {
    if (!positiveConstants("add_section_elastic_to_beam", section_number,
                           {{"elastic_modulus", elastic_modulus, " Pa"},
                            {"cross_section", cross_section, " m^2"},
                            {"bending_Iz", bending_Iz, " m^4"},
                            {"bending_Iy", bending_Iy, " m^4"},
                            {"shear_modulus", shear_modulus, " Pa"},
                            {"torsion_Jx", torsion_Jx, " m^4"}}))
        return -1;
    return addSection(std::make_unique<ElasticSection3d>(section_number, elastic_modulus, cross_section, bending_Iz,
                                                         bending_Iy, shear_modulus, torsion_Jx));
}

int add_section_elastic_shear_to_beam(int section_number, double elastic_modulus, double cross_section,
                                      double bending_Iz, double bending_Iy, double shear_modulus, double torsion_Jx,
                                      double alpha) {
    return addSection(std::make_unique<ElasticShearSection3d>(section_number, elastic_modulus, cross_section,
                                                              bending_Iz, bending_Iy, shear_modulus, torsion_Jx,
                                                              alpha));
}

int add_section_to_model(int section_number, double TorsionConstant_GJ) {
    const char* label = "add_section_to_model";
    if (TorsionConstant_GJ < 0.0) {
        std::cerr << "Error: (" << label << ") Section " << section_number
                  << ": TorsionConstant_GJ must not be negative (TorsionConstant_GJ = " << TorsionConstant_GJ
                  << " N*m^2); the section is not made." << std::endl;
        return -1;
    }
    auto section = std::make_unique<FiberSectionGJ>(section_number, 0, nullptr, TorsionConstant_GJ);
    if (theDomain.addSection(*section) != 0) {
        std::cerr << "WARNING: (" << label << ") - cannot add section\n";
        return -1;
    }
    section.release();
    return 0;
}

int add_single_fiber_to_section(int number, int section_number, int material_number, double fiber_cross_section,
                                double fiber_location_Y, double fiber_location_Z) {
    const char* label = "add_single_fiber_to_section";
    UniaxialMaterial* material = theDomain.getUniaxialMaterial(material_number);
    if (material == nullptr) {
        std::cerr << label << ": WARNING uniaxial material " << material_number << " does not exist \n";
        return -1;
    }
    if (!(fiber_cross_section > 0.0)) {
        std::cerr << label << ": WARNING fiber " << number << ": fiber_cross_section must be positive ("
                  << "fiber_cross_section = " << fiber_cross_section << " m^2) \n";
        return -1;
    }
    SectionForceDeformation* section = theDomain.getSection(section_number);
    if (section == nullptr) {
        std::cerr << label << ": WARNING section does not exist \n";
        return -1;
    }
    if (section->getClassTag() != FiberSectionGJ::classTag) {
        std::cerr << label << ": WARNING section must be a fiber section \n";
        return -1;
    }
    Vector position(2);
    position(0) = fiber_location_Y;
    position(1) = fiber_location_Z;
    UniaxialFiber3d fiber(number, *material, fiber_cross_section, position);
    return static_cast<FiberSectionGJ*>(section)->addFiber(fiber) == 0 ? 0 : -1;
}
