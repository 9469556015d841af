#include "commands/new_template.h"

#include <iostream>
#include <memory>
#include <sstream>

#include "commands/session.h"
#include "domain/Domain.h"
#include "materials/new_template/Builders.h"
#include "materials/new_template/NewTemplate3Dep.h"

namespace {

// Adds a built material to the domain; a material that could not be built
// (its reason in `why`) or a tag already taken gives the message and -1.
int addBuilt(const char* label, int number, NewTemplate3Dep* built, const std::ostringstream& why) {
    std::unique_ptr<NewTemplate3Dep> material(built);
    if (!material) {
        std::cerr << "Error: (" << label << ") Material " << number << ": " << why.str() << "; the material is not made."
                  << std::endl;
        return -1;
    }
    if (theDomain.addNDMaterial(*material) != 0) {
        std::cerr << "Error: (" << label << ") Material " << number << " could not be added to the domain "
                  << std::endl;
        return -1;
    }
    material.release();
    return 0;
}

}  // namespace

int add_constitutive_model_NDMaterial_sanisand_2004(
    int number, int algoritm, double mass_density, double e0, double sanisand2004_G0, double poisson_ratio,
    double sanisand2004_Pat, double sanisand2004_p_cut, double sanisand2004_Mc, double sanisand2004_c,
    double sanisand2004_lambda_c, double sanisand2004_xi, double sanisand2004_ec_ref, double sanisand2004_m,
    double sanisand2004_h0, double sanisand2004_ch, double sanisand2004_nb, double sanisand2004_A0,
    double sanisand2004_nd, double sanisand2004_z_max, double sanisand2004_cz, double initial_confining_stress,
    int number_of_subincrements, int maximum_number_of_iterations, double tolerance_1, double tolerance_2) {
    const double constants[19] = {mass_density,          e0,
                                  sanisand2004_G0,       poisson_ratio,
                                  sanisand2004_Pat,      sanisand2004_p_cut,
                                  sanisand2004_Mc,       sanisand2004_c,
                                  sanisand2004_lambda_c, sanisand2004_xi,
                                  sanisand2004_ec_ref,   sanisand2004_m,
                                  sanisand2004_h0,       sanisand2004_ch,
                                  sanisand2004_nb,       sanisand2004_A0,
                                  sanisand2004_nd,       sanisand2004_z_max,
                                  sanisand2004_cz};
    std::ostringstream why;
    const new_template::Settings settings{algoritm, number_of_subincrements, maximum_number_of_iterations, tolerance_1,
                                          tolerance_2};
    return addBuilt("add_constitutive_model_NDMaterial_sanisand_2004", number,
                    new_template::sanisand2004(number, constants, initial_confining_stress, settings, why), why);
}
