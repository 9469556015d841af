#include "analysis/SparseInertia.h"

#include <typeinfo>

#include "analysis/AnalysisModel.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "numerics/ID.h"
#include "numerics/LinearSOE.h"
#include "numerics/Matrix.h"
#include "numerics/SparsePattern.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/Vector.h"

namespace {

bool damped(const Matrix& c) {
    const double* v = c.getData();
    for (int k = 0, n = c.rowCount() * c.columnCount(); k < n; ++k)
        if (v[k] != 0.0) return true;
    return false;
}

}  // namespace

bool SparseInertia::prepare(AnalysisModel& model, LinearSOE& soe) {
    const auto* sparse = dynamic_cast<const UmfpackGenLinSOE*>(&soe);
    if (sparse == nullptr || sparse->getPattern().size() <= 0) return false;
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) {
        Element* element = fe->getElement();
        if (typeid(*fe) != typeid(FE_Element) || element == nullptr || !element->tangentIsConstant() ||
            !element->inertiaIsMatrixProduct())
            return false;
    }
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups())
        if (typeid(*group) != typeid(DOF_Group) || group->getNode() == nullptr) return false;
    const SparsePattern& p = sparse->getPattern();
    if (&p != pattern || p.stamp() != patternStamp || soe.getMatrixStamp() != matrixStamp) {
        assemble(model, p);
        matrixStamp = soe.getMatrixStamp();
    }
    return true;
}

void SparseInertia::assemble(AnalysisModel& model, const SparsePattern& p) {
    pattern = &p;
    patternStamp = p.stamp();
    const std::size_t entries = static_cast<std::size_t>(p.nonzeros());
    mass.assign(entries, 0.0);
    damping.clear();
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) {
        Element& element = *fe->getElement();
        p.add(mass.data(), element.getMass(), fe->getID(), 1.0);
        const Matrix& c = element.getDamp();
        if (!damped(c)) continue;
        if (damping.empty()) damping.assign(entries, 0.0);
        p.add(damping.data(), c, fe->getID(), 1.0);
    }
    const std::size_t n = static_cast<std::size_t>(p.size());
    accel.assign(n, 0.0);
    vel.assign(n, 0.0);
    forces.assign(n, 0.0);
    dampingForces.assign(damping.empty() ? 0 : n, 0.0);
}

bool SparseInertia::gather(AnalysisModel& model) {
    const int n = static_cast<int>(accel.size());
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        Node& node = *group->getNode();
        const ID& id = group->getID();
        const Vector& a = node.getTrialAccel();
        const Vector& v = node.getTrialVel();
        for (int j = 0; j < id.size(); ++j) {
            const int e = id(j);
            const double aj = j < a.size() ? a(j) : 0.0;
            const double vj = j < v.size() ? v(j) : 0.0;
            if (e >= 0 && e < n) {
                accel[static_cast<std::size_t>(e)] = aj;
                vel[static_cast<std::size_t>(e)] = vj;
            } else if (aj != 0.0 || vj != 0.0) {
                return false;
            }
        }
    }
    return true;
}

void SparseInertia::subtractFrom(LinearSOE& soe) {
    const int n = static_cast<int>(forces.size());
    pattern->multiply(mass.data(), accel.data(), forces.data());
    if (!damping.empty()) {
        pattern->multiply(damping.data(), vel.data(), dampingForces.data());
        for (int e = 0; e < n; ++e) forces[static_cast<std::size_t>(e)] += dampingForces[static_cast<std::size_t>(e)];
    }
    if (everyEquation.size() != n) {
        everyEquation = ID(n);
        for (int e = 0; e < n; ++e) everyEquation(e) = e;
    }
    soe.addB(Vector(forces.data(), n), everyEquation, -1.0);
}

void SparseInertia::release() {
    pattern = nullptr;
    patternStamp = matrixStamp = 0;
    for (std::vector<double>* v : {&mass, &damping, &accel, &vel, &forces, &dampingForces}) std::vector<double>().swap(*v);
    everyEquation = ID();
}
