#include "commands/materials.h"

#include <iostream>
#include <memory>

#include "commands/session.h"
#include "domain/Domain.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

// Hands a new material to the model; a refusal (a tag already taken) leaves
// the material stored earlier in place.
template <class M>
int addMaterialLT(const char* label, std::unique_ptr<M> material) {
    if (theDomain.addNDMaterialLT(*material) != 0) {
        std::cerr << "Error: (" << label << ") Material " << material->getTag()
                  << " could not be added to the domain " << std::endl;
        return -1;
    }
    material.release();
    return 0;
}

// Isotropic elastic constants that give a positive definite stiffness and a
// non-negative mass; any other set makes an analysis fail with no hint of why
// (a Poisson ratio of 0.5 divides by zero) or answer with a material that
// cannot exist.
bool isotropicElasticConstantsValid(const char* label, int number, double elastic_modulus, double poisson_ratio,
                                    double mass_density) {
    const char* fault = nullptr;
    if (!(elastic_modulus > 0.0))
        fault = "elastic_modulus must be positive";
    else if (!(poisson_ratio > -1.0 && poisson_ratio < 0.5))
        fault = "poisson_ratio must lie between -1 and 0.5, both excluded";
    else if (!(mass_density >= 0.0))
        fault = "mass_density must not be negative";
    if (fault == nullptr)
        return true;
    std::cerr << "Error: (" << label << ") Material " << number << ": " << fault << " (elastic_modulus = "
              << elastic_modulus << " Pa, poisson_ratio = " << poisson_ratio << ", mass_density = " << mass_density
              << " kg/m^3); the material is not made." << std::endl;
    return false;
}

}  // namespace

int add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(int number, double elastic_modulus,
                                                                    double poisson_ratio, double mass_density) {
    if (!isotropicElasticConstantsValid("add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d_LT", number,
                                        elastic_modulus, poisson_ratio, mass_density))
        return -1;
    return addMaterialLT("add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d_LT",
                         std::make_unique<ElasticIsotropic3DLT>(number, elastic_modulus, poisson_ratio,
                                                                mass_density));
}
