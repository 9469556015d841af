#ifndef VESK_ANALYSIS_BFGS_H
#define VESK_ANALYSIS_BFGS_H

#include "analysis/EquiSolnAlgo.h"

// Quasi-Newton equilibrium: the tangent is assembled and factorised once per
// step; each iteration corrects its inverse with the latest increment s and
// change of residual y (a product-form update, I + v w^T on both sides),
// applied through the kept factors of the system instead of assembling and
// factorising again. Works with every system of equations.
class BFGS : public IteratingAlgo {
public:
    static const int classTag;

    explicit BFGS(int tangentFlag = 0) : IteratingAlgo(classTag, nullptr, tangentFlag) {}
    BFGS(ConvergenceTest& test, int tangentFlag = 0) : IteratingAlgo(classTag, &test, tangentFlag) {}

    int solveCurrentStep() override;
    void Print(std::ostream& s, int flag = 0) override;

protected:
    const char* classStatement() const override { return "define algorithm BFGS"; }
};

#endif
