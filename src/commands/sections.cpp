/*
 * Turns the script's section statements into section objects of the global theDomain and answers
 * whether a section suits a beam or a shell. Sections reach the model through
 * add_section_to_domain, which refuses taken numbers with a message that fits the case. A fibre
 * section is filled in one of two ways: it is added empty and then given single fibres, or patches
 * and bar layers are gathered in a representation of the same number, which add_build_section then
 * turns into fibres. Material, section and representation must therefore exist before the
 * statement that refers to them. The statements return 0 on success and -1 after a refusal.
 */
#include "commands/sections.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/materials.h"
#include "commands/parameter_ranges.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "materials/sections/ElasticMembranePlateSection.h"
#include "materials/sections/ElasticPlateSection.h"
#include "materials/sections/ElasticSection3d.h"
#include "materials/sections/ElasticShearSection3d.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/sections/LayeredShellFiberSection.h"
#include "materials/sections/MembranePlateFiberSection.h"
#include "numerics/ID.h"
#include "materials/sections/UniaxialFiber3d.h"
#include "materials/sections/repres/FiberSectionRepr.h"
#include "materials/uniaxial/UniaxialMaterial.h"

// Wording for messages about which sections a beam takes; is_beam_section makes the actual test,
// so a change to what that accepts needs a change here too.
const char* const beam_sections_taken =
    "a beam section, FiberSection (with its fibres) or elastic3d, whose responses are the axial force, the two "
    "bending moments and the torque";
// The same wording for shells, to be kept in step with is_shell_section.
const char* const shell_sections_taken =
    "a shell section, Elastic_Membrane_Plate or LayeredShellFiber, whose 8 responses are the three membrane "
    "forces, the three plate moments and the two transverse shears";

// Judges by response codes rather than by class, so a new section class passes without a change
// here as long as its codes fit. The order of the codes does not matter.
bool is_beam_section(SectionForceDeformation& section)
{
    // Every response one of the six of a beam (SectionCode), with the axial
    // force, both bending moments and the torque among them: without one of
    // these the element has no stiffness along that deformation.
    const ID& codes = section.getType();
    bool axial = false, bendingZ = false, bendingY = false, torque = false;
    // The flags only ever turn on, so a code that occurs twice does no harm. Codes P, MZ, MY, T
    // give true; P and MZ alone leave bendingY and torque false and give false.
    for (int i = 0; i < codes.size(); ++i) {
        const int code = codes(i);
        // Takes the beam codes as one unbroken range from MZ to T; a code outside it rejects the
        // section at once, even if the four needed ones are present.
        if (code < SectionCode::MZ || code > SectionCode::T)
            return false;
        axial = axial || code == SectionCode::P;
        bendingZ = bendingZ || code == SectionCode::MZ;
        bendingY = bendingY || code == SectionCode::MY;
        torque = torque || code == SectionCode::T;
    }
    // The count of codes must also equal the order, so that no response goes without a code. An
    // empty list leaves all four flags false and is refused.
    return codes.size() == section.getOrder() && axial && bendingZ && bendingY && torque;
}

// The count of 8 alone does not tell a shell, since a beam section may repeat codes and reach 8
// responses; hence the second test.
bool is_shell_section(SectionForceDeformation& section)
{
    return section.getOrder() == 8 && !is_beam_section(section);
}

// Describes a section for messages by comparing class tags, so a class without a branch here gets
// the plain last line, for example "a section of 3 responses".
std::string section_kind_text(SectionForceDeformation& section)
{
    const int tag = section.getClassTag();
    const std::string order = std::to_string(section.getOrder()) + (section.getOrder() == 1 ? " response" : " responses");
    const char* shell = "a shell section (membrane forces, plate moments and transverse shears: ";
    const char* beam = "a beam section (axial force, bending moments and torque: ";
    if (tag == ElasticMembranePlateSection::classTag)
        return "an Elastic_Membrane_Plate section, " + std::string(shell) + order + ")";
    if (tag == LayeredShellFiberSection::classTag)
        return "a LayeredShellFiber section, " + std::string(shell) + order + ")";
    if (tag == MembranePlateFiberSection::classTag)
        return "a Membrane_Plate_Fiber section, " + std::string(shell) + order + ")";
    if (tag == ElasticPlateSection::classTag)
        return "an elastic plate section, a plate section (plate moments and transverse shears: " + order + ")";
    if (tag == FiberSectionGJ::classTag)
        return "a FiberSection section, " + std::string(beam) + order + ")";
    if (tag == ElasticSection3d::classTag)
        return "an elastic3d section, " + std::string(beam) + order + ")";
    if (tag == ElasticShearSection3d::classTag)
        return "an elastic beam section with shear, a beam section (axial force, shear forces, bending moments and "
               "torque: " + order + ")";
    return "a section of " + order;
}

// Takes ownership of the section: on every refusal the unique_ptr destroys it on return, and the
// model is left as it was. The checks run from the most specific message to the most general,
// because a number held by a shell or kept through a clearing would otherwise get only the model's
// own refusal.
int add_section_to_domain(std::unique_ptr<SectionForceDeformation> section) {
    // A number a MITC4 shell holds is told in one line, naming the shell:
    // the shell keeps the section it makes under its own number.
    const int number = section->getTag();
    if (theDomain.getSection(number) != nullptr) {
        // The shell's section and the shell share one number, so the element is looked up by the
        // section's number. If there is no such element, or it is of another type, the later
        // checks deal with the taken number.
        Element* element = theDomain.getElement(number);
        const std::string type = element != nullptr ? element->statementType() : std::string();
        if (type == "4NodeShell_MITC4" || type == "4NodeShell_NewMITC4") {
            std::cerr << "Error: section No " << number << " exists already: the " << type << " element " << number
                      << " keeps the elastic section it makes under its own number; give this section a number "
                         "that no section has; the section is not made."
                      << std::endl;
            return -1;
        }
    }
    // A section kept through a clearing of the model (restart;) is told as
    // such: the model built after it finds it, and its fibres go on to it.
    if (SectionForceDeformation* kept = theDomain.getSection(number); kept != nullptr) {
        // A null result means that the section was not kept through a clearing; addSection below
        // then meets the taken number.
        if (const char* by = kept_through(kept_section(number)); by != nullptr) {
            // Called for its effect, with the result ignored: it marks the kept section as told,
            // so that add_single_fiber_to_section does not warn of the same section again.
            tell_kept_once(kept_section(number));
            std::cerr << "Error: add section # " << number << ": section " << number << " exists already: " << by
                      << " kept it from the model before it (clearing the model keeps its sections, with their "
                         "fibres, and its physical groups): ";
            // Only a fibre section takes the fibres given to its number; a
            // shell's own section is named as the shell's.
            if (const std::string shell = shell_of_section(number); !shell.empty()) {
                // Tested before the class of the section, because the script never made this
                // section by a statement of its own and would not recognise it by its kind.
                std::cerr << "it is the elastic section that " << shell << " element " << number
                          << " of that model made of its material and thickness under its own number. It is not "
                             "added: give the new section a number of its own.";
            } else if (kept->getClassTag() == FiberSectionGJ::classTag) {
                // The promise that later fibres join the kept section holds for this class alone,
                // the one that add_single_fiber_to_section accepts.
                std::cerr << section_kind_text(*kept) << " of " << kept->getNumFibers()
                          << (kept->getNumFibers() == 1 ? " fibre" : " fibres")
                          << ". It is not added, and the fibres added to section # " << number
                          << " from here join the kept section's. Give the new section a number of its own, with its "
                             "fibres, or leave out the section and its fibres to use the kept one.";
            } else {
                std::cerr << section_kind_text(*kept)
                          << ". It is not added: give the new section a number of its own, or leave the section out "
                             "to use the kept one.";
            }
            std::cerr << std::endl;
            return -1;
        }
    }
    // The model says why it refused (a number taken).
    if (theDomain.addSection(*section) != 0) return -1;
    // Gives up ownership only after the model has accepted the section, so that it outlives this
    // call. Releasing it earlier would leak a refused section.
    section.release();
    return 0;
}

int add_section_elastic_to_beam(int section_number, double elastic_modulus, double cross_section, double bending_Iz,
                                double bending_Iy, double shear_modulus, double torsion_Jx) {
    // The values are checked before the section is constructed, so a bad one never reaches its
    // constructor. The list is positional: its order has to stay that of the parameters after the
    // section number.
    if (!ranges_hold("add section type elastic3d", "Section", section_number,
                     parameter_ranges::fault_of("add_section_elastic_to_beam",
                                                {elastic_modulus, cross_section, bending_Iz, bending_Iy,
                                                 shear_modulus, torsion_Jx})))
        return -1;
    return add_section_to_domain(std::make_unique<ElasticSection3d>(section_number, elastic_modulus, cross_section,
                                                                    bending_Iz, bending_Iy, shear_modulus, torsion_Jx));
}

int add_section_elastic_shear_to_beam(int section_number, double elastic_modulus, double cross_section,
                                      double bending_Iz, double bending_Iy, double shear_modulus, double torsion_Jx,
                                      double alpha) {
    return add_section_to_domain(std::make_unique<ElasticShearSection3d>(section_number, elastic_modulus,
                                                                         cross_section, bending_Iz, bending_Iy,
                                                                         shear_modulus, torsion_Jx, alpha));
}

// Makes a fibre section with no fibres, hence the 0 and the null array;
// add_single_fiber_to_section fills it afterwards by its number.
int add_section_to_model(int section_number, double TorsionConstant_GJ) {
    const char* label = "add section type FiberSection";
    if (!ranges_hold(label, "Section", section_number,
                     parameter_ranges::fault_of("add_section_to_model", {TorsionConstant_GJ})))
        return -1;
    return add_section_to_domain(std::make_unique<FiberSectionGJ>(section_number, 0, nullptr, TorsionConstant_GJ));
}

// All refusals come before the section is touched, so a refused fibre leaves it unchanged. The
// class check is also what makes the cast to FiberSectionGJ at the end valid.
int add_single_fiber_to_section(int number, int section_number, int material_number, double fiber_cross_section,
                                double fiber_location_Y, double fiber_location_Z) {
    const char* label = "add fiber";
    // Returns -1 itself, so that each check can report and leave in one statement.
    auto refuse = [&](const std::string& why) {
        std::cerr << "Error: (" << label << ") fiber " << number << " of section # " << section_number << ": " << why
                  << "; the fiber is not added." << std::endl;
        return -1;
    };
    // An empty text means that the values are in range. Unlike the section statements, the list
    // here includes the two numbers as well as the area and the position.
    if (const std::string fault = parameter_ranges::fault_of(
            "add_single_fiber_to_section",
            {section_number, material_number, fiber_cross_section, fiber_location_Y, fiber_location_Z});
        !fault.empty())
        return refuse(fault);
    UniaxialMaterial* material = theDomain.getUniaxialMaterial(material_number);
    if (material == nullptr)
        return refuse(missing_material(MaterialStore::Uniaxial, material_number) +
                      ": give the number of a uniaxial material, made before the fiber (add material No N type "
                      "uniaxial_...)");
    SectionForceDeformation* section = theDomain.getSection(section_number);
    if (section == nullptr)
        return refuse("no section # " + std::to_string(section_number) + " is defined: add it before its fibers (add section No " +
                      std::to_string(section_number) + " type FiberSection TorsionConstant_GJ = ...;)");
    if (section->getClassTag() != FiberSectionGJ::classTag)
        return refuse("section # " + std::to_string(section_number) +
                      " is not a fiber section (add section No N type FiberSection TorsionConstant_GJ = ...;)");
    // The first fibre that joins a section kept through a clearing of the
    // model, where no refused section statement said so, says it.
    if (tell_kept_once(kept_section(section_number)))
        std::cerr << "WARNING: (" << label << ") fiber " << number << " joins section # " << section_number << ", which "
                  << kept_through(kept_section(section_number)) << " kept from the model before it with its "
                  << section->getNumFibers() << (section->getNumFibers() == 1 ? " fibre" : " fibres")
                  << ": the section holds those and the fibres added to it from here. Where a section of the new "
                     "model alone is meant, give it a number that no section has."
                  << std::endl;
    // Component 0 is y and component 1 is z, the order that the patches, bars and cell centroids
    // of this code use as well.
    Vector position(2);
    position(0) = fiber_location_Y;
    position(1) = fiber_location_Z;
    // This fibre is a local object that ends with the call, so the section must not hold on to its
    // address.
    UniaxialFiber3d fiber(number, *material, fiber_cross_section, position);
    return static_cast<FiberSectionGJ*>(section)->addFiber(fiber) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------- section representations

namespace {

// Gives null both for a number without a representation and for one whose type is not 1, since the
// cast is valid for type 1 alone. Callers cannot tell the two cases apart and report both as a
// section that cannot be retrieved.
FiberSectionRepr* representation(int number) {
    SectionRepres* repr = theDomain.getSectionRepres(number);
    return repr != nullptr && repr->getType() == 1 ? static_cast<FiberSectionRepr*>(repr) : nullptr;
}

// Builds the two-component (y, z) vector that centres, bar ends and fibre positions are passed in.
Vector pair(double a, double b) {
    Vector v(2);
    v(0) = a;
    v(1) = b;
    return v;
}

// Hands a patch or a layer to the representation, which keeps a copy.
template <class Part>
int addPartTo(const char* label, int number, const Part& part, int (FiberSectionRepr::*add)(const Part&),
              const char* refused) {
    // The representation has to exist already; this code looks it up and does not create one.
    FiberSectionRepr* repr = representation(number);
    if (repr == nullptr) {
        std::cerr << "WARNING: (" << label << ") cannot retrieve section\n";
        return -1;
    }
    // The member function to call comes in as a pointer, so patches and layers share the lookup
    // and the messages, and differ in the function and the text of the refusal.
    if ((repr->*add)(part) != 0) {
        std::cerr << "WARNING: (" << label << ") " << refused << "\n";
        return -1;
    }
    return 0;
}
// Taking the base class Patch matters: Part is deduced both from the object and from the member
// pointer, and a CircPatch passed straight to addPartTo would give two different types and not
// compile.
int addPatchTo(const char* label, int number, const Patch& patch) {
    return addPartTo(label, number, patch, &FiberSectionRepr::addPatch, "cannot add patch to section");
}
// Serves the same purpose for ReinfLayer, so that circular and straight layers both go through one
// instantiation.
int addLayerTo(const char* label, int number, const ReinfLayer& layer) {
    return addPartTo(label, number, layer, &FiberSectionRepr::addReinfLayer,
                     "cannot add reinforcing layer to section");
}

}  // namespace

int add_patch_circle_to_section(int section_number, int material_number, int radial_subdivisions,
                                int circumferential_subdivisions, double centre_y, double centre_z,
                                double internal_radius, double external_radius, double initial_angle,
                                double final_angle) {
    // CircPatch takes the circumferential count before the radial one, the reverse of this
    // function's parameters. Both are ints, so the compiler would not notice a swap.
    return addPatchTo("add_patch_circle_to_section", section_number,
                      CircPatch(material_number, circumferential_subdivisions, radial_subdivisions,
                                pair(centre_y, centre_z), internal_radius, external_radius, initial_angle,
                                final_angle));
}

int add_patch_quad_to_section(int section_number, int material_number, int subdivisions_IJ, int subdivisions_JK,
                              double yI, double zI, double yJ, double zJ, double yK, double zK, double yL,
                              double zL) {
    Matrix vertices(4, 2);
    // One row per corner in the order I, J, K, L. The order sets the sign of the area: corners
    // that run clockwise lead to negative cell areas, which fibresOf refuses when the section is
    // built, not here.
    const double corners[4][2] = {{yI, zI}, {yJ, zJ}, {yK, zK}, {yL, zL}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) vertices(r, c) = corners[r][c];
    return addPatchTo("add_patch_quad_to_section", section_number,
                      QuadPatch(material_number, subdivisions_IJ, subdivisions_JK, vertices));
}

int add_patch_rectangle_to_section(int section_number, int material_number, int subdivisions_IJ,
                                   int subdivisions_JK, double yI, double zI, double yK, double zK) {
    Matrix vertices(4, 2);
    const double corners[4][2] = {{yI, zI}, {yK, zI}, {yK, zK}, {yI, zK}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) vertices(r, c) = corners[r][c];
    return addPatchTo("add_patch_rectangle_to_section", section_number,
                      QuadPatch(material_number, subdivisions_IJ, subdivisions_JK, vertices));
}

int add_reinforcing_bars_arc_to_section(int section_number, int material_number, int number_of_bars,
                                        double bar_area, double centre_y, double centre_z, double radius,
                                        double initial_angle, double final_angle) {
    return addLayerTo("add_reinforcing_bars_arc_to_section", section_number,
                      CircReinfLayer(material_number, number_of_bars, bar_area, pair(centre_y, centre_z), radius,
                                     initial_angle, final_angle));
}

int add_reinforcing_bars_circle_to_section(int section_number, int material_number, int number_of_bars,
                                           double bar_area, double centre_y, double centre_z, double radius) {
    // Passes no angles, unlike the arc form, and so leaves the placing of the bars round the
    // circle to this constructor of CircReinfLayer.
    return addLayerTo("add_reinforcing_bars_circle_to_section", section_number,
                      CircReinfLayer(material_number, number_of_bars, bar_area, pair(centre_y, centre_z), radius));
}

int add_reinforcing_bars_layer_to_section(int section_number, int material_number, int number_of_bars,
                                          double bar_area, double first_y, double first_z, double last_y,
                                          double last_z) {
    // The two points are the ends of the line of bars, first and then last, each as (y, z).
    return addLayerTo("add_reinforcing_bars_layer_to_section", section_number,
                      StraightReinfLayer(material_number, number_of_bars, bar_area, pair(first_y, first_z),
                                         pair(last_y, last_z)));
}

namespace {

// The messages of the two forms of add_build_section.
struct BuildTexts {
    // The first three texts are whole messages with their line end; label is only an opening,
    // which the message about a negative area continues with its details.
    const char* noSection;
    const char* noCells;
    const char* noMaterial;
    const char* label;
};
const BuildTexts buildWithGJ = {"Error: (add_build_section) cannot retrieve section!\n",
                                "Error: (add_build_section) out of run to create fibers!\n",
                                "Error: (add_build_section) invalid material ID for patch!\n",
                                "Error: (add_build_section)"};
const BuildTexts buildWithout = {"WARNING: (add_build_section) cannot retrieve section\n",
                                 "WARNING: (add_build_section) out of run to create fibers\n",
                                 "WARNING: (add_build_section) invalid material ID for patch\n",
                                 "WARNING: (add_build_section)"};

// One fibre to be: its material, area and position.
struct FibrePoint {
    // The material is kept as a number and looked up only when the fibre is made.
    int material;
    double area, y, z;
};

// The fibres of a representation: its own first (kept by the caller), then
// one per cell of every patch and one per bar of every layer, made here.
// False after the message when cells cannot be had or a material is missing.
bool fibresOf(const FiberSectionRepr& repr, const BuildTexts& texts, std::vector<Fiber*>& all,
              std::vector<std::unique_ptr<UniaxialFiber3d>>& made) {
    // Points are collected from all patches and layers before a fibre is made, so a patch without
    // cells is refused while both output vectors are still untouched.
    std::vector<FibrePoint> points;
    for (const auto& patch : repr.getPatches()) {
        const auto cells = patch->getCells();
        // The max keeps a negative cell count from turning into a huge unsigned number: -3 becomes
        // 0. A count of 0 would then match an empty list, which is why emptiness is tested as
        // well.
        if (cells.size() != static_cast<std::size_t>(std::max(patch->getNumCells(), 0)) || cells.empty()) {
            std::cerr << texts.noCells;
            return false;
        }
        for (const auto& cell : cells) {
            const Vector& c = cell->getCentroidPosition();
            points.push_back({patch->getMaterialID(), cell->getArea(), c(0), c(1)});
        }
    }
    // A layer without bars simply adds no points; unlike a patch without cells it is not refused.
    for (const auto& layer : repr.getReinfLayers())
        for (const ReinfBar& bar : layer->getReinfBars())
            points.push_back({layer->getMaterialID(), bar.getArea(), bar.getPosition()(0), bar.getPosition()(1)});

    // The vector mixes owners: these first pointers belong to the representation, the later ones
    // to made. Nobody may delete through it, and it is valid only while both owners live.
    all.assign(repr.getFibers(), repr.getFibers() + repr.getNumFibers());
    made.reserve(points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        const FibrePoint& p = points[k];
        // Looked up anew for each fibre, so a missing material can stop the work after some fibres
        // exist; these go when the caller's vector made is destroyed.
        UniaxialMaterial* material = theDomain.getUniaxialMaterial(p.material);
        if (material == nullptr) {
            std::cerr << texts.noMaterial;
            return false;
        }
        if (p.area < 0.0) {
            // A fibre of negative area pulls where the section pushes.
            std::cerr << texts.label << " the fibre of material " << p.material << " at (y, z) = (" << p.y << ", "
                      << p.z << ") m has a negative area (" << p.area
                      << " m^2): a patch whose corners run clockwise, or a layer of negative bar area; the section "
                         "is not made.\n";
            return false;
        }
        // Fibres made here are numbered from 0 across patches and then layers. Two patches of 6
        // and 4 cells and a layer of 3 bars give 0 to 5, 6 to 9 and 10 to 12; the representation's
        // own fibres are not counted in.
        made.push_back(std::make_unique<UniaxialFiber3d>(static_cast<int>(k), *material, p.area, pair(p.y, p.z)));
        all.push_back(made.back().get());
    }
    return true;
}

}  // namespace

// The unnamed second argument is not read. GJ arrives as a whole number and is widened to double
// for the section.
int add_build_section(int section_number, int, int GJ) {
    FiberSectionRepr* repr = representation(section_number);
    if (repr == nullptr) {
        std::cerr << buildWithGJ.noSection;
        return -1;
    }
    std::vector<Fiber*> all;
    // Owns the new fibres until this function returns, so the pointers in all stay valid while the
    // section is constructed from them; the section must not rely on them afterwards.
    std::vector<std::unique_ptr<UniaxialFiber3d>> made;
    if (!fibresOf(*repr, buildWithGJ, all, made)) return -1;
    // Goes through the same number checks as the other sections. The representation is looked up
    // separately from the sections, so sharing its number is no clash in itself.
    return add_section_to_domain(std::make_unique<FiberSectionGJ>(section_number, static_cast<int>(all.size()),
                                                                  all.data(), static_cast<double>(GJ)));
}

int add_build_section(int section_number, int) {
    FiberSectionRepr* repr = representation(section_number);
    if (repr == nullptr) {
        std::cerr << buildWithout.noSection;
        return -1;
    }
    std::vector<Fiber*> all;
    std::vector<std::unique_ptr<UniaxialFiber3d>> made;
    if (!fibresOf(*repr, buildWithout, all, made)) return -1;
    std::cerr << "WARNING: (add_build_section) - cannot construct section\n";
    return -1;
}
