#ifndef VESK_MATERIALS_SECTIONS_BIDIRECTIONAL_H
#define VESK_MATERIALS_SECTIONS_BIDIRECTIONAL_H

#include "domain/RecordIO.h"
#include "materials/sections/SectionForceDeformation.h"

// A two-resultant section (shear along y, code 3, then axial force, code 2)
// with coupled elastoplasticity: one elastic stiffness E for both, a circular
// yield surface of radius sigY + Hiso alpha about the back force, linear
// isotropic (Hiso) and kinematic (Hkin) hardening, and a one-step radial
// return. Every evaluation starts again from the committed state;
// revertToLastCommit therefore has nothing to do.
//
// A relative force of zero length (possible only when the yield radius is
// not positive) leaves no direction to return along and is taken as elastic.
//
// Deformation, resultant, tangent and code list are answered from storage of
// the section's own.
class Bidirectional : public Recorded<Bidirectional, SectionForceDeformation> {
public:
    static const int classTag;

    Bidirectional(int tag, double E, double sigY, double Hiso, double Hkin);
    // The empty form for the object broker: every constant 0.
    Bidirectional();

    int setTrialSectionDeformation(const Vector& deformation) override;
    const Vector& getSectionDeformation() override;
    const Vector& getStressResultant() override;
    const Matrix& getSectionTangent() override;
    const Matrix& getInitialTangent() override;

    int commitState() override;
    int revertToLastCommit() override { return 0; }
    int revertToStart() override;
    SectionForceDeformation* getCopy() override;
    const ID& getType() override;
    int getOrder() const override { return 2; }

    void Print(std::ostream& s, int flag = 0) override;
    // One Vector: tag, E, sigY, Hiso, Hkin, the committed plastic
    // deformation, back force and hardening variable. A record that cannot
    // be read leaves tag 0 and no stiffness.
    void record(RecordIO& r);
    static constexpr const char* sendFailure = "Bidirectional::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "Bidirectional::receiveSelf() - failed to receive data\n";
    void afterReceive() { revertToLastCommit(); }
    void receiveFailed() {
        E = 0.0;
        setTag(0);
    }

    // Plastic deformation, back force and hardening variable.
    struct History {
        double plastic[2] = {0.0, 0.0};
        double back[2] = {0.0, 0.0};
        double alpha = 0.0;
    };
    const History& trialHistory() const { return trial; }
    const History& committedHistory() const { return committed; }

private:
    // The elastic trial force into force, the relative force into xsi;
    // answers the yield value f and the relative force's length r.
    double predictor(double (&force)[2], double (&xsi)[2], double& r) const;
    void writeCode();
    // The tangent storage as E times the identity.
    const Matrix& diagonal(double stiffness);

    double E = 0.0, sigY = 0.0, Hiso = 0.0, Hkin = 0.0;
    double e[2] = {0.0, 0.0};
    History committed, trial;
    Vector deformation{2};
    Vector resultant{2};
    Matrix tangent{2, 2};
    ID code{2};
};

#endif
