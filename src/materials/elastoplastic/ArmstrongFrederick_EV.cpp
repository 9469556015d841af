#include "materials/elastoplastic/ArmstrongFrederick_EV.h"

#include <iostream>
#include <string>

#include "materials/elastoplastic/ComponentRecord.h"

namespace elastoplastic {

// ha, cr, the current and the committed back stress row by row.
template <class Derived>
int ArmstrongFrederickLaw<Derived>::sendSelf(int commitTag, Channel& channel) {
    double d[20];
    d[0] = ha;
    d[1] = cr;
    putTensor(d + 2, this->a);
    putTensor(d + 11, this->a_committed);
    const std::string failure = std::string(Derived::className) + "::sendSelf() - Failed sending data";
    return sendRecord(channel, commitTag, d, 20, failure.c_str());
}

template <class Derived>
int ArmstrongFrederickLaw<Derived>::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[20];
    const std::string failure = std::string(Derived::className) + "::receiveSelf() - Failed recieving data";
    if (receiveRecord(channel, commitTag, d, 20, failure.c_str()) != 0) return -1;
    ha = d[0];
    cr = d[1];
    getTensor(d + 2, this->a);
    getTensor(d + 11, this->a_committed);
    return 0;
}

template class ArmstrongFrederickLaw<ArmstrongFrederickTensor_EV>;
template class ArmstrongFrederickLaw<DPArmstrongFrederickTensor_EV>;
template class ArmstrongFrederickLaw<AtmosphericArmstrongFrederickTensor_EV>;

}  // namespace elastoplastic

void DPArmstrongFrederickTensor_EV::checkPressure(const elastoplastic::Tensor2& sigma) const {
    if (elastoplastic::pressure(sigma) < 0.0)
        std::cerr << "DPArmstrongFrederickTensor_EV::check_hardening_saturation_limit ->" << std::endl
                  << "Pressure is smaller than zero." << std::endl;
}
