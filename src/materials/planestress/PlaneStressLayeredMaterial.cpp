/*
 * Makes a stack of plane-stress layers answer as one material. A trial strain is stored here and
 * passed to all layers through the through-thickness container, which then sums their stresses and
 * tangents weighted by thickness. The thickness list and the container are filled together, so
 * index i means the same layer in both, and h is the running total. Commit, revert and reset are
 * handed to the layers, while the strain kept here has to be brought back in step after a revert.
 */
#include "materials/planestress/PlaneStressLayeredMaterial.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "domain/ClassRegistry.h"

// The layered material has no restart record, so the broker makes none.
VESK_REGISTER_TAG(NDMaterial, PlaneStressLayeredMaterial, 43);

PlaneStressLayeredMaterial::PlaneStressLayeredMaterial(int tag, int n, const double* thicknesses,
                                                       NDMaterial* const* materials)
    : PlaneStressMaterial(tag, classTag) {
    // A negative n would turn into a huge unsigned size; as 0 it gives an empty stack, since the
    // loop does not run either.
    thickness.reserve(std::max(n, 0));
    for (int i = 0; i < n; ++i) {
        NDMaterial* copy = materials[i]->getCopy("PlaneStress2D");
        if (copy == nullptr) {
            std::cerr << "PlaneStressLayeredMaterial::ERROR: Could Not return a PlateFiber Material: "
                      << materials[i]->getTag() << "\n";
            std::exit(-1);
        }
        h += thicknesses[i];
        thickness.push_back(thicknesses[i]);
        layers.add(0.0, thicknesses[i], copy);
    }
}

PlaneStressLayeredMaterial::PlaneStressLayeredMaterial() : PlaneStressMaterial(0, classTag) {}

void PlaneStressLayeredMaterial::Print(std::ostream& s, int flag) {
    s << "PlaneStressLayered Section tag: " << getTag() << "\n";
    s << "Total thickness h = " << h << "\n";
    for (int i = 0; i < layers.size(); ++i) {
        s << "Layer " << i + 1 << ", thickness h = " << thickness[i] << "\n";
        layers.material(i)->Print(s, flag);
        s << "\n";
    }
}

int PlaneStressLayeredMaterial::setTrialStrain(const Vector& given) {
    // Kept so that a later increment has a strain to add to.
    strain = given;
    return layers.setTrialStrain(strain);
}

int PlaneStressLayeredMaterial::setTrialStrain(const Vector& given, const Vector&) { return setTrialStrain(given); }

int PlaneStressLayeredMaterial::setTrialStrainIncr(const Vector& increment) {
    // The increment goes on top of the last trial strain, not the committed one: two calls with
    // 0.001 from zero give 0.002.
    strain += increment;
    return layers.setTrialStrain(strain);
}

int PlaneStressLayeredMaterial::setTrialStrainIncr(const Vector& increment, const Vector&) {
    return setTrialStrainIncr(increment);
}

// The sums go through buffers of the call and then into the stack's own
// storage, so that a layer answering in storage it shares with the stack
// cannot overwrite a sum half made.
const Matrix& PlaneStressLayeredMaterial::tangentSum(bool initial) {
    double sum[9] = {};
    Matrix k(sum, 3, 3);
    layers.addMembraneTangent(k, initial);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) tangentAnswer(i, j) = k(i, j);
    return tangentAnswer;
}

const Matrix& PlaneStressLayeredMaterial::getTangent() { return tangentSum(false); }
const Matrix& PlaneStressLayeredMaterial::getInitialTangent() { return tangentSum(true); }

const Vector& PlaneStressLayeredMaterial::getStress() {
    // s is a view of sum, so what the layers add is read back from sum. Layers of thickness 2 and
    // 3 with stresses 10 and 20 give 2 * 10 + 3 * 20 = 80, not divided by h.
    double sum[3] = {};
    Vector s(sum, 3);
    layers.addMembraneStress(s);
    for (int i = 0; i < 3; ++i) stressAnswer(i) = sum[i];
    return stressAnswer;
}

const Vector& PlaneStressLayeredMaterial::getPlasticStrain() {
    static const Vector zero(3);
    return zero;
}

// The stack's strain becomes the first layer's again.
int PlaneStressLayeredMaterial::revertToLastCommit() {
    const int result = layers.revert();
    // Read after the layers have reverted, or it would be the trial strain. The layers share one
    // strain, so the first speaks for all; an empty stack keeps the strain it had.
    if (layers.size() > 0) strain = layers.material(0)->getStrain();
    return result;
}

int PlaneStressLayeredMaterial::revertToStart() {
    strain.Zero();
    return layers.revertToStart();
}

// The pointers are borrowed for the call: the constructor copies each layer again. The new stack's
// own strain and energy values start at zero, and the caller receives a raw pointer from new.
NDMaterial* PlaneStressLayeredMaterial::getCopy() {
    std::vector<NDMaterial*> current(layers.size());
    for (int i = 0; i < layers.size(); ++i) current[i] = layers.material(i);
    return new PlaneStressLayeredMaterial(getTag(), layers.size(), thickness.data(), current.data());
}

NDMaterial* PlaneStressLayeredMaterial::getCopy(const char* kind) {
    if (isPlaneStressKind(kind)) return getCopy();
    // A null kind is printed as empty text, since streaming a null char pointer is undefined.
    std::cerr << "PlaneStressLayeredMaterial::getCopy() - type: " << (kind != nullptr ? kind : "") << " not known\n";
    return nullptr;
}

const Vector& PlaneStressLayeredMaterial::getDamageIndices() {
    Vector& indices = damageAnswer;
    // Gathered locally first for the same reason as in tangentSum(). Absent layers leave zeros:
    // with two layers, entries 4 and 5 stay 0.
    double found[6] = {};
    for (int i = 0; i < std::min(layers.size(), 3); ++i) {
        found[2 * i] = layers.material(i)->getDamageIndices()(0);
        found[2 * i + 1] = layers.material(i)->getDamageIndices()(1);
    }
    for (int i = 0; i < 6; ++i) indices(i) = found[i];
    return indices;
}

// sum t_i e_i / h; 0 for a stack without thickness.
template <class Increment>
double PlaneStressLayeredMaterial::average(double& kept, Increment increment) {
    // Thicknesses 1 and 3 with increments 4 and 8 give (4 + 24) / 4 = 7. The result is also stored
    // in the member passed as kept.
    double sum = 0.0;
    for (int i = 0; i < layers.size(); ++i) sum += thickness[i] * increment(*layers.material(i));
    kept = h != 0.0 ? sum / h : 0.0;
    return kept;
}

double PlaneStressLayeredMaterial::getEnergyDensity_SE_Incr() {
    return average(SE, [](NDMaterial& m) { return m.getEnergyDensity_SE_Incr(); });
}
double PlaneStressLayeredMaterial::getEnergyDensity_PF_Incr() {
    return average(PF, [](NDMaterial& m) { return m.getEnergyDensity_PF_Incr(); });
}
double PlaneStressLayeredMaterial::getEnergyDensity_PD_Incr() {
    return average(PD, [](NDMaterial& m) { return m.getEnergyDensity_PD_Incr(); });
}
double PlaneStressLayeredMaterial::getEnergyDensity_IW_Incr() {
    return average(IW, [](NDMaterial& m) { return m.getEnergyDensity_IW_Incr(); });
}

int PlaneStressLayeredMaterial::sendSelf(int, Channel&) {
    std::cerr << "PlaneStressLayeredMaterial::sendSelf() - not implemented\n";
    return -1;
}

int PlaneStressLayeredMaterial::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    std::cerr << "PlaneStressLayeredMaterial::receiveSelf() - not implemented\n";
    return -1;
}
