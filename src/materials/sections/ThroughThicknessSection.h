#ifndef VESK_MATERIALS_SECTIONS_THROUGHTHICKNESSSECTION_H
#define VESK_MATERIALS_SECTIONS_THROUGHTHICKNESSSECTION_H

#include "materials/sections/SectionForceDeformation.h"
#include "domain/RecordIO.h"
#include "materials/sections/ThroughThickness.h"

// The shell sections integrated through their thickness h over points of C
// strain components (ThroughThickness): the eight shell deformations and
// resultants, the 8x8 tangent (the points' current tangents, for the
// initial tangent as well), the mass per area and a life cycle that only
// forwards to the points. A class `Derived` supplies
//
//   static constexpr double shearFactor     the factor of the transverse
//                                           shears at the points (C = 5)
//   static constexpr double shearShear      that of the shear-shear block
//   void addShear(Vector& s), void addShear(Matrix& k)
//                                           what it adds to rows 6 and 7
//   void record(RecordIO&)                  its restart record
//
// The resultants and the tangent are written into storage of the section's
// own; the codes (eight zeros: the shell elements address the resultants by
// position) are a constant of the class.
template <class Derived, int C>
class ThroughThicknessSection : public Recorded<Derived, SectionForceDeformation> {
public:
    ThroughThicknessSection(int tag, int classTag) : Recorded<Derived, SectionForceDeformation>(tag, classTag) {}

    int setTrialSectionDeformation(const Vector& deformation) override {
        e = deformation;
        return points.setTrialSection(e, Derived::shearFactor);
    }
    const Vector& getSectionDeformation() override { return e; }
    const Vector& getStressResultant() override {
        Vector& s = resultants;
        s.Zero();
        points.addResultants(s, Derived::shearFactor);
        self().addShear(s);
        return s;
    }
    const Matrix& getSectionTangent() override {
        Matrix& k = tangent;
        k.Zero();
        points.addTangent(k, Derived::shearFactor, Derived::shearShear);
        self().addShear(k);
        return k;
    }
    const Matrix& getInitialTangent() override { return getSectionTangent(); }
    double getRho() override { return points.rho(); }

    int commitState() override { return points.commit(); }
    int revertToLastCommit() override { return points.revert(); }
    int revertToStart() override { return points.revertToStart(); }
    const ID& getType() override {
        static const ID zeros(8);
        return zeros;
    }
    int getOrder() const override { return 8; }

    double getThickness() const { return h; }

protected:
    Vector e{8};  // the trial deformation
    double h = 0.0;
    through_thickness::Points<C> points;

private:
    Derived& self() { return static_cast<Derived&>(*this); }

    Vector resultants{8};
    Matrix tangent{8, 8};
};

#endif
