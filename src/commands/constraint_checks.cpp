#include "commands/constraint_checks.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "commands/model.h"
#include "domain/Domain.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/TiedDofs.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "commands/session.h"

namespace {

// What one constraint does to its DOF.
struct Holder {
    enum class Kind { hold, value, motion, heldMotion } kind;
    int node;
    int dof;
    int pattern = 0;                // the imposed motion's load number
    double value = 0.0;             // a single point constraint's value; where a support
                                    // holds the DOF, its displacement now
    GroundMotion* motion = nullptr; // an imposed motion's ground motion
};

// Two values of a DOF that are one: equal to round-off of the larger (two
// zeros included).
bool sameValue(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

// Whether two ground motions move their DOFs alike: the same displacement
// and acceleration at every sample of the finer record over the longer one,
// as each moves its DOF (after its last sample, held where its displacement
// record left it, at rest: a record that ends there is the same motion as
// one that goes on holding that value).
bool sameMotion(GroundMotion& a, GroundMotion& b)
{
    if (&a == &b)
        return true;
    const double step = std::min(a.getRecordTimeStep(), b.getRecordTimeStep());
    const double end = std::max(a.getDuration(), b.getDuration());
    if (!(step > 0.0) || !std::isfinite(end))
        return false;
    const double scale = std::max({a.getPeakDisp(), b.getPeakDisp(), a.getPeakAccel(), b.getPeakAccel()});
    const double samples = std::min(end / step, 1e6);
    for (double k = 0.0; k <= samples + 1.0; k += 1.0) {
        const double t = k * step;
        const Vector& byA = a.getDispVelAccel(t);
        const double dispA = byA(0), accelA = byA(2);
        const Vector& byB = b.getDispVelAccel(t);
        if (std::fabs(dispA - byB(0)) > 1e-12 * scale || std::fabs(accelA - byB(2)) > 1e-12 * scale)
            return false;
    }
    return true;
}

bool agree(const Holder& a, const Holder& b)
{
    using Kind = Holder::Kind;
    auto holds = [](Kind k) { return k == Kind::hold || k == Kind::heldMotion; };
    if (holds(a.kind) && holds(b.kind))
        return true;
    if (a.kind == Kind::value && b.kind == Kind::value)
        return sameValue(a.value, b.value);
    // A support holds its DOF where it is (0 until it has moved): a value
    // there is the same constraint (a fix on the master and a single point
    // constraint of 0 on the slave of a tie, nothing having moved).
    if (a.kind == Kind::hold && b.kind == Kind::value)
        return sameValue(a.value, b.value);
    if (a.kind == Kind::value && b.kind == Kind::hold)
        return sameValue(a.value, b.value);
    if (a.kind == Kind::motion && b.kind == Kind::motion)
        return a.motion != nullptr && b.motion != nullptr && sameMotion(*a.motion, *b.motion);
    return false;
}

// The committed displacement of a node's DOF, where a support holds it.
double displacement_now(int node, int dof)
{
    Node* at = theDomain.getNode(node);
    if (at == nullptr || dof < 0 || dof >= at->getNumberDOF())
        return 0.0;
    return at->getDisp()(dof);
}

std::string dof_of(int node, int dof)
{
    const Node* at = theDomain.getNode(node);
    return dof_name(dof, at != nullptr ? at->getNumberDOF() : 0);
}

std::string described(const Holder& h)
{
    using Kind = Holder::Kind;
    switch (h.kind) {
    case Kind::hold:
        return "held by a support (fix)";
    case Kind::value: {
        const Node* at = theDomain.getNode(h.node);
        std::ostringstream text;
        // The shortest digits that give the value back, so that two values
        // told apart show apart (0.001 and 0.0010000000001).
        char digits[32];
        const auto written = std::to_chars(digits, digits + sizeof digits, h.value);
        text << "held at " << std::string(digits, written.ptr) << " "
             << dof_unit(h.dof, at != nullptr ? at->getNumberDOF() : 0)
             << " by a single point constraint";
        return text.str();
    }
    case Kind::motion:
        return "moved by imposed motion No " + std::to_string(h.pattern);
    case Kind::heldMotion:
        return "held where imposed motion No " + std::to_string(h.pattern) + " of an earlier stage left it";
    }
    return "";
}

// How to take the constraint away.
std::string removal(const Holder& h)
{
    const std::string at = "node No " + std::to_string(h.node) + " dofs " + dof_of(h.node, h.dof);
    if (h.kind == Holder::Kind::motion || h.kind == Holder::Kind::heldMotion)
        return "remove load No " + std::to_string(h.pattern) + ";";
    return "free " + at + ";";
}

// The constrained node of a tie at the node (the node itself where it is
// one): the node that remove constraint equal_dof takes.
int tie_to_remove(int node)
{
    int retainedBy = 0;
    MP_ConstraintIter& ties = theDomain.getMPs();
    while (MP_Constraint* tie = ties()) {
        if (tie->getNodeConstrained() == node)
            return node;
        if (tie->getNodeRetained() == node && retainedBy == 0)
            retainedBy = tie->getNodeConstrained();
    }
    return retainedBy;
}

} // namespace

bool refused_for_constraints_at_odds(const char* command)
{
    std::vector<Holder> holders;
    SP_ConstraintIter& supports = theDomain.getSPs();
    while (SP_Constraint* sp = supports()) {
        Holder h{Holder::Kind::hold, sp->getNodeTag(), sp->getDOF_Number()};
        if (sp->prescribesTotalValue() || !sp->isHomogeneous()) {
            h.kind = Holder::Kind::value;
            h.value = sp->getValue();
        } else {
            h.value = displacement_now(h.node, h.dof);
        }
        holders.push_back(h);
    }
    LoadPatternIter& patterns = theDomain.getLoadPatterns();
    while (LoadPattern* pattern = patterns()) {
        SP_ConstraintIter& own = pattern->getSPs();
        while (SP_Constraint* sp = own()) {
            Holder h{Holder::Kind::hold, sp->getNodeTag(), sp->getDOF_Number(), pattern->getTag()};
            if (auto* motion = dynamic_cast<ImposedMotionSP*>(sp)) {
                h.kind = motion->isHeldMotion() ? Holder::Kind::heldMotion : Holder::Kind::motion;
                h.motion = pattern->getMotion(motion->getGroundMotionId());
            } else if (sp->movesItsDOF()) {
                h.kind = Holder::Kind::value;
                h.value = sp->getValue();
            } else {
                h.value = displacement_now(h.node, h.dof);
            }
            holders.push_back(h);
        }
    }
    if (holders.size() < 2)
        return false;

    // The holders of each DOF, or of each set of tied DOFs (keyed by its
    // first DOF).
    const TiedDofs tied(theDomain);
    std::map<TiedDofs::Dof, std::vector<const Holder*>> byKey;
    for (const Holder& h : holders) {
        const TiedDofs::Dof dof{h.node, h.dof};
        const int set = tied.setOf(dof);
        byKey[set >= 0 ? tied.sets()[static_cast<std::size_t>(set)].front() : dof].push_back(&h);
    }
    bool refused = false;
    for (auto& [key, list] : byKey) {
        if (list.size() < 2)
            continue;
        // A held motion gives way to a constraint in force.
        const bool inForce = std::ranges::any_of(list, [](const Holder* h) { return h->kind != Holder::Kind::heldMotion; });
        if (inForce)
            std::erase_if(list, [](const Holder* h) { return h->kind == Holder::Kind::heldMotion; });
        std::ranges::stable_sort(list, {}, [](const Holder* h) { return TiedDofs::Dof{h->node, h->dof}; });
        const Holder* first = list.front();
        const auto other = std::ranges::find_if(list, [&](const Holder* h) { return !agree(*first, *h); });
        if (other == list.end())
            continue;
        const Holder* second = *other;
        const bool sameDof = first->node == second->node && first->dof == second->dof;
        std::cerr << "Error: (" << command << ") node " << first->node << " along " << dof_of(first->node, first->dof)
                  << " is " << described(*first) << ", and ";
        if (sameDof)
            std::cerr << "it is " << described(*second)
                      << ": a DOF takes one value, and these would give it two.";
        else
            std::cerr << "node " << second->node << " along " << dof_of(second->node, second->dof)
                      << ", which equal_dof ties join to it, is " << described(*second)
                      << ": tied DOFs move as one, and these would move them apart.";
        std::cerr << " Keep one (" << removal(*second) << " or " << removal(*first);
        if (!sameDof)
            std::cerr << ", or untie them: remove constraint equal_dof node No " << tie_to_remove(second->node) << ";";
        std::cerr << "). Nothing is run." << std::endl;
        refused = true;
    }
    return refused;
}
