/*
 * Hands the solve and the determinant of a linear system to its solver, and gives the optional
 * operations a base version that prints a notice on stderr. The sizing calls then return -1, while
 * saveM, saveC and calculate_lambda_dotdot_t return 0, so their return code alone does not show
 * that nothing was done.
 */
#include "numerics/LinearSOE.h"

#include <iostream>
#include <string>

#include "tensors/ltensor/Marray/Marray.h"

void printBaseClassNotice(const char* operation, int indent) {
    std::cerr << operation << " -- this is the base class virtual function. \n"
              << std::string(indent, ' ') << "It is the subclass's responsibility to implement. \n";
}

LinearSOE::LinearSOE(LinearSOESolver& solver, int classTag)
    : SystemOfEqn(classTag), theSolver(&solver) {}

// The solver given by reference must come from new, since the one installed last is deleted here.
LinearSOE::~LinearSOE() { delete theSolver; }

int LinearSOE::solve() { return theSolver->solve(); }

int LinearSOE::setSize(int) {
    printBaseClassNotice("LinearSOE::setSize(int MaxDOFtag)", 22);
    return -1;
}

int LinearSOE::setSize(Graph&) {
    printBaseClassNotice("LinearSOE::setSize(Graph &theGraph)", 22);
    return -1;
}

Matrix LinearSOE::getA() const {
    printBaseClassNotice("LinearSOE::getA()", 21);
    return Matrix();
}

int LinearSOE::calculate_lambda_dotdot_t(DTensor1, DTensor1, DTensor1) {
    printBaseClassNotice("LinearSOE::calculate_lambda_dotdot_t()", 21);
    return 0;
}

int LinearSOE::saveM() {
    printBaseClassNotice("LinearSOE::saveM()", 21);
    return 0;
}

int LinearSOE::saveC() {
    printBaseClassNotice("LinearSOE::saveC()", 21);
    return 0;
}

double LinearSOE::getDeterminant() { return theSolver->getDeterminant(); }

int LinearSOE::setSolver(LinearSOESolver& newSolver) {
    theSolver = &newSolver;
    return 0;
}
