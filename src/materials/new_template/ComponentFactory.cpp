#include "materials/new_template/ComponentFactory.h"

#include "materials/new_template/SanisandComponents.h"
#include "materials/new_template/SoilComponents.h"
#include "materials/new_template/VonMisesComponents.h"

namespace new_template {

Component* makeComponent(int classTag) {
    switch (classTag) {
        case Isotropic_Elastic::classTag: return new Isotropic_Elastic();
        case VM_YF::classTag: return new VM_YF();
        case VM_PF::classTag: return new VM_PF();
        case Linear_Eeq::classTag: return new Linear_Eeq();
        case Linear_Eij::classTag: return new Linear_Eij();
        case AF_Eij::classTag: return new AF_Eij();
        case elnp_Elastic::classTag: return new elnp_Elastic();
        case PressureDependent_Elastic::classTag: return new PressureDependent_Elastic();
        case DP_YF::classTag: return new DP_YF();
        case DP_PF::classTag: return new DP_PF();
        case CC_YF::classTag: return new CC_YF();
        case CC_PF::classTag: return new CC_PF();
        case CC_Ev::classTag: return new CC_Ev();
        case DM04_Elastic::classTag: return new DM04_Elastic();
        case DM04_YF::classTag: return new DM04_YF();
        case DM04_PF::classTag: return new DM04_PF();
        case DM04_alpha_Eij::classTag: return new DM04_alpha_Eij();
        case DM04_z_Eij::classTag: return new DM04_z_Eij();
        case SANISAND_Elastic::classTag: return new SANISAND_Elastic();
        case SANISAND_YF::classTag: return new SANISAND_YF();
        case SANISAND_PF::classTag: return new SANISAND_PF();
        case SANISAND_p0_bar::classTag: return new SANISAND_p0_bar();
        case SANISAND_alpha_Eij::classTag: return new SANISAND_alpha_Eij();
        case SANISAND_z_Eij::classTag: return new SANISAND_z_Eij();
        default: return nullptr;
    }
}

}  // namespace new_template
