#ifndef VESK_MATERIALS_NDMATERIALLT_H
#define VESK_MATERIALS_NDMATERIALLT_H

#include <fstream>
#include <iosfwd>

#include "materials/Material.h"
#include "tensors/ltensor/LTensor.h"

// The three-dimensional material interface on the index-notation tensors: the
// contract between the solid elements and every constitutive model built on
// DTensor2 strains and stresses and DTensor4 tangents. An element keeps one
// copy per Gauss point (getCopy), hands each copy the strain increment from
// the last committed state (setTrialStrainIncr), reads stress and tangent
// back, and commits or reverts the copies with the model.
//
// Every operation but getTangentTensor has a default: either a diagnostic on
// the error stream and a fixed failure value, or a neutral value. The error
// values returned by reference are class-wide zero tensors.
//
// The interface also owns the process-wide constitutive integration settings
// read by the elastoplastic models at every strain increment.
class NDMaterialLT : public Material {
public:
    NDMaterialLT(int tag, int classTag);
    NDMaterialLT();
    ~NDMaterialLT() override = default;

    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;

    virtual double getRho() const;
    virtual double getE() const;
    virtual double getv() const;
    virtual double getpsi() const;

    virtual int setTrialStrain(const DTensor1& v);
    virtual int setTrialStrain(const DTensor1& v, const DTensor1& r);
    virtual int setTrialStrainIncr(const DTensor1& v);
    virtual int setTrialStrainIncr(const DTensor1& v, const DTensor1& r);
    virtual const DTensor2& getTangent();
    virtual const DTensor2& getInitialTangent();
    virtual const DTensor1& getStress();
    virtual const DTensor1& getStrain();
    virtual const DTensor1& getCommittedStress();
    virtual const DTensor1& getCommittedStrain();

    virtual int setTrialStrain(const DTensor2& v);
    virtual int setTrialStrain(const DTensor2& v, const DTensor2& r);
    virtual int setTrialStrainIncr(const DTensor2& v);
    virtual int setTrialStrainIncr(const DTensor2& v, const DTensor2& r);
    virtual const DTensor4& getTangentTensor() = 0;
    virtual const DTensor2& getStressTensor() const;
    virtual const DTensor2& getStrainTensor() const;
    virtual const DTensor2& getPlasticStrainTensor() const;
    virtual const DTensor2& getBackStress() const;
    virtual double getLinearH_k() const;
    virtual double getLinearH_alpha() const;
    virtual double getAF_ha() const;

    // Increments over the last committed step of the strain-energy, plastic
    // free-energy and plastic-dissipation densities (energy per volume).
    virtual double getEnergyDensity_SE_Incr() const { return 0.0; }
    virtual double getEnergyDensity_PF_Incr() const { return 0.0; }
    virtual double getEnergyDensity_PD_Incr() const { return 0.0; }

    virtual void setStressTensor(DTensor2& s);
    virtual int commitState();
    virtual int revertToLastCommit();
    virtual int revertToStart();
    virtual NDMaterialLT* getCopy();
    virtual const char* getType() const;
    virtual int getOrder() const { return 1; }

    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;

    virtual int CheckMesh(std::ofstream&) { return 0; }
    virtual void setVolume(double v) { volume = v; }
    virtual int getOutputSize() { return 0; }
    virtual void zeroStrain();

    // Stores the eight process-wide integration settings; false, with a
    // message and nothing changed, for a method outside 0 to 5.
    static bool set_constitutive_integration_method(int method, double f_relative_tol,
                                                    double stress_relative_tol, int n_max_iterations,
                                                    double allowed_subincrement, int line_search_max_iter,
                                                    double line_search_beta, double line_search_eta);

    // 0 not set, 1 Forward_Euler, 2 Backward_Euler, 3 Backward_Euler_Subincrement,
    // 4 Forward_Euler_Subincrement, 5 Backward_Euler_LineSearch.
    static int constitutive_integration_method;
    static double f_relative_tol;
    static double stress_relative_tol;
    static int n_max_iterations;
    static double allowed_subincrement;
    static int line_search_max_iter;
    static double line_search_beta;
    static double line_search_eta;

protected:
    static DTensor1 errVector;
    static DTensor2 errTensor;
    static DTensor2 errstraintensor;
    static DTensor2 errTensor2;
    static DTensor4 errTensor4;

private:
    double volume = 0.0;  // set by setVolume; read by no operation of the interface
};

#endif
