/*
 * Replaces per-element inertia and damping forces with sparse products over equation-numbered
 * vectors. An elements pass first grades each wrapper, and the global matrices are built only when
 * the grades or the sparsity pattern differ from those of the last build. Each later residual
 * gathers the nodes' trial motion, multiplies it through the stored matrices and takes the sum off
 * the right-hand side in one call. The vector of grades is matched to wrappers by position alone,
 * so the model must iterate them in the same order throughout. Subtraction relies on a preceding
 * successful preparation.
 */
#include "analysis/SparseInertia.h"

#include <algorithm>
#include <typeinfo>

#include "analysis/AnalysisModel.h"
#include "analysis/AssemblyWork.h"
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

// One nonzero entry is enough. An element whose damping matrix is all zeros adds nothing to the
// damping storage, which stays unallocated if every covered element is like that.
bool damped(const Matrix& c) {
    const double* v = c.getData();
    for (int k = 0, n = c.rowCount() * c.columnCount(); k < n; ++k)
        if (v[k] != 0.0) return true;
    return false;
}

}  // namespace

namespace {

// What the assembled matrices may cover of the wrapper's forces (see the
// class).
SparseInertia::Cover coverable(AnalysisModel& model, FE_Element& fe) {
    Element* element = fe.getElement();
    // The exact type comparison turns away subclasses too, since they may form their forces
    // differently from the plain wrapper.
    if (typeid(fe) != typeid(FE_Element) || element == nullptr || !element->inertiaIsMatrixProduct() ||
        !element->dampingIsConstant())
        return SparseInertia::None;
    const ID& equations = fe.getID();
    // A negative number marks a DOF without an equation. Refusing it here lets the assembly index
    // vectors by equation without checking the sign again.
    for (int i = 0; i < equations.size(); ++i)
        if (equations(i) < 0) return SparseInertia::None;
    const ID& groups = fe.getDOFtags();
    for (int i = 0; i < groups.size(); ++i) {
        DOF_Group* group = model.getDOF_GroupPtr(groups(i));
        if (group == nullptr || typeid(*group) != typeid(DOF_Group) || group->getNode() == nullptr)
            return SparseInertia::None;
    }
    return element->resistingForceIsStiffnessProduct() ? SparseInertia::InertiaAndStiffness : SparseInertia::Inertia;
}

}  // namespace

// The grades are rebuilt on every call, even when the matrices are kept, so covers() answers for
// the current wrappers.
bool SparseInertia::prepare(AnalysisModel& model, LinearSOE& soe) {
    const auto* sparse = dynamic_cast<const UmfpackGenLinSOE*>(&soe);
    if (sparse == nullptr || sparse->getPattern().size() <= 0) return false;
    covered.clear();
    bool any = false;
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) {
        covered.push_back(coverable(model, *fe));
        any = any || covered.back() != None;
    }
    if (!any) return false;
    const SparsePattern& p = sparse->getPattern();
    // The stamp is compared as well as the address, because a pattern rebuilt in place keeps its
    // address. A wrapper whose grade changes from Inertia to None also triggers assembly, as its
    // mass must leave the sums.
    if (&p != pattern || p.stamp() != patternStamp || covered != coveredBefore) {
        assemble(model, p);
        coveredBefore = covered;
    }
    return true;
}

void SparseInertia::assemble(AnalysisModel& model, const SparsePattern& p) {
    pattern = &p;
    patternStamp = p.stamp();
    const std::size_t entries = static_cast<std::size_t>(p.valueCount());
    const std::size_t n = static_cast<std::size_t>(p.size());
    // Both first on the pattern, then their nonzero entries alone.
    std::vector<double> fullMass(entries, 0.0), fullDamping;
    stiffness.clear();
    initialForces.clear();
    std::size_t i = 0;
    AssemblyWork& work = model.getAssemblyWork();
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) {
        const char cover = covered[i++];
        // The counter has already advanced when a wrapper is skipped, which keeps the grades
        // aligned with the iterator.
        if (cover == None) continue;
        Element& element = *fe->getElement();
        const ID& id = fe->getID();
        // Each matrix and force is formed into the work's storage and taken
        // before the next is formed.
        const int size = element.getNumDOF();
        Matrix& formed = work.formed(size);
        element.formMass(formed, work.element());
        p.add(fullMass.data(), formed, id, 1.0);
        if (cover == InertiaAndStiffness) {
            // Allocated at the first wrapper covered for stiffness. From then on, a non-empty
            // vector is the flag that the stiffness product is in use.
            if (stiffness.empty()) {
                stiffness.assign(entries, 0.0);
                initialForces.assign(n, 0.0);
            }
            element.formTangent(formed, work.element());
            p.add(stiffness.data(), formed, id, 1.0);
            // The element's own forces at this trial state, less its loads;
            // K u is taken off below, once for all.
            Vector& force = work.formedForce(size);
            element.formResistingForce(force, work.element());
            const Vector& loads = element.getAppliedLoads();
            // The resisting force is K u + f0 - q, so adding the loads back leaves K u + f0. With
            // K u = 10, f0 = 2 and q = 3, the force is 9 and 12 is stored; taking off K u after
            // the loop leaves 2.
            for (int j = 0; j < id.size() && j < force.size(); ++j)
                initialForces[static_cast<std::size_t>(id(j))] += force(j) + (j < loads.size() ? loads(j) : 0.0);
        }
        element.formDamping(formed, work.element());
        const Matrix& c = formed;
        if (!damped(c)) continue;
        if (fullDamping.empty()) fullDamping.assign(entries, 0.0);
        p.add(fullDamping.data(), c, id, 1.0);
    }
    mass.take(p, fullMass.data());
    damping.take(p, fullDamping.empty() ? nullptr : fullDamping.data());
    // These must be sized before gather, which reads the equation count from forces and writes
    // into the others by index.
    disp.assign(stiffness.empty() ? 0 : n, 0.0);
    accel.assign(n, 0.0);
    vel.assign(n, 0.0);
    forces.assign(n, 0.0);
    if (!stiffness.empty()) {
        // f0 = f - K u at the trial state the forces were read at.
        gather(model, true);
        p.multiply(stiffness.data(), disp.data(), forces.data());
        for (std::size_t e = 0; e < n; ++e) initialForces[e] -= forces[e];
    }
}

void SparseInertia::gather(AnalysisModel& model, bool displacements) {
    const int n = static_cast<int>(forces.size());
    // The free DOFs' trial motion; the covered elements have no other DOFs.
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        if (typeid(*group) != typeid(DOF_Group) || group->getNode() == nullptr) continue;
        Node& node = *group->getNode();
        const ID& id = group->getID();
        const Vector& a = node.getTrialAccel();
        const Vector& v = node.getTrialVel();
        // An equation that tied DOFs share takes its carrier's motion.
        for (int j = 0; j < id.size() && j < a.size() && j < v.size(); ++j) {
            const int e = id(j);
            // Tied DOFs share an equation number, so without this test the last group visited
            // would overwrite the carrier's value.
            if (e < 0 || e >= n || group->isTied(j)) continue;
            accel[static_cast<std::size_t>(e)] = a(j);
            vel[static_cast<std::size_t>(e)] = v(j);
        }
        if (!displacements) continue;
        const Vector& u = node.getTrialDisp();
        for (int j = 0; j < id.size() && j < u.size(); ++j) {
            const int e = id(j);
            if (e >= 0 && e < n && !group->isTied(j)) disp[static_cast<std::size_t>(e)] = u(j);
        }
    }
}

// Uses the pattern and matrices of the last prepare, so it may be called only after that returned
// true and before release.
void SparseInertia::subtractFrom(AnalysisModel& model, LinearSOE& soe) {
    const int n = static_cast<int>(forces.size());
    const bool withStiffness = !stiffness.empty();
    gather(model, withStiffness);
    if (withStiffness)
        pattern->multiply(stiffness.data(), disp.data(), forces.data());
    else
        std::fill(forces.begin(), forces.end(), 0.0);
    // Both products add to what forces already holds, which is why it is set to K u or to zero
    // first.
    mass.addProduct(accel.data(), forces.data());
    damping.addProduct(vel.data(), forces.data());
    if (withStiffness)
        for (int e = 0; e < n; ++e) forces[static_cast<std::size_t>(e)] += initialForces[static_cast<std::size_t>(e)];
    // The identity list of equations 0 to n - 1 is kept between calls and rebuilt only when the
    // system's size changes.
    if (everyEquation.size() != n) {
        everyEquation = ID(n);
        for (int e = 0; e < n; ++e) everyEquation(e) = e;
    }
    soe.addB(Vector(forces.data(), n), everyEquation, -1.0);
}

// Clearing the pattern pointer makes the next prepare that finds a covered wrapper assemble again,
// since no real pattern has a null address. The vectors are swapped with empty ones because
// clear() would keep their memory.
void SparseInertia::release() {
    pattern = nullptr;
    patternStamp = 0;
    mass = NonzeroRows();
    damping = NonzeroRows();
    for (std::vector<double>* v : {&stiffness, &initialForces, &disp, &accel, &vel, &forces}) std::vector<double>().swap(*v);
    covered.clear();
    coveredBefore.clear();
    everyEquation = ID();
}
