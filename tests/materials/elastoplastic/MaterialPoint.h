#ifndef VESK_TESTS_MATERIALS_ELASTOPLASTIC_MATERIALPOINT_H
#define VESK_TESTS_MATERIALS_ELASTOPLASTIC_MATERIALPOINT_H

// Drives one material point as an element would: a strain increment from the
// committed state, then commit. Also the five integration methods with
// settings under which each can run, and a mixed driver for uniaxial stress.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "materials/elastoplastic/SmallTensors.h"
#include "materials/nd/NDMaterialLT.h"

namespace testing_ep {

using elastoplastic::Tensor2;
using elastoplastic::Tensor4;

struct Method {
    const char* name;
    IntegrationSettings settings;
    bool consistentTangent;  // implicit methods leave the consistent tangent
};

inline IntegrationSettings settingsFor(int method, int iterations = 20, double subincrement = 1e-4) {
    IntegrationSettings s;
    s.method = method;
    s.f_relative_tol = 1e-10;
    s.stress_relative_tol = 1e-10;
    s.n_max_iterations = method == 4 ? 5 : iterations;
    s.allowed_subincrement = subincrement;
    s.line_search_max_iter = 5;
    s.line_search_beta = 1e-4;
    s.line_search_eta = 0.25;
    return s;
}

inline std::vector<Method> allMethods() {
    return {{"Forward_Euler", settingsFor(1), false},
            {"Backward_Euler", settingsFor(2), true},
            {"Backward_Euler_Subincrement", settingsFor(3), true},
            {"Forward_Euler_Subincrement", settingsFor(4), false},
            {"Backward_Euler_LineSearch", settingsFor(5), true}};
}

inline std::vector<Method> implicitMethods() {
    std::vector<Method> implicit;
    for (const Method& m : allMethods())
        if (m.consistentTangent) implicit.push_back(m);
    return implicit;
}

// A model of a table with one integration method, for tests over both.
template <class Model>
struct ModelAndMethod {
    Model model;
    Method method;
};
template <class Model>
std::vector<ModelAndMethod<Model>> withEachMethod(const std::vector<Model>& models,
                                                  const std::vector<Method>& methods = allMethods()) {
    std::vector<ModelAndMethod<Model>> cases;
    for (const Model& m : models)
        for (const Method& method : methods) cases.push_back({m, method});
    return cases;
}
template <class Model>
void PrintTo(const ModelAndMethod<Model>& c, std::ostream* os) {
    *os << c.model.name << " " << c.method.name;
}
template <class Model>
std::string caseName(const testing::TestParamInfo<ModelAndMethod<Model>>& info) {
    return std::string(info.param.model.name) + "_" + info.param.method.name;
}

inline DTensor2 asDTensor(const Tensor2& t) {
    DTensor2 d(3, 3, 0.0);
    elastoplastic::store(t, d);
    return d;
}

inline Tensor2 stressOf(const NDMaterialLT& m) { return elastoplastic::toTensor2(m.getStressTensor()); }

// Trial increment then commit; the result of the trial.
inline int step(NDMaterialLT& m, const Tensor2& increment) {
    const int rc = m.setTrialStrainIncr(asDTensor(increment));
    if (rc == 0) m.commitState();
    return rc;
}

inline Tensor2 diag(double a, double b, double c) {
    Tensor2 t;
    t[0] = a;
    t[4] = b;
    t[8] = c;
    return t;
}

// What `run` writes on standard output and then on the error stream.
inline std::string capture(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run();
    const std::string err = testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout() + err;
}

inline Tensor2 symmetricShear(double e01) {
    Tensor2 t;
    t[1] = t[3] = e01;
    return t;
}

// One step of axial strain d11 under the lateral stress `lateral` (a drained
// triaxial test: minus the cell pressure): the lateral strain increment is
// found by Newton iterations with the material's tangent. The material is
// committed at the end, once the lateral stresses are within `tolerance`
// times the stress scale. Returns false when it does not converge.
inline bool lateralStressStep(NDMaterialLT& m, double d11, double lateralStress, double stressScale,
                              double tolerance = 1e-11) {
    double lateral = 0.0;
    for (int iter = 0; iter < 60; ++iter) {
        Tensor2 d;
        d[0] = d11;
        d[4] = d[8] = lateral;
        if (m.setTrialStrainIncr(asDTensor(d)) != 0) return false;
        const Tensor2 s = stressOf(m);
        const double residual = s[4] - lateralStress;
        if (std::fabs(residual) < tolerance * stressScale && std::fabs(s[8] - lateralStress) < tolerance * stressScale) {
            m.commitState();
            return true;
        }
        const Tensor4 D = elastoplastic::toTensor4(m.getTangentTensor());
        const double slope = D(4, 4) + D(4, 8);  // d sigma22 / d(eps22 = eps33)
        lateral -= residual / slope;
    }
    return false;
}

// One step of axial strain d11 under zero lateral stress.
inline bool uniaxialStep(NDMaterialLT& m, double d11, double stressScale) {
    return lateralStressStep(m, d11, 0.0, stressScale);
}

// The tangent the material leaves for the increment d, against central
// differences of the integrated stress over each of the nine strain
// components (step h); the material is left at the trial of d.
inline void expectTangentIsTheDerivative(NDMaterialLT& m, const Tensor2& d, double h, double tol,
                                         const std::string& what) {
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(d)), 0);
    const Tensor4 D = elastoplastic::toTensor4(m.getTangentTensor());
    for (int c = 0; c < 9; ++c) {
        Tensor2 plus = d, minus = d;
        plus[c] += h;
        minus[c] -= h;
        ASSERT_EQ(m.setTrialStrainIncr(asDTensor(plus)), 0);
        const Tensor2 sp = stressOf(m);
        ASSERT_EQ(m.setTrialStrainIncr(asDTensor(minus)), 0);
        const Tensor2 sm = stressOf(m);
        for (int r = 0; r < 9; ++r)
            EXPECT_NEAR(D(r, c), (sp[r] - sm[r]) / (2.0 * h), tol) << what << " D(" << r << "," << c << ")";
    }
    ASSERT_EQ(m.setTrialStrainIncr(asDTensor(d)), 0);
}

// One-dimensional return mapping of a hardening law written in the
// variable of the test: stress x, back stress b, radius r; elastic modulus
// Ee, plastic moduli of the back stress (hb) and of the radius (hr); yield
// when |x - b| > r. Exact for a straight path.
struct OneDimensional {
    double Ee, hb, hr;
    double x = 0.0, b = 0.0, r = 0.0, plastic = 0.0;
    void strain(double de) {
        const double trial = x + Ee * de;
        const double f = std::fabs(trial - b) - r;
        if (f <= 0.0) {
            x = trial;
            return;
        }
        const double sign = trial - b > 0.0 ? 1.0 : -1.0;
        const double dp = f / (Ee + hb + hr);
        plastic += sign * dp;
        b += sign * hb * dp;
        r += hr * dp;
        x = trial - sign * Ee * dp;
    }
};


inline void expectTensorNear(const Tensor2& a, const Tensor2& b, double tol, const std::string& what) {
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " entry " << i;
}

// Two materials in the same state take the same increments, each committed,
// to the same trial stress, strain and tangent.
template <class SameState>
void expectTheyGoOnAlike(NDMaterialLT& a, NDMaterialLT& b, std::initializer_list<Tensor2> increments,
                         SameState sameState) {
    for (const Tensor2& next : increments) {
        ASSERT_EQ(a.setTrialStrainIncr(asDTensor(next)), 0);
        ASSERT_EQ(b.setTrialStrainIncr(asDTensor(next)), 0);
        sameState(a, b);
        a.commitState();
        b.commitState();
    }
}

}  // namespace testing_ep

#endif
