#include "analysis/BFGS.h"

#include <cmath>
#include <iostream>
#include <limits>

#include "analysis/ConvergenceTest.h"
#include "analysis/IncrementalIntegrator.h"
#include "numerics/LinearSOE.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

int BFGS::solveCurrentStep() {
    const char* prefix = "WARNING BFGS::solveCurrentStep() -";
    IncrementalIntegrator* integrator = getIncrementalIntegratorPtr();
    LinearSOE* soe = getLinearSOEptr();
    if (!readyToSolve("BFGS", std::cerr)) return -5;

    const int n = soe->getNumEqn();
    Vector rPrev(n), rNew(n), dx(n), s(n), y(n), v(n), w(n);
    Matrix K0inv(n, n), Binv(n, n), M(n, n);

    if (integrator->formUnbalance() < 0) {
        std::cerr << prefix << "the Integrator failed in formUnbalance()a \n";
        return -2;
    }
    rPrev = soe->getB();
    theTest->setEquiSolnAlgo(*this);
    if (theTest->start() < 0) {
        std::cerr << "BFGS::solveCurrentStep() -" << "the ConvergenceTest object failed in start()\n";
        return -3;
    }
    if (integrator->formTangent(tangentFlag) < 0) {
        std::cerr << prefix << "the Integrator failed in formTangent()\n";
        return -1;
    }
    const Matrix A = soe->getA();
    if (A.rowCount() != n || A.columnCount() != n) {
        std::cerr << prefix << " the system of equations cannot give its assembled matrix as a dense matrix;"
                  << " BFGS needs the general sparse system\n";
        return -1;
    }
    if (A.Invert(K0inv) != 0) {
        std::cerr << prefix << " the tangent matrix is singular and cannot be inverted\n";
        return -1;
    }
    if (soe->solve() < 0) {
        std::cerr << prefix << "the LinearSysOfEqn failed in solve()\n";
        return -3;
    }
    dx = soe->getX();

    int result = theTest->test();
    if (result > 0) return result;

    constexpr double eps = std::numeric_limits<double>::epsilon();
    do {
        if (integrator->update(dx) < 0) {
            std::cerr << prefix << "the Integrator failed in update()b\n";
            return -4;
        }
        s = dx;
        if (integrator->formUnbalance() < 0) {
            std::cerr << prefix << "the Integrator failed in formUnbalance()b\n";
            return -2;
        }
        rNew = soe->getB();
        y.addVector(0.0, rPrev, 1.0);
        y.addVector(1.0, rNew, -1.0);

        // Without a usable pair (s, y) the iteration keeps the start-of-step
        // inverse: a modified-Newton iteration.
        const Matrix* inverse = &K0inv;
        const double d = s ^ rPrev;
        const double sy = s ^ y;
        if (std::fabs(d) > eps && sy != 0.0) {
            const double t = std::sqrt(std::fabs(sy / d));
            v.addVector(0.0, rPrev, -t);
            v.addVector(1.0, y, -1.0);
            w.addVector(0.0, s, 1.0 / sy);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) M(i, j) = (i == j ? 1.0 : 0.0) + v(i) * w(j);
            Binv.addMatrixTripleProduct(0.0, M, K0inv, 1.0);
            inverse = &Binv;
        }
        dx.addMatrixVector(0.0, *inverse, rNew, 1.0);
        rPrev = rNew;

        // The test judges the increment this iteration applied.
        soe->setX(s);
        result = theTest->test();
        outputIteration();
    } while (result == -1);
    return stepResult(result, "BFGS", std::cerr);
}

void BFGS::Print(std::ostream& s, int flag) {
    if (flag == 0) s << "BFGS" << "\n";
}
