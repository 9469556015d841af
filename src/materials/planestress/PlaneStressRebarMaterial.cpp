/*
 * Treats a uniaxial bar smeared in a plane at a fixed angle as a plane-stress material. The
 * in-plane strain is projected on the bar's direction and given to the bar; the bar's stress and
 * tangent are then turned back into plane components with the same direction weights. Sine and
 * cosine are derived from the angle in setAngle() alone, so the three stay in step. One routine,
 * record(), both writes and reads the restart data.
 */
#include "materials/planestress/PlaneStressRebarMaterial.h"

#include <cmath>
#include <iostream>

#include "domain/ClassRegistry.h"
#include "materials/PartRecords.h"
#include "numerics/ID.h"

PlaneStressRebarMaterial::PlaneStressRebarMaterial(int tag, UniaxialMaterial& material, double degrees)
    : Recorded(tag, classTag), bar(material.getCopy()) {
    setAngle(degrees);
}

// Leaves the bar empty; one must be read by record() before strains or stresses are asked for, as
// those calls use it unchecked.
PlaneStressRebarMaterial::PlaneStressRebarMaterial() : Recorded(0, classTag) {}

PlaneStressRebarMaterial::~PlaneStressRebarMaterial() = default;

void PlaneStressRebarMaterial::setAngle(double degrees) {
    angle = degrees;
    // The factor 4 * (pi / 2) / 360 turns degrees into radians: 45 becomes 0.7854, with sine and
    // cosine 0.7071.
    const double theta = angle * 4 * 1.5707963267948966 / 360;
    sine = std::sin(theta);
    cosine = std::cos(theta);
}

void PlaneStressRebarMaterial::Print(std::ostream& s, int flag) {
    s << "PlaneStressPlateRebar Material tag: " << getTag() << "\n";
    s << "using uniaxialmaterials : " << "\n";
    s << "angle = " << angle << "\n";
    if (bar) bar->Print(s, flag);
}

int PlaneStressRebarMaterial::setTrialStrain(const Vector& given) {
    strain = given;
    const double c = cosine, s = sine;
    double barStrain;
    // 0 and 90 are compared exactly and handled apart, because the computed cosine of 90 degrees
    // is a tiny nonzero number that would leak into the other components. The general case takes
    // engineering shear, hence c * s without a factor 2: at 45 degrees, strains (0.001, 0, 0.001)
    // give 0.0005 + 0.0005 = 0.001.
    if (angle == 0.0)
        barStrain = strain(0);
    else if (angle == 90.0)
        barStrain = strain(1);
    else
        barStrain = s * strain(1) * s + c * strain(0) * c + strain(2) * c * s;
    return bar->setTrialStrain(barStrain, 0.0);
}

const Vector& PlaneStressRebarMaterial::getStress() {
    const double sigma = bar->getStress();
    const double c = cosine, s = sine;
    stress.Zero();
    if (angle == 0.0) {
        stress(0) = sigma;
    } else if (angle == 90.0) {
        stress(1) = sigma;
    } else {
        // These are the weights of setTrialStrain(), so stress times strain in the plane equals
        // that in the bar. At 45 degrees a bar stress of 400 gives 200 in all three entries.
        stress(0) = sigma * c * c;
        stress(1) = sigma * s * s;
        stress(2) = sigma * c * s;
    }
    return stress;
}

const Matrix& PlaneStressRebarMaterial::projected(double Et) {
    tangent.Zero();
    if (angle == 0.0) {
        tangent(0, 0) = Et;
    } else if (angle == 90.0) {
        tangent(1, 1) = Et;
    } else {
        // The bar resists along its own direction alone, so the matrix has rank one. At 45 degrees
        // Et = 200 fills all nine entries with 200 * 0.5 * 0.5 = 50.
        const double T[3] = {cosine * cosine, sine * sine, cosine * sine};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) tangent(i, j) = Et * T[i] * T[j];
    }
    return tangent;
}

const Matrix& PlaneStressRebarMaterial::getTangent() { return projected(bar->getTangent()); }
// Answers in the same matrix as getTangent(), so a reference held from one call is overwritten by
// the other.
const Matrix& PlaneStressRebarMaterial::getInitialTangent() { return projected(bar->getInitialTangent()); }

int PlaneStressRebarMaterial::revertToStart() {
    strain.Zero();
    return bar->revertToStart();
}

NDMaterial* PlaneStressRebarMaterial::getCopy() { return new PlaneStressRebarMaterial(getTag(), *bar, angle); }

double PlaneStressRebarMaterial::getEnergyDensity_SE_Incr() { return SE = bar->getFiberEnergyDensity_SE_Incr(); }
double PlaneStressRebarMaterial::getEnergyDensity_PF_Incr() { return PF = bar->getFiberEnergyDensity_PF_Incr(); }
double PlaneStressRebarMaterial::getEnergyDensity_PD_Incr() { return PD = bar->getFiberEnergyDensity_PD_Incr(); }
double PlaneStressRebarMaterial::getEnergyDensity_IW_Incr() { return IW = bar->getFiberEnergyDensity_IW_Incr(); }

// ---------------------------------------------------------------- restart record

void PlaneStressRebarMaterial::record(RecordIO& r) {
    // The order of the calls below is the layout of the record, tags, then angle, then bar, and
    // must be the same in both directions.
    const bool out = r.sending();
    if (out && !bar) {
        r.refuse("PlaneStressRebarMaterial::sendSelf - the material has no rebar material\n");
        return;
    }
    int tag = getTag(), barClass = 0, barDbTag = 0;
    double degrees = angle;
    if (out) {
        ID tags(2);
        part_records::enterTags(r.channel(), *bar, tags, 0);
        barClass = tags(0);
        barDbTag = tags(1);
    }
    r.failingWith(out ? "PlaneStressRebarMaterial::sendSelf - failed to send idData\n"
                      : "PlaneStressRebarMaterial::receiveSelf() - failed to receive idData\n")
        .ints(tag, barClass, barDbTag);
    // The bar is made (or refused) before the angle is read.
    auto make = [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewUniaxialMaterial(classTag); };
    const char* notMade =
        "PlaneStressRebarMaterial::receiveSelf -- failed to create new UniaxialMaterial for rebar fiber\n";
    // Read into locals, so that a failed read leaves this material's tag, bar and angle as they
    // were.
    std::unique_ptr<UniaxialMaterial> read;
    r.makePart(read, barClass, make, notMade);
    // (sic: the reader has always said sendSelf here)
    r.failingWith(out ? "PlaneStressRebarMaterial::sendSelf - failed to send vecData\n"
                      : "PlaneStressRebarMaterial::sendSelf() - failed to receive vecData\n")
        .doubles(Wrap::no, degrees);
    r.failingWith(out ? "PlaneStressRebarMaterial::sendSelf - failed to send rebar material\n"
                      : "PlaneStressRebarMaterial::receiveSelf() - theMat failed to receiveSelf\n")
        .part(out ? bar : read, barClass, barDbTag, make, notMade);
    if (out || !r.ok()) return;
    setTag(tag);
    bar = std::move(read);
    // Goes through setAngle() because sine and cosine are not in the record.
    setAngle(degrees);
}

VESK_REGISTER(NDMaterial, PlaneStressRebarMaterial, 44);
