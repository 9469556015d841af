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
//   double area() const                     its cross-section area
//   void record(RecordIO&)                  its restart record (one Vector,
//                                           which a failed read leaves as it was)
//   static constexpr const char *name, *sendFailure, *receiveFailure
//   void printConstants(std::ostream&)      the constants' lines of Print
//
// The stiffness, the flexibility and the resultants are written into
// storage of the section's own: stiffness and flexibility share one matrix,
// so a tangent reference shows the flexibility after a later flexibility call
// on the same section, and vice versa.
//
// The section keeps a committed deformation: a commit takes the trial one,
// revertToLastCommit goes back to it, revertToStart zeroes both. Its strain energy per unit length is 1/2 e' D e; a commit gives
// the change of that energy over the committed step as its strain-energy
// (and input-work) density increment, per unit volume (over the area), the
// form in which a beam-column sums the increments of its sections with its
// rule's weights. It stores nothing plastically (the plastic increments are
// 0).
template <class Derived, int N>
class DiagonalElasticSection : public Recorded<Derived, SectionForceDeformation> {
public:
    DiagonalElasticSection(int tag, int classTag)
        : Recorded<Derived, SectionForceDeformation>(tag, classTag), e(N), committed(N) {
        code();
    }

    int setTrialSectionDeformation(const Vector& deformation) override {
        e = deformation;
        if (!committedKnown) adoptCommitted(e);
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
    MaterialYield yieldState() override { return MaterialYield::cannot; }

    int commitState() override {
        if (!committedKnown) adoptCommitted(e);
        const double a = self().area();
        stepEnergy = a != 0.0 ? (strainEnergy(e) - strainEnergy(committed)) / a : 0.0;
        committed = e;
        return 0;
    }
    int revertToLastCommit() override {
        if (committedKnown) e = committed;
        return 0;
    }
    // Back to the unloaded section: both deformations zero, so that its
    // resultants are those of the unloaded model its element is set back to
    // (a trial left as it was would give the first step after it the
    // resisting force of the state before).
    int revertToStart() override {
        e.Zero();
        committed.Zero();
        committedKnown = true;
        stepEnergy = 0.0;
        return 0;
    }

    double getCrossSectionArea() override { return self().area(); }
    bool givesCrossSectionArea() const override { return true; }
    double getSectionEnergyDensity_SE_Incr() override { return stepEnergy; }
    double getSectionEnergyDensity_PF_Incr() override { return 0.0; }
    double getSectionEnergyDensity_PD_Incr() override { return 0.0; }
    double getSectionEnergyDensity_IW_Incr() override { return stepEnergy; }
    bool givesEnergyIncrements() const override { return true; }

    const Vector& committedDeformation() const { return committed; }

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

    // A copy's committed deformation is this section's; its trial one is 0.
    void copyStateInto(DiagonalElasticSection& copy) const {
        copy.committed = committed;
        copy.committedKnown = committedKnown;
    }
    // A record of an earlier layout holds no committed deformation: the
    // section takes the first trial deformation it is given (the restored
    // model's, which its element sets when it joins the model) for it.
    void committedFromNextTrial() { committedKnown = false; }

    Vector e;          // the trial deformation
    Vector committed;  // the committed deformation

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    const Derived& self() const { return static_cast<const Derived&>(*this); }

    void adoptCommitted(const Vector& deformation) {
        committed = deformation;
        committedKnown = true;
    }
    // 1/2 e' D e, per unit length.
    double strainEnergy(const Vector& deformation) const {
        double k[N];
        self().stiffnesses(k);
        double sum = 0.0;
        for (int i = 0; i < N; ++i) sum += k[i] * deformation(i) * deformation(i);
        return 0.5 * sum;
    }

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
    bool committedKnown = true;
    double stepEnergy = 0.0;  // the strain-energy density increment of the last commit
};

#endif
