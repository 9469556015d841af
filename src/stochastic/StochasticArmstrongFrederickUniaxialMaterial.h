#ifndef VESK_STOCHASTIC_STOCHASTICARMSTRONGFREDERICKUNIAXIALMATERIAL_H
#define VESK_STOCHASTIC_STOCHASTICARMSTRONGFREDERICKUNIAXIALMATERIAL_H

#include <string>
#include <unordered_map>
#include <vector>

#include "domain/RecordIO.h"
#include "materials/uniaxial/UniaxialMaterial.h"

class Domain;

// A uniaxial Armstrong-Frederick material, dS = Ha de - Cr S |de|, with an
// uncertain hardening modulus Ha (the polynomial-chaos coefficients of a
// random variable times a scale) and a deterministic Cr (the mean of a second
// random variable). Stress and strain increments are lists of PC
// coefficients. The rule is projected on every stress term o over the stored
// triplets (i, j, c) of key o of the model's triple-product table (c =
// E[Psi1_o Psi2_i Psi3_j], i a term of Ha, j of the strain), divided by the
// squared norm of term o; the sign s of the mean increment chooses the branch
// (a zero mean increment goes on along the branch of the last commit). Along
// a step's increment e, taken as the straight path lambda e (lambda 0 to 1),
// the projected rule is the linear system dS/dlambda = A_e (Ha - s Cr S),
// (A_e)_oi = sum_j c e_j / norm_o, integrated exactly: S = S_c + phi(X) A_e
// (Ha - s Cr S_c), X = -s Cr A_e, phi(X) = (exp(X) - I) / X (for one term,
// S = s Ha / Cr + (S_c - s Ha / Cr) exp(-Cr |e|)), so that a monotonic path
// gives the same stress in any number of steps. Every update starts from the
// committed stress with the whole increment since the commit (an iteration
// of a step replaces the last one's trial state), and gives the derivative
// of its stress by the increment, which the shear beam's stiffness takes:
// Newton's iterations converge to the stress the rule gives. Commit keeps
// the trial stress and branch; revert goes back to them. Copies share the
// table and start from zero stress.
class StochasticArmstrongFrederickUniaxialMaterial
    : public Recorded<StochasticArmstrongFrederickUniaxialMaterial, UniaxialMaterial> {
public:
    using ProductTable = std::unordered_map<int, std::vector<int>>;
    static const int classTag;

    // M stress and Ha terms, N (kept for copies), O strain terms used.
    StochasticArmstrongFrederickUniaxialMaterial(int tag, int tripleProductTag, int haVariableTag, double haScale,
                                                 int crVariableTag, int numHaTerms, int numCrTerms,
                                                 int numStrainTerms, Domain* domain);
    // The three counts from the base sizes stored with the table.
    StochasticArmstrongFrederickUniaxialMaterial(int tag, int tripleProductTag, int haVariableTag, double haScale,
                                                 int crVariableTag, Domain* domain);
    StochasticArmstrongFrederickUniaxialMaterial(int tag, const std::vector<double>& haCoefficients, double cr,
                                                 int numHaTerms, int numCrTerms, int numStrainTerms,
                                                 const ProductTable* table, const std::vector<int>& pc1Variances,
                                                 int tripleProductTag);
    StochasticArmstrongFrederickUniaxialMaterial();

    // False when a random variable, the table, its variances or (for the
    // default counts) its base sizes were missing, or the counts are unfit;
    // the reason has been printed.
    bool isUsable() const { return usable; }
    // Why the material cannot be used, in a clause (empty where it can, or
    // where the model's own message said why).
    const std::string& whyUnusable() const { return unusableWhy; }
    // Finds the table under the material's triple-product number again (a
    // material read from a restart record); false after the Domain's message.
    bool bindTable(Domain& domain);

    std::vector<double> getTangent(int) override { return tangentPCCoefficients; }
    std::vector<double> getInitialTangent(int) override { return initialTangentPCCoefficients; }
    // The trial state of the increment since the last commit; -1 after a
    // message for an empty increment list or a material without its table.
    int setTrialStrainIncr(const std::vector<double>& increments) override;
    // dS_o / de_j of the last trial state (row o of M, column j of O, row by
    // row): along the branch of that state, the derivative of the stress the
    // update gave by the increment it was given.
    const std::vector<double>& stressDerivative() const;
    std::vector<double> getStrain(int) override { return strainPCCoefficients; }
    // O: the strain-increment coefficients an update reads (the others are
    // not used).
    int strainTermsTaken() const { return numStrainTerms; }
    // M: the stress terms.
    int stressTerms() const { return numHaTerms; }
    // The squared norm of stress term o (1 for the constant term).
    double termNorm(int o) const { return o < static_cast<int>(pc1Variances.size()) ? pc1Variances[o] : 1; }
    std::vector<double> getStress(int) override { return stressPCCoefficients; }
    // The Galerkin force of stress term o on a unit area: S_o times the
    // squared norm of term o (1 for the constant term), the share of the
    // stress that term o of the displacements carries, as the tangent's
    // stiffness gives it (0 past the M terms).
    double stressForce(int o) const {
        if (o < 0 || o >= numHaTerms || o >= static_cast<int>(stressPCCoefficients.size())) return 0.0;
        const int norm = o < static_cast<int>(pc1Variances.size()) ? pc1Variances[o] : 1;
        return stressPCCoefficients[o] * norm;
    }
    using UniaxialMaterial::getInitialTangent;
    using UniaxialMaterial::getStrain;
    using UniaxialMaterial::getStress;
    using UniaxialMaterial::getTangent;

    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;
    UniaxialMaterial* getCopy() override;

    // Record: an ID (M, N, O, triple-product number, Ha and variance list
    // sizes), then a Vector of the tag, Cr, the Ha list, the stress, tangent,
    // strain and committed strain lists and the variances. It is read into a
    // copy that the material takes once the record is read whole.
    void record(RecordIO& r);
    static constexpr bool readsIntoCopy = true;
    static constexpr const char* sendFailure =
        "StochasticArmstrongFrederickUniaxialMaterial::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure =
        "StochasticArmstrongFrederickUniaxialMaterial::receiveSelf() - failed to receive data\n";
    void Print(std::ostream&, int = 0) override {}

private:
    void sizeLists();
    // The trial state of the committed stress and branch with no increment:
    // its tangent list and derivative along that branch.
    void takeCommitted();
    // (A_e)_oi for the increment e (or C_j, the increment the unit vector of
    // term j) into the M x M matrix out.
    void projection(const std::vector<double>& e, int onlyTerm, double* out) const;
    // Calls f(o, i, j, c) for every triplet (i, j, c) of key o of the triple
    // product within the Ha terms (i) and strain terms (j) the material has.
    template <class F>
    void forEachTriplet(F&& f) const;
    // Ha's coefficients and Cr; usable false after the Domain's message.
    void takeVariables(Domain* domain, int haVariableTag, double haScale, int crVariableTag);
    void takeTable(Domain* domain);
    // Cr is taken as its variable's mean: a warning where the statement
    // asks for more (askedCrTerms above 1) or the variable was expanded with
    // a spread.
    void warnOfCrMeanTaken(Domain* domain, int crVariableTag, int askedCrTerms) const;
    bool checkCounts();

    std::vector<double> strainPCCoefficients;
    std::vector<double> committedStrainPCCoefficients;
    std::vector<double> haPCCoefficients;
    std::vector<double> tangentPCCoefficients;
    std::vector<double> initialTangentPCCoefficients;
    std::vector<double> stressPCCoefficients;
    std::vector<double> committedStressPCCoefficients;
    // M x O, formed when first asked for after an update (its exponentials
    // cost O times the stress's).
    mutable std::vector<double> derivative;
    mutable bool derivativeDue = false;
    // Scratch of the update's exponentials (sized once); the update's
    // augmented matrix stays in it for the derivative.
    mutable std::vector<double> scratch;
    double branch = 1.0;           // the sign of the trial state's mean increment
    double committedBranch = 1.0;  // and of the committed one's
    const ProductTable* tripleProduct = nullptr;
    std::vector<int> pc1Variances;
    double cr = 0.0;
    int numHaTerms = 0;
    int numCrTerms = 0;
    int numStrainTerms = 0;
    int tripleProductTag = 0;
    bool usable = true;
    std::string unusableWhy;
};

#endif
