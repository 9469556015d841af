#ifndef VESK_MATERIALS_ND_ELASTICISOTROPICMATERIAL_H
#define VESK_MATERIALS_ND_ELASTICISOTROPICMATERIAL_H

#include "domain/RecordIO.h"
#include "materials/nd/NDMaterial.h"

// The common base of the isotropic linear elastic materials of the older
// interface: Young's modulus, Poisson's ratio and mass density, their
// queries, the items of their restart record (one Vector of tag, E, nu,
// rho, which the subclass sends and receives), and a copy of
// any kind made as an ElasticIsotropic3D. It leaves the strains, stresses and
// life cycle to its subclasses, so a plain one cannot be made.
class ElasticIsotropicMaterial : public NDMaterial {
public:
    static constexpr int classTag = 10;

    ElasticIsotropicMaterial(int tag, int classTag, double E, double nu, double rho);
    ElasticIsotropicMaterial(int tag, double E, double nu, double rho);

    void Print(std::ostream& s, int flag = 0) override;
    double getRho() const override { return rho; }
    double getE() const override { return E; }
    double getnu() const override { return nu; }

    using NDMaterial::getCopy;
    // An ElasticIsotropic3D with these constants, whatever the kind.
    NDMaterial* getCopy(const char* kind) override;
    // Six, whatever the kind.
    int getCopyOrder(const char*) const override { return 6; }

    void record(RecordIO& r) { r.doubles(Wrap::no, r.tag(*this), E, nu, rho); }

protected:
    void printConstants(std::ostream& s, const char* heading) const;

    double E;
    double nu;
    double rho;
};

#endif
