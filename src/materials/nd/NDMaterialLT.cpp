/*
 * Implements the shared parts of the material contract: which integration settings a material
 * reads, how its internal variables are found by name, and which type word messages use for it.
 * Settings commands arrive through a setter handed to the Domain at program start and overwrite
 * one process-wide object, which materials without their own copy read at each query. Type words
 * are looked for in the statement now running, then in the notes kept by tag, then in a table by
 * class name.
 */
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/MaterialStatementTypes.h"

#include <iostream>
#include <map>
#include <utility>

#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/FEM_ObjectBroker.h"

// Built on first call, so static initialisers in other sources can use it whatever their order.
// Its address never changes, which the constructor below relies on.
IntegrationSettings& IntegrationSettings::processDefault() {
    static IntegrationSettings settings;
    return settings;
}

// The test compares addresses, not values: settings equal to the default but held in another
// object are copied, and later commands do not reach that material.
NDMaterialLT::NDMaterialLT(int tag, int classTag, const IntegrationSettings& settings)
    : Material(tag, classTag),
      ownSettings(&settings == &IntegrationSettings::processDefault()
                      ? nullptr
                      : std::make_shared<const IntegrationSettings>(settings)) {}

// A mask of 0 means the class integrates nothing, so any settings pass. A class taking methods 0
// and 3 would give 1 + 8 = 9.
std::string NDMaterialLT::integrationRefusal(const IntegrationSettings& settings) const {
    const unsigned methods = integrationMethods();
    return methods == 0 ? std::string() : settings.refusal(methods, integrationMethodsReason());
}

// The figure the elements add up for a model that does not give its own.
int NDMaterialLT::getObjectSize() { return 40; }

// Goes with the default count of 0. A subclass that raises the count must override this too, or
// its variables cannot be found by name.
InternalVariableView NDMaterialLT::internalVariable(int) const { return {}; }

InternalVariableView NDMaterialLT::findInternalVariable(std::string_view name) const {
    const int count = internalVariableCount();
    for (int i = 0; i < count; ++i) {
        const InternalVariableView view = internalVariable(i);
        // The view is tested first because an empty one has a null name, which must not be
        // compared as a string. The first match wins where names repeat.
        if (view && name == view.name) return view;
    }
    return {};
}

// The model's integration-method commands reach the settings through the
// Domain, which cannot see the materials library.
namespace {
// The initialiser is there for its side effect: it hands over the function pointer during static
// initialisation, so this object file must be linked in.
const bool registeredWithDomain = [] {
    Domain::setIntegrationMethodSetterLT(&NDMaterialLT::set_constitutive_integration_method);
    return true;
}();

}  // namespace

bool NDMaterialLT::set_constitutive_integration_method(int method, double f_tol, double stress_tol,
                                                       int max_iterations, double subincrement,
                                                       int ls_max_iter, double ls_beta, double ls_eta) {
    // The cast lets one comparison reject both ends: -1 becomes the largest unsigned value and
    // fails like a method that is too high.
    if (static_cast<unsigned>(method) > static_cast<unsigned>(IntegrationSettings::kLastMethod)) {
        std::cerr << "NDMaterialLT::set_constitutive_integration_method - Unknown constitutive_integration_method"
                  << std::endl;
        return false;
    }
    // Assigned in place, so the address stays the same and materials following the default see the
    // new values at their next query. The values are positional and must keep the member order of
    // IntegrationSettings.
    IntegrationSettings::processDefault() = {method,      f_tol,        stress_tol, max_iterations, subincrement,
                                             ls_max_iter, ls_beta,      ls_eta};
    return true;
}

std::string materialStatementType(const std::string& name) {
    static const std::pair<const char*, const char*> types[] = {
        {"CamClayLT", "CamClay"},
        {"ConcreteDamageModel", "Faria_Oliver_Cervera_Concrete_3D_Model"},
        {"DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent", "DruckerPragerArmstrongFrederickNE"},
        {"DruckerPragerAssociateArmstrongFrederickIndependent", "DruckerPragerArmstrongFrederickLE"},
        {"DruckerPragerAssociateLinearHardeningIndependent", "DruckerPrager or DruckerPragerVonMises"},
        {"DruckerPragerNonAssociateArmstrongFrederickIndependent",
         "DruckerPragerNonAssociateArmstrongFrederick or DruckerPragerNonAssociateArmstrongFrederickIndependent"},
        {"DruckerPragerNonAssociateLinearHardeningIndependent", "DruckerPragerNonAssociateLinearHardening"},
        {"Duncan_Chang_Nonlinear_ElasticIsotropic3DLT", "Duncan_Chang_nonlinear_elastic_isotropic_3d_LT"},
        {"ElasticCrossAnisotropic", "linear_elastic_crossanisotropic"},
        {"ElasticIsotropic3DLT", "linear_elastic_isotropic_3d or linear_elastic_isotropic_3d_LT"},
        {"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent",
         "HyperbolicDruckerPragerNonAssociateArmstrongFrederick"},
        {"NewPisanoLT", "Pisano"},
        {"RoundedMohrCoulombIndependent", "roundedMohrCoulomb"},
        {"SANISAND2004Independent", "sanisand2004"},
        {"TsinghuaLiquefactionModelCirclePiPlane", "TsinghuaLiquefactionModel"},
        {"VonMisesArmstrongFrederickIndependent", "VonMisesArmstrongFrederick or VonMisesArmstrongFrederickIndependent"},
        {"VonMisesLinearHardeningIndependent", "VonMises"},
        {"vonMises_multi_surface", "vonMisesMultipleYieldSurface or vonMisesMultipleYieldSurfaceGoverGmax"},
        {"DruckerPrager_multi_yield_surface",
         "DruckerPragerMultipleYieldSurface or DruckerPragerMultipleYieldSurfaceGoverGmax"},
        {"RoundedMohrCoulomb_multi_surface", "RoundedMohrCoulombMultipleYieldSurface"},
    };
    for (const auto& [className, type] : types)
        if (name == className) return type;
    // A class whose statement uses another word needs a row above, otherwise messages show its
    // class name.
    return name;
}

namespace {
// The notes by material tag: its class tag and its statement's type. Noted
// by statements, which run on one thread before any analysis reads them.
std::map<int, std::pair<int, const char*>>& statementNotes() {
    static std::map<int, std::pair<int, const char*>> notes;
    return notes;
}
}  // namespace

// A later note under the same tag replaces the earlier one. The pointer is stored, not the text,
// so the string must outlive the map entry.
void noteMaterialStatement(int tag, int classTag, const char* type) { statementNotes()[tag] = {classTag, type}; }

namespace {
// The material a statement is making, and the statement's type.
int makingTag = 0;
// Null means that no statement is running. makingTag cannot show this, since its resting value 0
// could equal a material's tag.
const char* makingType = nullptr;
}  // namespace

// The outer statement's values are saved before being overwritten, so statements may nest: with
// tag 8 made inside tag 5, messages for 5 get their word back once 8 is done.
MaterialStatementInProgress::MaterialStatementInProgress(int tag, const char* type)
    : previousTag(makingTag), previousType(makingType) {
    makingTag = tag;
    makingType = type;
}

// Runs on early returns and exceptions too, so a refused statement does not leave its word behind.
// Nested objects must end in reverse order, as scoped ones do.
MaterialStatementInProgress::~MaterialStatementInProgress() {
    makingTag = previousTag;
    makingType = previousType;
}

std::string materialStatementTypeOf(int tag, int classTag, const std::string& className) {
    if (makingType != nullptr && tag == makingTag) return makingType;
    const auto& notes = statementNotes();
    // The class tag must match as well: a note for tag 7 of class 12 is passed over when a
    // material 7 of class 15 asks, and the table answers instead.
    if (const auto found = notes.find(tag); found != notes.end() && found->second.first == classTag)
        return found->second.second;
    return materialStatementType(className);
}

std::string materialStatementTypeOf(int tag, int classTag) {
    // The kind is tested with the tag, so a class of another kind registered under the same number
    // is not taken.
    for (const class_registry::Registered& r : class_registry::registeredClasses())
        if (r.tag == classTag && std::string(r.kind) == class_registry::Kind<NDMaterialLT>::name)
            return materialStatementTypeOf(tag, classTag, r.name);
    // Reached without consulting the running statement or the notes, which are asked only once the
    // class is found in the list.
    return "class tag " + std::to_string(classTag);
}
