// The integration settings of the elastoplastic materials, checked where a
// material and the settings first meet: the statement that chooses the
// settings (against the materials made before it), the statement that makes a
// material (against the settings chosen before it), and the start of an
// analysis (against the materials its elements integrate). Each class that
// cannot integrate is named once, in place of a refusal at every Gauss point
// and iteration.

#include <cmath>
#include <iostream>
#include <set>
#include <string>

#include "commands/material_integration.h"
#include "commands/helpers.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "materials/cosserat/Cosserat3DMaterial.h"
#include "materials/nd/IntegrationSettings.h"
#include "materials/nd/MaterialStatementTypes.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/NDMaterialST.h"

namespace {

// The material as messages name it: the type of its statement, from the
// class list.
std::string className(const NDMaterialLT& material) {
    const std::string type = materialStatementTypeOf(material.getTag(), material.getClassTag());
    return type.starts_with("class tag ") ? type : "type " + type;
}

void reportOnce(std::set<int>& reported, const NDMaterialLT& material, const char* command, const std::string& why,
                const char* consequence) {
    if (!reported.insert(material.getClassTag()).second) return;
    std::string text = why;
    while (!text.empty() && (text.back() == '.' || text.back() == ';')) text.pop_back();
    std::cerr << "Error: (" << command << ") material " << material.getTag() << " (" << className(material)
              << "): " << text << ". " << consequence << std::endl;
}

}  // namespace

bool refused_for_materials(const IntegrationSettings& settings, const char* command, const char* consequence)
{
    std::set<int> reported;
    auto materials = theDomain.getNDMaterialLTs();
    while (TaggedObject* object = materials()) {
        if (Domain::isCosseratMaterial(object)) continue;
        const auto* material = static_cast<const NDMaterialLT*>(object);
        if (!material->followsProcessSettings()) continue;
        // A statement that sets the method gives the settings it needs: only
        // a method the class does not take is refused here.
        if (settings.method == 0) continue;
        if (const std::string why = material->integrationRefusal(settings); !why.empty())
            reportOnce(reported, *material, command, why, consequence);
    }
    return !reported.empty();
}

bool refused_new_material(const NDMaterialLT& material, const char* command)
{
    // No method chosen yet is no fault of the statement: the analysis names
    // the statement that chooses one if none has come by then.
    if (material.integrationSettings().method == 0) return false;
    const std::string why = material.integrationRefusal();
    if (why.empty()) return false;
    std::set<int> reported;
    reportOnce(reported, material, command, why, "The material is not made.");
    return true;
}

bool refused_material_for_test(const NDMaterialLT& material, const char* command)
{
    const std::string why = material.integrationRefusal();
    if (why.empty()) return false;
    std::set<int> reported;
    reportOnce(reported, material, command, why, "The test is not run.");
    return true;
}

bool refused_for_material_integration(const char* command)
{
    std::set<int> reported;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        const NDMaterialLT* material = element->integratedMaterial();
        if (material == nullptr) continue;
        if (const std::string why = material->integrationRefusal(); !why.empty())
            reportOnce(reported, *material, command, why,
                       ("Element " + std::to_string(element->getTag()) + " integrates it; nothing is run.").c_str());
    }
    return !reported.empty();
}

bool refused_start_outside_surface(const NDMaterialLT& material, const DTensor2& stress, const char* command,
                                   const char* given, const char* consequence)
{
    const std::string note = material.startOutsideSurface(stress);
    if (note.empty()) return false;
    const auto [p, q] = mean_pressure_and_q(stress);
    std::cerr << "Error: (" << command << ") " << given << " = (" << stress(0, 0) << ", " << stress(1, 1) << ", "
              << stress(2, 2) << ", " << stress(0, 1) << ", " << stress(0, 2) << ", " << stress(1, 2)
              << ") Pa (xx, yy, zz, xy, xz, yz; the mean pressure p = " << p << " Pa, q = sqrt(3 J2) = "
              << q << " Pa) lies outside the yield surface of material " << material.getTag()
              << " (" << className(material) << "): " << note
              << ". A material starts on or inside its yield surface: a state outside it is none the material can "
                 "be in, and its first step would jump back to the surface. Give a start stress inside the "
                 "surface, or constants whose surface holds it. "
              << consequence << std::endl;
    return true;
}

void forget_integration_settings()
{
    const IntegrationSettings start;
    IntegrationSettings::processDefault() = start;
    NDMaterialST::integrationSettings() = start;
    Cosserat3DMaterial::constitutive_integration_method = start.method;
    Cosserat3DMaterial::f_relative_tol = start.f_relative_tol;
    Cosserat3DMaterial::stress_relative_tol = start.stress_relative_tol;
    Cosserat3DMaterial::n_max_iterations = start.n_max_iterations;
    Cosserat3DMaterial::allowed_subincrement = start.allowed_subincrement;
    Domain::forgetIntegrationValues();
}
