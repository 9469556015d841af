#ifndef VESK_TESTS_ELEMENTS_REFUSINGMATERIAL_H
#define VESK_TESTS_ELEMENTS_REFUSINGMATERIAL_H

#include <set>

#include "materials/nd/ElasticIsotropic3DLT.h"

// A linear elastic material whose copies made for the Gauss points listed
// refuse every strain increment; every copy counts the increments it is
// handed. The copies are numbered in the order they are made (the bricks
// make one a Gauss point, in point order).
struct RefusalLog {
    std::set<int> refusing;
    int copies = 0;
    int calls[216] = {};
};
class RefusingAtPoints : public ElasticIsotropic3DLT {
public:
    RefusingAtPoints(RefusalLog* log, int point, double E, double nu)
        : ElasticIsotropic3DLT(1, E, nu, 0.0), log(log), point(point) {}
    int setTrialStrainIncr(const DTensor2& d) override {
        ++log->calls[point];
        return log->refusing.count(point) ? -1 : ElasticIsotropic3DLT::setTrialStrainIncr(d);
    }
    NDMaterialLT* getCopy() const override {
        return new RefusingAtPoints(log, log->copies++, getE(), getv());
    }
    RefusalLog* log;
    int point;
};

#endif
