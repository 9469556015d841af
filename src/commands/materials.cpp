#include "commands/materials.h"

#include <iostream>
#include <memory>

#include "commands/session.h"
#include "domain/Domain.h"
#include "materials/MaterialModeling/LTensor_Based/ElasticIsotropic3DLT.h"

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

}  // namespace

int add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(int number, double elastic_modulus,
                                                                    double poisson_ratio, double mass_density) {
    return addMaterialLT("add_constitutive_model_NDMaterial_linear_elastic_isotropic_3d_LT",
                         std::make_unique<ElasticIsotropic3DLT>(number, elastic_modulus, poisson_ratio,
                                                                mass_density));
}
