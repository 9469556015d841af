#include "analysis/TransientIntegrators.h"

#include "analysis/ElementLoops.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "analysis/AnalysisModel.h"
#include "analysis/DOF_Group.h"
#include "analysis/FE_Element.h"
#include "analysis/ForceScales.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "numerics/LinearSOE.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/SparsePattern.h"

VESK_REGISTER(TransientIntegrator, Newmark, 2);
VESK_REGISTER(TransientIntegrator, HHT, 3);
VESK_REGISTER(TransientIntegrator, HHT_alpha_method, 10);
VESK_REGISTER(TransientIntegrator, TRBDF2, 19);

// ---- common ------------------------------------------------------------------

int DirectIntegrator::domainChanged() {
    const int n = getLinearSOEptr()->getX().size();

    if (!sizedOnce || lastDisp.size() != n) {
        Vector* common[] = {&lastDisp, &lastVel, &lastAccel, &trialDisp, &trialVel, &trialAccel};
        for (Vector* v : common) *v = Vector(n);
        for (int i = 0; Vector* v = extraVectors(i); ++i) *v = Vector(n);
        sizedOnce = true;
    }

    // The trial response starts from the committed response of the nodes.
    takeCommittedResponse();
    return 0;
}

void DirectIntegrator::takeCommittedResponse() {
    const int n = trialDisp.size();
    DOF_GrpIter& groups = getAnalysisModelPtr()->getDOFs();
    DOF_Group* group;
    while ((group = groups()) != nullptr) {
        const ID& id = group->getID();
        const Vector& disp = group->getCommittedDisp();
        const Vector& vel = group->getCommittedVel();
        const Vector& accel = group->getCommittedAccel();
        for (int i = 0; i < id.size(); ++i) {
            const int e = id(i);
            if (e < 0 || e >= n) continue;
            trialDisp(e) = disp(i);
            trialVel(e) = vel(i);
            trialAccel(e) = accel(i);
        }
    }
}

namespace {

// Adds the diagonal of m (rows by id) into diagonal.
void addDiagonal(const Matrix& m, const ID& id, Vector& diagonal) {
    for (int i = 0; i < id.size(); ++i)
        if (id(i) >= 0 && id(i) < diagonal.size()) diagonal(id(i)) += m(i, i);
}

// Adds v into sum and its magnitudes into size (when given), by id.
void addParts(const Vector& v, const ID& id, Vector& sum, Vector* size) {
    for (int i = 0; i < id.size(); ++i) {
        const int e = id(i);
        if (e < 0 || e >= sum.size()) continue;
        sum(e) += v(i);
        if (size != nullptr) (*size)(e) += std::fabs(v(i));
    }
}

}  // namespace

void DirectIntegrator::massDiagonal(Vector& mass) {
    AnalysisModel& model = *getAnalysisModelPtr();
    AssemblyWork& work = model.getAssemblyWork();
    mass = Vector(model.getNumEqn());
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) {
        fe->zeroTangent(work);
        fe->addMtoTang(1.0, work);
        addDiagonal(fe->getTangent(nullptr, work), fe->getID(), mass);
    }
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        group->zeroTangent(work);
        group->addMtoTang(1.0, work);
        addDiagonal(group->getTangent(nullptr, work), group->getID(), mass);
    }
}

void DirectIntegrator::assembleMassSystem(const Vector& mass) {
    AnalysisModel& model = *getAnalysisModelPtr();
    LinearSOE& soe = *getLinearSOEptr();
    AssemblyWork& work = model.getAssemblyWork();
    soe.zeroA();
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) {
        fe->zeroTangent(work);
        fe->addMtoTang(1.0, work);
        soe.addA(fe->getTangent(nullptr, work), fe->getID(), 1.0);
    }
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        group->zeroTangent(work);
        group->addMtoTang(1.0, work);
        soe.addA(group->getTangent(nullptr, work), group->getID(), 1.0);
    }
    // An equation without mass has 1 on its diagonal, and its right-hand
    // side is made 0: its unknown stays 0.
    Matrix one(1, 1);
    one(0, 0) = 1.0;
    ID equation(1);
    for (int i = 0; i < mass.size(); ++i)
        if (!(mass(i) > 0.0)) {
            equation(0) = i;
            soe.addA(one, equation, 1.0);
        }
}

template <class Form>
int DirectIntegrator::withFirstStepFactors(double dT, Form form) {
    const double kept[] = {c1, c2, c3};
    double k = 0.0, c = 0.0, m = 0.0;
    if (!nextStepFactors(dT, k, c, m) || !(m > 0.0)) return -1;
    c1 = k;
    c2 = c;
    c3 = m;
    const int result = form(m);
    c1 = kept[0];
    c2 = kept[1];
    c3 = kept[2];
    return result;
}

int DirectIntegrator::startThroughTangent(const Vector& residual, double dT, Vector& accel) {
    LinearSOE& soe = *getLinearSOEptr();
    // The first step's tangent, c1 w K + c2 w C + c3 M, divided by c3.
    return withFirstStepFactors(dT, [&](double m) {
        if (formTangent(0) < 0) return -1;
        soe.setB(residual);
        if (soe.solve() < 0) return -1;
        accel.addVector(1.0, soe.getX(), m);
        return 0;
    });
}

template <class Want, class Act>
void DirectIntegrator::eachStiffness(Want want, Act act) {
    AnalysisModel& model = *getAnalysisModelPtr();
    AssemblyWork& work = model.getAssemblyWork();
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) {
        if (!want(fe->getID())) continue;
        fe->zeroTangent(work);
        fe->addKtToTang(1.0, work);
        act(fe->getTangent(nullptr, work), fe->getID());
    }
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        if (!want(group->getID())) continue;
        group->zeroTangent(work);
        group->addKToTang(1.0, work);
        act(group->getTangent(nullptr, work), group->getID());
    }
}

void DirectIntegrator::findStartParts(const Vector& mass, StartParts& parts) {
    AnalysisModel& model = *getAnalysisModelPtr();
    AssemblyWork& work = model.getAssemblyWork();
    const int n = mass.size();
    // Damping in an equation's row; then, where that leaves an equation
    // without mass undamped, its own stiffness.
    std::vector<char> damped(n, 0);
    auto lookAtDamping = [&](const Matrix& damping, const ID& id) {
        for (int i = 0; i < id.size(); ++i) {
            const int e = id(i);
            if (e < 0 || e >= n || damped[e]) continue;
            for (int j = 0; j < damping.columnCount() && !damped[e]; ++j)
                if (damping(i, j) != 0.0) damped[e] = 1;
        }
    };
    // (getFEs and getDOFs start their walks again.)
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) {
        fe->zeroTangent(work);
        fe->addCtoTang(1.0, work);
        lookAtDamping(fe->getTangent(nullptr, work), fe->getID());
    }
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        group->zeroTangent(work);
        group->addCtoTang(1.0, work);
        lookAtDamping(group->getTangent(nullptr, work), group->getID());
    }
    auto candidate = [&](int e) { return e >= 0 && e < n && !(mass(e) > 0.0) && !damped[e]; };
    auto hasCandidate = [&](const ID& id) {
        for (int i = 0; i < id.size(); ++i)
            if (candidate(id(i))) return true;
        return false;
    };
    // The stiffness of such an equation: its diagonal, and whether its row
    // is its column (an elastic balance; the pressure of a fluid, which the
    // displacements load through a coupling of one way, is not).
    Vector stiffness(n);
    std::vector<char> oneWay(n, 0);
    auto addDiagonalOf = [&](const Matrix& k, const ID& id) {
        double largest = 0.0;
        for (int i = 0; i < id.size(); ++i)
            for (int j = 0; j < id.size(); ++j) largest = std::max(largest, std::fabs(k(i, j)));
        for (int i = 0; i < id.size(); ++i) {
            if (!candidate(id(i))) continue;
            stiffness(id(i)) += k(i, i);
            for (int j = 0; j < id.size(); ++j) {
                const double a = k(i, j), b = k(j, i);
                if (std::fabs(a - b) > 1e-9 * (std::fabs(a) + std::fabs(b)) + 1e-12 * largest) oneWay[id(i)] = 1;
            }
        }
    };
    eachStiffness(hasCandidate, addDiagonalOf);
    // Tied of their own: without mass, and damped, or without an elastic
    // stiffness of their own that holds them.
    std::vector<char> ownTied(n, 0);
    for (int e = 0; e < n; ++e)
        ownTied[e] = !(mass(e) > 0.0) && (damped[e] || oneWay[e] || !(stiffness(e) > 0.0));
    parts.role.assign(n, held);
    for (int e = 0; e < n; ++e)
        if (mass(e) > 0.0)
            parts.role[e] = massed;
        else if (ownTied[e])
            parts.role[e] = tied;
    auto hasTied = [&](const ID& id) {
        for (int i = 0; i < id.size(); ++i)
            if (id(i) >= 0 && id(i) < n && ownTied[id(i)]) return true;
        return false;
    };
    auto tieAll = [&](const ID& id) {
        for (int i = 0; i < id.size(); ++i)
            if (id(i) >= 0 && id(i) < n && parts.role[id(i)] == held) parts.role[id(i)] = tied;
    };
    parts.tiedElement.clear();
    model.getFEs();
    while (FE_Element* fe = elements()) {
        parts.tiedElement.push_back(hasTied(fe->getID()));
        if (parts.tiedElement.back()) tieAll(fe->getID());
    }
    parts.tiedGroup.clear();
    model.getDOFs();
    while (DOF_Group* group = groups()) {
        parts.tiedGroup.push_back(hasTied(group->getID()));
        if (parts.tiedGroup.back()) tieAll(group->getID());
    }
    parts.anyTied = parts.anyHeld = false;
    for (int e = 0; e < n; ++e) {
        parts.anyTied = parts.anyTied || parts.role[e] == tied;
        parts.anyHeld = parts.anyHeld || parts.role[e] == held;
    }
}

template <class Act>
void DirectIntegrator::eachHeldStiffness(const StartParts& parts, Act act) {
    const int n = static_cast<int>(parts.role.size());
    eachStiffness(
        [&](const ID& id) {
            for (int i = 0; i < id.size(); ++i)
                if (id(i) >= 0 && id(i) < n && parts.role[id(i)] == held) return true;
            return false;
        },
        act);
}

// The stiffness between the held equations, on a pattern of its own: the
// held DOFs are a small part of most models (the rotations of beams among
// bricks, a few nodes between springs), so their system is factorised apart
// from the model's.
struct DirectIntegrator::HeldStiffness {
    std::vector<int> place;     // by equation: its place among the held, or -1
    std::vector<int> equation;  // by place
    SparsePattern pattern;
    PatternValues values;
    SparseFactorisation factors;
    bool current = false;  // factorised at the state as it stands
    ID local;              // an element's places (scratch)

    const ID& placesOf(const ID& id) {
        if (local.size() != id.size()) local = ID(id.size());
        for (int i = 0; i < id.size(); ++i)
            local(i) = id(i) >= 0 && id(i) < static_cast<int>(place.size()) ? place[id(i)] : -1;
        return local;
    }
};

void DirectIntegrator::layOutHeld(const StartParts& parts, HeldStiffness& h) {
    AnalysisModel& model = *getAnalysisModelPtr();
    const int n = static_cast<int>(parts.role.size());
    h.place.assign(n, -1);
    h.equation.clear();
    for (int e = 0; e < n; ++e)
        if (parts.role[e] == held) {
            h.place[e] = static_cast<int>(h.equation.size());
            h.equation.push_back(e);
        }
    const int count = static_cast<int>(h.equation.size());
    // The pairs of held equations that an element or node couples, each row
    // with its diagonal.
    std::vector<std::vector<int>> rows(count);
    for (int r = 0; r < count; ++r) rows[r].push_back(r);
    auto couple = [&](const ID& id) {
        const ID& local = h.placesOf(id);
        for (int i = 0; i < local.size(); ++i)
            for (int j = 0; j < local.size(); ++j)
                if (local(i) >= 0 && local(j) >= 0) rows[local(i)].push_back(local(j));
    };
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) couple(fe->getID());
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) couple(group->getID());
    std::vector<long> start(static_cast<std::size_t>(count) + 1, 0), columns;
    for (int r = 0; r < count; ++r) {
        std::sort(rows[r].begin(), rows[r].end());
        rows[r].erase(std::unique(rows[r].begin(), rows[r].end()), rows[r].end());
        columns.insert(columns.end(), rows[r].begin(), rows[r].end());
        start[static_cast<std::size_t>(r) + 1] = static_cast<long>(columns.size());
    }
    h.pattern.build(count, start.data(), columns.data(), SparsePattern::Order::Factor);
    h.factors.setQuiet(true);
    h.factors.setPattern(&h.pattern);
    h.current = false;
}

int DirectIntegrator::factorHeld(const StartParts& parts, HeldStiffness& h) {
    if (h.current) return 0;
    h.values.values.assign(static_cast<std::size_t>(h.pattern.valueCount()), 0.0);
    h.values.mirrorDropped = false;
    eachHeldStiffness(parts, [&](const Matrix& k, const ID& id) {
        h.pattern.add(h.values.data(), k, h.placesOf(id), 1.0);
    });
    if (h.factors.factor(h.values) < 0) return -1;
    h.current = true;
    return 0;
}

int DirectIntegrator::solveHeld(HeldStiffness& h, const Vector& b, Vector& x) {
    const std::size_t count = h.equation.size();
    std::vector<double> rhs(count), solution(count);
    for (std::size_t r = 0; r < count; ++r) rhs[r] = b(h.equation[r]);
    if (h.factors.solve(rhs.data(), solution.data()) < 0) return -1;
    x = Vector(b.size());
    for (std::size_t r = 0; r < count; ++r) {
        if (!std::isfinite(solution[r])) return -1;
        x(h.equation[r]) = solution[r];
    }
    return 0;
}

template <class Form>
int DirectIntegrator::balanceHeld(const StartParts& parts, HeldStiffness& h, Vector& residual, const Vector& size,
                                  double floor, Form form, bool& moved) {
    AnalysisModel& model = *getAnalysisModelPtr();
    const int n = static_cast<int>(parts.role.size());
    // In balance to the round-off of the forces that meet there, or of the
    // model's where those are round-off themselves (a corotational beam at
    // rest); a model whose held parts are not linear takes a few Newton
    // iterations.
    constexpr double balanced = 1e-11;
    constexpr int iterations = 25;
    Vector b(n), move;
    for (int iteration = 0;; ++iteration) {
        bool out = false;
        for (int e = 0; e < n; ++e) {
            b(e) = parts.role[e] == held ? residual(e) : 0.0;
            if (!std::isfinite(b(e))) return -1;
            out = out || std::fabs(b(e)) > std::max(balanced * size(e), floor);
        }
        if (!out || iteration == iterations) return 0;
        if (factorHeld(parts, h) < 0 || solveHeld(h, b, move) < 0) return -1;
        trialDisp += move;
        moved = true;
        h.current = false;
        Vector zero(n);
        model.setResponse(trialDisp, trialVel, zero);
        model.updateDomain();
        form();
    }
}

int DirectIntegrator::solveMassedStart(const Vector& mass, const StartParts& parts, const Vector& residual, double dT,
                                       Vector& accel) {
    AnalysisModel& model = *getAnalysisModelPtr();
    LinearSOE& soe = *getLinearSOEptr();
    const int n = mass.size();
    Vector b(n);
    for (int e = 0; e < n; ++e) b(e) = parts.role[e] == held ? 0.0 : residual(e);
    if (!parts.anyTied) {
        assembleMassSystem(mass);
        soe.setB(b);
        if (soe.solve() < 0) return -1;
        accel += soe.getX();
        return 0;
    }
    // The tied parts' first-step tangent c1 w K + c2 w C + c3 M, the mass
    // times c3 elsewhere, c3 on the held equations; divided by c3.
    return withFirstStepFactors(dT, [&](double m) {
        soe.zeroA();
        int failed = 0;
        addTangentsInOrder(
            model, soe,
            [&](FE_Element& fe, int i, AssemblyWork& w) -> const Matrix& {
                if (i >= 0 && i < static_cast<int>(parts.tiedElement.size()) && parts.tiedElement[i])
                    return fe.getTangent(this, w);
                fe.zeroTangent(w);
                fe.addMtoTang(m, w);
                return fe.getTangent(nullptr, w);
            },
            [&](FE_Element&) { failed = -1; });
        // The element loop may have made the works of more threads, which
        // moves them: the groups take the first thread's work as it is now.
        AssemblyWork& work = model.getAssemblyWork();
        DOF_GrpIter& groups = model.getDOFs();
        std::size_t i = 0;
        while (DOF_Group* group = groups()) {
            const bool tiedHere = i < parts.tiedGroup.size() && parts.tiedGroup[i++];
            // Nodes declared without a nodal mass-stiffness matrix are never
            // asked for a tangent.
            if (tiedHere && group->getNodalMassStiffnessStatus() == 2) continue;
            if (!tiedHere) {
                group->zeroTangent(work);
                group->addMtoTang(m, work);
            }
            if (soe.addA(group->getTangent(tiedHere ? this : nullptr, work), group->getID(), 1.0) < 0) failed = -1;
        }
        Matrix one(1, 1);
        one(0, 0) = m;
        ID equation(1);
        for (int e = 0; e < n; ++e)
            if (parts.role[e] == held) {
                equation(0) = e;
                soe.addA(one, equation, 1.0);
            }
        if (failed < 0) return -1;
        soe.setB(b);
        if (soe.solve() < 0) return -1;
        accel.addVector(1.0, soe.getX(), m);
        return 0;
    });
}

int DirectIntegrator::followHeld(const StartParts& parts, HeldStiffness& h, const Vector& change, Vector& accel) {
    const int n = change.size();
    auto isHeld = [&](int e) { return e >= 0 && e < n && parts.role[e] == held; };
    Vector b(n);
    bool any = false;
    eachHeldStiffness(parts, [&](const Matrix& k, const ID& id) {
        for (int i = 0; i < id.size(); ++i) {
            if (!isHeld(id(i))) continue;
            for (int j = 0; j < id.size(); ++j)
                if (id(j) >= 0 && id(j) < n && !isHeld(id(j)) && change(id(j)) != 0.0) {
                    b(id(i)) -= k(i, j) * change(id(j));
                    any = true;
                }
        }
    });
    if (!any) return 0;
    Vector x;
    if (factorHeld(parts, h) < 0 || solveHeld(h, b, x) < 0) return -1;
    accel += x;
    return 0;
}

int DirectIntegrator::startAtAccelerations(double dT, const NodeValues* defect) {
    AnalysisModel& model = *getAnalysisModelPtr();
    LinearSOE& soe = *getLinearSOEptr();
    Vector mass;
    massDiagonal(mass);
    const int n = mass.size();
    takeCommittedResponse();
    // A run that goes on from an earlier one: what the equation of motion
    // was when that run ended, M a_c - defect, is taken off, so that only
    // what changed since moves the start. The defect is held as the DOFs'
    // shares: an equation takes those of every DOF it joins now, of DOFs
    // tied since the run as of DOFs tied in it.
    Vector correction(n);
    if (defect != nullptr) {
        Vector then;
        massTimes(trialAccel, then);
        sumFromNodes(*defect, correction);
        correction -= then;
    }
    // The round-off of the model's forces (for the held DOFs' balance),
    // taken before the residual so that the elements' last state is the
    // residual's.
    const double floor = forceScales(*model.getDomainPtr()).roundOff();
    Vector residual, size;
    auto form = [&] {
        trialResidual(residual, &size, true);
        residual += correction;
    };
    form();
    int massed = 0;
    for (int i = 0; i < n; ++i)
        if (mass(i) > 0.0) ++massed;
    const Vector committedAccel = defect != nullptr && trialAccel.size() == n ? trialAccel : Vector(n);
    Vector accel = committedAccel;
    bool moved = false;
    if (massed == n && n > 0) {
        assembleMassSystem(mass);
        soe.setB(residual);
        if (soe.solve() < 0) return -1;
        accel += soe.getX();
    } else if (massed > 0) {
        StartParts parts;
        findStartParts(mass, parts);
        HeldStiffness heldStiffness;
        if (parts.anyHeld) layOutHeld(parts, heldStiffness);
        // Back to the committed state, where the held DOFs moved.
        auto stayPut = [&] {
            if (!moved) return;
            takeCommittedResponse();
            moved = false;
            form();
        };
        bool condensed = !parts.anyHeld || balanceHeld(parts, heldStiffness, residual, size, floor, form, moved) == 0;
        if (condensed) {
            if (solveMassedStart(mass, parts, residual, dT, accel) < 0) {
                stayPut();
                return -1;
            }
            Vector change = accel;
            change -= committedAccel;
            condensed = !parts.anyHeld || followHeld(parts, heldStiffness, change, accel) == 0;
        }
        if (!condensed) {
            // The held DOFs' stiffness could not be solved: every DOF
            // without mass starts as a tied one, from where it was.
            stayPut();
            accel = committedAccel;
            if (startThroughTangent(residual, dT, accel) < 0) return -1;
        }
    }
    // The start's matrix does not come again: the solver takes the run's
    // first tangent as the first matrix it factorises (a linear run then
    // goes without the tangent's values once its factor stands).
    if (massed > 0)
        if (LinearSOESolver* solver = soe.getSolver()) solver->factorsUsedOnce();
    trialAccel = accel;
    if (moved) {
        // The held DOFs moved into balance: the state of the start, elements
        // and materials included, is the one the run goes on from.
        model.setResponse(trialDisp, trialVel, trialAccel);
        model.updateDomain();
        return model.commitDomain() < 0 ? -1 : 0;
    }
    model.setAccel(trialAccel);
    model.getDomainPtr()->commitNodes();
    return 0;
}

void DirectIntegrator::massTimes(const Vector& x, Vector& product) {
    AnalysisModel& model = *getAnalysisModelPtr();
    AssemblyWork& work = model.getAssemblyWork();
    product = Vector(model.getNumEqn());
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) addParts(fe->getM_Force(x, 1.0, work), fe->getID(), product, nullptr);
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) addParts(group->getM_Force(x, 1.0, work), group->getID(), product, nullptr);
}

double DirectIntegrator::highestEigenvalue(int iterations) {
    AnalysisModel& model = *getAnalysisModelPtr();
    LinearSOE& soe = *getLinearSOEptr();
    AssemblyWork& work = model.getAssemblyWork();
    Vector mass;
    massDiagonal(mass);
    const int n = mass.size();
    // A start with a part of every mode: signs and sizes that vary from
    // equation to equation.
    Vector x(n), stiff(n), inertia(n);
    bool massive = false;
    for (int i = 0; i < n; ++i)
        if (mass(i) > 0.0) {
            x(i) = (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + 0.37 * (i % 5));
            massive = true;
        }
    if (!massive) return 0.0;
    assembleMassSystem(mass);
    // y = K x (stiff) and M x (inertia), from the elements' and nodes' own
    // matrices, the DOFs without mass held at 0.
    auto products = [&]() {
        stiff.Zero();
        inertia.Zero();
        FE_EleIter& elements = model.getFEs();
        while (FE_Element* fe = elements()) {
            addParts(fe->getK_Force(x, 1.0, work), fe->getID(), stiff, nullptr);
            addParts(fe->getM_Force(x, 1.0, work), fe->getID(), inertia, nullptr);
        }
        DOF_GrpIter& groups = model.getDOFs();
        while (DOF_Group* group = groups()) {
            const ID& id = group->getID();
            group->zeroTangent(work);
            group->addKToTang(1.0, work);
            const Matrix& k = group->getTangent(nullptr, work);
            for (int a = 0; a < id.size(); ++a)
                for (int b = 0; b < id.size(); ++b)
                    if (id(a) >= 0 && id(a) < n && id(b) >= 0 && id(b) < n) stiff(id(a)) += k(a, b) * x(id(b));
            addParts(group->getM_Force(x, 1.0, work), id, inertia, nullptr);
        }
        for (int i = 0; i < n; ++i)
            if (!(mass(i) > 0.0)) stiff(i) = inertia(i) = 0.0;
    };
    double lambda = 0.0;
    for (int k = 0; k < iterations; ++k) {
        products();
        const double xMx = x ^ inertia;
        if (!(xMx > 0.0)) break;
        const double next = (x ^ stiff) / xMx;
        const bool settled = k > 0 && std::fabs(next - lambda) <= 1e-6 * std::fabs(next);
        lambda = next;
        if (settled) break;
        soe.setB(stiff);
        if (soe.solve() < 0) break;
        const Vector& z = soe.getX();
        double largest = 0.0;
        for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(z(i)));
        if (!(largest > 0.0)) break;
        for (int i = 0; i < n; ++i) x(i) = mass(i) > 0.0 ? z(i) / largest : 0.0;
    }
    // The mass system's factors served this estimate alone.
    if (LinearSOESolver* solver = soe.getSolver()) solver->factorsUsedOnce();
    return lambda;
}

void DirectIntegrator::restResidual(Vector& residual, Vector* size) {
    takeCommittedResponse();
    trialResidual(residual, size, true, true);
}

void DirectIntegrator::committedResidual(Vector& residual, Vector* size, bool atRest) {
    takeCommittedResponse();
    trialResidual(residual, size, atRest);
}

void DirectIntegrator::trialResidual(Vector& residual, Vector* size, bool atRest, bool still) {
    AnalysisModel& model = *getAnalysisModelPtr();
    AssemblyWork& work = model.getAssemblyWork();
    const int n = model.getNumEqn();
    residual = Vector(n);
    if (size != nullptr) *size = Vector(n);
    if (atRest) {
        // Still: the velocities' damping forces left out too.
        Vector zero(n);
        model.setResponse(trialDisp, still ? zero : trialVel, zero);
    } else {
        model.setResponse(trialDisp, trialVel, trialAccel);
    }
    model.updateDomain();
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) addParts(fe->getResidual(this, work), fe->getID(), residual, size);
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) addParts(group->getUnbalance(this, work), group->getID(), residual, size);
    model.setResponse(trialDisp, trialVel, trialAccel);
    model.updateDomain();
}

void DirectIntegrator::nodalLoads(Vector& loads) {
    AnalysisModel& model = *getAnalysisModelPtr();
    AssemblyWork& work = model.getAssemblyWork();
    const int n = model.getNumEqn();
    if (loads.size() != n) loads = Vector(n);
    loads.Zero();
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        group->zeroUnbalance(work);
        group->addPtoUnbalance(1.0, work);
        addParts(group->getUnbalance(nullptr, work), group->getID(), loads, nullptr);
    }
}

int DirectIntegrator::formEleTangent(FE_Element* theEle, AssemblyWork& work) {
    theEle->zeroTangent(work);
    const double w = stiffnessWeight();
    if (statusFlag == 0) {
        theEle->addKtToTang(w * c1, work);
    } else if (statusFlag == 1) {
        theEle->addKiToTang(w * c1, work);
    } else {
        reportUnknownTangentFlag();
        return 0;
    }
    theEle->addCtoTang(w * c2, work);
    theEle->addMtoTang(c3, work);
    return 0;
}

// Nodal mass, damping and stiffness (penalty springs at nodes) enter the
// tangent with the same factors as the elements' terms.
NodalTangentFactors DirectIntegrator::nodalTangentFactors() const {
    const double w = stiffnessWeight();
    return {c3, w * c2, w * c1, true};
}

// Formed from exactly the declared factors, so that a DOF group keeping the
// result can tell by them when it is out of date.
int DirectIntegrator::formNodTangent(DOF_Group* theDof, AssemblyWork& work) {
    const NodalTangentFactors f = nodalTangentFactors();
    theDof->zeroTangent(work);
    theDof->addMtoTang(f.mass, work);
    theDof->addCtoTang(f.damping, work);
    theDof->addKToTang(f.stiffness, work);
    return 0;
}

namespace {

bool isZero(const Vector& v) {
    for (int k = 0; k < v.size(); ++k)
        if (v(k) != 0.0) return false;
    return true;
}

}  // namespace

int DirectIntegrator::formElementResidual() {
    AnalysisModel& model = *getAnalysisModelPtr();
    LinearSOE& soe = *getLinearSOEptr();
    // The sign of an element's residual is its own under a stochastic
    // analysis: the elements form it whole there.
    if (STOCHASTOC_ANALYSIS_TAG || !inertia.prepare(model, soe)) return TransientIntegrator::formElementResidual();
    int result = 0;
    // The covers follow the order of the model's wrappers.
    addResidualsInOrder(
        model, soe,
        [&](FE_Element& fe, int i, AssemblyWork& work) -> const Vector& {
            const SparseInertia::Cover cover = inertia.covers(i);
            // Only the element's loads where its resisting forces are in the
            // products.
            if (cover == SparseInertia::InertiaAndStiffness) return fe.getElement()->getAppliedLoads();
            work.inertiaApart = cover != SparseInertia::None;
            const Vector& residual = fe.getResidual(this, work);
            work.inertiaApart = false;
            return residual;
        },
        [&](FE_Element& fe) {
            std::cerr << "WARNING " << name << "::formElementResidual - failed in addB for ID " << fe.getID();
            result = -2;
        },
        [&](int i, const Vector& residual) {
            return inertia.covers(i) != SparseInertia::InertiaAndStiffness || !isZero(residual);
        });
    inertia.subtractFrom(model, soe);
    return result;
}

void DirectIntegrator::forgetTangent() {
    TransientIntegrator::forgetTangent();
    inertia.release();
}

int DirectIntegrator::revertToLastStep() {
    if (sizedOnce) {
        trialDisp = lastDisp;
        trialVel = lastVel;
        trialAccel = lastAccel;
    }
    return 0;
}

void DirectIntegrator::record(RecordIO& r) {
    r.failingWith("WARNING " + name + (r.sending() ? "::sendSelf() - could not send data\n"
                                                  : "::receiveSelf() - could not receive data\n"));
    recordParameters(r);
}

void DirectIntegrator::Print(std::ostream& s, int) {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr) {
        s << "\t " << name << " - no associated AnalysisModel\n";
        return;
    }
    s << "\t " << name << " - currentTime: " << model->getCurrentDomainTime();
    printParameters(s);
}

int DirectIntegrator::checkUpdate(const Vector& dU, const char* sizeWord) const {
    if (getAnalysisModelPtr() == nullptr) {
        std::cerr << "WARNING " << name << "::update() - no AnalysisModel set\n";
        return -1;
    }
    if (!sizedOnce) {
        std::cerr << "WARNING " << name << "::update() - domainChange() failed or not called\n";
        return -2;
    }
    if (dU.size() != trialDisp.size()) {
        std::cerr << "WARNING " << name << "::update() - Vectors of " << sizeWord << " size "
                  << " expecting " << trialDisp.size() << " obtained " << dU.size() << "\n";
        return -3;
    }
    return 0;
}

bool DirectIntegrator::requireSized() const {
    if (sizedOnce) return true;
    std::cerr << name << "::newStep() - domainChange() failed or hasn't been called\n";
    return false;
}

void DirectIntegrator::saveStartOfStep() {
    lastDisp = trialDisp;
    lastVel = trialVel;
    lastAccel = trialAccel;
}

void DirectIntegrator::predictNewmark(double gamma, double beta, double dT) {
    trialVel.addVector(0.0, lastVel, 1.0 - gamma / beta);
    trialVel.addVector(1.0, lastAccel, (1.0 - gamma / (2.0 * beta)) * dT);
    trialAccel.addVector(0.0, lastAccel, 1.0 - 1.0 / (2.0 * beta));
    trialAccel.addVector(1.0, lastVel, -1.0 / (beta * dT));
}

const char* DirectIntegrator::statement() const {
    const std::string scheme = name;
    if (scheme == "Newmark") return "define dynamic integrator Newmark";
    if (scheme == "TRBDF2") return "define dynamic integrator TRBDF2";
    return "define dynamic integrator Hilber_Hughes_Taylor";
}

int DirectIntegrator::updateDomainAt(double dT) {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model->updateDomain(model->getCurrentDomainTime() + dT, dT) < 0) {
        std::cerr << "WARNING: " << statement() << ": the elements could not be updated to the step's prediction\n";
        return -4;
    }
    return 0;
}

void DirectIntegrator::correctTrial(const Vector& dU) {
    trialDisp += dU;
    trialVel.addVector(1.0, dU, c2);
    trialAccel.addVector(1.0, dU, c3);
}

int DirectIntegrator::updateDomainWith(const Vector& disp, const Vector& vel) {
    AnalysisModel* model = getAnalysisModelPtr();
    model->setResponse(disp, vel, trialAccel);
    // The algorithm says that the update of its iteration failed.
    if (model->updateDomain() < 0) return -4;
    return 0;
}

namespace {

// The refusal of a step's parameters: "<Class>::newStep() - error in
// variable\n" and the offending values.
int refuseParameters(const char* name, const char* betaLabel, double gamma, double beta) {
    std::cerr << name << "::newStep() - error in variable\n"
              << "gamma = " << gamma << betaLabel << beta << "\n";
    return -1;
}

int refuseStepSize(const char* name, double dT) {
    std::cerr << name << "::newStep() - error in variable\n" << "dT = " << dT << "\n";
    return -2;
}

// The tangent's factors of Newmark's displacement-form step of dT: 1,
// gamma / (beta dT) (the derivative of the corrected velocity) and
// 1 / (beta dT^2); false when the parameters or dT make no step.
bool newmarkFactors(double gamma, double beta, double dT, double& k, double& c, double& m) {
    if (beta == 0.0 || gamma == 0.0 || !(dT > 0.0)) return false;
    k = 1.0;
    c = gamma / (beta * dT);
    m = 1.0 / (beta * dT * dT);
    return true;
}

void printAlphaForm(std::ostream& s, double alpha, double beta, double gamma, double c1, double c2, double c3) {
    s << "\n"
      << "  alpha: " << alpha << " beta: " << beta << " gamma: " << gamma << "\n"
      << "  c1: " << c1 << " c2: " << c2 << " c3: " << c3 << "\n";
}

// Calls act(node, id) for the node of every DOF group that is not
// transformed: its DOFs without an equation (id below 0) are the node's own
// to write (a transformed group writes its constrained DOFs itself).
template <class Act>
void eachPlainNode(AnalysisModel& model, Act act) {
    DOF_GrpIter& groups = model.getDOFs();
    while (DOF_Group* group = groups()) {
        Node* node = group->getNode();
        if (node != nullptr && group->getT() == nullptr) act(node, group->getID());
    }
}

}  // namespace

// ---- Newmark -----------------------------------------------------------------

Newmark::Newmark() : Newmark(0.0, 0.0, true) {}

Newmark::Newmark(double gamma, double beta, bool displacementUnknown)
    : DirectIntegrator(classTag, "Newmark"), displacementUnknown(displacementUnknown), gamma(gamma),
      beta(beta) {}

int Newmark::newStep(double dT) {
    if (beta == 0.0 || gamma == 0.0) return refuseParameters("Newmark", " beta= ", gamma, beta);
    if (!nextStepFactors(dT, c1, c2, c3)) return refuseStepSize("Newmark", dT);
    if (!requireSized()) return -3;
    saveStartOfStep();

    if (!displacementUnknown) {
        trialDisp.addVector(1.0, lastVel, dT);
        trialDisp.addVector(1.0, lastAccel, 0.5 * dT * dT);
        trialVel.addVector(1.0, lastAccel, dT);
    } else if (STOCHASTOC_ANALYSIS_TAG) {
        // The committed values minus the regular prediction.
        trialVel.addVector(0.0, lastVel, gamma / beta);
        trialVel.addVector(1.0, lastAccel, (gamma / (2.0 * beta) - 1.0) * dT);
        trialAccel.addVector(0.0, lastAccel, 1.0 / (2.0 * beta));
        trialAccel.addVector(1.0, lastVel, 1.0 / (beta * dT));
        lastDeltaT = dT;
    } else {
        predictNewmark(gamma, beta, dT);
    }

    getAnalysisModelPtr()->setResponse(trialDisp, trialVel, trialAccel);
    const int result = updateDomainAt(dT);
    if (result >= 0 && displacementUnknown && STOCHASTOC_ANALYSIS_TAG) exchangeHeldResponse();
    return result;
}

int Newmark::update(const Vector& dU) {
    if (int res = checkUpdate(dU, "incompatible"); res < 0) return res;
    if (!displacementUnknown) {
        trialAccel += dU;
        trialDisp.addVector(1.0, dU, c1);
        trialVel.addVector(1.0, dU, c2);
    } else if (STOCHASTOC_ANALYSIS_TAG) {
        const double a1 = gamma / beta;
        const double a2 = (gamma / (2.0 * beta) - 1.0) * lastDeltaT;
        const double a3 = 1.0 / (2.0 * beta);
        const double a4 = 1.0 / (beta * lastDeltaT);
        const double D = a3 * a1 - a2 * a4;
        const Vector v = trialVel;
        const Vector a = trialAccel;
        trialDisp += dU;
        trialVel.addVector(0.0, v, a3 / D - 1.0);
        trialVel.addVector(1.0, a, -a2 / D);
        trialVel.addVector(1.0, dU, c2);
        trialAccel.addVector(0.0, a, a1 / D - 1.0);
        trialAccel.addVector(1.0, v, -a4 / D);
        trialAccel.addVector(1.0, dU, c3);
        exchangeHeldResponse();
    } else {
        correctTrial(dU);
    }
    AnalysisModel* model = getAnalysisModelPtr();
    model->setResponse(trialDisp, trialVel, trialAccel);
    return model->updateDomain() < 0 ? -4 : 0;
}

int Newmark::startIncrementalForm() {
    if (!requireSized()) return -1;
    balanceCommittedState();
    return 0;
}

void Newmark::balanceCommittedState() {
    // The committed state's forces in the model's ordinary form (the
    // elements' own resisting forces, the nodes' penalties), whatever mode
    // the run is in.
    const bool stochastic = STOCHASTOC_ANALYSIS_TAG;
    STOCHASTOC_ANALYSIS_TAG = false;
    Vector residual;
    committedResidual(residual, nullptr, false);
    balanceAtNodalLoads();
    balancedLoads -= residual;
    STOCHASTOC_ANALYSIS_TAG = stochastic;
}

void Newmark::balanceAtNodalLoads() {
    nodalLoads(balancedLoads);
    AnalysisModel& model = *getAnalysisModelPtr();
    AssemblyWork& work = model.getAssemblyWork();
    if (elementForces.size() != balancedLoads.size()) elementForces = Vector(balancedLoads.size());
    elementForces.Zero();
    FE_EleIter& elements = model.getFEs();
    while (FE_Element* fe = elements()) {
        fe->zeroResidual(work);
        fe->addIncrementFormForceToResidual(1.0, work);
        addParts(fe->getResidual(nullptr, work), fe->getID(), elementForces, nullptr);
    }
    balancedLoads += elementForces;
}

void Newmark::exchangeHeldResponse() {
    eachPlainNode(*getAnalysisModelPtr(), [](Node* node, const ID& id) {
        // A node is written only where the trade changes a value (at a DOF
        // an imposed motion drives): a fixed DOF stays at 0.
        const Vector& vel = node->getTrialVel();
        const Vector& accel = node->getTrialAccel();
        const Vector& committedVel = node->getVel();
        const Vector& committedAccel = node->getAccel();
        bool moved = false;
        for (int i = 0; i < id.size() && !moved; ++i)
            moved = id(i) < 0 && (vel(i) != committedVel(i) - vel(i) || accel(i) != committedAccel(i) - accel(i));
        if (!moved) return;
        Vector v = vel, a = accel;
        for (int i = 0; i < id.size(); ++i)
            if (id(i) < 0) {
                v(i) = committedVel(i) - vel(i);
                a(i) = committedAccel(i) - accel(i);
            }
        node->setTrialVel(v);
        node->setTrialAccel(a);
    });
}

int Newmark::formUnbalance() {
    const int result = DirectIntegrator::formUnbalance();
    if (result < 0 || !STOCHASTOC_ANALYSIS_TAG) return result;
    LinearSOE& soe = *getLinearSOEptr();
    if (balancedLoads.size() != soe.getNumEqn()) {
        std::cerr << "WARNING Newmark::formUnbalance() - the stochastic run's equations changed since its start, "
                     "or its start was not taken: the loads its state balances are unknown\n";
        return -1;
    }
    unbalance = soe.getB();
    unbalance -= balancedLoads;
    return soe.setB(unbalance) < 0 ? -1 : 0;
}

int Newmark::commit() {
    const int result = DirectIntegrator::commit();
    // The next step starts from the forces the step's end holds, as a run
    // started from that state would: the step's one solve balances the loads
    // of its end only as far as its tangent is the material's (an
    // Armstrong-Frederick stress follows its own rule along the increment),
    // and what it leaves is carried into the next step instead of being lost.
    if (result >= 0 && STOCHASTOC_ANALYSIS_TAG && sized()) balanceCommittedState();
    return result;
}

int Newmark::revertToStart() {
    if (sized()) {
        Vector* all[] = {&lastDisp, &lastVel, &lastAccel, &trialDisp, &trialVel, &trialAccel};
        for (Vector* v : all) v->Zero();
    }
    return 0;
}

bool Newmark::nextStepFactors(double dT, double& k, double& c, double& m) const {
    if (displacementUnknown) return newmarkFactors(gamma, beta, dT, k, c, m);
    if (beta == 0.0 || gamma == 0.0) return false;
    k = beta * dT * dT;
    c = gamma * dT;
    m = 1.0;
    return true;
}

void Newmark::printParameters(std::ostream& s) const {
    s << "  gamma: " << gamma << "  beta: " << beta << "\n"
      << " c1: " << c1 << " c2: " << c2 << " c3: " << c3 << "\n";
}

void Newmark::recordParameters(RecordIO& r) {
    r.doubles(Wrap::no, gamma, beta,
              RecordIO::computed([this] { return displacementUnknown ? 1.0 : 0.0; },
                                 [this](double flag) { displacementUnknown = flag == 1.0; }));
}

// ---- HHT_alpha_method --------------------------------------------------------

HHT_alpha_method::HHT_alpha_method() : HHT_alpha_method(0.0, 0.25, 0.5) {}

HHT_alpha_method::HHT_alpha_method(double alpha)
    : HHT_alpha_method(alpha, (1.0 - alpha) * (1.0 - alpha) / 4.0, 0.5 - alpha) {}

HHT_alpha_method::HHT_alpha_method(double alpha, double beta, double gamma)
    : DirectIntegrator(classTag, "HHT_alpha_method"), alpha(alpha), gamma(gamma), beta(beta) {}

int HHT_alpha_method::newStep(double dT) {
    withinStep = false;
    if (beta == 0.0 || gamma == 0.0) return refuseParameters("HHT_alpha_method", " beta= ", gamma, beta);
    if (!nextStepFactors(dT, c1, c2, c3)) return refuseStepSize("HHT_alpha_method", dT);
    if (!requireSized()) return -3;
    saveStartOfStep();
    const double start = getAnalysisModelPtr()->getCurrentDomainTime();
    if (alpha != 0.0 && weighLoads(start, start + dT) < 0) {
        std::cerr << "WARNING: " << statement() << ": the loads of the step's start and end could not be formed\n";
        return -4;
    }
    predictNewmark(gamma, beta, dT);
    weightedDisp = lastDisp;
    weightedVel.addVector(0.0, trialVel, 1.0 + alpha);
    weightedVel.addVector(1.0, lastVel, -alpha);
    AnalysisModel* model = getAnalysisModelPtr();
    model->setResponse(weightedDisp, weightedVel, trialAccel);
    model->applyLoadKeepingElements(start + dT);
    weighDrivenDofs();
    if (model->updateDomain() < 0) {
        std::cerr << "WARNING: " << statement() << ": the elements could not be updated to the step's prediction\n";
        return -4;
    }
    return 0;
}

void HHT_alpha_method::weighDrivenDofs() {
    driven.clear();
    if (alpha == 0.0) return;
    eachPlainNode(*getAnalysisModelPtr(), [this](Node* node, const ID& id) {
        const Vector& disp = node->getTrialDisp();
        const Vector& vel = node->getTrialVel();
        const Vector& committedDisp = node->getDisp();
        const Vector& committedVel = node->getVel();
        auto moved = [&](int i) { return id(i) < 0 && (disp(i) != committedDisp(i) || vel(i) != committedVel(i)); };
        std::size_t before = driven.size();
        for (int i = 0; i < id.size(); ++i)
            if (moved(i)) driven.push_back({node, i, disp(i), vel(i)});
        if (driven.size() == before) return;
        Vector d = disp, v = vel;
        for (; before < driven.size(); ++before) {
            const int i = driven[before].dof;
            d(i) = (1.0 + alpha) * disp(i) - alpha * committedDisp(i);
            v(i) = (1.0 + alpha) * vel(i) - alpha * committedVel(i);
        }
        node->setTrialDisp(d);
        node->setTrialVel(v);
    });
}

void HHT_alpha_method::restoreDrivenDofs() {
    for (const Driven& dof : driven) {
        dof.node->setTrialDisp(dof.disp, dof.dof);
        Vector v = dof.node->getTrialVel();
        v(dof.dof) = dof.vel;
        dof.node->setTrialVel(v);
    }
    driven.clear();
}

int HHT_alpha_method::update(const Vector& dU) {
    if (int res = checkUpdate(dU, "incompatible"); res < 0) return res;
    correctTrial(dU);
    weightedDisp.addVector(0.0, trialDisp, 1.0 + alpha);
    weightedDisp.addVector(1.0, lastDisp, -alpha);
    weightedVel.addVector(0.0, trialVel, 1.0 + alpha);
    weightedVel.addVector(1.0, lastVel, -alpha);
    return updateDomainWith(weightedDisp, weightedVel);
}

int HHT_alpha_method::commit() {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr) {
        std::cerr << "WARNING HHT_alpha_method::commit() - no AnalysisModel set\n";
        return -1;
    }
    // The model commits the step's end state, not the weighted one.
    withinStep = false;
    restoreDrivenDofs();
    model->setResponse(trialDisp, trialVel, trialAccel);
    model->updateDomain();
    return model->commitDomain();
}

int HHT_alpha_method::revertToLastStep() {
    withinStep = false;
    driven.clear();
    return DirectIntegrator::revertToLastStep();
}

int HHT_alpha_method::unbalanceAt(double time, Vector& result) {
    Domain& domain = *getAnalysisModelPtr()->getDomainPtr();
    domain.applyLoad(time);
    // A motion imposed on a DOF writes its node's response at the time it is
    // applied: the nodes are put back at the step's start, so that both sets
    // of loads meet the same state and only the loads differ.
    NodeIter& nodes = domain.getNodes();
    while (Node* node = nodes()) node->revertToLastCommit();
    if (IncrementalIntegrator::formUnbalance() < 0) return -1;
    result = getLinearSOEptr()->getB();
    return 0;
}

int HHT_alpha_method::weighLoads(double t0, double t1) {
    // The unbalance is linear in the loads: at one state, the unbalances
    // under the loads of t1 and of t0 differ by F(t1) - F(t0), whatever the
    // loads are (a node's, an element's, a ground motion's inertia loads).
    if (unbalanceAt(t0, startUnbalance) < 0 || unbalanceAt(t1, loadShift) < 0) return -1;
    loadShift -= startUnbalance;
    loadShift *= alpha;
    getAnalysisModelPtr()->setCurrentDomainTime(t0);
    withinStep = true;
    return 0;
}

int HHT_alpha_method::formUnbalance() {
    const int result = IncrementalIntegrator::formUnbalance();
    if (result < 0 || !withinStep) return result;
    LinearSOE& soe = *getLinearSOEptr();
    if (loadShift.size() != soe.getNumEqn()) return result;
    unbalance = soe.getB();
    unbalance += loadShift;
    return soe.setB(unbalance) < 0 ? -1 : 0;
}

bool HHT_alpha_method::nextStepFactors(double dT, double& k, double& c, double& m) const {
    return newmarkFactors(gamma, beta, dT, k, c, m);
}

void HHT_alpha_method::printParameters(std::ostream& s) const {
    printAlphaForm(s, alpha, beta, gamma, c1, c2, c3);
}

void HHT_alpha_method::recordParameters(RecordIO& r) { r.doubles(Wrap::no, alpha, beta, gamma); }

// ---- TRBDF2 ------------------------------------------------------------------

TRBDF2::TRBDF2() : DirectIntegrator(classTag, "TRBDF2") {}

int TRBDF2::newStep(double dT) {
    if (!requireSized()) return -3;
    stepKind = nextKind(dT);
    lastDeltaT = dT;

    prevDisp = lastDisp;
    prevVel = lastVel;
    saveStartOfStep();
    c1 = 1.0;
    kindFactors(stepKind, dT, c2, c3);
    if (stepKind == 0) {
        trialVel.addVector(0.0, lastVel, -1.0);
        trialAccel.addVector(0.0, lastAccel, -1.0);
        trialAccel.addVector(1.0, lastVel, -4.0 / dT);
    } else {
        trialVel.addVector(0.0, prevDisp, 0.5 / dT);
        trialVel.addVector(1.0, lastDisp, -0.5 / dT);
        trialAccel.addVector(0.0, prevVel, 0.5 / dT);
        trialAccel.addVector(1.0, lastVel, -2.0 / dT);
        trialAccel.addVector(1.0, trialVel, 1.5 / dT);
    }
    AnalysisModel* model = getAnalysisModelPtr();
    model->setVel(trialVel);
    model->setAccel(trialAccel);
    return updateDomainAt(dT);
}

int TRBDF2::update(const Vector& dU) {
    if (int res = checkUpdate(dU, "incompatible"); res < 0) return res;
    correctTrial(dU);
    return updateDomainWith(trialDisp, trialVel);
}

int TRBDF2::revertToLastStep() {
    if (sized()) {
        DirectIntegrator::revertToLastStep();
        // The repeated step is a trapezoidal one.
        stepKind = 1;
    }
    return 0;
}

DirectIntegrator::History TRBDF2::history() {
    History h;
    if (!sized() || !(lastDeltaT > 0.0)) return h;
    h.scheme = classTag;
    h.kind = stepKind;
    h.step = lastDeltaT;
    toNodes(lastDisp, h.disp, true);
    toNodes(lastVel, h.vel);
    return h;
}

void TRBDF2::takeUpHistory(const History& h) {
    if (!sized()) return;
    // No history of this scheme to go on with (the state was left by another
    // scheme, a static run or a restart file): the next step is trapezoidal,
    // whatever this integrator stepped before.
    if (h.scheme != classTag || h.kind < 0) {
        stepKind = 0;
        lastDeltaT = 0.0;
        return;
    }
    // The nodes the earlier run did not know (added since) were at rest
    // where they are now.
    lastDisp = trialDisp;
    lastVel = trialVel;
    fromNodes(h.disp, lastDisp);
    fromNodes(h.vel, lastVel);
    // DOFs a tie joined since that history moved apart in it: they move as
    // one only from now on (their motions joined), so the backward
    // difference has no past to go on from, and the next step is
    // trapezoidal.
    if (!agreeAtTies(h.disp, lastDisp, true) || !agreeAtTies(h.vel, lastVel)) {
        stepKind = 0;
        lastDeltaT = 0.0;
        lastDisp = trialDisp;
        lastVel = trialVel;
        return;
    }
    stepKind = h.kind;
    lastDeltaT = h.step;
}

int TRBDF2::nextKind(double dT) const { return dT == lastDeltaT && stepKind != 1 ? 1 : 0; }

void TRBDF2::kindFactors(int kind, double dT, double& c, double& m) {
    c = kind == 0 ? 2.0 / dT : 1.5 / dT;
    m = kind == 0 ? 4.0 / (dT * dT) : 2.25 / (dT * dT);
}

bool TRBDF2::nextStepFactors(double dT, double& k, double& c, double& m) const {
    if (!(dT > 0.0)) return false;
    k = 1.0;
    kindFactors(nextKind(dT), dT, c, m);
    return true;
}

void TRBDF2::reportUnknownTangentFlag() const { std::cerr << "TRBDF2::formEleTangent - unknown Tangent FLAG\n"; }

void TRBDF2::printParameters(std::ostream& s) const {
    s << " c1: " << c1 << " c2: " << c2 << " c3: " << c3 << "\n";
}

// ---- HHT ---------------------------------------------------------------------

HHT::HHT() : HHT(1.0, 0.0, 0.0) {}

HHT::HHT(double alpha) : HHT(alpha, (2.0 - alpha) * (2.0 - alpha) / 4.0, 1.5 - alpha) {}

HHT::HHT(double alpha, double beta, double gamma)
    : DirectIntegrator(classTag, "HHT"), alpha(alpha), beta(beta), gamma(gamma) {}

void HHT::weight() {
    weightedDisp.addVector(0.0, lastDisp, 1.0 - alpha);
    weightedDisp.addVector(1.0, trialDisp, alpha);
    weightedVel.addVector(0.0, lastVel, 1.0 - alpha);
    weightedVel.addVector(1.0, trialVel, alpha);
}

int HHT::newStep(double dT) {
    deltaT = dT;
    if (beta == 0.0 || gamma == 0.0) return refuseParameters("HHT", " beta = ", gamma, beta);
    if (!nextStepFactors(dT, c1, c2, c3)) return refuseStepSize("HHT", dT);
    if (!requireSized()) return -3;
    saveStartOfStep();
    if (int res = updateDomainAt(alpha * dT); res < 0)
        return res;
    predictNewmark(gamma, beta, dT);
    weight();
    AnalysisModel* model = getAnalysisModelPtr();
    model->setVel(weightedVel);
    model->setAccel(trialAccel);
    return 0;
}

int HHT::update(const Vector& dU) {
    if (int res = checkUpdate(dU, "incompatible"); res < 0) return res;
    correctTrial(dU);
    weight();
    return updateDomainWith(weightedDisp, weightedVel);
}

int HHT::commit() {
    AnalysisModel* model = getAnalysisModelPtr();
    if (model == nullptr) {
        std::cerr << "WARNING HHT::commit() - no AnalysisModel set\n";
        return -1;
    }
    model->setResponse(trialDisp, trialVel, trialAccel);
    model->setCurrentDomainTime(model->getCurrentDomainTime() + (1.0 - alpha) * deltaT);
    return model->commitDomain();
}

bool HHT::nextStepFactors(double dT, double& k, double& c, double& m) const {
    return newmarkFactors(gamma, beta, dT, k, c, m);
}

void HHT::printParameters(std::ostream& s) const { printAlphaForm(s, alpha, beta, gamma, c1, c2, c3); }

void HHT::recordParameters(RecordIO& r) { r.doubles(Wrap::no, alpha, beta, gamma); }
