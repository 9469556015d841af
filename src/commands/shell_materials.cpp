/*
 * Turns the values of an input statement into a shell section or a plane-stress material and hands
 * it to the shared theDomain. The commands work in the same order: the ranges of the given values
 * first, then the materials the object refers to, then construction, so a refusal on the way
 * builds nothing. Commands with layers share one reader that turns their text lists into matching
 * arrays. Sections enter the model through add_section_to_domain and materials through
 * addMaterial, and the result of that call becomes the command's own. A referenced material must
 * already be in the model, because it is looked up at once.
 */
#include "commands/shell_materials.h"

#include <iostream>
#include <sstream>
#include <memory>
#include <vector>

#include "commands/helpers.h"
#include "commands/material_point_materials.h"
#include "commands/parameter_ranges.h"
#include "domain/ParameterChecks.h"
#include "commands/sections.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "materials/planestress/PlaneStressLayeredMaterial.h"
#include "materials/planestress/PlaneStressRebarMaterial.h"
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"
#include "materials/sections/ElasticMembranePlateSection.h"
#include "materials/sections/LayeredShellFiberSection.h"
#include "materials/sections/MembranePlateFiberSection.h"
#include "materials/uniaxial/UniaxialMaterial.h"

namespace {

// The layers of a stack or a layered section, read from the command's text
// lists (their values in their ranges already) and checked before anything
// is made: a thickness and an existing material for each layer, every
// material giving a plane-stress point. A list longer than number_of_layers
// is refused as a shorter one is (its last entries were left out without a
// word: a layer added to the lists and not counted).
struct Layers {
    // Already multiplied by the scale, so whoever uses these values must not scale them again.
    std::vector<double> thickness;
    // Found in the model and not owned here. The same pointer appears more than once when several
    // layers name one material.
    std::vector<NDMaterial*> material;
};

// Appends to `layers`, which the caller passes in empty. On false the message is already written
// and `layers` may hold the entries before the refused layer, so the caller has to drop it and
// return.
bool readLayers(const char* label, const char* what, int number, int count, const std::string& thicknessText,
                double scale, const std::string& materialText, Layers& layers) {
    // Writes its arguments in order as one message and gives back false, so that each check below
    // can refuse and leave in a single return statement.
    auto refuse = [&](auto&&... parts) {
        std::cerr << "Error: (" << label << ") " << what << " " << number << ": ";
        (std::cerr << ... << parts);
        // The first letter of `what` picks the noun: "Section" gives "section", and any other word
        // gives "material".
        std::cerr << "; the " << (what[0] == 'S' ? "section" : "material") << " is not made." << std::endl;
        return false;
    };
    const std::vector<double> thicknesses = splitString2vector(thicknessText);
    const std::vector<int> tags = splitIntString2vector(materialText);
    // Both lists must match the count exactly before the loop, which indexes them by layer without
    // a further check. With number_of_layers = 3, the list "0.01, 0.02" stops here with 2
    // thicknesses for 3 layers.
    if (static_cast<int>(thicknesses.size()) != count)
        return refuse("thickness_array holds ", thicknesses.size(), " thicknesses for ", count,
                      " layers: give one thickness a layer (number_of_layers = ", count, ")");
    if (static_cast<int>(tags.size()) != count)
        return refuse("material holds ", tags.size(), " material numbers for ", count,
                      " layers: give one material a layer (number_of_layers = ", count, ")");
    for (int i = 0; i < count; ++i) {
        // A thickness of 12 with a scale of 0.001 becomes 0.012.
        const double t = thicknesses[i] * scale;
        NDMaterial* m = theDomain.getNDMaterial(tags[i]);
        // Messages count layers from 1 while the loop counts from 0, so the entry at i = 0 is
        // reported as layer 1.
        if (m == nullptr) return refuse("material ", tags[i], " of layer ", i + 1, " does not exist");
        // Only the number of strain components is asked for, and no copy is made. A plane-stress
        // point has three, all of them in-plane.
        if (m->getCopyOrder("PlaneStress") != 3)
            return refuse("material ", tags[i], " of layer ", i + 1, " (", m->getType(),
                          ") is not a plane-stress material");
        layers.thickness.push_back(t);
        layers.material.push_back(m);
    }
    return true;
}

// Hands a new material of the older interface to the model; a taken
// number leaves the material stored earlier in place and frees the new one.
int addMaterial(std::unique_ptr<NDMaterial> material) {
    // The model says why it refused (a number taken).
    if (theDomain.addPlaneStressMaterial(*material) != 0) return -1;
    // The pointer is let go only once the model has accepted the material. Released before that, a
    // refused material would leak; not released at all, the accepted one would be destroyed on
    // return while the model still refers to it.
    material.release();
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- sections

int add_section_membrane_plate_fiber_to_shell(int section_number, int material_number, double thickness) {
    const char* label = "add section type Membrane_Plate_Fiber";
    if (!ranges_hold(label, "Section", section_number,
                     parameter_ranges::fault_of("add_section_membrane_plate_fiber_to_shell",
                                                {material_number, thickness})))
        return -1;
    NDMaterial* material = theDomain.getNDMaterial(material_number);
    // A material of another interface (the bricks' materials among them)
    // exists under the tag but gives no plate-fibre point either.
    const std::string kind = material == nullptr ? material_point_kind(material_number) : std::string();
    // True when the number belongs to a material kept outside the store searched above. It
    // separates "wrong kind of material" from "no such material", which get different messages.
    // Whenever it is true, `material` is null.
    const bool elsewhere = material == nullptr && (!kind.empty() || theDomain.getNDMaterialLT<TaggedObject>(material_number) != nullptr);
    if (material == nullptr && !elsewhere) {
        std::cerr << "Error: (" << label << ") Section " << section_number << ": material " << material_number
                  << " does not exist: add it (add material No " << material_number
                  << " type ...) before the section; the section is not made." << std::endl;
        return -1;
    }
    // The order of the two tests matters: `elsewhere` comes first because `material` is null in
    // that case and must not be dereferenced. The order 5 is the three in-plane strains plus the
    // two transverse shears.
    if (elsewhere || material->getCopyOrder("PlateFiber") != 5) {
        // The words in brackets name what was found: the kind reported for a material of another
        // interface, a general phrase when that kind is empty, or else the material's own type,
        // with PlaneStress2d put in plain words.
        std::cerr << "Error: (" << label << ") Section " << section_number << ": material " << material_number << " ("
                  << (elsewhere ? (kind.empty() ? "a material of the index-notation interface, as the bricks take" : kind)
                                : std::string(material->getType()) == "PlaneStress2d" ? "a plane-stress material"
                                                                                      : material->getType())
                  << ") gives no plate-fibre material point (three in-plane and two transverse shear strains), which "
                     "no material of this version gives; the section is not made. A shell's section is made with "
                     "\"add section ... type Elastic_Membrane_Plate\" or \"type LayeredShellFiber\"."
                  << std::endl;
        return -1;
    }
    // `material` cannot be null here, since a null one has left through one of the two refusals
    // above.
    return add_section_to_domain(std::make_unique<MembranePlateFiberSection>(section_number, thickness, *material));
}

// Refers to no material of the model: the elastic constants are given directly, so the range check
// is the only test before the section is made.
int add_section_elastic_membrane_plate_to_shell(int section_number, double elastic_modulus, double poisson_ratio,
                                                double thickness, double mass_density) {
    const char* label = "add section type Elastic_Membrane_Plate";
    if (!ranges_hold(label, "Section", section_number,
                     parameter_ranges::fault_of("add_section_elastic_membrane_plate_to_shell",
                                                {elastic_modulus, poisson_ratio, thickness, mass_density})))
        return -1;
    return add_section_to_domain(std::make_unique<ElasticMembranePlateSection>(section_number, elastic_modulus,
                                                                               poisson_ratio, thickness,
                                                                               mass_density));
}

int add_section_layered_shell_fiber(int number, int number_of_layers, std::string thickness_array,
                                    std::string material, double thickness_scale_unit,
                                    double outofplane_shear_modulus) {
    const char* label = "add section type LayeredShellFiber";
    // The values are listed in the order of the command's parameters, leaving out the number,
    // which is passed on its own for the message. Keep that order when a parameter is added.
    if (!ranges_hold(label, "Section", number,
                     parameter_ranges::fault_of("add_section_layered_shell_fiber",
                                                {number_of_layers, thickness_array, material, thickness_scale_unit,
                                                 outofplane_shear_modulus})))
        return -1;
    // Has to start empty, because readLayers appends to it.
    Layers layers;
    if (!readLayers(label, "Section", number, number_of_layers, thickness_array, thickness_scale_unit, material,
                    layers))
        return -1;
    // The constructor gets bare arrays with number_of_layers as their only length, so it relies on
    // readLayers having matched both lists to that count. The scale is not passed, being already
    // in the thicknesses.
    return add_section_to_domain(std::make_unique<LayeredShellFiberSection>(
        number, number_of_layers, layers.thickness.data(), outofplane_shear_modulus, layers.material.data()));
}

// ---------------------------------------------------------------- plane-stress materials

int add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress(
    int number, double elastic_modulus, double poisson_ratio, double tensile_yield_strength,
    double compressive_yield_strength, double plastic_deformation_rate, double damage_parameter_Ap,
    double damage_parameter_An, double damage_parameter_Bn) {
    const char* label = "add material type PlasticDamageConcretePlaneStress";
    if (!ranges_hold(label, "Material", number,
                     parameter_ranges::fault_of("add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress",
                                                {elastic_modulus, poisson_ratio, tensile_yield_strength,
                                                 compressive_yield_strength, plastic_deformation_rate,
                                                 damage_parameter_Ap, damage_parameter_An, damage_parameter_Bn})))
        return -1;
    // dn = 1 - (1 - An) x - An exp(Bn (1 - 1/x)), x = sqrt(r0 / tau), grows
    // from 0 at tau = r0 as (An Bn - An + 1)(1 - x): an An above 1 needs Bn
    // of at least 1 - 1/An, or the damage starts negative (the concrete
    // would stiffen as it is crushed).
    if (damage_parameter_An > 1.0 && damage_parameter_An * damage_parameter_Bn < damage_parameter_An - 1.0) {
        // With An = 2 the limit is 1 - 1/2 = 0.5. Bn = 0.4 gives 0.8 < 1 and is refused, while Bn
        // = 0.5 gives 1 < 1, which is false, and passes. An An of 1 or less never gets here, so
        // the division below cannot meet a zero.
        std::ostringstream rule;
        rule << "must be at least 1 - 1/damage_parameter_An = " << 1.0 - 1.0 / damage_parameter_An
             << " where damage_parameter_An = " << damage_parameter_An
             << " is above 1: the compressive damage would start negative, the concrete stiffening as it is crushed";
        // The rule has already been found broken, so the condition is a plain false; the call
        // serves to report the parameter with its name, its value and the limit worked out above.
        if (!ParameterChecks().require(false, "damage_parameter_Bn", damage_parameter_Bn, rule.str()).passed(label,
                                                                                                           number))
            return -1;
    }
    return addMaterial(std::make_unique<PlasticDamageConcretePlaneStress>(
                                  number, elastic_modulus, poisson_ratio, tensile_yield_strength,
                                  compressive_yield_strength, plastic_deformation_rate, damage_parameter_Ap,
                                  damage_parameter_An, damage_parameter_Bn));
}

// Lays an existing uniaxial material in the plane at an angle. The bar's material has to be
// defined by an earlier statement, and the angle is handed on as given, without conversion.
int add_constitutive_model_NDMaterial_PlaneStressRebarMaterial(int number, int uniaxial_material_number, double angle) {
    // The command's name and values go straight to ranges_hold here, without a separate call of
    // fault_of as in the other commands.
    if (!ranges_hold("add material type PlaneStressRebarMaterial", "Material", number,
                     "add_constitutive_model_NDMaterial_PlaneStressRebarMaterial", {uniaxial_material_number, angle}))
        return -1;
    UniaxialMaterial* bar = theDomain.getUniaxialMaterial(uniaxial_material_number);
    if (bar == nullptr) {
        std::cerr << "User Input ERROR!!! UniaxialMaterial # " << uniaxial_material_number << " is not defined yet!"
                  << std::endl;
        std::cerr << "Error: (add material type PlaneStressRebarMaterial) Material " << number << ": uniaxial material No "
                  << uniaxial_material_number << " does not exist: add it (add material No " << uniaxial_material_number
                  << " type uniaxial_elastic ...; or steel01, steel02, concrete02) before the statement that uses it; "
                     "the material is not made."
                  << std::endl;
        return -1;
    }
    // The bar stays the model's: only a reference to it is passed, and addMaterial takes over just
    // the new rebar material.
    return addMaterial(std::make_unique<PlaneStressRebarMaterial>(number, *bar, angle));
}

// Stacks plane-stress materials into one that is itself stored as a material, where the layered
// shell command makes a section from the same kind of lists.
int add_constitutive_model_NDMaterial_PlaneStressLayeredMaterial(int number, int number_of_layers,
                                                                 std::string thickness_array,
                                                                 double thickness_scale_unit, std::string material) {
    const char* label = "add material type PlaneStressLayeredMaterial";
    if (!ranges_hold(label, "Material", number,
                     parameter_ranges::fault_of("add_constitutive_model_NDMaterial_PlaneStressLayeredMaterial",
                                                {number_of_layers, thickness_array, thickness_scale_unit, material})))
        return -1;
    Layers layers;
    // The layers are looked up before the new material is stored, so a list that holds this
    // material's own number cannot make it a layer of itself.
    if (!readLayers(label, "Material", number, number_of_layers, thickness_array, thickness_scale_unit, material,
                    layers))
        return -1;
    return addMaterial(std::make_unique<PlaneStressLayeredMaterial>(number, number_of_layers,
                                                                           layers.thickness.data(),
                                                                           layers.material.data()));
}
