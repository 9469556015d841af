#ifndef VESK_MATERIALS_ND_NDMATERIAL_H
#define VESK_MATERIALS_ND_NDMATERIAL_H

#include <fstream>

#include "materials/Material.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "tensors/nDarray/straint.h"
#include "tensors/nDarray/stresst.h"

// The three-dimensional material interface of the older part of the system,
// on which the legacy elastoplastic materials, the older variable-node brick
// and the plane-stress materials hold their models. A material answers in
// either of two ways: Voigt vectors and matrices (normal components, then the
// three engineering shear strains), or the reference-counted tensors of the
// older tensor library. Every operation a subclass leaves alone prints
// "NDMaterial::<operation> -- subclass responsibility" and gives a neutral
// value (-1, 0.0, or a zero object of the interface); the program goes on.
class NDMaterial : public Material {
public:
    NDMaterial(int tag, int classTag) : Material(tag, classTag) {}
    ~NDMaterial() override = default;

    int getObjectSize() override { return 1; }

    virtual double getRho() const { return 0.0; }
    virtual double getE() const { return 0.0; }
    virtual double getnu() const { return 0.0; }
    virtual double getpsi() const { return 0.0; }

    virtual int setTrialStrain(const Vector& strain);
    virtual int setTrialStrain(const Vector& strain, const Vector& rate);
    virtual int setTrialStrainIncr(const Vector& increment);
    virtual int setTrialStrainIncr(const Vector& increment, const Vector& rate);
    virtual const Matrix& getTangent();
    virtual const Matrix& getInitialTangent() { return getTangent(); }
    virtual const Vector& getStress();
    virtual const Vector& getStrain();
    virtual const Vector& getPlasticStrain();
    virtual const Vector& getCommittedStress() { return getStress(); }
    virtual const Vector& getCommittedStrain() { return getStrain(); }

    virtual int setTrialStrain(const ZQtensor& strain);
    virtual int setTrialStrain(const ZQtensor& strain, const ZQtensor& rate);
    virtual int setTrialStrainIncr(const ZQtensor& increment);
    virtual int setTrialStrainIncr(const ZQtensor& increment, const ZQtensor& rate);
    virtual const ZQtensor& getTangentTensor();
    virtual const stresstensor& getStressTensor();
    virtual const straintensor& getStrainTensor();
    virtual const straintensor& getPlasticStrainTensor();

    // Finite strains: deformation gradient F, right Cauchy-Green tensor C.
    virtual int setTrialF(const straintensor& F);
    virtual int setTrialFIncr(const straintensor& dF);
    virtual int setTrialC(const straintensor& C);
    virtual int setTrialCIncr(const straintensor& dC);
    virtual const stresstensor& getPK1StressTensor();
    virtual const stresstensor& getCauchyStressTensor();
    virtual const straintensor& getF();
    virtual const straintensor& getC();
    virtual const straintensor& getFp();

    virtual int commitState() = 0;
    virtual int revertToLastCommit() = 0;
    virtual int revertToStart() = 0;
    // Back to the state its statement made it with, as a new elastic loading
    // case sets back a material that material-point tests drove:
    // revertToStart, and also what a class's revertToStart leaves as it is
    // (a stress it accumulates, its last strain).
    virtual int setBackToStart() { return revertToStart(); }
    virtual NDMaterial* getCopy() = 0;
    // A copy of the kind the caller works in ("ThreeDimensional", ...).
    virtual NDMaterial* getCopy(const char* kind) = 0;
    // The number of strain components of the copy getCopy(kind) gives, told
    // by the class without making one: 0 when the class gives none of that
    // kind, or when it must not be asked (a class that ends the program for
    // a kind it lacks). Holders check it before they ask for a copy.
    virtual int getCopyOrder(const char* /*kind*/) const { return 0; }
    virtual const char* getType() const = 0;
    virtual int getOrder() const { return 1; }

    virtual int CheckMesh(std::ofstream&) { return 0; }
    // Two zeros.
    virtual const Vector& getDamageIndices();
    virtual double getMaterialThickness() { return 1.0; }

    virtual double getEnergyDensity_SE_Incr();
    virtual double getEnergyDensity_PF_Incr();
    virtual double getEnergyDensity_PD_Incr();
    virtual double getEnergyDensity_IW_Incr();

protected:
    // Prints "NDMaterial::<operation> -- subclass responsibility".
    static void subclassResponsibility(const char* operation);
    // The same, and -1.
    static int refused(const char* operation);

    static Matrix errMatrix;
    static Vector errVector;
    static ZQtensor errTensor;
    static stresstensor errstresstensor;
    static straintensor errstraintensor;
};

#endif
