/*
 * Turns the element statements for trusses, beams, links and bearings into elements of the model.
 * A command checks its values against the ranges listed under a function name, looks up a material
 * or section where it needs one, builds the element under a unique_ptr and passes it to
 * addLineElement, which attaches it to its nodes and adds it. Materials and sections must
 * therefore be in theDomain before the element that uses them, and so must the nodes. A failure at
 * a step returns -1 with the element freed, and success returns 0. The two fibre beam-columns
 * share one path, as do the elastic beams built through the addElasticBeam template.
 */
#include "commands/line_elements.h"

#include <initializer_list>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "commands/parameter_ranges.h"
#include "commands/materials.h"
#include "commands/sections.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "elements/beams/AxialLink.h"
#include "elements/beams/DispBeamColumn3d.h"
#include "elements/beams/ElasticBeam.h"
#include "elements/beams/ElasticBeamLumpedMass.h"
#include "elements/beams/ElasticBeam_Corotational.h"
#include "elements/beams/ElasticBeam_Timoshenko.h"
#include "elements/beams/ElasticBeam_Timoshenko_Directional.h"
#include "elements/beams/ElastomericBearingPlasticity3d.h"
#include "elements/beams/ShearBeam.h"
#include "elements/beams/Truss.h"
#include "materials/sections/FiberSectionGJ.h"
#include "stochastic/StochasticElasticUniaxialMaterial.h"
#include "stochastic/StochasticTruss.h"
#include "elements/beams/rank_one_deficient_elastic_pinned_fixed_beam.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/UniaxialMaterial.h"
#include "transformations/BeamIntegrationRules.h"
#include "transformations/CorotCrdTransf3d.h"
#include "transformations/LinearCrdTransf3d.h"

namespace {

// Attaches the element to its nodes and hands it to the model. A refusal
// frees the element; the element has said why it does not attach (a missing
// node, too few DOFs, a bad geometry) and the model why it does not take it
// (a number taken), each in one line naming the statement's type and the
// element's number, so the command adds none.
int addLineElement(std::unique_ptr<TwoNodeElement> element) {
    // Attaching comes first, and the || stops there on failure, so an element without its nodes is
    // not offered to the model. The raw pointer is only lent here: the unique_ptr still owns the
    // element and deletes it on the return of -1.
    if (element->attachNodes(&theDomain) != 0 || !theDomain.addElement(element.get())) return -1;
    // The model has accepted the pointer and goes on using the element, so the local owner must
    // let go without deleting it.
    element.release();
    return 0;
}

// An element whose material is not in the model: why (its statement failed,
// it is of the other family, none is defined), and that the element is not
// made.
int missingMaterial(const char* command, int number, MaterialStore wanted, int material) {
    // The store wanted is passed along with the number because materials are looked up by family:
    // a number that exists in the other family still counts as missing here, and the text can say
    // so.
    std::cerr << "Error: (" << command << ") Element " << number << ": "
              << missing_material(wanted, material) << "; the element is not made." << std::endl;
    // The result is constant so that a caller can report and leave in one return statement.
    return -1;
}

// The statement's values against their ranges.
bool rangesPass(const char* command, int number, const std::string& fault) {
    // The fault text is worked out by the caller beforehand. This wrapper just fixes the noun
    // "Element", which keeps the wording of range messages the same across the commands.
    return ranges_hold(command, "Element", number, fault);
}

// The corotational beams follow the chord between their nodes: a rigid
// joint zone at an end (a joint offset) is no part of them, and was set to
// zero after a warning, the member then running between the nodes with status
// 0. An offset other than (0, 0, 0) refuses the statement, naming it.
bool corotationalOffsetsRefused(const char* command, int number, const double (&offsetI)[3],
                                const double (&offsetJ)[3]) {
    // The two ends are put in an array so that one loop serves both, and end + 1 gives the number
    // in the message: an offsetJ of (0, 0, 0.3) is reported as joint_2_offset = (0, 0, 0.3) m.
    const double* given[2] = {offsetI, offsetJ};
    for (int end = 0; end < 2; ++end) {
        const double* o = given[end];
        // The comparison with zero is exact, with no tolerance, so even an offset of 1e-9 is
        // refused. A component of -0.0 compares equal to 0.0 and passes.
        if (o[0] == 0.0 && o[1] == 0.0 && o[2] == 0.0) continue;
        std::cerr << "Error: (" << command << ") Element " << number << ": joint_" << end + 1 << "_offset = ("
                  << o[0] << ", " << o[1] << ", " << o[2]
                  << ") m: the corotational beams take no joint offsets (their frame follows the chord between "
                     "the nodes). Give (0*m, 0*m, 0*m) and model the rigid end zone as an element of its own (a "
                     "short, stiff beam_elastic_corotational from the node to the member's end), or use a beam "
                     "of small displacements, which takes offsets; the element is not made."
                  << std::endl;
        // The first offending end settles the matter: with offsets at both ends the message names
        // joint 1, and joint 2 is told on the next try.
        return true;
    }
    return false;
}

// Copies three numbers into the Vector form that the coordinate transformations take.
Vector three(double x, double y, double z) {
    Vector v(3);
    v(0) = x, v(1) = y, v(2) = z;
    return v;
}

// Both beam-column commands: the section looked up, the point count checked
// against the Lobatto rule, the element built on copies of the section, the
// rule and the transformation, then attached and added.
int addBeamColumn(const char* command, bool corotational, int number, int node1, int node2, int points,
                  int sectionTag, double rho, const Vector& vecxz, const Vector& offsetI, const Vector& offsetJ) {
    // The checks on the section run from existence to kind to contents. A later one dereferences
    // the pointer that the null test has cleared, so their order cannot be changed.
    SectionForceDeformation* section = theDomain.getSection(sectionTag);
    if (section == nullptr) {
        std::cerr << "Error: (" << command << ") Element " << number << ": section No " << sectionTag
                  << " does not exist: add it (add section No " << sectionTag
                  << " ...) before the element that takes it; the element is not made." << std::endl;
        return -1;
    }
    // The element reads each response of its sections as a beam's (axial
    // force, bending moments, torque): a shell section gives it none of them,
    // and the run would find the beam a mechanism.
    if (!is_beam_section(*section)) {
        // The message names both what the section is and what a beam-column takes, so that a wrong
        // section number can be told from a wrong kind of section.
        std::cerr << "Error: (" << command << ") Element " << number << ": section No " << sectionTag << " is "
                  << section_kind_text(*section) << ", which a beam-column cannot take: it takes "
                  << beam_sections_taken << "; the element is not made." << std::endl;
        return -1;
    }
    // The element copies the section as it stands: a fibre section that has
    // no fibres yet would give it no axial or bending stiffness at all.
    if (section->getClassTag() == FiberSectionGJ::classTag && section->getNumFibers() == 0) {
        // Because the section is copied when the element is built, fibres added to it afterwards
        // would not reach this element. That is why the order of the statements matters and the
        // refusal comes now.
        std::cerr << "Error: (" << command << ") Element " << number << ": it takes section No " << sectionTag
                  << ", a fibre section that has no fibres: it has only its torsion constant GJ and would carry "
                     "no axial force and no bending. Add its fibres (add fiber No ... using material No ... to "
                     "section No "
                  << sectionTag << " ...) before the element that takes it; the element is not made." << std::endl;
        return -1;
    }
    // A fibre far outside the others (a bar given in the wrong unit) is told once, by the first element on the
    // section.
    if (section->getClassTag() == FiberSectionGJ::classTag) {
        // The class tag tested just above is what justifies the static_cast, which makes no check
        // of its own at run time.
        auto& fibres = static_cast<FiberSectionGJ&>(*section);
        // This is a warning and not a refusal: the element is still built with the section as
        // given. An empty text means that no fibre stands out.
        if (fibres.firstUse())
            if (const std::string outlying = fibres.outlyingFibre(); !outlying.empty())
                std::cerr << "WARNING: (" << command << ") section # " << sectionTag << ": " << outlying
                          << ": check its coordinates and their unit." << std::endl;
    }
    // A Lobatto rule has a point at either end of the member, so the end sections are sampled
    // directly. With n points it integrates a polynomial of degree 2n - 3 exactly: 3 points are
    // enough for a cubic.
    LobattoBeamIntegration rule;
    // The rule's own line names its class: the statement's refusal below
    // says it alone.
    std::ostringstream ruleSays;
    // What the rule writes goes into ruleSays, which is not printed. The message below gives the
    // accepted limits from the rule itself, so it stays right if they change.
    if (!rule.acceptsSectionCount(points, ruleSays)) {
        std::cerr << "Error: (" << command << ") Element " << number << ": number_of_integration_points = "
                  << points << " is not a count of Lobatto points (" << rule.getMinSections() << " to "
                  << rule.getMaxSections() << ")." << std::endl;
        return -1;
    }
    // The pointer is to the base class so that both kinds of beam-column share the construction
    // below. The linear transformation keeps to small displacements, while the corotational one
    // follows the moving chord. Offsets arriving with the corotational choice are zero by now,
    // since beamColumnStatement has refused others.
    std::unique_ptr<CrdTransf> transformation;
    if (corotational)
        transformation = std::make_unique<CorotCrdTransf3d>(1, vecxz, offsetI, offsetJ);
    else
        transformation = std::make_unique<LinearCrdTransf3d>(1, vecxz, offsetI, offsetJ);
    // The element takes an array with one section pointer per integration point. The array has the
    // largest size the class allows, and points tells how many entries count.
    SectionForceDeformation* sections[DispBeamColumn3d::maxSections];
    // Every slot gets the same pointer, so the member has the same section along its whole length.
    // With points = 5 the first five entries matter, and filling the rest leaves no slot
    // uninitialised.
    for (auto& s : sections) s = section;
    auto element = std::make_unique<DispBeamColumn3d>(number, node1, node2, points, sections, rule, *transformation,
                                                      rho, 1);
    // Both statements make the class: its messages name the statement's type.
    element->setStatementType(corotational ? "BeamColumnDispFiber3d_Corotational" : "BeamColumnDispFiber3d");
    // This comes after setStatementType and before the nodes are attached: an incomplete element
    // must not reach the model, and returning here lets the unique_ptr free it.
    if (!element->isComplete()) {
        std::cerr << "Error: (" << command << ") Element " << number << ": the element is not made." << std::endl;
        return -1;
    }
    // The local rule and transformation end with this function, which the element outlives. It
    // must hold copies and not references to them.
    return addLineElement(std::move(element));
}

// An elastic beam's values against the entry of its command function, in
// the functions' order: the section's constants, the nodes, the density,
// the shear coefficients of a Timoshenko beam (none, one or two) and the
// frame.
bool elasticBeamRangesPass(const char* command, const char* function, int number, const ElasticBeamConstants& c,
                           int node1, int node2, std::initializer_list<double> shear, const double (&vecxz)[3],
                           const double (&offsetI)[3], const double (&offsetJ)[3]) {
    // The values are matched to the function's entry by position, so the order here is part of the
    // check. The density comes after the nodes, as in the commands' parameter lists, although it
    // follows Iz directly in the braces that fill the constants.
    std::vector<parameter_ranges::Given> given{c.A, c.E, c.G, c.Jx, c.Iy, c.Iz, node1, node2, c.rho};
    // The number of coefficients sets the length of the list: with the nine values above and nine
    // frame components, a plain beam gives 18 values, a Timoshenko beam with one coefficient 19
    // and a directional one 20.
    for (const double k : shear) given.emplace_back(k);
    // Appends the three components of the orientation vector, then those of the two joint offsets.
    // The loop variable hides the helper function three inside this loop.
    for (const double* three : {vecxz, offsetI, offsetJ}) given.insert(given.end(), three, three + 3);
    // The count goes along with the pointer because the length differs between the beams.
    return rangesPass(command, number, parameter_ranges::fault_of(function, given.data(), given.size()));
}

// The elastic beams of the family: the constants checked for the class,
// then the element built, attached and added.
template <class Beam>
int addElasticBeam(const char* command, int number, const ElasticBeamConstants& c, int node1, int node2,
                   const double (&vecxz)[3], const double (&offsetI)[3], const double (&offsetJ)[3]) {
    // The class's own check is static, so it runs before there is an element to free. A Beam used
    // with this template must offer it, as well as a constructor with the argument order below.
    if (!Beam::acceptsConstants(c, command, number)) return -1;
    return addLineElement(std::make_unique<Beam>(number, c, node1, node2, vecxz, offsetI, offsetJ));
}

}  // namespace

// Takes its material from the uniaxial store. The range check comes before the lookup, so a value
// out of range is reported even when the material is missing as well.
int add_element_truss(int number, int node1, int node2, int material, double cross_section, double mass_density) {
    const char* command = "add element type truss";
    if (!rangesPass(command, number,
                    parameter_ranges::fault_of("add_element_truss", {node1, node2, material, cross_section, mass_density})))
        return -1;
    // The lookup gives a pointer to the model's own material, which stays the model's property:
    // nothing here frees it.
    UniaxialMaterial* found = theDomain.getUniaxialMaterial(material);
    if (found == nullptr) return missingMaterial(command, number, MaterialStore::Uniaxial, material);
    auto truss = std::make_unique<Truss>(number, node1, node2, *found, cross_section, mass_density);
    // Tests whether the truss got a material when it was built. Without one it must not be
    // attached, and the unique_ptr frees it.
    if (!truss->hasMaterial()) return -1;
    // Records the number the user gave for the material, and does so while the command still holds
    // the truss.
    truss->setMaterialTag(material);
    return addLineElement(std::move(truss));
}

// Follows the same path as the plain truss, with the triple product's number as an extra value
// that is range-checked and passed last to the constructor.
int add_element_stochastic_truss(int number, int node1, int node2, int material, int tripleproduct_tag,
                                 double cross_section, double mass_density) {
    const char* command = "add element type stochastic_shear_beam";
    if (!rangesPass(command, number,
                    parameter_ranges::fault_of("add_element_stochastic_truss", {node1, node2, material,
                                                                                tripleproduct_tag, cross_section,
                                                                                mass_density})))
        return -1;
    UniaxialMaterial* found = theDomain.getUniaxialMaterial(material);
    if (found == nullptr)
        return missingMaterial(command, number, MaterialStore::Uniaxial, material);
    // tripleproduct_tag is the fourth value in the range check but the last argument of the
    // constructor, so the two lists cannot be copied from one another.
    auto truss = std::make_unique<StochasticTruss>(number, node1, node2, *found, cross_section, mass_density,
                                                   tripleproduct_tag);
    if (!truss->hasMaterial()) return -1;
    truss->setMaterialTag(material);
    // The status is changed for this one material class. With another uniaxial material the
    // element keeps the value it was constructed with.
    if (found->getClassTag() == StochasticElasticUniaxialMaterial::classTag) truss->setElasticMaterialStatus(0);
    return addLineElement(std::move(truss));
}

// Unlike the trusses, this element draws on the three-dimensional materials, so the number of a
// uniaxial material does not serve here. The section's area comes before the material in the
// parameters, and the range check follows that order.
int add_element_shear_beam(int number, int node1, int node2, double cross_section, int material) {
    const char* command = "add element type ShearBeam";
    if (!rangesPass(command, number,
                    parameter_ranges::fault_of("add_element_shear_beam", {node1, node2, cross_section, material})))
        return -1;
    NDMaterialLT* found = theDomain.getNDMaterialLT(material);
    if (found == nullptr)
        return missingMaterial(command, number, MaterialStore::ThreeDimensional, material);
    // The constructor takes the pointer itself and not a reference, so the null test above has to
    // come first.
    auto beam = std::make_unique<ShearBeam>(number, node1, node2, cross_section, found);
    if (!beam->hasMaterial()) return -1;
    return addLineElement(std::move(beam));
}

// A spring and a dashpot side by side, described by two numbers with no material to look up. The
// axial force is stiffness times elongation plus damping times its rate: 1000 N/m at 0.01 m and 50
// N s/m at 0.2 m/s give 10 + 10 = 20 N.
int add_element_dashpot_kelvin_voigt(int number, int node1, int node2, double axial_stiffness,
                                     double axial_viscous_damping) {
    if (!rangesPass("add element type Kelvin_Voigt", number,
                    parameter_ranges::fault_of("add_element_dashpot_kelvin_voigt",
                                               {node1, node2, axial_stiffness, axial_viscous_damping})))
        return -1;
    // The position in the array tells the constants apart: stiffness first, then damping.
    const double constants[2] = {axial_stiffness, axial_viscous_damping};
    return addLineElement(std::make_unique<Dashpot_KelvinVoigt>(number, node1, node2, constants));
}

// An inerter resists the relative acceleration of its two nodes: an inertance of 100 kg at 2 m/s2
// gives 200 N. It needs no material.
int add_element_inerter(int number, int node1, int node2, double inertance) {
    if (!rangesPass("add element type Inerter", number,
                    parameter_ranges::fault_of("add_element_inerter", {node1, node2, inertance})))
        return -1;
    // An array of one, because this link takes its constants in the same form as the Kelvin-Voigt
    // link.
    const double constants[1] = {inertance};
    return addLineElement(std::make_unique<Inerter>(number, node1, node2, constants));
}

// One material from the model serves the axial direction, and the other stiffnesses are plain
// numbers. For the shear law below, take an initial stiffness of 1000, alpha1 = 0.1, alpha2 =
// 0.05, mu = 2 and u = 0.01: before yielding the three parts are 0.9 * 1000 * 0.01 = 9, 0.1 * 1000
// * 0.01 = 1 and 0.05 * 1000 * 0.0001 = 0.005, together 10.005.
int add_element_BearingElastomericPlasticity3d(int number, int node1, int node2, int material, double mass,
                                               double initial_elastic_modulus, double characteristic_strength,
                                               double alpha1, double alpha2, double mu, double torsional_stiffness,
                                               double moment_x_stiffness, double moment_y_stiffness,
                                               double localYvector_X, double localYvector_Y, double localYvector_Z,
                                               double localZvector_X, double localZvector_Y, double localZvector_Z,
                                               double shear_length_ratio) {
    const char* command = "add element type bearing_elastomeric_plasticity3d";
    // The shear force is (1 - alpha1) kInit u on an elastic-plastic part plus alpha1 kInit u and
    // alpha2 kInit |u|^mu on two springs: the ratios are fractions of the initial stiffness, and
    // the shear point lies between the nodes.
    if (!rangesPass(command, number,
                    parameter_ranges::fault_of(
                        "add_element_BearingElastomericPlasticity3d",
                        {node1, node2, material, mass, initial_elastic_modulus, characteristic_strength, alpha1,
                         alpha2, mu, torsional_stiffness, moment_x_stiffness, moment_y_stiffness, localYvector_X,
                         localYvector_Y, localYvector_Z, localZvector_X, localZvector_Y, localZvector_Z,
                         shear_length_ratio})))
        return -1;
    // Only the axial material has to exist in the model beforehand, and its number is also the one
    // recorded on the bearing.
    UniaxialMaterial* axial = theDomain.getUniaxialMaterial(material);
    if (axial == nullptr) return missingMaterial(command, number, MaterialStore::Uniaxial, material);
    // The torsional and the two bending stiffnesses are wrapped as elastic materials because the
    // bearing takes its four directions as uniaxial materials. These three are local and end with
    // this function, so the bearing must not keep pointers to them. They are not added to the
    // model, so reusing the axial material's number causes no clash there.
    ElasticMaterial torsion(material, torsional_stiffness, 0.0);
    ElasticMaterial momentX(material, moment_x_stiffness, 0.0);
    ElasticMaterial momentY(material, moment_y_stiffness, 0.0);
    // The place in the array decides the direction: axial, torsion, then the two moments. Swapping
    // entries would compile and quietly give a stiffness to the wrong direction.
    UniaxialMaterial* materials[4] = {axial, &torsion, &momentX, &momentY};
    Vector y(3), x(3);
    y(0) = localYvector_X, y(1) = localYvector_Y, y(2) = localYvector_Z;
    x(0) = localZvector_X, x(1) = localZvector_Y, x(2) = localZvector_Z;
    // The constructor's order differs from the command's: alpha2 and mu come after the materials
    // and the orientation vectors, and the mass comes last.
    auto bearing = std::make_unique<ElastomericBearingPlasticity3d>(
        number, node1, node2, initial_elastic_modulus, characteristic_strength, alpha1, materials, y, x, alpha2, mu,
        shear_length_ratio, 1, mass);
    // Checked before the bearing is attached, so that one lacking a material is freed here and
    // does not enter the model.
    if (!bearing->hasMaterials()) return -1;
    bearing->setMaterialTag(material);
    return addLineElement(std::move(bearing));
}

namespace {

// Both beam-column statements: their values against the ranges of their
// shared entry, a corotational beam's joint offsets, then the element.
int beamColumnStatement(const char* command, bool corotational, int number, int node1, int node2, int points,
                        int section_number, double mass_density, const double (&vecxz)[3],
                        const double (&offsetI)[3], const double (&offsetJ)[3]) {
    // Both statements are checked under one entry, with fourteen values in its order: two nodes,
    // points, section, density, then the orientation vector and the two offsets with three
    // components each.
    if (!rangesPass(command, number,
                    parameter_ranges::fault_of("add_element_DispBeamColumn3d",
                                               {node1, node2, points, section_number, mass_density, vecxz[0],
                                                vecxz[1], vecxz[2], offsetI[0], offsetI[1], offsetI[2], offsetJ[0],
                                                offsetJ[1], offsetJ[2]})))
        return -1;
    // The offset rule applies to the corotational statement alone, because the && skips it for the
    // other. It runs after the ranges and before the section lookup, so a refused offset is told
    // whatever the section's state.
    if (corotational && corotationalOffsetsRefused(command, number, offsetI, offsetJ)) return -1;
    // The plain arrays become Vectors here, once the checks that read them as numbers are done.
    return addBeamColumn(command, corotational, number, node1, node2, points, section_number, mass_density,
                         three(vecxz[0], vecxz[1], vecxz[2]), three(offsetI[0], offsetI[1], offsetI[2]),
                         three(offsetJ[0], offsetJ[1], offsetJ[2]));
}

}  // namespace

// The false selects the linear transformation, under which joint offsets are allowed. The braces
// make temporary arrays of three that live until the call returns.
int add_element_DispBeamColumn3d(int number, int node1, int node2, int number_of_integration_points,
                                 int section_number, double mass_density, double vecxzPlane_X, double vecxzPlane_Y,
                                 double vecxzPlane_Z, double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z,
                                 double jntOffsetJ_X, double jntOffsetJ_Y, double jntOffsetJ_Z) {
    return beamColumnStatement("add element type BeamColumnDispFiber3d", false, number, node1, node2,
                               number_of_integration_points, section_number, mass_density,
                               {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z}, {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z},
                               {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z});
}

// The true selects the corotational transformation and with it the refusal of joint offsets. The
// parameters are otherwise those of the small-displacement statement.
int add_element_DispBeamColumn3d_corotational(int number, int node1, int node2, int number_of_integration_points,
                                              int section_number, double mass_density, double vecxzPlane_X,
                                              double vecxzPlane_Y, double vecxzPlane_Z, double jntOffsetI_X,
                                              double jntOffsetI_Y, double jntOffsetI_Z, double jntOffsetJ_X,
                                              double jntOffsetJ_Y, double jntOffsetJ_Z) {
    return beamColumnStatement("add element type BeamColumnDispFiber3d_Corotational", true, number, node1, node2,
                               number_of_integration_points, section_number, mass_density,
                               {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z}, {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z},
                               {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z});
}

// Does not go through addElasticBeam: this class is given its constants as separate numbers, and
// the joint offsets have to be refused before it is built.
int add_element_beam_elastic_corotational(int number, double cross_section, double elastic_modulus,
                                          double shear_modulus, double torsion_Jx, double bending_Iy,
                                          double bending_Iz, int node1, int node2, double mass_density,
                                          double vecxzPlane_X, double vecxzPlane_Y, double vecxzPlane_Z,
                                          double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z,
                                          double jntOffsetJ_X, double jntOffsetJ_Y, double jntOffsetJ_Z) {
    // The braces fill the constants in the order area, E, G, Jx, Iy, Iz, density, and the nodes
    // are passed separately. The empty list after the nodes says that this beam has no shear
    // coefficient.
    if (!elasticBeamRangesPass("add element type beam_elastic_corotational", "add_element_beam_elastic_corotational",
                               number,
                               {cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy, bending_Iz,
                                mass_density},
                               node1, node2, {}, {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z},
                               {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z}, {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z}))
        return -1;
    // Comes after the range check, so by this point the offsets have been checked as values, and
    // the question left is whether they are zero.
    if (corotationalOffsetsRefused("add element type beam_elastic_corotational", number,
                                   {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z},
                                   {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z}))
        return -1;
    // The offsets are still passed because the constructor asks for them, but they are zero in
    // each component here.
    return addLineElement(std::make_unique<ElasticBeam_Corotational>(
                              number, cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy,
                              bending_Iz, node1, node2, mass_density, 0, vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z,
                              jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z, jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z));
}

// The plain path for an elastic beam: ranges under the function's name, then the class's own
// check, then building and adding. Non-zero joint offsets are passed on to the element.
int add_element_beam_elastic(int number, double cross_section, double elastic_modulus, double shear_modulus,
                             double torsion_Jx, double bending_Iy, double bending_Iz, int node1, int node2,
                             double mass_density, double vecxzPlane_X, double vecxzPlane_Y, double vecxzPlane_Z,
                             double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z, double jntOffsetJ_X,
                             double jntOffsetJ_Y, double jntOffsetJ_Z) {
    if (!elasticBeamRangesPass("add element type beam_elastic", "add_element_beam_elastic", number,
                               {cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy, bending_Iz,
                                mass_density},
                               node1, node2, {}, {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z},
                               {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z}, {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z}))
        return -1;
    // The constants are spelled out a second time because the first set was a temporary that ended
    // with the range check. Both lists must stay in the same order.
    return addElasticBeam<ElasticBeam>(
        "add element type beam_elastic", number,
        {cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy, bending_Iz, mass_density}, node1,
        node2, {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z}, {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z},
        {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z});
}

// Takes the same values as beam_elastic but is built directly from separate numbers, so the range
// check is the one test made here before the nodes are attached.
int add_element_beam_elastic_lumped_mass(int number, double cross_section, double elastic_modulus,
                                         double shear_modulus, double torsion_Jx, double bending_Iy,
                                         double bending_Iz, int node1, int node2, double mass_density,
                                         double vecxzPlane_X, double vecxzPlane_Y, double vecxzPlane_Z,
                                         double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z,
                                         double jntOffsetJ_X, double jntOffsetJ_Y, double jntOffsetJ_Z) {
    if (!elasticBeamRangesPass("add element type beam_elastic_lumped_mass", "add_element_beam_elastic_lumped_mass", number,
                               {cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy, bending_Iz,
                                mass_density},
                               node1, node2, {}, {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z},
                               {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z}, {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z}))
        return -1;
    return addLineElement(std::make_unique<ElasticBeamLumpedMass>(
                              number, cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy,
                              bending_Iz, node1, node2, mass_density, 0, vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z,
                              jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z, jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z));
}

// One shear correction coefficient serves both bending planes. A single value is range-checked,
// because the statement gives just one.
int add_element_beam_elastic_timoshenko(int number, double cross_section, double elastic_modulus,
                                        double shear_modulus, double torsion_Jx, double bending_Iy,
                                        double bending_Iz, int node1, int node2, double mass_density,
                                        double shear_correction_coefficient, double vecxzPlane_X,
                                        double vecxzPlane_Y, double vecxzPlane_Z, double jntOffsetI_X,
                                        double jntOffsetI_Y, double jntOffsetI_Z, double jntOffsetJ_X,
                                        double jntOffsetJ_Y, double jntOffsetJ_Z) {
    if (!elasticBeamRangesPass("add element type beam_elastic_Timoshenko", "add_element_beam_elastic_timoshenko", number,
                               {cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy, bending_Iz,
                                mass_density},
                               node1, node2, {shear_correction_coefficient}, {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z},
                               {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z}, {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z}))
        return -1;
    // The short name is written twice below, filling both shear places of the constants: a
    // coefficient of 5/6 becomes the pair 5/6, 5/6.
    const double k = shear_correction_coefficient;
    return addElasticBeam<ElasticBeam_Timoshenko>(
        "add element type beam_elastic_Timoshenko", number,
        {cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy, bending_Iz, mass_density, k, k},
        node1, node2, {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z}, {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z},
        {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z});
}

// Takes a separate shear coefficient for y and for z, so a section that is not equally stiff in
// shear both ways can be described. Equal values give the same constants as the single-coefficient
// statement.
int add_element_beam_elastic_timoshenko_directional(
    int number, double cross_section, double elastic_modulus, double shear_modulus, double torsion_Jx,
    double bending_Iy, double bending_Iz, int node1, int node2, double mass_density,
    double shear_correction_coefficient_y, double shear_correction_coefficient_z, double vecxzPlane_X,
    double vecxzPlane_Y, double vecxzPlane_Z, double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z,
    double jntOffsetJ_X, double jntOffsetJ_Y, double jntOffsetJ_Z) {
    if (!elasticBeamRangesPass("add element type beam_elastic_Timoshenko_directional", "add_element_beam_elastic_timoshenko_directional", number,
                               {cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy, bending_Iz,
                                mass_density},
                               node1, node2, {shear_correction_coefficient_y, shear_correction_coefficient_z}, {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z},
                               {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z}, {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z}))
        return -1;
    // The coefficients follow the density, y before z, as in the range check above. Swapped, they
    // would pass the check and exchange the two shear stiffnesses.
    return addElasticBeam<ElasticBeam_Timoshenko_Directional>(
        "add element type beam_elastic_Timoshenko_directional", number,
        {cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy, bending_Iz, mass_density,
         shear_correction_coefficient_y, shear_correction_coefficient_z},
        node1, node2, {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z}, {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z},
        {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z});
}

// Same parameters and same path as beam_elastic. The class given to the template and the names
// used for the messages and the ranges entry are what differ.
int add_element_rank_one_deficient_elastic_pinned_fixed_beam(
    int number, double cross_section, double elastic_modulus, double shear_modulus, double torsion_Jx,
    double bending_Iy, double bending_Iz, int node1, int node2, double mass_density, double vecxzPlane_X,
    double vecxzPlane_Y, double vecxzPlane_Z, double jntOffsetI_X, double jntOffsetI_Y, double jntOffsetI_Z,
    double jntOffsetJ_X, double jntOffsetJ_Y, double jntOffsetJ_Z) {
    if (!elasticBeamRangesPass("add element type beam_9dof_elastic", "add_element_rank_one_deficient_elastic_pinned_fixed_beam", number,
                               {cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy, bending_Iz,
                                mass_density},
                               node1, node2, {}, {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z},
                               {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z}, {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z}))
        return -1;
    // The statement's type in the message is beam_9dof_elastic, not the class's name, so that a
    // user can find the line of input it speaks of.
    return addElasticBeam<rank_one_deficient_elastic_pinned_fixed_beam>(
        "add element type beam_9dof_elastic", number,
        {cross_section, elastic_modulus, shear_modulus, torsion_Jx, bending_Iy, bending_Iz, mass_density}, node1,
        node2, {vecxzPlane_X, vecxzPlane_Y, vecxzPlane_Z}, {jntOffsetI_X, jntOffsetI_Y, jntOffsetI_Z},
        {jntOffsetJ_X, jntOffsetJ_Y, jntOffsetJ_Z});
}
