#include "materials/elastoplastic/Sanisand2004_EV.h"

#include "materials/elastoplastic/ComponentRecord.h"

using elastoplastic::getTensor;
using elastoplastic::putTensor;

// The ten constants, a reserved 0, the current and the committed alpha.
int sanisand2004_alpha_EV::sendSelf(int commitTag, Channel& channel) {
    double d[29] = {G0, h0, ch, Pat, Me, Mc, ec_ref, lambda_c, xi, nb, 0.0};
    putTensor(d + 11, a);
    putTensor(d + 20, a_committed);
    return elastoplastic::sendRecord(channel, commitTag, d, 29, "sanisand2004_alpha_EV::sendSelf() - Failed sending data");
}
int sanisand2004_alpha_EV::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[29];
    if (elastoplastic::receiveRecord(channel, commitTag, d, 29,
                                     "sanisand2004_alpha_EV::receiveSelf() - Failed recieving data") != 0)
        return -1;
    double* constants[] = {&G0, &h0, &ch, &Pat, &Me, &Mc, &ec_ref, &lambda_c, &xi, &nb};
    for (int i = 0; i < 10; ++i) *constants[i] = d[i];
    getTensor(d + 11, a);
    getTensor(d + 20, a_committed);
    return 0;
}

// The current and the committed alpha_in.
int sanisand2004_alpha_in_EV::sendSelf(int commitTag, Channel& channel) {
    double d[18];
    putTensor(d, a);
    putTensor(d + 9, a_committed);
    return elastoplastic::sendRecord(channel, commitTag, d, 18,
                                     "sanisand2004_alpha_in_EV::sendSelf() - Failed sending data");
}
int sanisand2004_alpha_in_EV::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[18];
    if (elastoplastic::receiveRecord(channel, commitTag, d, 18,
                                     "sanisand2004_alpha_in_EV::receiveSelf() - Failed recieving data") != 0)
        return -1;
    getTensor(d, a);
    getTensor(d + 9, a_committed);
    return 0;
}

// The ten constants, the current and the committed z.
int sanisand2004_z_EV::sendSelf(int commitTag, Channel& channel) {
    double d[28] = {A0, cz, z_max, Pat, Me, Mc, ec_ref, lambda_c, xi, nd};
    putTensor(d + 10, a);
    putTensor(d + 19, a_committed);
    return elastoplastic::sendRecord(channel, commitTag, d, 28, "sanisand2004_z_EV::sendSelf() - Failed sending data");
}
int sanisand2004_z_EV::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[28];
    if (elastoplastic::receiveRecord(channel, commitTag, d, 28, "sanisand2004_z_EV::receiveSelf() - Failed recieving data") !=
        0)
        return -1;
    double* constants[] = {&A0, &cz, &z_max, &Pat, &Me, &Mc, &ec_ref, &lambda_c, &xi, &nd};
    for (int i = 0; i < 10; ++i) *constants[i] = d[i];
    getTensor(d + 10, a);
    getTensor(d + 19, a_committed);
    return 0;
}

// The current and the committed void ratio.
int sanisand2004_e_EV::sendSelf(int commitTag, Channel& channel) {
    return elastoplastic::sendRecord(channel, commitTag, {a, a_committed},
                                     "sanisand2004_e_EV::sendSelf() - Failed sending data");
}
int sanisand2004_e_EV::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[2];
    if (elastoplastic::receiveRecord(channel, commitTag, d, 2, "sanisand2004_e_EV::receiveSelf() - Failed recieving data") !=
        0)
        return -1;
    a = d[0];
    a_committed = d[1];
    return 0;
}
