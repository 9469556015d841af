#ifndef VESK_DOMAIN_ACTIVEDOMAIN_H
#define VESK_DOMAIN_ACTIVEDOMAIN_H

class Domain;

// Set by Domain::update() before the element updates: the Domain being
// updated and its time increment (read by rate-dependent materials, which
// need nothing else of the Domain).
extern Domain* ops_TheActiveDomain;
extern double ops_Dt;

#endif
