/*
 * Sends and receives the constants of three stress-dependent elasticities as flat arrays of
 * doubles. Each pair shares one order of entries, so a change to one side must be made in the
 * other. Members are assigned only after the whole array has arrived; a failed receive returns -1
 * and leaves them as they were.
 */
#include "materials/elastoplastic/PressureDependentElasticity.h"

int DuncanChang_EL::sendSelf(int commitTag, Channel& channel) {
    const double d[5] = {K, pa, n, nu, sigma3_max};
    return elastoplastic::sendConstants(channel, commitTag, d, 5, className);
}
int DuncanChang_EL::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[5];
    if (elastoplastic::receiveConstants(channel, commitTag, d, 5, className) != 0) return -1;
    K = d[0];
    pa = d[1];
    n = d[2];
    nu = d[3];
    sigma3_max = d[4];
    return 0;
}

int CamClay_EL::sendSelf(int commitTag, Channel& channel) {
    const double d[3] = {e0, kappa, nu};
    return elastoplastic::sendConstants(channel, commitTag, d, 3, className);
}
int CamClay_EL::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[3];
    if (elastoplastic::receiveConstants(channel, commitTag, d, 3, className) != 0) return -1;
    e0 = d[0];
    kappa = d[1];
    nu = d[2];
    return 0;
}

// The void ratio is not sent: operator() reads it from the material's variables at each
// evaluation.
int sanisand2004_EL::sendSelf(int commitTag, Channel& channel) {
    const double d[3] = {G0, Pat, nu};
    return elastoplastic::sendConstants(channel, commitTag, d, 3, className);
}
int sanisand2004_EL::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    double d[3];
    if (elastoplastic::receiveConstants(channel, commitTag, d, 3, className) != 0) return -1;
    G0 = d[0];
    Pat = d[1];
    nu = d[2];
    return 0;
}
