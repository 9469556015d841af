#include "materials/elastoplastic/LinearHardeningTensor_EV.h"

#include "materials/elastoplastic/ComponentRecord.h"

int LinearHardeningTensor_EV::sendSelf(int commitTag, Channel& channel) {
    double d[19];
    d[0] = H;
    elastoplastic::putTensor(d + 1, a);
    elastoplastic::putTensor(d + 10, a_committed);
    return elastoplastic::sendRecord(channel, commitTag, d, 19,
                                     "LinearHardeningTensor_EV::sendSelf() - Failed sending data");
}

int LinearHardeningTensor_EV::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[19];
    if (elastoplastic::receiveRecord(channel, commitTag, d, 19,
                                     "LinearHardeningTensor_EV::receiveSelf() - Failed recieving data") != 0)
        return -1;
    H = d[0];
    elastoplastic::getTensor(d + 1, a);
    elastoplastic::getTensor(d + 10, a_committed);
    return 0;
}
