/*
 * Makes the materials of the model: the add commands check the constants, build the material
 * object and hand it to the store of its family in theDomain, returning 0 once it is stored and -1
 * when it is refused. Some commands check and construct here through constantsValid and
 * addMaterial; others name a class as text, and add_material_of_class makes a class looked up by
 * its name. Numbers noted as refused sit in two sets that all of this code shares:
 * missing_material reads them to explain an unusable number, and a later success takes the number
 * out. Order matters: ranges first, then rules that combine constants, then construction, then the
 * checks made on the finished object.
 */
#include "commands/materials.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/helpers.h"
#include "commands/material_integration.h"
#include "commands/parameter_ranges.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/ParameterChecks.h"
#include "domain/StatementMaker.h"
#include "materials/cosserat/CosseratVonMises3D.h"
#include "materials/multiyield/PressureDependentMultiSurface.h"
#include "materials/multiyield/ShearModulusCurve.h"
#include "materials/multiyield/vonMises_multi_surface.h"
#include "materials/liquefaction/TsinghuaLiquefactionModelCirclePiPlane.h"
#include "materials/liquefaction/TsinghuaLiquefactionModelNonCirclePiPlane.h"
#include "materials/nd/Duncan_Chang_Nonlinear_ElasticIsotropic3DLT.h"
#include "materials/nd/ElasticCrossAnisotropic.h"
#include "materials/nd/ElasticIsotropic3D.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/nd/ElasticIsotropic3DST.h"
#include "materials/elastoplastic/ConcreteDamageModel.h"
#include "materials/elastoplastic/PlasticConstants.h"
#include "materials/nd/ElasticLaws.h"
#include "materials/nd/MaterialStatementTypes.h"
#include "materials/nd/NonlinearIsotropic3DLT.h"
#include "materials/planestress/PlaneStressMaterial.h"
#include "materials/uniaxial/UniaxialMaterial.h"

namespace {

// The numbers whose material statements were refused, by family.
std::set<int> refusedNumbers[2];

// Slot 0 holds the uniaxial numbers and slot 1 those of every other store value, so the same
// number can stand as refused in one family while it is free or in use in the other.
std::set<int>& refusedOf(MaterialStore store) { return refusedNumbers[store == MaterialStore::Uniaxial ? 0 : 1]; }

}  // namespace

// Records the number only and prints nothing: the caller gives the reason itself. Noting a number
// twice leaves one entry, since the numbers are kept in a set.
void note_material_refused(MaterialStore store, int number) { refusedOf(store).insert(number); }

// Belongs to the clearing of a model: numbers left in the sets would make missing_material blame a
// failed statement for a number that the next model never tried to define.
void forget_refused_materials() {
    // The loop variable must be a reference; a copy would be cleared and the two shared sets left
    // as they were.
    for (std::set<int>& numbers : refusedNumbers) numbers.clear();
}

// Builds the reason why material `number` cannot serve as one of the `wanted` family, as a phrase
// without a closing full stop that the caller sets into its own message. Three answers are tried
// in turn: its statement failed, the number belongs to the other family, or no such material is
// defined. It changes nothing and does not check whether the wanted material is in fact there, so
// it is meant for use after a lookup has failed.
std::string missing_material(MaterialStore wanted, int number) {
    const std::string named = "material # " + std::to_string(number);
    const bool uniaxial = wanted == MaterialStore::Uniaxial;
    // Asked before the stores, so a failed statement is named even when the other family holds a
    // material of the same number. Only the wanted family's set is read: if uniaxial material 4
    // was refused and a three-dimensional material 4 is wanted, this test does not apply and the
    // stores decide.
    if (refusedOf(wanted).count(number) != 0) return named + " was not made: its statement failed (see its message above)";
    // Looks on the opposite side of the one wanted. The three-dimensional side is spread over four
    // stores, each with its own lookup, while the uniaxial side has a single one; a new
    // three-dimensional store would need its lookup added here.
    const bool other = uniaxial ? theDomain.getNDMaterialLT(number) != nullptr ||
                                      theDomain.getNDMaterial(number) != nullptr ||
                                      theDomain.getNDMaterialST(number) != nullptr ||
                                      theDomain.getCosserat3DMaterial(number) != nullptr
                                : theDomain.getUniaxialMaterial(number) != nullptr;
    // The older interface's store holds the plane-stress materials (of the
    // shell sections) beside the three-dimensional ones.
    const bool planeStress = dynamic_cast<PlaneStressMaterial*>(theDomain.getNDMaterial(number)) != nullptr;
    // When a three-dimensional material was wanted, `other` can only mean a uniaxial one, so
    // planeStress counts only for a uniaxial request. Example: uniaxial material 7 is wanted and
    // number 7 is a plane-stress material; the answer is "material # 7 is a plane-stress material,
    // not a uniaxial one".
    if (other)
        return named + (!uniaxial      ? " is a uniaxial material, not a three-dimensional one"
                        : planeStress ? " is a plane-stress material, not a uniaxial one"
                                      : " is a three-dimensional material, not a uniaxial one");
    // The std::string around the first literal is needed: without it the first + would try to add
    // two character pointers, which does not compile.
    return std::string("no ") + (uniaxial ? "uniaxial" : "three-dimensional") + " material # " +
           std::to_string(number) + " is defined";
}

namespace {

// Hands a new material to its store (the index-notation one, the older
// interface's or the single-precision one); a refusal (a tag already taken)
// leaves the material stored earlier in place.
template <bool olderInterface = false, class M>
int addMaterial(const char* label, std::unique_ptr<M> material) {
    // Stays 0 until a store answers; any other value from a store is turned into -1 below, so
    // callers see just 0 or -1.
    int result = 0;
    // The family is chosen at compile time from the base class of M, and the branches not taken
    // are not instantiated, which lets the calls written for NDMaterialLT stand beside types that
    // do not derive from it. The older interface has no base-class test here: its commands must
    // ask for it with addMaterial<true>. Whatever matches no other branch goes to the
    // index-notation store, after two checks at run time: the integration method first, then the
    // start stress.
    if constexpr (olderInterface)
        result = theDomain.addNDMaterial(*material);
    else if constexpr (std::is_base_of_v<NDMaterialST, M>)
        result = theDomain.addNDMaterialST(*material);
    else if constexpr (std::is_base_of_v<Cosserat3DMaterial, M>)
        result = theDomain.addCosserat3DMaterial(*material);
    else if constexpr (std::is_base_of_v<UniaxialMaterial, M>)
        result = theDomain.addUniaxialMaterial(*material);
    else if (refused_new_material(*material, label))
        return -1;
    else if (refused_start_outside_surface(*material, material->getStressTensor(), label,
                                           "its initial stress (from initial_confining_stress)",
                                           "The material is not made.")) {
        // The object is complete at this point and its start stress has been judged against its
        // own yield surface, with the message already printed. The tag is read from the object
        // because this function is not given the number separately.
        note_material_refused(MaterialStore::ThreeDimensional, material->getTag());
        // On this and the other early returns the unique_ptr still owns the material and destroys
        // it, so a refused object does not outlive the call.
        return -1;
    } else
        result = theDomain.addNDMaterialLT(*material);
    // The model says why it refused (a number taken).
    if (result != 0)
        return -1;
    // A number refused earlier and now made must no longer count as refused, or missing_material
    // would go on reporting the old failure. This has to come before release(), since the tag is
    // read through the pointer and release() leaves it null.
    refusedOf(std::is_base_of_v<UniaxialMaterial, M> ? MaterialStore::Uniaxial : MaterialStore::ThreeDimensional)
        .erase(material->getTag());
    // Ownership ends here: the store has accepted the object, and a unique_ptr that kept it would
    // destroy it when the function returns.
    material.release();
    return 0;
}

// Constants that do not give a positive definite stiffness (or give a
// negative mass) make an analysis fail with no hint of why, or answer with a
// material that cannot exist: they are refused with what is wrong.
bool constantsValid(const char* label, int number, const std::string& fault,
                    MaterialStore store = MaterialStore::ThreeDimensional) {
    // An empty text means that no fault was found, so a caller can pass the result of a checking
    // function straight in. Commands with two checks join them with ||, which skips the second
    // once the first has failed; a statement then gets one fault message, not two.
    if (fault.empty()) return true;
    // `store` has to name the family of the statement, or missing_material would look for the
    // number in the wrong set. The default suits the commands of this code that make
    // three-dimensional materials; addOfClass passes the store explicitly.
    note_material_refused(store, number);
    std::cerr << "Error: (" << label << ") Material " << number << ": " << fault << "; the material is not made."
              << std::endl;
    // The text is put between the number and "; the material is not made.", so a fault should come
    // without closing punctuation of its own.
    return false;
}

// A linear elastic isotropic material M (either interface's) from its
// constants, once they lie in the ranges of the command `function`.
template <class M>
int addElasticIsotropic(const char* label, const char* function, int number, double elastic_modulus,
                        double poisson_ratio, double mass_density) {
    // `function` is the key under which the ranges are kept, not a label for messages. The values
    // go in by position, in the order of the command's parameters, so reordering them here would
    // hold each one against another parameter's range.
    if (!constantsValid(label, number,
                        parameter_ranges::fault_of(function, {elastic_modulus, poisson_ratio, mass_density})))
        return -1;
    // M is given explicitly because nothing in the arguments tells which class is wanted; through
    // its base class it also decides which store addMaterial uses.
    return addMaterial(label, std::make_unique<M>(number, elastic_modulus, poisson_ratio, mass_density));
}

// Makes a material of the family Base by the maker its class entered, and
// hands it to the family's store.
template <class Base>
int addOfClass(const char* className, const char* label, int number, const double* numbers, std::size_t count) {
    // Worked out from Base at compile time so that the refusals below are noted in the same family
    // in which addMaterial will later clear the number.
    constexpr MaterialStore store =
        std::is_same_v<Base, UniaxialMaterial> ? MaterialStore::Uniaxial : MaterialStore::ThreeDimensional;
    // A null result means that no maker is entered for Base under this name. The search is by
    // text, so a class name misspelt at a call shows up when the statement runs, unless something
    // checks it earlier.
    const statement_maker::Maker<Base>* maker = statement_maker::find<Base>(className);
    // The count is compared before `numbers` is read, because the maker gets a bare pointer and
    // cannot tell how many values stand behind it. The null test must come first, as the second
    // test reads through the pointer.
    if (maker == nullptr || maker->count != count) {
        std::cerr << "Error: (" << label << ") Material " << number << ": no material class " << className
                  << " takes " << count << " numbers; the material is not made." << std::endl;
        // This path prints its own message and does not go through constantsValid, so the number
        // has to be noted as refused here.
        note_material_refused(store, number);
        return -1;
    }
    // The statement's values against their ranges, before anything is made.
    if (const parameter_ranges::Statement* ranges = parameter_ranges::of_maker(className)) {
        // The range functions work on Given values, so the doubles are copied over. A class for
        // which of_maker finds no ranges skips this block and relies on its maker's own checks.
        const std::vector<parameter_ranges::Given> given(numbers, numbers + count);
        // Passing `store` matters here, since the default would note a refused uniaxial material
        // among the three-dimensional ones.
        if (!constantsValid(label, number, parameter_ranges::fault(*ranges, given.data(), given.size()), store))
            return -1;
    }
    // The maker returns the object together with its texts: a fault when it made none, or a
    // warning to go with the object it did make.
    statement_maker::Made<Base> made = maker->make(number, numbers);
    // A class can refuse constants that each lie within range; no object comes back then, and the
    // reason is in made.fault.
    if (!made.object) {
        // Called for its message and its note of the number; the result is not needed, because the
        // statement fails either way.
        constantsValid(label, number, made.fault, store);
        return -1;
    }
    // Moves the object out and leaves the texts in `made`, which is why the warning can still be
    // read below. Warnings wait for the result, so a material that was not stored gets no remarks
    // about its values.
    const int result = addMaterial(label, std::move(made.object));
    if (result == 0 && !made.warning.empty())
        std::cerr << "WARNING: (" << label << ") Material " << number << ": " << made.warning << std::endl;
    // Values the model reads otherwise than their unit says, which it takes
    // as given.
    if (const parameter_ranges::Statement* ranges = parameter_ranges::of_maker(className); ranges && result == 0) {
        // The vector filled for the range check ended with its block, so the values are copied
        // again.
        const std::vector<parameter_ranges::Given> given(numbers, numbers + count);
        // Cautions are advice: each is printed on a line of its own, and neither the material nor
        // the result changes.
        for (const std::string& caution : parameter_ranges::cautions(*ranges, given.data(), given.size()))
            std::cerr << "WARNING: (" << label << ") Material " << number << ": " << caution << std::endl;
    }
    // May be -1 even with all constants in range, for example when the number is already taken or
    // the start stress lies outside the yield surface.
    return result;
}

}  // namespace

// Turns a store known at run time into the compile-time family that addOfClass needs. `numbers`
// must point to `count` doubles in the order the class's maker expects; they are read during the
// call.
int add_material_of_class(MaterialStore store, const char* className, const char* label, int number,
                          const double* numbers, std::size_t count) {
    // Uniaxial is the one value with a family of its own here; every other value of `store` is
    // made as an NDMaterialLT.
    if (store == MaterialStore::Uniaxial)
        return addOfClass<UniaxialMaterial>(className, label, number, numbers, count);
    return addOfClass<NDMaterialLT>(className, label, number, numbers, count);
}

namespace {
// The linear elastic isotropic material of either statement, named by its
// type (`type`) in the messages of the material and of its tests.
int addElasticIsotropic3D(const char* label, const char* function, const char* type, int number,
                          double elastic_modulus, double poisson_ratio, double mass_density) {
    // Held in a named local variable so that it lasts until the function returns, covering the
    // range check, the construction and the handover to the store. An unnamed temporary would end
    // with this statement and cover none of them.
    const MaterialStatementInProgress making(number, type);
    const int result = addElasticIsotropic<ElasticIsotropic3DLT>(label, function, number, elastic_modulus,
                                                                 poisson_ratio, mass_density);
    // Done after a success because the note is made from the stored material:
    // note_statement_of_material looks the number up in the model, and after a refusal it could
    // find an earlier material that holds the same number.
    if (result == 0) note_statement_of_material(number, type);
    return result;
}
}  // namespace

// Shares its class and its path with the _LT command below. The two differ in the label, the key
// of the ranges and the type name noted for the material, so a script sees its own wording in
// later messages.
int add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(int number, double elastic_modulus,
                                                                    double poisson_ratio, double mass_density) {
    return addElasticIsotropic3D("add material type linear_elastic_isotropic_3d",
                                 "add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d",
                                 "linear_elastic_isotropic_3d", number, elastic_modulus, poisson_ratio, mass_density);
}

// The same ElasticIsotropic3DLT material as the command above, noted under the type name that ends
// in _LT. A change to the construction belongs in addElasticIsotropic3D, where it reaches both.
int add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d_LT(int number, double elastic_modulus,
                                                                       double poisson_ratio, double mass_density) {
    return addElasticIsotropic3D("add material type linear_elastic_isotropic_3d_LT",
                                 "add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d_LT",
                                 "linear_elastic_isotropic_3d_LT", number, elastic_modulus, poisson_ratio,
                                 mass_density);
}

// Uses addElasticIsotropic directly, with the single-precision class, so addMaterial puts the
// result into the NDMaterialST store. No statement type is noted: note_statement_of_material looks
// in the index-notation store, where this material is not kept.
int add_constitutive_model_NDMaterialST_linear_elastic_isotropic_3d(int number, double elastic_modulus,
                                                                    double poisson_ratio, double mass_density) {
    return addElasticIsotropic<ElasticIsotropic3DST>("add material type linear_elastic_isotropic_3d_ST",
                                                     "add_constitutive_model_NDMaterialST_linear_elastic_isotropic_3d",
                                                     number, elastic_modulus, poisson_ratio, mass_density);
}

// Here the density comes before the elastic constants, unlike in the linear elastic commands
// above; the range list and the constructor both follow this order. All six values are doubles, so
// the compiler would not notice two of them swapped.
int add_constitutive_model_NDMaterialLT_Duncan_Chang_nonlinear_elastic_isotropic_3d(
    int number, double mass_density, double initial_elastic_modulus, double poisson_ratio, double DuncanChang_K,
    double DuncanChang_pa, double DuncanChang_n) {
    const char* label = "add material type Duncan_Chang_nonlinear_elastic_isotropic_3d_LT";
    if (!constantsValid(label, number,
                        parameter_ranges::fault_of(
                            "add_constitutive_model_NDMaterialLT_Duncan_Chang_nonlinear_elastic_isotropic_3d",
                            {mass_density, initial_elastic_modulus, poisson_ratio, DuncanChang_K, DuncanChang_pa,
                             DuncanChang_n})))
        return -1;
    return addMaterial(label, std::make_unique<Duncan_Chang_Nonlinear_ElasticIsotropic3DLT>(
                                  number, mass_density, initial_elastic_modulus, poisson_ratio, DuncanChang_K,
                                  DuncanChang_pa, DuncanChang_n));
}

// Forwards to a class named by text. The first template argument of add_nd_material is the class
// name and the second the label for messages; the numbers follow in the command's order. The other
// commands of this form work in the same way.
int add_constitutive_model_NDMaterialLT_druckerprager_vonmises_linear_hardening(int number, double mass_density,
                                                                              double elastic_modulus,
                                                                              double poisson_ratio, double k0,
                                                                              double H_alpha, double H_k, double p0) {
    return add_nd_material<"DruckerPragerVonMisesLinearHardening",
                           "add_constitutive_model_NDMaterialLT_druckerprager_vonmises_linear_hardening">(
        number, mass_density, elastic_modulus, poisson_ratio, k0, H_alpha, H_k, p0);
}

// Unlike the other elastic commands it gathers the moduli and ratios in a law object, which the
// second check and the constructor both use, so what is judged is what is built.
int add_constitutive_model_NDMaterial_linear_elastic_crossanisotropic(int number, double elastic_modulus_horizontal,
                                                                      double elastic_modulus_vertical,
                                                                      double poisson_ratio_h_v,
                                                                      double poisson_ratio_h_h,
                                                                      double shear_modulus_h_v, double mass_density) {
    const char* label = "add material type linear_elastic_crossanisotropic";
    const elastic_laws::CrossAnisotropic law{elastic_modulus_horizontal, elastic_modulus_vertical, poisson_ratio_h_v,
                                             poisson_ratio_h_h, shear_modulus_h_v};
    // The ranges are checked first and crossAnisotropicFault, which takes the five elastic
    // constants together with the density, second. Because of the || the combined rule sees values
    // that have already passed their ranges.
    if (!constantsValid(label, number,
                        parameter_ranges::fault_of("add_constitutive_model_NDMaterial_linear_elastic_crossanisotropic",
                                                   {elastic_modulus_horizontal, elastic_modulus_vertical,
                                                    poisson_ratio_h_v, poisson_ratio_h_h, shear_modulus_h_v,
                                                    mass_density})) ||
        !constantsValid(label, number, elastic_laws::crossAnisotropicFault(law, mass_density)))
        return -1;
    // The command's name says NDMaterial, but the call lacks the <true> that selects the older
    // interface, so the material goes to the index-notation store and must pass the checks made
    // there.
    return addMaterial(label, std::make_unique<ElasticCrossAnisotropic>(
                                  number, law.Eh, law.Ev, law.nuhv, law.nuhh, law.Ghv, mass_density));
}

// Takes seventeen numbered constants. They are put in an array in their order, so the index in the
// code is one less than the number in the name: c1 is c[0] and c17 is c[16].
int add_constitutive_model_NDMaterial_nonlinear_elastic_isotropic_3d(
    int number, double c1, double c2, double c3, double c4, double c5, double c6, double c7, double c8, double c9,
    double c10, double c11, double c12, double c13, double c14, double c15, double c16, double c17) {
    const char* label = "add_constitutive_model_NDMaterial_nonlinear_elastic_isotropic_3d";
    const NonlinearIsotropic3DLT::Constants c{c1, c2, c3, c4, c5, c6, c7, c8, c9,
                                              c10, c11, c12, c13, c14, c15, c16, c17};
    // Four of the seventeen constants are checked, and not in numeric order: c2, c10, c12 and c1,
    // in the positions nonlinearIsotropicFault expects. No range table is asked here, so this is
    // the one check of constants the command itself makes before construction.
    if (!constantsValid(label, number, elastic_laws::nonlinearIsotropicFault(c[1], c[9], c[11], c[0]))) return -1;
    return addMaterial(label, std::make_unique<NonlinearIsotropic3DLT>(number, c));
}

// The elastic material of the older interface. Its label is also the key of its ranges, so
// rewording the label for the messages would break the lookup as well.
int add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d(int number, double elastic_modulus,
                                                                  double poisson_ratio, double mass_density) {
    const char* label = "add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d";
    if (!constantsValid(label, number,
                        parameter_ranges::fault_of(label, {elastic_modulus, poisson_ratio, mass_density})))
        return -1;
    // <true> sends the object to the NDMaterial store and past the integration and start-stress
    // checks, which are written for NDMaterialLT.
    return addMaterial<true>(label,
                             std::make_unique<ElasticIsotropic3D>(number, elastic_modulus, poisson_ratio, mass_density));
}

// ------------------------------------------------------------ elastoplastic

int add_constitutive_model_NDMaterialLT_vonmises_linear_hardening(int number, double mass_density,
                                                                  double elastic_modulus, double poisson_ratio,
                                                                  double von_mises_radius,
                                                                  double kinematic_hardening_rate,
                                                                  double isotropic_hardening_rate) {
    // The two texts serve different ends: the first selects the class and has to match a
    // registered name, while the second appears in messages and follows the words of the script,
    // which call this type VonMises.
    return add_nd_material<"VonMisesLinearHardeningIndependent",
                           "add material type VonMises">(
        number, mass_density, elastic_modulus, poisson_ratio, von_mises_radius, kinematic_hardening_rate,
        isotropic_hardening_rate);
}

// Takes the two armstrong_frederick constants where the command above takes one
// kinematic_hardening_rate. The isotropic rate stays last, so the two lists differ in length from
// the fifth number on.
int add_constitutive_model_NDMaterialLT_von_mises_armstrong_frederick_independent(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double von_mises_radius,
    double armstrong_frederick_ha, double armstrong_frederick_cr, double isotropic_hardening_rate) {
    return add_nd_material<"VonMisesArmstrongFrederickIndependent",
                           "add_constitutive_model_NDMaterialLT_von_mises_armstrong_frederick_independent">(
        number, mass_density, elastic_modulus, poisson_ratio, von_mises_radius, armstrong_frederick_ha,
        armstrong_frederick_cr, isotropic_hardening_rate);
}

// Adds initial_confining_stress as the last number. The material therefore starts from a stress of
// its own, which can be refused if it lies outside the yield surface that the other constants
// give.
int add_constitutive_model_NDMaterialLT_druckerprager_linear_hardening(int number, double mass_density,
                                                                       double elastic_modulus, double poisson_ratio,
                                                                       double druckerprager_k,
                                                                       double kinematic_hardening_rate,
                                                                       double isotropic_hardening_rate,
                                                                       double initial_confining_stress) {
    return add_nd_material<"DruckerPragerAssociateLinearHardeningIndependent",
                           "add material type DruckerPrager">(
        number, mass_density, elastic_modulus, poisson_ratio, druckerprager_k, kinematic_hardening_rate,
        isotropic_hardening_rate, initial_confining_stress);
}

// The variant with elastic_modulus and poisson_ratio; the command ending in _ne below uses the
// DuncanChang constants in their place.
int add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_le(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double druckerprager_k,
    double armstrong_frederick_ha, double armstrong_frederick_cr, double isotropic_hardening_rate,
    double initial_confining_stress) {
    return add_nd_material<"DruckerPragerAssociateArmstrongFrederickIndependent",
                           "add material type DruckerPragerArmstrongFrederickLE">(
        number, mass_density, elastic_modulus, poisson_ratio, druckerprager_k, armstrong_frederick_ha,
        armstrong_frederick_cr, isotropic_hardening_rate, initial_confining_stress);
}

// Has no elastic_modulus: five DuncanChang constants stand between the density and
// druckerprager_k, and the ratio among them, DuncanChang_nu, comes last of the five and not second
// as in the other commands.
int add_constitutive_model_NDMaterialLT_druckerprager_armstrong_frederick_ne(
    int number, double mass_density, double DuncanChang_K, double DuncanChang_pa, double DuncanChang_n,
    double DuncanChang_sigma3_max, double DuncanChang_nu, double druckerprager_k, double armstrong_frederick_ha,
    double armstrong_frederick_cr, double isotropic_hardening_rate, double initial_confining_stress) {
    return add_nd_material<"DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent",
                           "add material type DruckerPragerArmstrongFrederickNE">(
        number, mass_density, DuncanChang_K, DuncanChang_pa, DuncanChang_n, DuncanChang_sigma3_max, DuncanChang_nu,
        druckerprager_k, armstrong_frederick_ha, armstrong_frederick_cr, isotropic_hardening_rate,
        initial_confining_stress);
}

// The two plastic_flow constants follow initial_confining_stress at the very end, so the first
// seven numbers keep the order of the associated command with linear hardening.
int add_constitutive_model_NDMaterialLT_druckerprager_non_associate_linear_hardening(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double druckerprager_k,
    double kinematic_hardening_rate, double isotropic_hardening_rate, double initial_confining_stress,
    double plastic_flow_xi, double plastic_flow_kd) {
    return add_nd_material<"DruckerPragerNonAssociateLinearHardeningIndependent",
                           "add material type DruckerPragerNonAssociateLinearHardening">(
        number, mass_density, elastic_modulus, poisson_ratio, druckerprager_k, kinematic_hardening_rate,
        isotropic_hardening_rate, initial_confining_stress, plastic_flow_xi, plastic_flow_kd);
}

// Makes the same class from the same numbers as the command ending in _independent below; only the
// label differs, so messages repeat the wording of the statement that was used.
int add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double druckerprager_k,
    double armstrong_frederick_ha, double armstrong_frederick_cr, double isotropic_hardening_rate,
    double initial_confining_stress, double plastic_flow_xi, double plastic_flow_kd) {
    return add_nd_material<"DruckerPragerNonAssociateArmstrongFrederickIndependent",
                           "add material type DruckerPragerNonAssociateArmstrongFrederick">(
        number, mass_density, elastic_modulus, poisson_ratio, druckerprager_k, armstrong_frederick_ha,
        armstrong_frederick_cr, isotropic_hardening_rate, initial_confining_stress, plastic_flow_xi,
        plastic_flow_kd);
}

// A second statement for DruckerPragerNonAssociateArmstrongFrederickIndependent. A change to the
// order or number of that class's constants has to be made in both commands.
int add_constitutive_model_NDMaterialLT_druckerprager_non_associate_armstrong_frederick_independent(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double druckerprager_k,
    double armstrong_frederick_ha, double armstrong_frederick_cr, double isotropic_hardening_rate,
    double initial_confining_stress, double plastic_flow_xi, double plastic_flow_kd) {
    return add_nd_material<"DruckerPragerNonAssociateArmstrongFrederickIndependent",
                           "add material type DruckerPragerNonAssociateArmstrongFrederickIndependent">(
        number, mass_density, elastic_modulus, poisson_ratio, druckerprager_k, armstrong_frederick_ha,
        armstrong_frederick_cr, isotropic_hardening_rate, initial_confining_stress, plastic_flow_xi,
        plastic_flow_kd);
}

// Friction angle, cohesion and rounded distance take the place of the single druckerprager_k,
// which moves the hardening constants two positions further back than in the command above.
int add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick_independent(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double friction_angle,
    double cohesion, double rounded_distance, double armstrong_frederick_ha, double armstrong_frederick_cr,
    double isotropic_hardening_rate, double initial_confining_stress, double plastic_flow_xi,
    double plastic_flow_kd) {
    return add_nd_material<"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent",
                           "add material type HyperbolicDruckerPragerNonAssociateArmstrongFrederick">(
        number, mass_density, elastic_modulus, poisson_ratio, friction_angle, cohesion, rounded_distance,
        armstrong_frederick_ha, armstrong_frederick_cr, isotropic_hardening_rate, initial_confining_stress,
        plastic_flow_xi, plastic_flow_kd);
}

// Has no separate pair of kinematic and isotropic rates; the RMC constants stand between the
// elastic ones and the confining stress, which is last.
int add_constitutive_model_NDMaterialLT_roundedMohrCoulomb(int number, double mass_density, double elastic_modulus,
                                                           double poisson_ratio, double RMC_m, double RMC_qa,
                                                           double RMC_pc, double RMC_e, double RMC_Heta,
                                                           double RMC_eta0, double initial_confining_stress) {
    return add_nd_material<"RoundedMohrCoulombIndependent",
                           "add material type roundedMohrCoulomb">(
        number, mass_density, elastic_modulus, poisson_ratio, RMC_m, RMC_qa, RMC_pc, RMC_e, RMC_Heta, RMC_eta0,
        initial_confining_stress);
}

// Hands over twenty doubles after the number, with initial_confining_stress second and
// poisson_ratio fifth, unlike in the neighbouring commands. As they share one type, a swapped pair
// would compile and show up only in a range check or in wrong results.
int add_constitutive_model_NDMaterialLT_sanisand_2004(
    int number, double mass_density, double initial_confining_stress, double sanisand2004_G0, double sanisand2004_Pat,
    double poisson_ratio, double sanisand2004_h0, double sanisand2004_ch, double sanisand2004_c,
    double sanisand2004_Mc, double sanisand2004_ec_ref, double sanisand2004_lambda_c, double sanisand2004_xi,
    double sanisand2004_nb, double sanisand2004_A0, double sanisand2004_cz, double sanisand2004_z_max,
    double sanisand2004_nd, double sanisand2004_m, double e0, double sanisand2004_p_cut) {
    return add_nd_material<"SANISAND2004Independent",
                           "add material type sanisand2004">(
        number, mass_density, initial_confining_stress, sanisand2004_G0, sanisand2004_Pat, poisson_ratio,
        sanisand2004_h0, sanisand2004_ch, sanisand2004_c, sanisand2004_Mc, sanisand2004_ec_ref,
        sanisand2004_lambda_c, sanisand2004_xi, sanisand2004_nb, sanisand2004_A0, sanisand2004_cz,
        sanisand2004_z_max, sanisand2004_nd, sanisand2004_m, e0, sanisand2004_p_cut);
}

// Density first and the confining stress in ninth place, with three more constants after it. The
// PisanoLT command below orders its numbers differently, so a call cannot be copied from one to
// the other.
int add_constitutive_model_NDMaterialLT_New_Pisano(int number, double mass_density, double elastic_modulus,
                                                   double poisson_ratio, double M_in, double kd_in, double xi_in,
                                                   double h_in, double m_in, double initial_confining_stress,
                                                   double n_in, double a_in, double eplcum_cr_in) {
    return add_nd_material<"NewPisanoLT",
                           "add material type Pisano">(
        number, mass_density, elastic_modulus, poisson_ratio, M_in, kd_in, xi_in, h_in, m_in,
        initial_confining_stress, n_in, a_in, eplcum_cr_in);
}

// Here mass_density is the eighth number, after the elastic and model constants, and the confining
// stress the ninth. The order is that of this command's own parameters and is passed on unchanged.
int add_constitutive_model_NDMaterialLT_pisano(int number, double elastic_modulus, double poisson_ratio, double M,
                                               double kd, double xi, double h, double m, double mass_density,
                                               double initial_confining_stress, double beta_min) {
    return add_nd_material<"PisanoLT",
                           "add_constitutive_model_NDMaterialLT_pisano">(
        number, elastic_modulus, poisson_ratio, M, kd, xi, h, m, mass_density, initial_confining_stress, beta_min);
}

namespace {

// Shared by the two Tsinghua commands, which differ in the class M and their texts. The fifteen
// values are needed in two orders: the ranges take them as the command does, the class takes
// thirteen of them in a vector and the other two as arguments of their own.
template <class M>
int addLiquefaction(const char* label, const char* function, int number, double mass_density, double poisson_ratio,
                    double initial_confining_stress, double G0, double EXPN, double c_h0, double mfc, double mdc,
                    double dre1, double Dre2, double Dir, double Alpha, double gamar, double pa, double pmin) {
    if (!constantsValid(label, number,
                        parameter_ranges::fault_of(function, {mass_density, poisson_ratio, initial_confining_stress,
                                                              G0, EXPN, c_h0, mfc, mdc, dre1, Dre2, Dir, Alpha, gamar,
                                                              pa, pmin})))
        return -1;
    // G0 moves to the front, ahead of poisson_ratio, and density and confining stress are left
    // out, since the constructor below takes them separately. The model gets these thirteen by
    // position with no names attached, so the order must stay as it is.
    const std::vector<double> constants{G0,  poisson_ratio, EXPN,  c_h0,  mfc, mdc, dre1,
                                        Dre2, Dir,          Alpha, gamar, pa,  pmin};
    // The confining stress comes before the density here, the reverse of the command's own order;
    // both are doubles, and a swap would not be caught by the compiler.
    return addMaterial(label, std::make_unique<M>(number, constants, initial_confining_stress, mass_density));
}

}  // namespace

// The label has the short type name TsinghuaLiquefactionModel, while the key of the ranges is the
// full name of the command. The two texts are not interchangeable.
int add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelCirclePiPlane(
    int number, double mass_density, double poisson_ratio, double initial_confining_stress, double liquefaction_G0,
    double liquefaction_EXPN, double liquefaction_c_h0, double liquefaction_mfc, double liquefaction_mdc,
    double liquefaction_dre1, double liquefaction_Dre2, double liquefaction_Dir, double liquefaction_Alpha,
    double liquefaction_gamar, double liquefaction_pa, double liquefaction_pmin) {
    return addLiquefaction<TsinghuaLiquefactionModelCirclePiPlane>(
        "add material type TsinghuaLiquefactionModel",
        "add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelCirclePiPlane", number, mass_density,
        poisson_ratio, initial_confining_stress, liquefaction_G0, liquefaction_EXPN, liquefaction_c_h0,
        liquefaction_mfc, liquefaction_mdc, liquefaction_dre1, liquefaction_Dre2, liquefaction_Dir,
        liquefaction_Alpha, liquefaction_gamar, liquefaction_pa, liquefaction_pmin);
}

// Differs from the command above in its class, label and range key; the parameters and their order
// are the same, so both can share addLiquefaction.
int add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelNonCirclePiPlane(
    int number, double mass_density, double poisson_ratio, double initial_confining_stress, double liquefaction_G0,
    double liquefaction_EXPN, double liquefaction_c_h0, double liquefaction_mfc, double liquefaction_mdc,
    double liquefaction_dre1, double liquefaction_Dre2, double liquefaction_Dir, double liquefaction_Alpha,
    double liquefaction_gamar, double liquefaction_pa, double liquefaction_pmin) {
    return addLiquefaction<TsinghuaLiquefactionModelNonCirclePiPlane>(
        "add material type TsinghuaLiquefactionModelNonCirclePiPlane",
        "add_constitutive_model_NDMaterialLT_TsinghuaLiquefactionModelNonCirclePiPlane", number, mass_density,
        poisson_ratio, initial_confining_stress, liquefaction_G0, liquefaction_EXPN, liquefaction_c_h0,
        liquefaction_mfc, liquefaction_mdc, liquefaction_dre1, liquefaction_Dre2, liquefaction_Dir,
        liquefaction_Alpha, liquefaction_gamar, liquefaction_pa, liquefaction_pmin);
}

// The constants are held against their ranges as the doubles the script gave, and are narrowed to
// float afterwards for the class.
int add_constitutive_model_NDMaterialLT_faria_concrete_damage(
    int number, double mass_density, double elastic_modulus, double poisson_ratio,
    double plastic_rate_intensity_beta, double compressive_K, double initial_damage_radius_tensile,
    double initial_damage_radius_compressive, double mesh_objective_tensile_A, double mesh_objective_compressive_A,
    double mesh_objective_compressive_B) {
    const char* label = "add material type Faria_Oliver_Cervera_Concrete_3D_Model";
    if (!constantsValid(label, number,
                        parameter_ranges::fault_of("add_constitutive_model_NDMaterialLT_faria_concrete_damage",
                                                   {mass_density, elastic_modulus, poisson_ratio,
                                                    plastic_rate_intensity_beta, compressive_K,
                                                    initial_damage_radius_tensile, initial_damage_radius_compressive,
                                                    mesh_objective_tensile_A, mesh_objective_compressive_A,
                                                    mesh_objective_compressive_B})))
        return -1;
    // Narrowing keeps about seven significant digits. An elastic modulus of 3e10 Pa, for example,
    // becomes 30000001024 Pa, the nearest float, so values read back from the material need not
    // equal the script's to the last digit.
    auto f = [](double x) { return static_cast<float>(x); };
    return addMaterial(label, std::make_unique<ConcreteDamageModel>(
                                  number, f(mass_density), f(elastic_modulus), f(poisson_ratio),
                                  f(plastic_rate_intensity_beta), f(compressive_K), f(initial_damage_radius_tensile),
                                  f(initial_damage_radius_compressive), f(mesh_objective_tensile_A),
                                  f(mesh_objective_compressive_A), f(mesh_objective_compressive_B)));
}

// The last three numbers steer the solution and do not describe the material: an iteration limit
// and two tolerances, given with the statement itself.
int add_constitutive_model_NDMaterialLT_vonmises_perfectly_plastic(int number, double mass_density,
                                                                   double elastic_modulus, double poisson_ratio,
                                                                   double von_mises_radius,
                                                                   double initial_confining_stress,
                                                                   int maximum_iterations, double crossing_tolerance,
                                                                   double yield_tolerance) {
    return add_nd_material<"vonMisesPPLT",
                           "add_constitutive_model_NDMaterialLT_vonmises_perfectly_plastic">(
        number, mass_density, elastic_modulus, poisson_ratio, von_mises_radius, initial_confining_stress,
        maximum_iterations, crossing_tolerance, yield_tolerance);
}

// Takes the same seven constants in the same order as the
// von_mises_armstrong_frederick_independent command, but makes another class,
// VonMisesArmstrongFrederick. The class name here is what separates the two.
int add_constitutive_model_NDMaterialLT_vonMises_ArmstrongFrederick(int number, double mass_density,
                                                                    double elastic_modulus, double poisson_ratio,
                                                                    double von_mises_radius,
                                                                    double armstrong_frederick_ha,
                                                                    double armstrong_frederick_cr,
                                                                    double isotropic_hardening_rate) {
    return add_nd_material<"VonMisesArmstrongFrederick",
                           "add_constitutive_model_NDMaterialLT_vonMises_ArmstrongFrederick">(
        number, mass_density, elastic_modulus, poisson_ratio, von_mises_radius, armstrong_frederick_ha,
        armstrong_frederick_cr, isotropic_hardening_rate);
}

// ------------------------------------------------------------ multi-yield-surface soils
namespace {

// The surface list of a list command (its values in their ranges already):
// its numbers times the scale unit; one value per surface, or one more in
// front of them, or the list is refused.
bool surfaceList(const char* label, int number, int count, const char* what, const std::string& text, double unit,
                 std::vector<double>& out) {
    // `out` is overwritten at once and stays filled even when the list is refused, so callers must
    // not use it after a false result.
    out = splitString2vector(text);
    // Scaling comes before the count is tested, which it does not affect. With a unit of 1000 the
    // list "1 2 3" becomes 1000, 2000 and 3000.
    for (double& x : out) x *= unit;
    // An empty stream stands for a good list. For three surfaces, lists of three or four values
    // pass, while two or five are refused with the number found.
    std::ostringstream fault;
    if (out.size() != static_cast<std::size_t>(count) && out.size() != static_cast<std::size_t>(count) + 1)
        fault << what << " holds " << out.size() << " values for total_number_of_yield_surface = " << count
              << " surfaces: give one a surface (or one more in front of them)";
    // Prints the fault if there is one and notes the number as refused, so a caller needs only to
    // return -1.
    return constantsValid(label, number, fault.str());
}

// The surfaces of a curve command; a curve refused by the model's rules of
// its points (the lists' lengths, a backbone stress that must rise, a slope
// below Gmax's) is told in the command's one line.
bool curveSurfaces(const char* label, int number, double Gmax, int n, const std::string& ratios,
                   const std::string& strains, multiyield::CurveSurfaces& out) {
    // The model does the geometry and returns its objection as text, or an empty text when `out`
    // holds usable surfaces. The arguments after Gmax are the number of points, the ratios G/Gmax
    // and the strains, in that order.
    std::string fault = multiyield::surfacesFromShearModulusCurve(Gmax, n, splitString2vector(ratios),
                                                                 splitString2vector(strains), out);
    // The model's text is written to stand alone. Its prefix and its trailing stops and blanks are
    // removed so that it fits in the middle of the line printed by constantsValid.
    const std::string prefix = "User Input Error: ";
    // rfind with start position 0 can match only at the very beginning, which makes this a
    // starts-with test; the same words further inside the text are left alone.
    if (fault.rfind(prefix, 0) == 0) fault.erase(0, prefix.size());
    while (!fault.empty() && (fault.back() == ' ' || fault.back() == '.')) fault.pop_back();
    // An empty fault passes through the trimming unchanged and counts as valid.
    return constantsValid(label, number, fault);
}

// Both lists of a list command.
bool listSurfaces(const char* label, int number, int count, const std::string& sizesText, double sizesUnit,
                  const char* sizesName, const std::string& hardeningText, double hardeningUnit,
                  std::vector<double>& sizes, std::vector<double>& hardening) {
    // The sizes are read first, and && skips the hardening list when they are refused, so one
    // statement does not get two fault messages. After a false result `hardening` may still be
    // empty.
    return surfaceList(label, number, count, sizesName, sizesText, sizesUnit, sizes) &&
           surfaceList(label, number, count, "hardening_parameters_of_yield_surfaces", hardeningText, hardeningUnit,
                       hardening);
}

// The language's own two lines of a modulus-reduction curve whose lists do
// not hold total_number_of_shear_modulus values or do not start at G/Gmax = 1
// and a strain of 0 (checked in that order, the first that fails told),
// printed before the line that names the statement and the cause. Lists that
// are not lists of numbers have no such line: the statement's line says why.
void curveOwnLines(const char* family, int number, int n, const std::string& ratiosText,
                   const std::string& strainsText) {
    // Prints and nothing more: it neither refuses the material nor notes its number. The callers
    // run their own checks afterwards whatever was printed here, and those decide the outcome.
    std::vector<double> ratios, strains;
    std::string why;
    // `why` is filled by read_list but not shown, because the range check that follows in the
    // command reports an unreadable list.
    if (!parameter_ranges::read_list(ratiosText, ratios, why) || !parameter_ranges::read_list(strainsText, strains, why))
        return;
    // A negative count would turn into a huge unsigned number in the cast. With max, -3 becomes 0
    // and is compared with the list lengths as 0.
    const auto points = static_cast<std::size_t>(std::max(n, 0));
    // Stays null when all four tests pass, and nothing is printed then. The comparisons with 1 and
    // 0 are exact: a curve that starts at 0.999 or at a strain of 1e-9 gets its line.
    const char* line = nullptr;
    if (ratios.size() != points)
        line = "User Input Error: The size of GoverGmaxStr should be equal to total_number_of_shear_modulus. ";
    else if (ratios.front() != 1.0)
        line = "User Input Error: GoverGmax should start from 1. ";
    else if (strains.size() != points)
        line = "User Input Error: The size of ShearStrainGammaStr should be equal to total_number_of_shear_modulus. ";
    else if (strains.front() != 0.0)
        line = "User Input Error: ShearStrainGammaStr should start from 0. ";
    // One output of two lines: the first names the material family and number, the second holds
    // the rule that was broken.
    if (line != nullptr)
        std::cerr << "User Input Error: " << family << " material # " << number << "\n" << line << std::endl;
}

// Kept as constants because the check, the surface lists and the handover to the store have to
// print the same label for one statement.
const char* const kVonMisesLabel = "add material type vonMisesMultipleYieldSurface";
// Shared by the shear-modulus command, the _E2G command and their helper addVonMisesCurve, so both
// commands report under the same statement name.
const char* const kVonMisesCurveLabel = "add material type vonMisesMultipleYieldSurfaceGoverGmax";
const char* const kDruckerPragerCurveLabel =
    "add material type DruckerPragerMultipleYieldSurfaceGoverGmax";

}  // namespace

// Links the type written in the script with the stored material, under its number and class tag,
// so that messages can name the statement. It looks in the index-notation store only; for a number
// not found there it does nothing.
void note_statement_of_material(int number, const char* type) {
    if (const NDMaterialLT* made = theDomain.getNDMaterialLT(number))
        noteMaterialStatement(number, made->getClassTag(), type);
}

namespace {
// The result of a command that made material `number`: once made, it is
// noted as made by the statement of type `type`.
int noted(int number, const char* type, int result) {
    // The call to addMaterial stands as an argument, so it has finished before this line runs and
    // the new material can be found in the model. On failure the note is skipped and the result is
    // returned as it came.
    if (result == 0) note_statement_of_material(number, type);
    return result;
}
}  // namespace

// Surfaces are given directly, as two lists in text form, each with a scale unit of its own. The
// statement passes the ranges, then the test of the list lengths, and only then is the object
// built from the scaled numbers.
int add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, int total_number_of_yield_surface,
    std::string radiuses_of_yield_surface, double radiuses_scale_unit,
    std::string hardening_parameters_of_yield_surfaces, double hardening_parameters_scale_unit) {
    std::vector<double> radii, hardening;
    // listSurfaces expects lists whose values are already in range, so the range check must stand
    // on the left of the ||.
    if (!constantsValid(kVonMisesLabel, number,
                        parameter_ranges::fault_of("add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface",
                                                   {mass_density, elastic_modulus, poisson_ratio,
                                                    total_number_of_yield_surface, radiuses_of_yield_surface,
                                                    radiuses_scale_unit, hardening_parameters_of_yield_surfaces,
                                                    hardening_parameters_scale_unit})) ||
        !listSurfaces(kVonMisesLabel, number, total_number_of_yield_surface, radiuses_of_yield_surface,
                      radiuses_scale_unit, "radiuses_of_yield_surface", hardening_parameters_of_yield_surfaces,
                      hardening_parameters_scale_unit, radii, hardening))
        return -1;
    // Noted first: a start its constants refuse is named by the statement too.
    noteMaterialStatement(number, vonMises_multi_surface::classTag, "vonMisesMultipleYieldSurface");
    // The constructor takes modulus, ratio and then density, whereas the command gives the density
    // first. The type name has to be the same text as in the note above, or one material would be
    // known under two statements.
    return noted(number, "vonMisesMultipleYieldSurface", addMaterial(kVonMisesLabel,
                       std::make_unique<vonMises_multi_surface>(number, elastic_modulus, poisson_ratio, mass_density,
                                                                total_number_of_yield_surface, radii, hardening)));
}

namespace {

// The von Mises soil of a curve, once the statement's values lie in their
// ranges.
int addVonMisesCurve(int number, double mass_density, double Gmax, double poisson_ratio, int points,
                     const std::string& GoverGmax, const std::string& ShearStrainGamma) {
    // The class wants the elastic modulus while the curve is given with the shear modulus; this is
    // the isotropic relation E = 2 G (1 + nu). With Gmax = 80 MPa and a ratio of 0.25 it gives 200
    // MPa.
    const double E = 2.0 * Gmax * (1.0 + poisson_ratio);
    multiyield::CurveSurfaces surfaces;
    // The fault has been printed and the number noted inside curveSurfaces, so nothing is left to
    // report here.
    if (!curveSurfaces(kVonMisesCurveLabel, number, Gmax, points, GoverGmax, ShearStrainGamma, surfaces)) return -1;
    // Noted first: a start its constants refuse is named by the statement too.
    noteMaterialStatement(number, vonMises_multi_surface::classTag, "vonMisesMultipleYieldSurfaceGoverGmax");
    // The first point of the curve is its start at zero strain and bounds no surface, hence points
    // - 1: a curve of six points gives five surfaces.
    return noted(number, "vonMisesMultipleYieldSurfaceGoverGmax",
                 addMaterial(kVonMisesCurveLabel,
                             std::make_unique<vonMises_multi_surface>(number, E, poisson_ratio, mass_density,
                                                                      points - 1, surfaces.radii,
                                                                      surfaces.plasticModuli)));
}

// The Drucker-Prager soil of a curve, once the statement's values lie in
// their ranges.
int addDruckerPragerCurve(int number, double mass_density, double Gmax, double poisson_ratio,
                          double initial_confining_stress, double reference_pressure, double pressure_exponential_n,
                          double cohesion, double dilation_angle_eta, double dilation_scale, int points,
                          const std::string& GoverGmax, const std::string& ShearStrainGamma) {
    // The same conversion as in addVonMisesCurve; both curve commands for Drucker-Prager arrive
    // here with a shear modulus.
    const double E = 2.0 * Gmax * (1.0 + poisson_ratio);
    multiyield::CurveSurfaces surfaces;
    // Has to succeed before the radii are used below, since back() needs at least one of them.
    if (!curveSurfaces(kDruckerPragerCurveLabel, number, Gmax, points, GoverGmax, ShearStrainGamma, surfaces))
        return -1;
    // The curve yields radii as stresses, and this class takes them relative to the pressure, so
    // each is divided by the initial confining stress. A radius of 20000 Pa at 100000 Pa becomes
    // 0.2. The von Mises helper has no such step and hands over the stresses themselves.
    for (double& r : surfaces.radii) r /= initial_confining_stress;
    // Must follow the division, because the caution is judged on the last surface's relative
    // radius. It warns and goes on: the material is still made with the dilation constants as
    // given.
    if (const std::string caution =
            multiyield::dilationScaleCaution(poisson_ratio, surfaces.radii.back(), dilation_angle_eta, dilation_scale);
        !caution.empty())
        std::cerr << "WARNING: (" << kDruckerPragerCurveLabel << ") Material " << number << ": " << caution
                  << std::endl;
    // Noted first: a start its constants refuse is named by the statement too.
    noteMaterialStatement(number, DruckerPrager_multi_yield_surface::classTag,
                          "DruckerPragerMultipleYieldSurfaceGoverGmax");
    // Elastic modulus, ratio and density go in the constructor's order, and the surface count is
    // again one less than the number of points. The final argument is 0 here, whereas the command
    // that takes the surfaces as lists passes 1.
    return noted(number, "DruckerPragerMultipleYieldSurfaceGoverGmax",
                 addMaterial(kDruckerPragerCurveLabel,
                             std::make_unique<DruckerPrager_multi_yield_surface>(
                                 number, E, poisson_ratio, mass_density, initial_confining_stress, reference_pressure,
                                 pressure_exponential_n, cohesion, dilation_angle_eta, dilation_scale, points - 1,
                                 surfaces.radii, surfaces.plasticModuli, 0)));
}

}  // namespace

// Starts from a modulus-reduction curve, as ratios G/Gmax against shear strain, from which the
// surfaces are derived; the script gives no radii or hardening parameters.
int add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax(int number, double mass_density,
                                                                              double initial_shear_modulus,
                                                                              double poisson_ratio,
                                                                              int total_number_of_shear_modulus,
                                                                              std::string GoverGmax,
                                                                              std::string ShearStrainGamma) {
    // Comes before the range check so that its lines, if any, are printed above the statement's
    // own error line. Calling it later would lose them, as the check below returns on failure.
    curveOwnLines("vonMisesMultipleYieldSurfaceGGMAX", number, total_number_of_shear_modulus, GoverGmax, ShearStrainGamma);
    if (!constantsValid(kVonMisesCurveLabel, number,
                        parameter_ranges::fault_of(
                            "add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax",
                            {mass_density, initial_shear_modulus, poisson_ratio, total_number_of_shear_modulus,
                             GoverGmax, ShearStrainGamma})))
        return -1;
    // initial_shear_modulus is already the Gmax that the helper needs and goes in unchanged.
    return addVonMisesCurve(number, mass_density, initial_shear_modulus, poisson_ratio, total_number_of_shear_modulus,
                            GoverGmax, ShearStrainGamma);
}

// The same material as the command above for a script that knows the elastic modulus instead of
// the shear modulus. Its ranges are kept under its own name, since its second value is a different
// quantity.
int add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax_E2G(int number, double mass_density,
                                                                                  double elastic_modulus,
                                                                                  double poisson_ratio,
                                                                                  int total_number_of_shear_modulus,
                                                                                  std::string GoverGmax,
                                                                                  std::string ShearStrainGamma) {
    curveOwnLines("vonMisesMultipleYieldSurfaceGGMAX", number, total_number_of_shear_modulus, GoverGmax, ShearStrainGamma);
    // The modulus is checked as the script gave it, before any conversion, so a message speaks of
    // the value the user wrote. It also puts poisson_ratio through its range before 1 +
    // poisson_ratio becomes a divisor.
    if (!constantsValid(kVonMisesCurveLabel, number,
                        parameter_ranges::fault_of(
                            "add_constitutive_model_NDMaterialLT_vonMisesMultipleYieldSurface_by_GGmax_E2G",
                            {mass_density, elastic_modulus, poisson_ratio, total_number_of_shear_modulus, GoverGmax,
                             ShearStrainGamma})))
        return -1;
    // G = E / (2 (1 + nu)): 200 MPa with a ratio of 0.25 gives 80 MPa. The helper turns this back
    // into 200 MPa for the constructor and uses the shear modulus for the curve.
    return addVonMisesCurve(number, mass_density, 0.5 * elastic_modulus / (1.0 + poisson_ratio), poisson_ratio,
                            total_number_of_shear_modulus, GoverGmax, ShearStrainGamma);
}

// Surfaces come from lists, as in the vonMisesMultipleYieldSurface command, with RMC_shape_k as a
// further constant after the cohesion. No statement type is noted for this class here, so the
// result of addMaterial is returned directly.
int add_constitutive_model_NDMaterialLT_RoundedMohrCoulombMultipleYieldSurface(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double initial_confining_stress,
    double reference_pressure, double pressure_exponential_n, double cohesion, double RMC_shape_k,
    double dilation_angle_eta, double dilation_scale, int total_number_of_yield_surface,
    std::string sizes_of_yield_surfaces, double yield_surface_scale_unit,
    std::string hardening_parameters_of_yield_surfaces, double hardening_parameters_scale_unit) {
    const char* label = "add material type RoundedMohrCoulombMultipleYieldSurface";
    std::vector<double> sizes, hardening;
    // Fifteen values in the command's order, the two lists among them as text. After this check
    // listSurfaces splits and scales the lists and tests their lengths against the number of
    // surfaces.
    if (!constantsValid(label, number,
                        parameter_ranges::fault_of(
                            "add_constitutive_model_NDMaterialLT_RoundedMohrCoulombMultipleYieldSurface",
                            {mass_density, elastic_modulus, poisson_ratio, initial_confining_stress,
                             reference_pressure, pressure_exponential_n, cohesion, RMC_shape_k, dilation_angle_eta,
                             dilation_scale, total_number_of_yield_surface, sizes_of_yield_surfaces,
                             yield_surface_scale_unit, hardening_parameters_of_yield_surfaces,
                             hardening_parameters_scale_unit})) ||
        !listSurfaces(label, number, total_number_of_yield_surface, sizes_of_yield_surfaces, yield_surface_scale_unit,
                      "sizes_of_yield_surfaces", hardening_parameters_of_yield_surfaces,
                      hardening_parameters_scale_unit, sizes, hardening))
        return -1;
    // The density moves behind the two elastic constants, and the scaled vectors replace the
    // texts; the scale units are used up by then and are not passed on.
    return addMaterial(label, std::make_unique<RoundedMohrCoulomb_multi_surface>(
                                  number, elastic_modulus, poisson_ratio, mass_density, initial_confining_stress,
                                  reference_pressure, pressure_exponential_n, cohesion, RMC_shape_k,
                                  dilation_angle_eta, dilation_scale, total_number_of_yield_surface, sizes, hardening,
                                  1));
}

// The sizes of this command go to the class as they are after scaling. They are not divided by the
// confining stress, as the radii derived from a curve are, so a script has to give them in the
// form the class takes.
int add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double initial_confining_stress,
    double reference_pressure, double pressure_exponential_n, double cohesion, double dilation_angle_eta,
    double dilation_scale, int total_number_of_yield_surface, std::string sizes_of_yield_surfaces,
    double yield_surface_scale_unit, std::string hardening_parameters_of_yield_surfaces,
    double hardening_parameters_scale_unit) {
    const char* label = "add material type DruckerPragerMultipleYieldSurface";
    std::vector<double> sizes, hardening;
    // Returns before the note and the constructor, so a statement refused here leaves no type
    // noted for its number.
    if (!constantsValid(label, number,
                        parameter_ranges::fault_of("add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface",
                                                   {mass_density, elastic_modulus, poisson_ratio,
                                                    initial_confining_stress, reference_pressure,
                                                    pressure_exponential_n, cohesion, dilation_angle_eta,
                                                    dilation_scale, total_number_of_yield_surface,
                                                    sizes_of_yield_surfaces, yield_surface_scale_unit,
                                                    hardening_parameters_of_yield_surfaces,
                                                    hardening_parameters_scale_unit})) ||
        !listSurfaces(label, number, total_number_of_yield_surface, sizes_of_yield_surfaces, yield_surface_scale_unit,
                      "sizes_of_yield_surfaces", hardening_parameters_of_yield_surfaces,
                      hardening_parameters_scale_unit, sizes, hardening))
        return -1;
    // Noted first: a start its constants refuse is named by the statement too.
    noteMaterialStatement(number, DruckerPrager_multi_yield_surface::classTag, "DruckerPragerMultipleYieldSurface");
    // Passes the full surface count, not one less as in the curve commands, because the script
    // counts surfaces here and not points. A list with one value more in front is handed over
    // whole.
    return noted(number, "DruckerPragerMultipleYieldSurface", addMaterial(label, std::make_unique<DruckerPrager_multi_yield_surface>(
                                  number, elastic_modulus, poisson_ratio, mass_density, initial_confining_stress,
                                  reference_pressure, pressure_exponential_n, cohesion, dilation_angle_eta,
                                  dilation_scale, total_number_of_yield_surface, sizes, hardening, 1)));
}

// The curve command for Drucker-Prager with a shear modulus. Beyond the von Mises one it takes the
// confining stress, which scales the radii, and the pressure and dilation constants.
int add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax(
    int number, double mass_density, double initial_shear_modulus, double poisson_ratio,
    double initial_confining_stress, double reference_pressure, double pressure_exponential_n, double cohesion,
    double dilation_angle_eta, double dilation_scale, int total_number_of_shear_modulus, std::string GoverGmax,
    std::string ShearStrainGamma) {
    // The family name ends in GGMAX and differs from the type name in the label: it belongs to the
    // language's own two lines, while the label belongs to the statement's error line.
    curveOwnLines("DruckerPragerMultipleYieldSurfaceGGMAX", number, total_number_of_shear_modulus, GoverGmax, ShearStrainGamma);
    if (!constantsValid(kDruckerPragerCurveLabel, number,
                        parameter_ranges::fault_of(
                            "add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax",
                            {mass_density, initial_shear_modulus, poisson_ratio, initial_confining_stress,
                             reference_pressure, pressure_exponential_n, cohesion, dilation_angle_eta, dilation_scale,
                             total_number_of_shear_modulus, GoverGmax, ShearStrainGamma})))
        return -1;
    // Both lists go on as text; the helper splits them only when it derives the surfaces, after
    // the ranges have passed.
    return addDruckerPragerCurve(number, mass_density, initial_shear_modulus, poisson_ratio, initial_confining_stress,
                                 reference_pressure, pressure_exponential_n, cohesion, dilation_angle_eta,
                                 dilation_scale, total_number_of_shear_modulus, GoverGmax, ShearStrainGamma);
}

// Takes the elastic modulus and joins the path of the command above after one conversion, so the
// rules of curve, radii and dilation stay in a single helper.
int add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax_E2G(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double initial_confining_stress,
    double reference_pressure, double pressure_exponential_n, double cohesion, double dilation_angle_eta,
    double dilation_scale, int total_number_of_shear_modulus, std::string GoverGmax, std::string ShearStrainGamma) {
    curveOwnLines("DruckerPragerMultipleYieldSurfaceGGMAX", number, total_number_of_shear_modulus, GoverGmax, ShearStrainGamma);
    // Has a range key of its own for the elastic modulus, but reports under the label it shares
    // with the shear-modulus command.
    if (!constantsValid(kDruckerPragerCurveLabel, number,
                        parameter_ranges::fault_of(
                            "add_constitutive_model_NDMaterialLT_DruckerPragerMultipleYieldSurface_by_GGmax_E2G",
                            {mass_density, elastic_modulus, poisson_ratio, initial_confining_stress,
                             reference_pressure, pressure_exponential_n, cohesion, dilation_angle_eta, dilation_scale,
                             total_number_of_shear_modulus, GoverGmax, ShearStrainGamma})))
        return -1;
    // Converts E to G as the von Mises _E2G command does; the range check above has already looked
    // at the ratio in the divisor.
    return addDruckerPragerCurve(number, mass_density, 0.5 * elastic_modulus / (1.0 + poisson_ratio), poisson_ratio,
                                 initial_confining_stress, reference_pressure, pressure_exponential_n, cohesion,
                                 dilation_angle_eta, dilation_scale, total_number_of_shear_modulus, GoverGmax,
                                 ShearStrainGamma);
}

namespace {

// Why Cosserat elastic constants cannot make a material, or "": the stored
// energy must not be negative for any strain (volumetric, symmetric and skew
// parts of the force strain and of the twist strain). The table holds mu
// above 0 and chi at 0 or more, which keep the symmetric and skew parts'
// moduli 2 mu + chi and chi positive; what is left are the combinations.
std::string cosseratElasticFault(double lambda, double mu, double chi, double pi1, double pi2, double pi3) {
    // The rules are tested in order and the first one broken is told, with the values and what to
    // change. They are written as !(x > 0) and not as x <= 0, so that a NaN, for which every
    // comparison is false, is refused too. Example for the first: lambda = -1, mu = 1 and chi = 0
    // give -3 + 2 + 0 = -1, a negative volumetric stiffness.
    std::ostringstream text;
    if (!(3.0 * lambda + 2.0 * mu + chi > 0.0))
        text << "3 lambda + 2 mu + chi must be positive (it is " << 3.0 * lambda + 2.0 * mu + chi
             << " Pa, with lambda = " << lambda << " Pa, mu = " << mu << " Pa and chi = " << chi
             << " Pa): raise lambda";
    else if (!(pi3 >= std::fabs(pi2)))
        text << "pi3 must be at least |pi2| (pi3 = " << pi3 << " N, pi2 = " << pi2
             << " N): raise pi3 to " << std::fabs(pi2) << " N or more, or lower |pi2| to it";
    else if (!(3.0 * pi1 + pi2 + pi3 >= 0.0))
        text << "3 pi1 + pi2 + pi3 must not be negative (it is " << 3.0 * pi1 + pi2 + pi3 << " N, with pi1 = " << pi1
             << " N, pi2 = " << pi2 << " N and pi3 = " << pi3 << " N): raise pi1";
    // Empty when all rules hold. The first rule is strict, while the two for the twist strain
    // admit zero, so pi1 = pi2 = pi3 = 0 passes. The second stands for two conditions, pi3 + pi2
    // and pi3 - pi2 both at 0 or more: pi2 = -5 with pi3 = 3 fails, and the message asks for a pi3
    // of 5 or more.
    return text.str();
}

}  // namespace

// Stored with the Cosserat materials, which addMaterial recognises by their base class, so the
// integration and start-stress checks of the index-notation materials do not apply.
int add_constitutive_model_NDMaterial_Cosserat_linear_elastic_isotropic_3d(int number, double mass_density,
                                                                           double lambda, double mu, double chi,
                                                                           double pi1, double pi2, double pi3) {
    const char* label = "add material type Cosserat_linear_elastic_isotropic_3d";
    // The order of the two checks is part of the rule: cosseratElasticFault leaves out the cases
    // that the ranges of mu and chi exclude, so on its own it would not be a full test.
    if (!constantsValid(label, number,
                        parameter_ranges::fault_of("add_constitutive_model_NDMaterial_Cosserat_linear_elastic_isotropic_3d",
                                                   {mass_density, lambda, mu, chi, pi1, pi2, pi3})) ||
        !constantsValid(label, number, cosseratElasticFault(lambda, mu, chi, pi1, pi2, pi3)))
        return -1;
    return addMaterial(label, std::make_unique<CosseratElasticIsotropic3D>(number, mass_density, lambda, mu, chi, pi1,
                                                                           pi2, pi3));
}

// The elastic part is the same as in the command above and is held to the same combined rules; the
// three plastic constants at the end are held only to their ranges here.
int add_constitutive_model_NDMaterial_Cosserat_von_Mises(int number, double mass_density, double lambda, double mu,
                                                         double chi, double pi1, double pi2, double pi3,
                                                         double plastic_internal_length, double von_mises_radius,
                                                         double isotropic_hardening_rate) {
    const char* label = "add material type Cosserat_von_Mises";
    if (!constantsValid(label, number,
                        parameter_ranges::fault_of("add_constitutive_model_NDMaterial_Cosserat_von_Mises",
                                                   {mass_density, lambda, mu, chi, pi1, pi2, pi3,
                                                    plastic_internal_length, von_mises_radius,
                                                    isotropic_hardening_rate})) ||
        !constantsValid(label, number, cosseratElasticFault(lambda, mu, chi, pi1, pi2, pi3)))
        return -1;
    // The constants go to the constructor in the order of the command, density first, so the two
    // lists can be compared one by one.
    return addMaterial(label, std::make_unique<CosseratVonMises3D>(number, mass_density, lambda, mu, chi, pi1, pi2,
                                                                   pi3, plastic_internal_length, von_mises_radius,
                                                                   isotropic_hardening_rate));
}

// ------------------------------------------------------------ template soil models

int add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_linear_hardening(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double friction_angle,
    double cohesion, double rounded_distance, double kinematic_hardening_rate, double isotropic_hardening_rate,
    double initial_confining_stress) {
    // The associated model with linear hardening: no dilatancy_angle is given, unlike in the two
    // non-associated commands that follow, and initial_confining_stress is last.
    return add_nd_material<"HyperbolicDruckerPragerLinearHardening",
                           "add material type HyperbolicDruckerPragerLinearHardening">(
        number, mass_density, elastic_modulus, poisson_ratio, friction_angle, cohesion, rounded_distance,
        kinematic_hardening_rate, isotropic_hardening_rate, initial_confining_stress);
}

int add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_armstrong_frederick(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double friction_angle,
    double cohesion, double rounded_distance, double armstrong_frederick_ha, double armstrong_frederick_cr,
    double isotropic_hardening_rate, double initial_confining_stress) {
    // Two armstrong_frederick constants replace the single kinematic rate of the command above;
    // the other numbers keep their order.
    return add_nd_material<"HyperbolicDruckerPragerArmstrongFrederick",
                           "add material type HyperbolicDruckerPragerArmstrongFrederick">(
        number, mass_density, elastic_modulus, poisson_ratio, friction_angle, cohesion, rounded_distance,
        armstrong_frederick_ha, armstrong_frederick_cr, isotropic_hardening_rate, initial_confining_stress);
}

// dilatancy_angle comes directly after rounded_distance, in seventh place, and not at the end
// where other non-associated commands have their plastic_flow constants.
int add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_linear_hardening(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double friction_angle,
    double cohesion, double rounded_distance, double dilatancy_angle, double kinematic_hardening_rate,
    double isotropic_hardening_rate, double initial_confining_stress) {
    return add_nd_material<"HyperbolicDruckerPragerNonAssociateLinearHardening",
                           "add material type HyperbolicDruckerPragerNonAssociateLinearHardening">(
        number, mass_density, elastic_modulus, poisson_ratio, friction_angle, cohesion, rounded_distance,
        dilatancy_angle, kinematic_hardening_rate, isotropic_hardening_rate, initial_confining_stress);
}

// Not to be confused with the command of the same name ending in _independent: that one makes
// another class and describes the flow by plastic_flow_xi and plastic_flow_kd, this one by
// dilatancy_angle.
int add_constitutive_model_NDMaterialLT_hyperbolicdruckerprager_non_associate_armstrong_frederick(
    int number, double mass_density, double elastic_modulus, double poisson_ratio, double friction_angle,
    double cohesion, double rounded_distance, double dilatancy_angle, double armstrong_frederick_ha,
    double armstrong_frederick_cr, double isotropic_hardening_rate, double initial_confining_stress) {
    return add_nd_material<
        "HyperbolicDruckerPragerNonAssociateArmstrongFrederick",
        "add material type HyperbolicDruckerPragerNonAssociateArmstrongFrederick">(
        number, mass_density, elastic_modulus, poisson_ratio, friction_angle, cohesion, rounded_distance,
        dilatancy_angle, armstrong_frederick_ha, armstrong_frederick_cr, isotropic_hardening_rate,
        initial_confining_stress);
}

// Takes no elastic_modulus; poisson_ratio is the one elastic constant under its usual name, and it
// stands seventh, just before the confining stress. The numbers are passed on in exactly this
// order.
int add_constitutive_model_NDMaterialLT_camclay(int number, double mass_density, double M, double lambda,
                                                double kappa, double e0, double p0, double poisson_ratio,
                                                double initial_confining_stress) {
    return add_nd_material<"CamClayLT", "add material type CamClay">(
        number, mass_density, M, lambda, kappa, e0, p0, poisson_ratio, initial_confining_stress);
}
