#ifndef VESK_MATERIALS_ND_NONLINEARISOTROPIC3DLT_H
#define VESK_MATERIALS_ND_NONLINEARISOTROPIC3DLT_H

#include <array>
#include <string>

#include "materials/nd/ElasticMaterialLT.h"

// Isotropic elastic material whose Young's and bulk moduli grow as a power of
// the pressure: with r the largest principal pressure (the most negative
// principal stress, sign reversed) over a reference pressure pa,
// E = KE pa r^n, B = KB pa r^n and nu = (3B - E) / (6B). When constant 5 is
// not positive, r is at least 0.25. Each strain increment takes the moduli
// of the trial stress held before it (an explicit update); the tangent then
// returned belongs to the end of the increment. The initial state holds the
// isotropic stress -pa/1000.
//
// The 17 constants, in constructor order: 1 mass density, 2 KE, 4 n,
// 5 the lower-bound switch, 10 KB, 12 pa; the others are only stored, copied
// and written to the restart record (which holds the 17 constants).
class NonlinearIsotropic3DLT : public ElasticMaterialLT {
public:
    static const int classTag;
    static constexpr int constantCount = 17;
    using Constants = std::array<double, constantCount>;

    NonlinearIsotropic3DLT(int tag, const Constants& constants,
                           const IntegrationSettings& settings = IntegrationSettings::processDefault());
    NonlinearIsotropic3DLT();

    int getObjectSize() override;
    void Print(std::ostream& s, int flag = 0) override;

    double getRho() const override { return c[0]; }
    // The moduli of the last tangent computation.
    double getE() const { return E; }
    double getv() const { return nu; }
    const Constants& constants() const { return c; }

    NDMaterialLT* getCopy() const override;

    int internalVariableCount() const override { return 2; }
    InternalVariableView internalVariable(int index) const override;

private:
    void computeTangent() override;
    void prepareIncrement(const DTensor2& stressBefore) override;
    void finishIncrement() override { computeTangent(); }
    void initialStress(DTensor2& stress) const override;
    std::vector<double> restartConstants() const override { return {c.begin(), c.end()}; }
    void setRestartConstants(const std::vector<double>& values) override;
    int restartConstantCount() const override { return constantCount; }
    // Moduli and tangent of a stress.
    void tangentOf(const DTensor2& stress);

    Constants c{};
    double E = 0.0;
    double nu = 0.0;
};

// The principal values of a symmetric 3x3 stress (its upper triangle is
// read), in ascending order.
void getPrincipalStresses(const DTensor2& stress, double& lo, double& mid, double& hi);
// "name = [ (t00 t11 t22) (t01 t02 t12) (t10 t20 t21) ]" on the standard output.
void printTensor(std::string name, const DTensor2& t);

#endif
