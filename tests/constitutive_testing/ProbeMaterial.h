#ifndef VESK_TESTS_CONSTITUTIVE_TESTING_PROBEMATERIAL_H
#define VESK_TESTS_CONSTITUTIVE_TESTING_PROBEMATERIAL_H

// Linear elastic isotropic materials of both interfaces that count the strain
// increments they are given and can be told to fail one of them, or (on the
// index-notation contract) to keep a stress that no strain changes.

#include "materials/nd/ElasticIsotropic3D.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

class ProbeMaterial : public ElasticIsotropic3DLT {
public:
    ProbeMaterial(int tag, double E, double nu) : ElasticIsotropic3DLT(tag, E, nu, 0.0) {}

    int setTrialStrainIncr(const DTensor2& increment) override {
        ++calls;
        if (calls == failAt) return failCode;
        return ElasticIsotropic3DLT::setTrialStrainIncr(increment);
    }
    const DTensor2& getStressTensor() const override {
        return frozen ? zero : ElasticIsotropic3DLT::getStressTensor();
    }

    int calls = 0;
    int failAt = -1;     // the call (counted from 1) that fails
    int failCode = -3;
    bool frozen = false;  // the stress stays zero whatever the strain

private:
    DTensor2 zero{3, 3, 0.0};
};

class OlderProbeMaterial : public ElasticIsotropic3D {
public:
    OlderProbeMaterial(int tag, double E, double nu) : ElasticIsotropic3D(tag, E, nu, 0.0) {}
    using ElasticIsotropic3D::setTrialStrain;
    int setTrialStrain(const ZQtensor& strain) override {
        ++calls;
        if (calls == failAt) return -2;
        return ElasticIsotropic3D::setTrialStrain(strain);
    }
    int calls = 0;
    int failAt = -1;
};

#endif
