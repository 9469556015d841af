/*
 * Passes strains to a wrapped material while they stay within a band and answers for it once they
 * don't. One flag marks the current trial as failed, and commitState turns it into a lasting one.
 * The getters look at the trial flag, while trials, commits and reverts to the last commit stop
 * reaching the wrapped material after a committed failure.
 */
#include "materials/uniaxial/MinMaxMaterial.h"

#include <string>

#include "domain/ClassRegistry.h"

VESK_REGISTER(UniaxialMaterial, MinMaxMaterial, 16);

MinMaxMaterial::MinMaxMaterial(int tag, std::unique_ptr<UniaxialMaterial> wrapped, double minStrain,
                               double maxStrain)
    : Recorded(tag, classTag, std::move(wrapped)), minStrain(minStrain), maxStrain(maxStrain) {}

MinMaxMaterial::MinMaxMaterial() : Recorded(0, classTag, nullptr) {}

std::unique_ptr<MinMaxMaterial> MinMaxMaterial::create(int tag, UniaxialMaterial& material, double minStrain,
                                                       double maxStrain) {
    // The wrapper owns this copy, so later trials leave the caller's material alone.
    auto copy = copyOf(material, "MinMaxMaterial::MinMaxMaterial -- failed to get copy of material\n");
    if (!copy) return nullptr;
    return std::unique_ptr<MinMaxMaterial>(new MinMaxMaterial(tag, std::move(copy), minStrain, maxStrain));
}

// A strain that is not a number fails neither comparison and reaches the
// wrapped material.
int MinMaxMaterial::setTrialStrain(double strain, double strainRate) {
    if (failedCommitted) return 0;
    // With bounds -0.01 and 0.02, a strain of exactly 0.02 fails.
    if (strain >= maxStrain || strain <= minStrain) {
        failedTrial = true;
        return 0;
    }
    // A failure lasts only if committed: a later trial of the same step that is back inside the
    // band clears it.
    failedTrial = false;
    return wrapped->setTrialStrain(strain, strainRate);
}

double MinMaxMaterial::getStress() { return failedTrial ? 0.0 : wrapped->getStress(); }
double MinMaxMaterial::getTangent() {
    // The small stiffness replaces the wrapped tangent, which still belongs to an earlier trial.
    return failedTrial ? 1.0e-8 * wrapped->getInitialTangent() : wrapped->getTangent();
}
double MinMaxMaterial::getDampTangent() { return failedTrial ? 0.0 : wrapped->getDampTangent(); }

int MinMaxMaterial::commitState() {
    failedCommitted = failedTrial;
    // The wrapped material is not committed on a failed step, so it keeps its last good state.
    return failedCommitted ? 0 : wrapped->commitState();
}

int MinMaxMaterial::revertToLastCommit() { return failedCommitted ? 0 : wrapped->revertToLastCommit(); }

int MinMaxMaterial::revertToStart() {
    failedTrial = failedCommitted = false;
    return wrapped->revertToStart();
}

UniaxialMaterial* MinMaxMaterial::getCopy() {
    auto copy = create(getTag(), *wrapped, minStrain, maxStrain);
    if (!copy) return nullptr;
    // create() starts with both flags clear, so they are carried over here; release() then hands
    // ownership to the caller.
    copy->failedTrial = failedTrial;
    copy->failedCommitted = failedCommitted;
    return copy.release();
}

void MinMaxMaterial::Print(std::ostream& s, int) {
    s << "MinMaxMaterial tag: " << getTag() << "\n";
    s << "\tMaterial: " << wrapped->getTag() << "\n";
    s << "\tMin strain: " << minStrain << "\n";
    s << "\tMax strain: " << maxStrain << "\n";
}

// ---------------------------------------------------------------- restart record

// The wrapped material is read into a new copy, made (or refused) before the
// Vector is read; a record refused or cut short changes nothing.
void MinMaxMaterial::record(RecordIO& r) {
    const bool out = r.sending();
    int tag = getTag(), wrappedClass = 0, wrappedDb = 0;
    if (out) wrappedTags(r.channel(), wrappedClass, wrappedDb);
    r.failingWith(out ? "MinMaxMaterial::sendSelf() - failed to send the ID\n"
                      : "MinMaxMaterial::receiveSelf() - failed to get the ID\n")
        .ints(tag, wrappedClass, wrappedDb);
    std::unique_ptr<UniaxialMaterial> read;
    // Built after the ID is transferred, so that on a read the message names the class tag from
    // the record.
    const std::string notMade =
        "MinMaxMaterial::receiveSelf() - failed to create Material with classTag " + std::to_string(wrappedClass) + "\n";
    r.makePart(read, wrappedClass, made, notMade.c_str());
    // Locals take the values read, and the members change only after the last check. The flag
    // travels as a double, 1 or 0.
    double lower = minStrain, upper = maxStrain, failed = failedCommitted ? 1.0 : 0.0;
    r.failingWith(out ? "MinMaxMaterial::sendSelf() - failed to send the Vector\n"
                      : "MinMaxMaterial::receiveSelf() - failed to get the Vector\n")
        .doubles(Wrap::no, lower, upper, failed);
    r.failingWith(out ? "MinMaxMaterial::sendSelf() - failed to send the Material\n"
                      : "MinMaxMaterial::receiveSelf() - failed to get the Material\n")
        .part(out ? wrapped : read, wrappedClass, wrappedDb, made, notMade.c_str());
    if (out || !r.ok()) return;
    setTag(tag);
    wrapped = std::move(read);
    minStrain = lower;
    maxStrain = upper;
    // Only the committed flag is stored, so the trial flag restarts equal to it.
    failedTrial = failedCommitted = failed == 1.0;
}
