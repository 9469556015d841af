#ifndef VESK_MATERIALS_ND_NDMATERIALST_H
#define VESK_MATERIALS_ND_NDMATERIALST_H

#include <fstream>

#include "materials/Material.h"
#include "materials/nd/IntegrationSettings.h"
#include "tensors/smalltensor/SmallTensor.h"

// The three-dimensional material interface in single precision: strains,
// stresses and tangents are fixed-size float tensors, the constants stay
// double. The single-precision brick keeps one copy per Gauss point (getCopy)
// and hands each the strain increment from its last committed state
// (setTrialStrainIncr); it reads the stress and the tangent back, which the
// material holds itself (a reference stays valid while the object lives), and
// for its energies the stress averaged over the last committed step and the
// strain, plastic strain, back stress and yield radius increments of that
// step, with the hardening constants of the model.
//
// An operation that a model does not give answers with a neutral result (0,
// -1, null, a zero tensor) and a line on the error stream naming the
// interface and the operation; the program goes on.
//
// The interface keeps its own process-wide constitutive integration settings
// (the same eight values, codes and checks as the index-notation interface),
// which the integration-algorithm commands set through the Domain.
class NDMaterialST : public Material {
public:
    using Strain = smalltensor::tensor2<float, 3, 3>;  // strain or stress, tensor components
    using Voigt = smalltensor::tensor2<float, 6, 6>;   // xx, yy, zz, xy, xz, yz; engineering shears
    using Tangent = smalltensor::tensor4<float, 3, 3, 3, 3>;

    NDMaterialST(int tag, int classTag);
    NDMaterialST();
    ~NDMaterialST() override = default;

    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;

    virtual double getRho() const { return 0.0; }
    virtual double getE() const { return 0.0; }
    virtual double getv() const { return 0.0; }
    virtual double getpsi() const { return 0.0; }

    // The tangent in Voigt form, by value.
    virtual Voigt getTangent() const;
    virtual Voigt getInitialTangent() const { return getTangent(); }

    virtual int setTrialStrain(const Strain& strain);
    virtual int setTrialStrain(const Strain& strain, const Strain& rate);
    virtual int setTrialStrainIncr(const Strain& increment);
    virtual int setTrialStrainIncr(const Strain& increment, const Strain& rate);

    // Results of the trial state.
    virtual const Tangent& getTangentTensor() const = 0;
    virtual const Strain& getStressTensor() const;
    virtual const Strain& getStrainTensor() const;
    virtual const Strain& getPlasticStrainTensor() const;

    // Hardening constants: linear isotropic (H_k), linear kinematic
    // (H_alpha), Armstrong-Frederick (h_a).
    virtual double passLinearH_k() const;
    virtual double passLinearH_alpha() const;
    virtual double passAF_ha() const;
    virtual double getLinearH_k() const;
    virtual double getLinearH_alpha() const;
    virtual double getAF_ha() const;
    virtual double getYieldRadius() const;
    // Of the last committed step: the mean of its start and end values, and
    // its increment.
    virtual double getAvgYieldRadius() const;
    virtual double getIncrYieldRadius() const;
    virtual const Strain& getBackStress() const;
    virtual const Strain& getAvgStressTensor() const;
    virtual const Strain& getIncrStrainTensor() const;
    virtual const Strain& getIncrPlasticStrainTensor() const;
    virtual const Strain& getAvgBackStress() const;
    virtual const Strain& getIncrBackStress() const;

    // Imposes a stress (committed and trial).
    virtual void setStressTensor(const Strain& stress);
    virtual int commitState();
    virtual int revertToLastCommit();
    virtual int revertToStart();
    // A new object of the model on the heap, owned by the caller: same tag and
    // constants, initial state.
    virtual NDMaterialST* getCopy() const;
    virtual const char* getType() const;
    virtual int getOrder() const { return 1; }
    // True when the tangent never depends on the state, so an element may
    // keep the stiffness it computed once.
    virtual bool isLinearElastic() const { return false; }

    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;

    virtual int CheckMesh(std::ofstream&) { return 0; }
    // The volume the element gives the material point (nothing reads it).
    virtual void setVolume(double v) { volume = v; }
    virtual int getOutputSize() { return 0; }
    // Clears the strains and keeps the stresses.
    virtual void zeroStrain();

    // The process-wide settings of this interface.
    static IntegrationSettings& integrationSettings();
    // Stores the eight settings; false, with a message and nothing changed,
    // for a method outside 0 to 5.
    static bool set_constitutive_integration_method(int method, double f_relative_tol, double stress_relative_tol,
                                                    int n_max_iterations, double allowed_subincrement,
                                                    int line_search_max_iter, double line_search_beta,
                                                    double line_search_eta);

protected:
    // The zero tensors the defaults return.
    static const Strain& zeroTensor();

private:
    double volume = 0.0;
};

#endif
