#ifndef VESK_STOCHASTIC_STOCHASTICELASTICUNIAXIALMATERIAL_H
#define VESK_STOCHASTIC_STOCHASTICELASTICUNIAXIALMATERIAL_H

#include <vector>

#include "domain/RecordIO.h"
#include "materials/uniaxial/UniaxialMaterial.h"
#include "stochastic/PolynomialChaosProducts.h"

class Domain;

// A linear elastic uniaxial material whose modulus may be uncertain. In the
// uncertain mode the modulus is the list of polynomial-chaos coefficients of
// a random variable times a scale factor (a pressure); the PC overloads answer
// whole lists, and each strain increment adds E times itself to the stress
// list, which commit and revert never touch: the Galerkin product in the
// Hermite basis of the variable (a strain of one coefficient adds that times
// every modulus coefficient). Coefficients of a random field's
// multidimensional basis take strains of one coefficient only. The stochastic
// truss forms the Galerkin coupling of a random strain with the random
// modulus itself, from the modulus list (its copy keeps no stress list). The deterministic
// interface works in both modes on Epos (strains of zero and above), Eneg and
// the viscosity eta; built from a random variable, both moduli are 0.
class StochasticElasticUniaxialMaterial : public Recorded<StochasticElasticUniaxialMaterial, UniaxialMaterial> {
public:
    static const int classTag;

    StochasticElasticUniaxialMaterial(int tag, double E, double eta);
    StochasticElasticUniaxialMaterial(int tag, double Epos, double eta, double Eneg);
    StochasticElasticUniaxialMaterial();
    StochasticElasticUniaxialMaterial(int tag, const std::vector<double>& modulusCoefficients, double eta);
    // From the random variable numbered variableTag; when the model has none,
    // the Domain's message is printed and the material is not usable.
    StochasticElasticUniaxialMaterial(int tag, int variableTag, double scale, double eta, Domain* domain);
    StochasticElasticUniaxialMaterial(int tag, int variableTag, double scale, Domain* domain, double eta);

    // False when the random variable it was built from was missing.
    bool isUsable() const { return usable; }
    bool isUncertain() const { return uncertainMaterialType != deterministic; }
    // Whether its modulus is expanded in a random field's multidimensional
    // basis (a strain increment then has one coefficient).
    bool onMultidimensionalBasis() const { return uncertainMaterialType == multidimensionalBasis; }

    int setTrialStrain(double strain, double strainRate = 0.0) override;
    int setTrial(double strain, double& stress, double& tangent, double strainRate = 0.0) override;
    double getStrain() override { return trialStrain; }
    double getStrainRate() override { return trialStrainRate; }
    double getStress() override;
    double getTangent() override;
    double getInitialTangent() override;
    double getDampTangent() override { return eta; }

    std::vector<double> getTangent(int type) override;
    std::vector<double> getInitialTangent(int type) override;
    // Adds the Galerkin product of the modulus and the strain increment (its
    // coefficients in the modulus's basis, as many as given) to the stress
    // list, truncated to the stress list's terms; -1 after a message for an
    // empty list, and for more than one coefficient on a multidimensional
    // basis.
    int setTrialStrainIncr(const std::vector<double>& increments) override;
    std::vector<double> getStress(int type) override;
    using UniaxialMaterial::getStrain;

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    // revertToStart, the committed strain and the stress list emptied.
    int setBackToStart() override;
    UniaxialMaterial* getCopy() override;

    // Record: an ID (mode, modulus and stress list sizes), then a Vector of
    // the tag, Epos, Eneg, eta, the committed strain and strain rate, the
    // modulus list and the stress list. It is read into a copy that the
    // material takes once the record is read whole; a record that cannot be
    // read leaves tag 0 and no modulus.
    void record(RecordIO& r);
    static constexpr bool readsIntoCopy = true;
    static constexpr const char* sendFailure = "StochasticElasticUniaxialMaterial::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure =
        "StochasticElasticUniaxialMaterial::receiveSelf() - failed to receive data\n";
    void afterReceive() { revertToLastCommit(); }
    void receiveFailed() {
        Epos = Eneg = 0.0;
        setTag(0);
    }
    void Print(std::ostream& s, int flag = 0) override;

private:
    double modulusAt(double strain) const { return strain >= 0.0 ? Epos : Eneg; }
    std::vector<double> uncertainModulus() const;

    double trialStrain = 0.0;
    double trialStrainRate = 0.0;
    double committedStrain = 0.0;
    double committedStrainRate = 0.0;
    double Epos = 0.0;
    double Eneg = 0.0;
    double eta = 0.0;
    std::vector<double> modulusPCCoefficients;
    std::vector<double> stressPCCoefficients;
    // deterministic; the variable's own one-dimensional Hermite basis; the
    // multidimensional basis of a random field.
    static constexpr int deterministic = 0, ownBasis = 1, multidimensionalBasis = 2;
    int uncertainMaterialType = deterministic;
    TripleProducts products;  // of the last strain increment's length
    bool usable = true;
};

#endif
