#include "materials/new_template/ComponentFactory.h"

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
        default: return nullptr;
    }
}

}  // namespace new_template
