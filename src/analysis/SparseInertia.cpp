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

namespace {

// Whether the wrapper's inertia and damping forces may come from the
// assembled matrices (see the class).
bool coverable(AnalysisModel& model, FE_Element& fe) {
    Element* element = fe.getElement();
    if (typeid(fe) != typeid(FE_Element) || element == nullptr || !element->inertiaIsMatrixProduct() ||
        !element->dampingIsConstant())
        return false;
    const ID& equations = fe.getID();
    for (int i = 0; i < equations.size(); ++i)
        if (equations(i) < 0) return false;
    const ID& groups = fe.getDOFtags();
    for (int i = 0; i < groups.size(); ++i) {
        DOF_Group* group = model.getDOF_GroupPtr(groups(i));
        if (group == nullptr || typeid(*group) != typeid(DOF_Group) || group->getNode() == nullptr) return false;
    }
    return true;
}

}  // namespace

bool SparseInertia::prepare(AnalysisModel& model, LinearSOE& soe) {
    const auto* sparse = dynamic_cast<const UmfpackGenLinSOE*>(&soe);
    if (sparse == nullptr || sparse->getPattern().size() <= 0) return false;
    covered.clear();
    bool any = false;
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) {
        covered.push_back(coverable(model, *fe) ? 1 : 0);
        any = any || covered.back() != 0;
    }
    if (!any) return false;
    const SparsePattern& p = sparse->getPattern();
    if (&p != pattern || p.stamp() != patternStamp || covered != coveredBefore) {
        assemble(model, p);
        coveredBefore = covered;
    }
    return true;
}

void SparseInertia::assemble(AnalysisModel& model, const SparsePattern& p) {
    pattern = &p;
    patternStamp = p.stamp();
    const std::size_t entries = static_cast<std::size_t>(p.nonzeros());
    mass.assign(entries, 0.0);
    damping.clear();
    std::size_t i = 0;
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) {
        if (!covered[i++]) continue;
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

void SparseInertia::subtractFrom(AnalysisModel& model, LinearSOE& soe) {
    const int n = static_cast<int>(forces.size());
    // The free DOFs' trial motion; the covered elements have no other DOFs.
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        if (typeid(*group) != typeid(DOF_Group) || group->getNode() == nullptr) continue;
        Node& node = *group->getNode();
        const ID& id = group->getID();
        const Vector& a = node.getTrialAccel();
        const Vector& v = node.getTrialVel();
        for (int j = 0; j < id.size() && j < a.size() && j < v.size(); ++j) {
            const int e = id(j);
            if (e < 0 || e >= n) continue;
            accel[static_cast<std::size_t>(e)] = a(j);
            vel[static_cast<std::size_t>(e)] = v(j);
        }
    }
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
    patternStamp = 0;
    for (std::vector<double>* v : {&mass, &damping, &accel, &vel, &forces, &dampingForces}) std::vector<double>().swap(*v);
    covered.clear();
    coveredBefore.clear();
    everyEquation = ID();
}
