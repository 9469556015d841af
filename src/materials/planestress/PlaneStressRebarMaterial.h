#ifndef VESK_MATERIALS_PLANESTRESS_PLANESTRESSREBARMATERIAL_H
#define VESK_MATERIALS_PLANESTRESS_PLANESTRESSREBARMATERIAL_H

#include <memory>

#include "domain/RecordIO.h"
#include "materials/planestress/PlaneStressMaterial.h"
#include "materials/uniaxial/UniaxialMaterial.h"

// A layer of parallel bars in the plane at `angle` degrees from the local x
// axis: the in-plane strain projected on the bar direction goes to a private
// copy of a uniaxial material, whose stress and stiffness are turned back
// into the in-plane components (T = (c^2, s^2, c s); stress sigma T,
// tangent Et T T'). The bars carry stress along their own direction only.
// The angles 0 and 90 exactly take the bar strain, stress and stiffness
// without rounding; every other angle, 180 and -90 among them, the general
// formulas. The only history is the uniaxial copy's.
class PlaneStressRebarMaterial : public Recorded<PlaneStressRebarMaterial, PlaneStressMaterial> {
public:
    static const int classTag;

    // Keeps its own copy of the uniaxial material.
    PlaneStressRebarMaterial(int tag, UniaxialMaterial& material, double angle);
    // No uniaxial material, angle 0: for the object broker, which lets it
    // read its record.
    PlaneStressRebarMaterial();
    ~PlaneStressRebarMaterial() override;

    void Print(std::ostream& s, int flag = 0) override;
    double getRho() const override { return bar->getRho(); }

    // The bar strain goes to the uniaxial copy with a zero rate; its answer.
    int setTrialStrain(const Vector& strain) override;
    using PlaneStressMaterial::setTrialStrain;
    const Matrix& getTangent() override;
    const Matrix& getInitialTangent() override;
    const Vector& getStress() override;
    const Vector& getStrain() override { return strain; }

    int commitState() override { return bar->commitState(); }
    int revertToLastCommit() override { return bar->revertToLastCommit(); }
    int revertToStart() override;
    // A new rebar material over a copy of the uniaxial copy, at the same angle.
    NDMaterial* getCopy() override;
    using PlaneStressMaterial::getCopy;
    const char* getType() const override { return "PlaneStress2D"; }
    int getOrder() const override { return 3; }

    // The uniaxial copy's fibre increments, as they are.
    double getEnergyDensity_SE_Incr() override;
    double getEnergyDensity_PF_Incr() override;
    double getEnergyDensity_PD_Incr() override;
    double getEnergyDensity_IW_Incr() override;

    double getAngle() const { return angle; }
    UniaxialMaterial* getBarMaterial() const { return bar.get(); }

    // ID of 3 (tag, class tag and database tag of the uniaxial copy), Vector
    // of 1 (the angle in degrees), then the uniaxial copy's own record, read
    // into a new copy: a record cut short changes nothing.
    void record(RecordIO& r);

private:
    void setAngle(double degrees);
    const Matrix& projected(double Et);

    std::unique_ptr<UniaxialMaterial> bar;
    double angle = 0.0;
    double cosine = 0.0;
    double sine = 0.0;
    Vector strain{3};
    Vector stress{3};
    Matrix tangent{3, 3};
    double SE = 0.0, PF = 0.0, PD = 0.0, IW = 0.0;
};

#endif
