#ifndef VESK_MATERIALS_PLANESTRESS_PLANESTRESSLAYEREDMATERIAL_H
#define VESK_MATERIALS_PLANESTRESS_PLANESTRESSLAYEREDMATERIAL_H

#include <vector>

#include "materials/planestress/PlaneStressMaterial.h"
#include "materials/sections/ThroughThickness.h"

// A stack of layers, each a thickness t_i and its own plane-stress copy of
// a material, that all take the same in-plane strain: a membrane element
// treats the stack as one material. Its answers are sums over the layers,
// not averages: stress sum t_i sigma_i and tangent sum t_i D_i (forces and
// stiffnesses per unit length of the mid-surface), density sum t_i rho_i
// (mass per area); the energy densities are averages, sum t_i e_i / h. All
// history is in the layers, which commit, revert and reset together.
//
// It has no restart record: saving a model that holds one fails with its
// message, and the object broker cannot make one.
class PlaneStressLayeredMaterial : public PlaneStressMaterial {
public:
    static const int classTag;

    // n layers of the given thicknesses, each a getCopy("PlaneStress2D") of
    // the given material (a material without one ends the program: the
    // commands check first).
    PlaneStressLayeredMaterial(int tag, int n, const double* thicknesses, NDMaterial* const* materials);
    // No layers.
    PlaneStressLayeredMaterial();

    void Print(std::ostream& s, int flag = 0) override;
    double getRho() const override { return layers.rho(); }

    int setTrialStrain(const Vector& strain) override;
    int setTrialStrain(const Vector& strain, const Vector& rate) override;
    int setTrialStrainIncr(const Vector& increment) override;
    int setTrialStrainIncr(const Vector& increment, const Vector& rate) override;
    const Matrix& getTangent() override;
    const Matrix& getInitialTangent() override;
    const Vector& getStress() override;
    const Vector& getStrain() override { return strain; }
    // Zero: the stack keeps no plastic strain of its own.
    const Vector& getPlasticStrain() override;

    int commitState() override { return layers.commit(); }
    int revertToLastCommit() override;
    int revertToStart() override;
    // A new stack over fresh copies of this stack's layers.
    NDMaterial* getCopy() override;
    // getCopy() for a plane-stress kind; null after a message for another.
    NDMaterial* getCopy(const char* kind) override;
    const char* getType() const override { return "PlaneStressLayeredMaterial"; }
    int getOrder() const override { return 3; }

    // Six entries: the two damage indices of each of the first three layers.
    const Vector& getDamageIndices() override;
    double getMaterialThickness() override { return h; }
    double getEnergyDensity_SE_Incr() override;
    double getEnergyDensity_PF_Incr() override;
    double getEnergyDensity_PD_Incr() override;
    double getEnergyDensity_IW_Incr() override;

    int getNumLayers() const { return layers.size(); }
    double getLayerThickness(int i) const { return thickness[i]; }
    NDMaterial* getLayer(int i) const { return layers.material(i); }

    // Not provided: -1 after a message naming the class.
    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;

private:
    const Matrix& tangentSum(bool initial);
    template <class Increment>
    double average(double& kept, Increment increment);

    double h = 0.0;
    std::vector<double> thickness;
    through_thickness::Points<3> layers;  // every layer at z = 0, weight t_i
    Vector strain{3};
    double SE = 0.0, PF = 0.0, PD = 0.0, IW = 0.0;
    // What the getters answer in: the stack's own, valid until its next call.
    Matrix tangentAnswer{3, 3};
    Vector stressAnswer{3};
    Vector damageAnswer{6};
};

#endif
