#ifndef VESK_MATERIALS_SECTIONS_UNIAXIALFIBER3D_H
#define VESK_MATERIALS_SECTIONS_UNIAXIALFIBER3D_H

#include <array>
#include <memory>

#include "domain/RecordIO.h"
#include "materials/sections/Fiber.h"
#include "materials/uniaxial/UniaxialMaterial.h"

// A fibre of a three-dimensional beam section on a uniaxial material: the
// strain of the section deformation (axial strain e0, curvature about z e1,
// curvature about y e2) at (y, z) is e0 - y e1 + z e2. It keeps -y and z as
// its two position factors, so that strain, resultants and tangent are the
// same products of (1, -y, z). The contributions are written into storage
// inside the fibre (no allocation per fibre).
class UniaxialFiber3d : public Recorded<UniaxialFiber3d, Fiber> {
public:
    static const int classTag;

    // Keeps material.getCopy(); a copy refused by the material ends the
    // program (the commands refuse the parameters that make it refuse).
    UniaxialFiber3d(int tag, UniaxialMaterial& material, double area, const Vector& position);
    // Without a material, for the object broker.
    UniaxialFiber3d();
    ~UniaxialFiber3d() override;
    UniaxialFiber3d(const UniaxialFiber3d&) = delete;
    UniaxialFiber3d& operator=(const UniaxialFiber3d&) = delete;

    int setTrialFiberStrain(const Vector& deformation) override;
    const Vector& getFiberStressResultants() override;
    const Matrix& getFiberTangentStiffContr() override;
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    Fiber* getCopy() override;
    int getOrder() override { return 3; }
    const ID& getType() override;
    void getFiberLocation(double& y, double& z) override;
    double getArea() override { return area; }
    UniaxialMaterial* getMaterial() override { return material.get(); }
    void Print(std::ostream& s, int flag = 0) override;

    int getNumOutput() const { return 2; }
    // The material's strain, then its stress.
    std::array<float, 2> getOutput();

    void record(RecordIO& r);

private:
    std::unique_ptr<UniaxialMaterial> material;
    double area = 0.0;
    double ay = 0.0;  // -y
    double az = 0.0;  // z
    // Resultant contributions and tangent contribution, viewed by the Vector
    // and Matrix below (the fibre is neither copied nor moved, so the views
    // stay on its own storage).
    double resultantValues[3] = {0.0, 0.0, 0.0};
    double tangentValues[9] = {};
    Vector resultants{resultantValues, 3};
    Matrix tangent{tangentValues, 3, 3};
};

#endif
