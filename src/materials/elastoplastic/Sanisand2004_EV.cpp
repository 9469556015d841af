/*
 * Lists each variable's constants and values in the fixed order of its restart record.
 */
#include "materials/elastoplastic/Sanisand2004_EV.h"

void sanisand2004_alpha_EV::record(RecordIO& r) {
    // The reserved zero holds a slot; without it both tensors would shift by one.
    r.doubles(Wrap::no, G0, h0, ch, Pat, Me, Mc, ec_ref, lambda_c, xi, nb, elastoplastic::reservedZero(), a.v,
              a_committed.v);
}

void sanisand2004_alpha_in_EV::record(RecordIO& r) { r.doubles(Wrap::no, a.v, a_committed.v); }

void sanisand2004_z_EV::record(RecordIO& r) {
    r.doubles(Wrap::no, A0, cz, z_max, Pat, Me, Mc, ec_ref, lambda_c, xi, nd, a.v, a_committed.v);
}

void sanisand2004_e_EV::record(RecordIO& r) { r.doubles(Wrap::no, a, a_committed); }
