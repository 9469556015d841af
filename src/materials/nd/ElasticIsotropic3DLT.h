#ifndef VESK_MATERIALS_ELASTICISOTROPIC3DLT_H
#define VESK_MATERIALS_ELASTICISOTROPIC3DLT_H

#include <typeinfo>

#include "materials/nd/ElasticLaws.h"
#include "materials/nd/ElasticMaterialLT.h"

// Linear elastic isotropic material on the index-notation tensors (Young's
// modulus E, Poisson's ratio nu, mass density rho). Its tangent is computed
// from E and nu when the object is made or read back; the copies made for
// Gauss points share it read-only.
// Restart constants: E, nu, rho.
class ElasticIsotropic3DLT : public ElasticMaterialLT {
public:
    static const int classTag;

    ElasticIsotropic3DLT(int tag, double E, double nu, double rho,
                         const IntegrationSettings& settings = IntegrationSettings::processDefault());
    ElasticIsotropic3DLT();

    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;

    double getE() const { return law.E; }
    double getv() const { return law.nu; }
    double getRho() const override { return rho; }
    bool isLinearElastic() const override { return true; }
    bool statesKeptApart() const override { return typeid(*this) == typeid(ElasticIsotropic3DLT); }

    NDMaterialLT* getCopy() const override;

private:
    ElasticIsotropic3DLT(const ElasticIsotropic3DLT& source, SharedTangent);
    void computeTangent() override { law.tensor(tangentToWrite()); }
    std::vector<double> restartConstants() const override { return {law.E, law.nu, rho}; }
    void setRestartConstants(const std::vector<double>& c) override;
    int restartConstantCount() const override { return 3; }

    elastic_laws::Isotropic law{0.0, 0.0};
    double rho = 0.0;
};

#endif
