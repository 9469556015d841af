#ifndef VESK_MATERIALS_SECTIONS_ELASTICSHELLSECTION_H
#define VESK_MATERIALS_SECTIONS_ELASTICSHELLSECTION_H

#include <iostream>

#include "domain/RecordIO.h"
#include "materials/sections/SectionForceDeformation.h"

// The closed-form stiffness of a homogeneous, isotropic, linear elastic
// shell of thickness h over the eight shell deformations (membrane strains
// 11, 22, 12; curvatures 11, 22, 12; transverse shears): membrane A =
// h E / (1 - nu^2), in-plane shear G h, bending -D with D = h^3 E / 12 /
// (1 - nu^2), twisting -D (1 - nu) / 2, transverse shear 5/6 G h. The
// bending block is negative: the strain at height z is the membrane strain
// minus z times the curvature and a moment is the integral of z times the
// stress.
struct ElasticShellStiffness {
    // The double nearest 5/6.
    static constexpr double five6 = 0.8333333333333334;

    double A, nuA, Gh, D, nuD, twist, S;

    ElasticShellStiffness(double E, double nu, double h) {
        const double G = 0.5 * E / (1.0 + nu);
        A = h * E / (1.0 - nu * nu);
        nuA = nu * A;
        Gh = G * h;
        D = h * h * h * E / 12.0 / (1.0 - nu * nu);
        nuD = nu * D;
        twist = -(0.5 * D * (1.0 - nu));
        S = five6 * G * h;
    }

    // put(row, column, value) for every non-zero entry of the 8x8 stiffness
    // whose row and column are at least `first`, shifted by it: first = 0
    // gives the whole stiffness, first = 3 its bending and shear block.
    template <class Put>
    void entries(int first, Put put) const {
        struct Entry {
            int r, c;
            double v;
        };
        const Entry all[] = {{0, 0, A},   {0, 1, nuA},  {1, 0, nuA}, {1, 1, A},     {2, 2, Gh}, {3, 3, -D},
                             {3, 4, -nuD}, {4, 3, -nuD}, {4, 4, -D}, {5, 5, twist}, {6, 6, S},  {7, 7, S}};
        for (const Entry& e : all)
            if (e.r >= first) put(e.r - first, e.c - first, e.v);
    }
};

// The elastic shell sections: the last N of the eight shell deformations
// (N = 8 with the membrane part, N = 5 without it) and their block of the
// closed-form stiffness, rebuilt from E, nu and h at every call. A class
// `Derived` supplies
//
//   void record(RecordIO&)                  its restart record (one Vector,
//                                           which a failed read leaves as it was)
//   static constexpr const char *sendFailure, *receiveFailure   its messages
//
// and its own Print, getCopy and mass. The resultants and the tangent are
// written into storage of the section's own; the codes (N zeros: the shell
// elements address the resultants by position) are a constant of the class. The
// section keeps no history: commit and the reverts do nothing, and the
// trial deformation stays.
template <class Derived, int N>
class ElasticShellSection : public Recorded<Derived, SectionForceDeformation> {
    static_assert(N == 8 || N == 5);
    static constexpr int first = 8 - N;

public:
    ElasticShellSection(int tag, int classTag, double E, double nu, double h)
        : Recorded<Derived, SectionForceDeformation>(tag, classTag), E(E), nu(nu), h(h) {}

    int setTrialSectionDeformation(const Vector& deformation) override {
        e = deformation;
        return 0;
    }
    const Vector& getSectionDeformation() override { return e; }
    const Vector& getStressResultant() override {
        Vector& out = resultant;
        out.Zero();
        ElasticShellStiffness(E, nu, h).entries(first, [&](int r, int c, double v) { out(r) += v * e(c); });
        return out;
    }
    const Matrix& getSectionTangent() override {
        Matrix& m = tangent;
        m.Zero();
        ElasticShellStiffness(E, nu, h).entries(first, [&](int r, int c, double v) { m(r, c) = v; });
        return m;
    }
    const Matrix& getInitialTangent() override { return getSectionTangent(); }

    int commitState() override { return 0; }
    int revertToLastCommit() override { return 0; }
    int revertToStart() override { return 0; }
    const ID& getType() override {
        static const ID zeros(N);
        return zeros;
    }
    int getOrder() const override { return N; }
    MaterialYield yieldState() override { return MaterialYield::cannot; }

protected:
    double E = 0.0, nu = 0.0, h = 0.0;
    Vector e{N};  // the trial deformation

private:
    Derived& self() { return static_cast<Derived&>(*this); }

    Vector resultant{N};
    Matrix tangent{N, N};
};

#endif
