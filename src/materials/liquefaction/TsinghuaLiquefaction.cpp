/*
 * Carries a strain increment from the committed state of a sand to trial stress and strains, and
 * keeps those tensors compression positive while the elements exchange tension-positive ones.
 * setTrialStrainIncr flips the sign, hands the increment to integrate and publishes the result;
 * commitTensors later makes the trial tensors the committed ones. The tangent is put off until
 * getTangentTensor asks, and is then differenced by integrating perturbed increments from the same
 * committed state. The free functions at the top build and reduce the 6x6 stiffness behind those
 * tangents. The rest sets or checks the starting stress, words the diagnostics and records the
 * state.
 */
#include "materials/liquefaction/TsinghuaLiquefaction.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "materials/elastoplastic/StartOutsideSurface.h"
#include "materials/nd/IntegrationPlace.h"

namespace tsinghua {

// Writes all 81 terms in row-major order, so both orders of a shear pair read the same matrix
// entry: (0,1,2,1) lands at offset 16 and takes m[5][3]. No factor of two is needed, because
// contracting with a strain tensor meets each shear twice, which adds up to the engineering shear
// the matrix columns expect.
void matrixToTensor(const double (&m)[6][6], DTensor4& tangent) {
    // Matrix position of the index pair (i, j).
    static constexpr int V[3][3] = {{0, 5, 4}, {5, 1, 3}, {4, 3, 2}};
    double* t = tangent.data();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) t[((i * 3 + j) * 3 + k) * 3 + l] = m[V[i][j]][V[k][l]];
}

double loadingProduct(const double (&D)[6][6], const double (&a)[6], const double (&b)[6]) {
    double sum = 0.0;
    for (int i = 0; i < 6; ++i) {
        double Db = 0.0;
        for (int j = 0; j < 6; ++j) Db += D[i][j] * b[j];
        sum += a[i] * Db;
    }
    return sum;
}

// Takes the rank-one term (D b)(a D) / den off D in place; den must not be zero. If den equals
// loadingProduct(D, a, b), the reduced D maps b to zero; a larger den leaves part of the stiffness
// along b.
void subtractPlasticPart(double (&D)[6][6], const double (&a)[6], const double (&b)[6], double den) {
    double Db[6] = {}, aD[6] = {};
    // Both products are finished before D is touched, since the update below overwrites the
    // entries they are summed from.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            Db[i] += D[i][j] * b[j];
            aD[i] += a[j] * D[j][i];
        }
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) D[i][j] -= Db[i] * aD[j] / den;
}

void isotropicTangent(double K, double G, DTensor4& tangent) {
    double m[6][6] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m[i][j] = K - (G + G) / 3.0;
        // Overwrites the diagonal term the inner loop has just filled, so it must follow that
        // loop. With K = 3 and G = 3 the normal block holds 7 on the diagonal and 1 off it, and
        // the shear terms are G rather than 2G because the shears are engineering ones.
        m[i][i] = (G * 4.0) / 3.0 + K;
        m[i + 3][i + 3] = G;
    }
    matrixToTensor(m, tangent);
}

}  // namespace tsinghua

using tsinghua::Tensor2;

TsinghuaLiquefactionBase::TsinghuaLiquefactionBase(int tag, int classTag, const std::vector<double>& constants,
                                                   double confinement, double rho)
    : Recorded(tag, classTag), confinement(confinement), rho(rho) {
    // Surplus constants are ignored, and a short vector leaves the remaining entries of c at their
    // initial values.
    std::copy_n(constants.begin(), std::min<std::size_t>(constants.size(), tsinghua::kConstantCount), c.begin());
}

TsinghuaLiquefactionBase::TsinghuaLiquefactionBase(int classTag) : Recorded(0, classTag) {}

void TsinghuaLiquefactionBase::publish() {
    // Compression positive inside, tension positive for the elements.
    elastoplastic::store(-1.0 * trialStress, stressOut);
    elastoplastic::store(-1.0 * trialStrain, strainOut);
    elastoplastic::store(-1.0 * trialPlastic, plasticOut);
}

void TsinghuaLiquefactionBase::trialFromCommitted() {
    trialStress = commitStress;
    trialStrain = commitStrain;
    trialPlastic = commitPlastic;
    publish();
}

void TsinghuaLiquefactionBase::commitTensors() {
    commitStress = trialStress;
    commitStrain = trialStrain;
    commitPlastic = trialPlastic;
}

// The strains are built from the committed ones rather than added to the trial ones, so a repeated
// call within a step replaces the earlier result instead of accumulating. The tangent differencing
// depends on this.
void TsinghuaLiquefactionBase::submitResult(const Tensor2& stress, const Tensor2& de, const Tensor2& dep) {
    trialStress = stress;
    trialStrain = commitStrain + de;
    trialPlastic = commitPlastic + dep;
}

Tensor2 TsinghuaLiquefactionBase::startingStress() const {
    Tensor2 s = commitStress;
    const double p = elastoplastic::trace(s) / 3.0;
    // Shifts the three diagonal terms equally, so the mean becomes PMIN and the deviator is
    // unchanged: a diagonal of (-3, 0, 0) with PMIN = 1 has p = -1, gains 2 on each term and
    // becomes (-1, 2, 2). A positive mean below PMIN is left as it is.
    if (!(p > 0.0))
        for (int k : {0, 4, 8}) s[k] += c[tsinghua::PMIN] - p;
    return s;
}

// The increment counts from the committed state, not from the previous trial. A failed integration
// is reported, puts the trial tensors back to the committed ones and returns -1.
int TsinghuaLiquefactionBase::setTrialStrainIncr(const DTensor2& strainIncrement) {
    const Tensor2 de = -1.0 * elastoplastic::toTensor2(strainIncrement);
    const int rc = integrate(de);
    trialTangentState = TrialTangent::None;
    if (rc != 0) {
        reportFailure(de);
        trialFromCommitted();
        return -1;
    }
    // No strain leaves the committed state and its tangent.
    if (elastoplastic::maxAbs(de) >= 2.220446049250313e-16) {
        // Only the increment is kept here; the extra integrations a tangent costs are spent if
        // getTangentTensor is called.
        trialIncrement = de;
        trialTangentState = TrialTangent::Pending;
    }
    publish();
    return 0;
}

double TsinghuaLiquefactionBase::stretchPastFloor(const Tensor2& de, double& p) const {
    p = elastoplastic::trace(startingStress()) / 3.0;
    const double strain = elastoplastic::trace(de) + committedHistoryValue(kUnusedVolumetricStrain);
    // Extension is negative here, so strain the pressure law did not use shows as a positive
    // difference: -0.003 asked and -0.001 used gives 0.002. Zero means the whole strain was taken.
    // The starting mean stress goes back through p in either case.
    return std::max(0.0, law().pressure(p, strain, p).strainUsed - strain);
}

std::string TsinghuaLiquefactionBase::tensileText(double stretch, double p) const {
    std::ostringstream text;
    text << materialStatementType(className()) << " (material No " << getTag() << "): the strain increment stretches the sand from a "
         << "mean effective stress of " << p << " Pa (compression positive) by a volumetric strain of " << stretch
         << " past its floor of " << c[tsinghua::PMIN]
         << " Pa: its mean effective stress would turn tensile, which a sand cannot take. Loads that pull the soil "
            "apart (a gravity field pointing up: a self-weight field points down, az = -1*g with z up) or a missing "
            "support do this.";
    return text.str();
}

void TsinghuaLiquefactionBase::reportFailure(const Tensor2& de) const {
    double p = 0.0;
    const double stretch = stretchPastFloor(de, p);
    if (stretch > 0.0)
        std::cerr << tensileText(stretch, p) << " The stress update fails" << integrationPlaceText() << ".\n";
    else
        std::cerr << materialStatementType(className()) << " (material No " << getTag()
                  << "): the stress update of the strain increment does not converge (a plastic multiplier, or a "
                     "result that is not a number) from a mean effective stress of "
                  << p << " Pa; a smaller step may integrate" << integrationPlaceText() << ".\n";
}

std::string TsinghuaLiquefactionBase::trialStateNote() const {
    // After a failed or zero increment trialIncrement still belongs to an earlier step, so it must
    // not be judged.
    if (trialTangentState == TrialTangent::None) return {};
    double p = 0.0;
    const double stretch = stretchPastFloor(trialIncrement, p);
    // A sand that liquefies reaches the floor by its own dilatancy, step by
    // step; one pulled apart goes past it from a compression.
    return stretch > 0.0 && p > 2.0 * c[tsinghua::PMIN] ? tensileText(stretch, p) : std::string();
}

const DTensor4& TsinghuaLiquefactionBase::getTangentTensor() const {
    // The element asks for the tangent of the trial state it has set;
    // forming it changes no result, only the tangent.
    if (trialTangentState == TrialTangent::Pending)
        const_cast<TsinghuaLiquefactionBase*>(this)->differenceTangent();
    // Without a formed trial tangent, as after a zero or failed increment, the caller gets the
    // other stored tangent.
    return trialTangentState == TrialTangent::Formed ? trialTangent : tangent;
}

void TsinghuaLiquefactionBase::differenceTangent() {
    trialTangentState = TrialTangent::None;
    const Tensor2 de = trialIncrement;
    // A copy is needed because each integrate call below overwrites trialStress.
    const Tensor2 stress = trialStress;
    // At the floor of the mean stress the update takes no more extension
    // (its derivative there has no volumetric stiffness, and the system of
    // a drained model would be singular): the elastic tangent at the
    // moduli of PMIN, as the models give at the floor.
    const tsinghua::ElasticLaw elastic = law();
    const double p = elastoplastic::trace(stress) / 3.0;
    if (p <= c[tsinghua::PMIN] * (1.0 + 1e-9)) {
        // The moduli are never evaluated below PMIN, even when round-off puts p slightly under it.
        const double x = std::max(p, c[tsinghua::PMIN]) / c[tsinghua::PA];
        tsinghua::isotropicTangent(elastic.K(x), elastic.G(x), trialTangent);
        trialTangentState = TrialTangent::Formed;
        return;
    }
    // A step small against the increment, so that the perturbed increments
    // load the same way, and large against the round-off of the stress.
    const double h = std::max(1e-6 * elastoplastic::maxAbs(de), 1e-10);
    // Columns in the matrix order xx, yy, zz, yz, xz, xy, engineering shear.
    static constexpr int pair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    static constexpr int V[3][3] = {{0, 5, 4}, {5, 1, 3}, {4, 3, 2}};
    double D[6][6];
    bool formed = true;
    for (int col = 0; col < 6 && formed; ++col) {
        Tensor2 perturbed = de;
        const int i = pair[col][0], j = pair[col][1];
        // A shear perturbation is split over both symmetric terms, so the engineering shear
        // changes by h, as the column expects.
        perturbed[3 * i + j] += i == j ? h : 0.5 * h;
        if (i != j) perturbed[3 * j + i] += 0.5 * h;
        formed = integrate(perturbed) == 0;
        for (int a = 0; a < 3 && formed; ++a)
            for (int b = a; b < 3; ++b) {
                // Stress and strain both change sign towards the elements, so this quotient holds
                // in their convention too.
                D[V[a][b]][col] = (trialStress[3 * a + b] - stress[3 * a + b]) / h;
                formed = formed && std::isfinite(D[V[a][b]][col]);
            }
    }
    // The trial state of the increment again: it integrated before, so it
    // does again, to the same state. Without a tangent formed, the
    // committed one stays.
    integrate(de);
    // Tested only after the increment has been integrated again, so a failed perturbation does not
    // leave its own stress behind as the trial state.
    if (!formed) return;
    tsinghua::matrixToTensor(D, trialTangent);
    trialTangentState = TrialTangent::Formed;
}

int TsinghuaLiquefactionBase::setTrialStrain(const DTensor2& strain) {
    // The elements' total strain is the negative of the committed one here.
    DTensor2 increment(3, 3, 0.0);
    // The plus sign is a subtraction across conventions: a committed 0.002 of compression and a
    // new total of -0.003 give an increment of -0.001.
    for (int i = 0; i < 9; ++i) increment.data()[i] = strain.data()[i] + commitStrain[i];
    return setTrialStrainIncr(increment);
}

int TsinghuaLiquefactionBase::revertToStart() {
    resetTrials();
    commitStress = commitStrain = commitPlastic = Tensor2{};
    clearHistory();
    for (int k : {0, 4, 8}) commitStress[k] = confinement;
    trialFromCommitted();
    // Runs once the committed and trial stresses hold the confinement; an imposed stress replaces
    // them afterwards.
    startHistory();
    if (imposedStart) takeStress(*imposedStart);
    return 0;
}

// Stress and history stay, so later total strains count from the present state as zero.
void TsinghuaLiquefactionBase::zeroStrain() {
    commitStrain = commitPlastic = trialStrain = trialPlastic = Tensor2{};
    publish();
}

void TsinghuaLiquefactionBase::setStressTensor(const DTensor2& stress) {
    const Tensor2 s = -1.0 * elastoplastic::toTensor2(stress);
    takeStress(s);
    // Remembered so that revertToStart returns to this stress instead of the confinement.
    imposedStart = std::make_shared<const Tensor2>(s);
}

void TsinghuaLiquefactionBase::takeStress(const Tensor2& stress) {
    resetTrials();
    commitStress = trialStress = stress;
    publish();
}

// Equals q / p for a deviator already divided by p: normal stresses 200, 50, 50 give p = 100, r =
// (1, -0.5, -0.5) and a ratio of 1.5.
double TsinghuaLiquefactionBase::boundedStressRatio(const tsinghua::Vec6& r) const {
    return std::sqrt(1.5 * tsinghua::contract(r, r));
}

// Returns the reason a starting stress is refused, or an empty string if none is found. The
// cohesionless check takes the stress in the elements' sign, the later ones in the inner sign.
std::string TsinghuaLiquefactionBase::startOutsideSurface(const DTensor2& stress) const {
    if (std::string sand = elastoplastic::cohesionlessSandStart(elastoplastic::toTensor2(stress)); !sand.empty())
        return sand;
    // In the model's terms: compression positive.
    tsinghua::Vec6 S = tsinghua::toSix(-1.0 * elastoplastic::toTensor2(stress));
    const double p = (S[0] + S[1] + S[2]) / 3.0;
    std::ostringstream text;
    // Leaves before the division by p below.
    if (!(p > 0.0)) return {};
    if (p < c[tsinghua::PMIN] * (1.0 - 1e-9)) {
        text << "its mean stress p = " << p << " Pa lies below the floor liquefaction_pmin = " << c[tsinghua::PMIN]
             << " Pa of the sand, where its mean stress stops (it is never less)";
        return text.str();
    }
    tsinghua::Vec6 r = S;
    for (int i = 0; i < 3; ++i) r[i] -= p;
    r = (1.0 / p) * r;
    const double ratio = boundedStressRatio(r), peak = c[tsinghua::C_MPC];
    if (!(ratio > peak * (1.0 + 1e-6))) return {};
    text << "its stress ratio q / p = " << ratio << " lies beyond the peak stress ratio liquefaction_mfc = " << peak
         << " of the sand, which caps every stress of it";
    return text.str();
}

void TsinghuaLiquefactionBase::Print(std::ostream& s, int) {
    static constexpr const char* labels[tsinghua::kConstantCount] = {
        "\t C_G0     : ", "\t C_POSS   : ", "\t C_EXPN   : ", "\t C_H      : ", "\t C_MPC    : ",
        "\t C_MDC    : ", "\t C_DRE1   : ", "\t C_DRE2   : ", "\t C_DIR    : ", "\t C_ALFA   : ",
        "\t C_GAMAR  : ", "\t PA       : ", "\t PMIN     : "};
    s << className() << "::" << std::endl;
    if (printsTag()) s << "\t Tag      : " << getTag() << std::endl;
    // Labels and constants are paired by position, so the label order must follow the constant
    // indices.
    for (int i = 0; i < tsinghua::kConstantCount; ++i) s << labels[i] << c[i] << std::endl;
}

void TsinghuaLiquefactionBase::record(RecordIO& r) {
    r.failingWith(std::string(className()) + (r.sending() ? "::sendSelf -- could not send the material record\n"
                                                           : "::receiveSelf -- could not receive the material record\n"));
    // One field list serves sending and receiving, so its order is the record's layout. Without
    // tangent terms it holds the tag, rho and confinement, the constants, three tensors of nine
    // and the history, which is the size compared below.
    const auto fields = [&](auto&&... tangentTerms) {
        r.doubles(Wrap::no, r.tag(*this), rho, confinement, c, commitStress.v, commitStrain.v, commitPlastic.v,
                  RecordIO::span(committedHistory(), historySize()), tangentTerms...);
    };
    // A record written before the tangent's terms were kept holds the
    // values before them alone.
    if (tangentTermCount() > 0 && !r.sending())
        tangentTermsRecorded =
            !r.ok() || r.channel().nextVectorSize() != 3 + tsinghua::kConstantCount + 27 + historySize();
    if (tangentTermCount() > 0 && tangentTermsRecorded)
        fields(RecordIO::span(committedTangentTerms(), tangentTermCount()));
    else
        fields();
}
