#ifndef VESK_TESTS_ELEMENTS_FORMEDINTURN_H
#define VESK_TESTS_ELEMENTS_FORMEDINTURN_H

// Two elements of one class formed in turn: each must give, into storage the
// test owns, what it gives when formed alone with a work of its own. A
// result, scratch or kept matrix of one element reaching the other (storage
// shared by the class, scratch left over from the previous call, a matrix
// kept under the wrong element) shows as a difference. Any element family
// can use it: the checks need only the form operations of Element.
#include <gtest/gtest.h>

#include "domain/Element.h"
#include "domain/ElementWork.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

namespace formed_in_turn {

// What an element forms: tangent, initial tangent, mass, damping, resisting
// force and the force with inertia.
struct Formed {
    Matrix K, K0, M, C;
    Vector F, FI;
};

inline Formed form(Element& e, ElementWork& work) {
    const int n = e.getNumDOF();
    Formed f{Matrix(n, n), Matrix(n, n), Matrix(n, n), Matrix(n, n), Vector(n), Vector(n)};
    // Storage left dirty by the test: each operation must overwrite it.
    for (Matrix* m : {&f.K, &f.K0, &f.M, &f.C})
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) (*m)(i, j) = 7.0;
    for (Vector* v : {&f.F, &f.FI})
        for (int i = 0; i < n; ++i) (*v)(i) = 7.0;
    EXPECT_EQ(e.formTangent(f.K, work), 0);
    EXPECT_EQ(e.formInitialTangent(f.K0, work), 0);
    EXPECT_EQ(e.formMass(f.M, work), 0);
    EXPECT_EQ(e.formDamping(f.C, work), 0);
    EXPECT_EQ(e.formResistingForce(f.F, work), 0);
    EXPECT_EQ(e.formResistingForceIncInertia(f.FI, work), 0);
    return f;
}

inline Formed formAlone(Element& e) {
    ElementWork work;
    return form(e, work);
}

// Bit for bit: the same element in the same state gives the same numbers.
inline void expectSame(const Formed& got, const Formed& alone, const char* what) {
    EXPECT_TRUE(got.K == alone.K) << what << ": tangent";
    EXPECT_TRUE(got.K0 == alone.K0) << what << ": initial tangent";
    EXPECT_TRUE(got.M == alone.M) << what << ": mass";
    EXPECT_TRUE(got.C == alone.C) << what << ": damping";
    EXPECT_TRUE(got.F == alone.F) << what << ": resisting force";
    EXPECT_TRUE(got.FI == alone.FI) << what << ": force with inertia";
}

// Forms a and b alone, then a, b, a, b with one shared work, and checks each
// turn against the element's own results; the getters answer the same. The
// elements must differ in tangent, mass and force (different geometry or
// state), so that a result of one taken for the other shows. Returns the
// results formed alone, for the caller's own checks.
inline std::pair<Formed, Formed> expectFormedInTurnAsAlone(Element& a, Element& b) {
    const Formed aloneA = formAlone(a), aloneB = formAlone(b);
    EXPECT_FALSE(aloneA.K == aloneB.K) << "the two elements must differ in tangent";
    EXPECT_FALSE(aloneA.M == aloneB.M) << "the two elements must differ in mass";
    EXPECT_FALSE(aloneA.F == aloneB.F) << "the two elements must differ in force";
    ElementWork shared;
    const Formed a1 = form(a, shared);
    const Formed b1 = form(b, shared);
    const Formed a2 = form(a, shared);
    const Formed b2 = form(b, shared);
    expectSame(a1, aloneA, "first element, first turn");
    expectSame(b1, aloneB, "second element, after the first");
    expectSame(a2, aloneA, "first element, after the second");
    expectSame(b2, aloneB, "second element, second turn");
    // The getters answer in storage of their own, formed the same way.
    const Matrix Ka = a.getTangentStiff();
    const Matrix Kb = b.getTangentStiff();
    EXPECT_TRUE(Ka == aloneA.K && Kb == aloneB.K) << "getters";
    const Vector Fa = a.getResistingForce();
    const Vector Fb = b.getResistingForce();
    EXPECT_TRUE(Fa == aloneA.F && Fb == aloneB.F) << "getters";
    return {aloneA, aloneB};
}

}  // namespace formed_in_turn

#endif
