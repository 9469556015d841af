#ifndef VESK_ANALYSIS_FORCESCALES_H
#define VESK_ANALYSIS_FORCESCALES_H

class Domain;

// The scales of the forces a model carries, whose round-off a state's
// unbalance carries too: the largest load on a node or force of an element,
// and the largest product of an element's stiffness and its nodes' motion,
// which a very stiff part beside a very soft one makes far larger than the
// forces (K u of a stiff part, of 1e13 N terms, carrying 100 kN). Elements
// that form their strains from the nodes' positions carry the round-off of
// those positions times their stiffness: a contact its gap (a tie 500 km
// from the origin, that of 5e5 m), a corotational beam or the nonlinear
// shell their lengths and turns, at rest as under load (a beam at rest
// carries some 1e-32 N where it should carry none, whose round-off is that
// of 5 m times its 4e8 N/m); the other elements form their strains from the
// motion.
struct ForceScales {
    double forces = 0.0, terms = 0.0;
    // The least unbalance that is not round-off at these scales: some five
    // times the precision of doubles times the terms, a millionth of a
    // millionth of the forces.
    double roundOff() const;
};

// With freeOnly, only the forces on DOFs that enter the system of equations
// count (the loads on a support and an element's forces there enter no
// unbalance).
ForceScales forceScales(Domain& domain, bool freeOnly = false);

#endif
