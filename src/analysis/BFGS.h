#ifndef VESK_ANALYSIS_BFGS_H
#define VESK_ANALYSIS_BFGS_H

#include "analysis/EquiSolnAlgo.h"

// Quasi-Newton equilibrium: the tangent is assembled and inverted once per
// step as a dense matrix; each iteration corrects that inverse with the
// latest increment s and change of residual y (a product-form update,
// I + v w^T on both sides) instead of assembling and solving again. Needs a
// system of equations that hands out its assembled matrix (getA); a system
// that cannot is refused with a message.
class BFGS : public IteratingAlgo {
public:
    explicit BFGS(int tangentFlag = 0) : IteratingAlgo(classTagBFGS, nullptr, tangentFlag) {}
    BFGS(ConvergenceTest& test, int tangentFlag = 0) : IteratingAlgo(classTagBFGS, &test, tangentFlag) {}

    int solveCurrentStep() override;
    void Print(std::ostream& s, int flag = 0) override;

    static constexpr int classTagBFGS = 5;
};

#endif
