#ifndef VESK_TESTS_MATERIALS_SECTIONS_ELASTICPLATEFIBRE_H
#define VESK_TESTS_MATERIALS_SECTIONS_ELASTICPLATEFIBRE_H

#include <cstring>

#include "domain/Channel.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/nd/NDMaterial.h"

// A linear elastic plate-fibre point for the tests: five strain components
// (xx, yy, xy, then the two transverse shears) and the stiffness worked out
// by hand: the plane-stress block E / (1 - nu^2) [1 nu; nu 1], G on the
// in-plane and on both transverse shears. No material of the system gives
// such a point; the membrane-plate fibre section is built over this one. Its
// record is a Vector of (tag, E, nu, rho, five strains); its broker entry
// is made by the tests with classTag.
class ElasticPlateFibre : public NDMaterial {
public:
    static constexpr int classTag = 990015;

    ElasticPlateFibre(int tag, double E, double nu, double rho) : NDMaterial(tag, classTag), E(E), nu(nu), rho(rho) {}
    ElasticPlateFibre() : NDMaterial(0, classTag) {}

    static Matrix stiffness(double E, double nu) {
        Matrix D(5, 5);
        D(0, 0) = D(1, 1) = E / (1 - nu * nu);
        D(0, 1) = D(1, 0) = nu * E / (1 - nu * nu);
        D(2, 2) = D(3, 3) = D(4, 4) = E / (2 * (1 + nu));
        return D;
    }

    double getRho() const override { return rho; }
    int setTrialStrain(const Vector& strain) override {
        eps = strain;
        return 0;
    }
    const Matrix& getTangent() override {
        D = stiffness(E, nu);
        return D;
    }
    const Vector& getStress() override {
        getTangent();
        sigma.addMatrixVector(0.0, D, eps, 1.0);
        return sigma;
    }
    const Vector& getStrain() override { return eps; }
    int commitState() override { return 0; }
    int revertToLastCommit() override { return 0; }
    int revertToStart() override {
        eps.Zero();
        return 0;
    }
    NDMaterial* getCopy() override {
        auto* copy = new ElasticPlateFibre(getTag(), E, nu, rho);
        copy->eps = eps;
        return copy;
    }
    NDMaterial* getCopy(const char* kind) override {
        return std::strcmp(kind, "PlateFiber") == 0 ? getCopy() : nullptr;
    }
    int getCopyOrder(const char* kind) const override { return std::strcmp(kind, "PlateFiber") == 0 ? 5 : 0; }
    const char* getType() const override { return "PlateFiber"; }
    int getOrder() const override { return 5; }
    void Print(std::ostream& s, int) override { s << "ElasticPlateFibre " << getTag() << "\n"; }

    int sendSelf(int commitTag, Channel& channel) override {
        Vector data(9);
        data(0) = getTag();
        data(1) = E;
        data(2) = nu;
        data(3) = rho;
        for (int i = 0; i < 5; ++i) data(4 + i) = eps(i);
        return channel.sendVector(getDbTag(), commitTag, data);
    }
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) override {
        Vector data(9);
        const int result = channel.receiveVector(getDbTag(), commitTag, data);
        if (result < 0) return result;
        setTag(static_cast<int>(data(0)));
        E = data(1);
        nu = data(2);
        rho = data(3);
        for (int i = 0; i < 5; ++i) eps(i) = data(4 + i);
        return result;
    }

private:
    double E = 0.0, nu = 0.0, rho = 0.0;
    Vector eps{5}, sigma{5};
    Matrix D{5, 5};
};

#endif
