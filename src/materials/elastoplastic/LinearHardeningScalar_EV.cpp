#include "materials/elastoplastic/LinearHardeningScalar_EV.h"

#include "materials/elastoplastic/ComponentRecord.h"

int LinearHardeningScalar_EV::sendSelf(int commitTag, Channel& channel) {
    return elastoplastic::sendRecord(channel, commitTag, {H, a, a_committed},
                                     "LinearHardeningScalar_EV::sendSelf() - Failed sending data");
}

int LinearHardeningScalar_EV::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[3];
    if (elastoplastic::receiveRecord(channel, commitTag, d, 3,
                                     "LinearHardeningScalar_EV::receiveSelf() - Failed recieving data") != 0)
        return -1;
    H = d[0];
    a = d[1];
    a_committed = d[2];
    return 0;
}
