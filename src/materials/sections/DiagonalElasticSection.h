#ifndef VESK_MATERIALS_SECTIONS_DIAGONALELASTICSECTION_H
#define VESK_MATERIALS_SECTIONS_DIAGONALELASTICSECTION_H

#include <initializer_list>
#include <iostream>

#include "domain/RecordIO.h"
#include "materials/sections/SectionForceDeformation.h"

// The linear elastic beam sections: N resultants, each its constant
// stiffness times its own deformation, without coupling. A class `Derived`
// supplies
//
//   static constexpr int codes[N]           its resultant codes, in order
//   void stiffnesses(double (&k)[N]) const  the diagonal of its stiffness
//   void record(RecordIO&)                  its restart record (one Vector,
//                                           which a failed read leaves as it was)
//   static constexpr const char *name, *sendFailure, *receiveFailure
//   void printConstants(std::ostream&)      the constants' lines of Print
//
// The stiffness, the flexibility and the resultants are written into
// storage of the section's own: stiffness and flexibility share one matrix,
// so a tangent reference shows the flexibility after a later flexibility call
// on the same section, and vice versa.
template <class Derived, int N>
class DiagonalElasticSection : public Recorded<Derived, SectionForceDeformation> {
public:
    DiagonalElasticSection(int tag, int classTag) : Recorded<Derived, SectionForceDeformation>(tag, classTag), e(N) {
        code();
    }

    int setTrialSectionDeformation(const Vector& deformation) override {
        e = deformation;
        return 0;
    }
    const Vector& getSectionDeformation() override { return e; }
    const Vector& getStressResultant() override {
        double k[N];
        self().stiffnesses(k);
        Vector& out = resultant;
        for (int i = 0; i < N; ++i) out(i) = k[i] * e(i);
        return out;
    }
    const Matrix& getSectionTangent() override { return diagonal(false); }
    const Matrix& getInitialTangent() override { return diagonal(false); }
    const Matrix& getSectionFlexibility() override { return diagonal(true); }
    const Matrix& getInitialFlexibility() override { return diagonal(true); }

    const ID& getType() override { return code(); }
    int getOrder() const override { return N; }

    void Print(std::ostream& stream, int flag = 0) override {
        if (flag == 2) return;
        stream << Derived::name << ", tag: " << this->getTag() << "\n";
        self().printConstants(stream);
    }


protected:
    // Each constant's line of Print: label, value, line end.
    static void printLines(std::ostream& stream, std::initializer_list<std::pair<const char*, double>> lines) {
        for (const auto& [label, value] : lines) stream << label << value << "\n";
    }

    Vector e;  // the trial deformation

private:
    Derived& self() { return static_cast<Derived&>(*this); }

    // Writes the diagonal (or its reciprocals); the rest stays 0.
    const Matrix& diagonal(bool flexibility) {
        double k[N];
        self().stiffnesses(k);
        Matrix& m = tangent;
        for (int i = 0; i < N; ++i) m(i, i) = flexibility ? 1.0 / k[i] : k[i];
        return m;
    }

    static const ID& code() {
        static const ID codes = [] {
            ID c(N);
            for (int i = 0; i < N; ++i) c(i) = Derived::codes[i];
            return c;
        }();
        return codes;
    }

    Vector resultant{N};
    Matrix tangent{N, N};
};

#endif
