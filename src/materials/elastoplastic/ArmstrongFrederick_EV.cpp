/*
 * Defines the Armstrong-Frederick members kept out of the header; the explicit instantiations let
 * other sources link record for each variant without seeing its body.
 */
#include "materials/elastoplastic/ArmstrongFrederick_EV.h"

#include <iostream>

namespace elastoplastic {

template <class Derived>
void ArmstrongFrederickLaw<Derived>::record(RecordIO& r) {
    r.doubles(Wrap::no, ha, cr, this->a.v, this->a_committed.v);
}

template class ArmstrongFrederickLaw<ArmstrongFrederickTensor_EV>;
template class ArmstrongFrederickLaw<DPArmstrongFrederickTensor_EV>;
template class ArmstrongFrederickLaw<AtmosphericArmstrongFrederickTensor_EV>;

}  // namespace elastoplastic

void DPArmstrongFrederickTensor_EV::checkPressure(const elastoplastic::Tensor2& sigma) const {
    // Only reports: the caller goes on to bound the back stress whatever the sign of the pressure.
    if (elastoplastic::pressure(sigma) < 0.0)
        std::cerr << "DPArmstrongFrederickTensor_EV::check_hardening_saturation_limit ->" << std::endl
                  << "Pressure is smaller than zero." << std::endl;
}
