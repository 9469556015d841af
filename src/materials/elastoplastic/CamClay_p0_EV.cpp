#include "materials/elastoplastic/CamClay_p0_EV.h"

#include "materials/elastoplastic/ComponentRecord.h"

// M, lambda, kappa, e0, a reserved 0, the current and the committed p0.
int CamClay_p0_EV::sendSelf(int commitTag, Channel& channel) {
    return elastoplastic::sendRecord(channel, commitTag, {M, lambda, kappa, e0, 0.0, a, a_committed},
                                     "CamClay_p0_EV::sendSelf() - Failed sending data");
}

int CamClay_p0_EV::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[7];
    if (elastoplastic::receiveRecord(channel, commitTag, d, 7, "CamClay_p0_EV::receiveSelf() - Failed recieving data") !=
        0)
        return -1;
    M = d[0];
    lambda = d[1];
    kappa = d[2];
    e0 = d[3];
    a = d[5];
    a_committed = d[6];
    return 0;
}
