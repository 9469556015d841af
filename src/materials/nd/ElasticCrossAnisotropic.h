#ifndef VESK_MATERIALS_ND_ELASTICCROSSANISOTROPIC_H
#define VESK_MATERIALS_ND_ELASTICCROSSANISOTROPIC_H

#include <typeinfo>

#include "materials/nd/ElasticLaws.h"
#include "materials/nd/ElasticMaterialLT.h"

// Linear elastic material for soils and rocks that are isotropic in the
// horizontal plane (x-y) and different along the vertical z: moduli Eh and
// Ev, Poisson's ratios nuhv and nuhh, shear modulus Ghv of the vertical
// planes, mass density rho. Its stiffness is the inverse of the transversely
// isotropic compliance (elastic_laws::CrossAnisotropic), formed when the
// object is made or read back. Restart constants: Eh, Ev, nuhv, nuhh, Ghv, rho.
class ElasticCrossAnisotropic : public ElasticMaterialLT {
public:
    static const int classTag;

    ElasticCrossAnisotropic(int tag, double Eh, double Ev, double nuhv, double nuhh, double Ghv, double rho,
                            const IntegrationSettings& settings = IntegrationSettings::processDefault());
    ElasticCrossAnisotropic();

    void Print(std::ostream& s, int flag = 0) override;
    double getRho() const override { return rho; }
    bool isLinearElastic() const override { return true; }
    bool statesKeptApart() const override { return typeid(*this) == typeid(ElasticCrossAnisotropic); }
    const elastic_laws::CrossAnisotropic& constants() const { return law; }

    NDMaterialLT* getCopy() const override;

private:
    ElasticCrossAnisotropic(const ElasticCrossAnisotropic& source, SharedTangent);
    void computeTangent() override;
    std::vector<double> restartConstants() const override {
        return {law.Eh, law.Ev, law.nuhv, law.nuhh, law.Ghv, rho};
    }
    void setRestartConstants(const std::vector<double>& c) override;
    int restartConstantCount() const override { return 6; }

    elastic_laws::CrossAnisotropic law{0.0, 0.0, 0.0, 0.0, 0.0};
    double rho = 0.0;
};

#endif
