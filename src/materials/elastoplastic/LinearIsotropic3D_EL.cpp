#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

#include "materials/elastoplastic/ComponentRecord.h"

int LinearIsotropic3D_EL::sendSelf(int commitTag, Channel& channel) {
    return elastoplastic::sendRecord(channel, commitTag, {lambda, G},
                                     "LinearIsotropic3D_EL::sendSelf() - Failed to send data. ");
}

int LinearIsotropic3D_EL::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[2];
    if (elastoplastic::receiveRecord(channel, commitTag, d, 2,
                                     "LinearIsotropic3D_EL::receiveSelf() - Failed to receive data. ") != 0)
        return -1;
    lambda = d[0];
    G = d[1];
    return 0;
}
