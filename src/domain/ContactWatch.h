#ifndef VESK_DOMAIN_CONTACTWATCH_H
#define VESK_DOMAIN_CONTACTWATCH_H

#include <vector>

// What an analysis asks of a contact element besides its matrices and forces:
// whether it slides now, and how often its committed state went between
// closed and open and back within a few steps since a run started. A contact
// whose state flips back so soon moves at a frequency the steps barely
// resolve: it chatters, and the run that carries it can be wrong while it
// converges (a block leaving its plane under shaking).

// The quick changes of a contact since the watch restarted, and the time of
// the first of them.
struct ContactStatusChanges {
    int quick = 0;
    double firstTime = 0.0;
};

// The changes of state a contact went through in the iterations of one step.
struct ContactStepSwings {
    int openClosed = 0;  // between open and closed
    int stickSlide = 0;  // between sticking and sliding
    int reversals = 0;   // a slide turned back the way it came
    // Turned and turned back: once is a contact that opens, closes, starts
    // or stops sliding.
    bool swung() const { return openClosed >= 2 || stickSlide + reversals >= 2; }
};

// The count one contact keeps, committed step by committed step.
class ContactStatusCount {
public:
    // A change of state that comes within this many committed steps of the
    // contact's last change is quick.
    static constexpr int quickSteps = 10;

    void restart() { *this = ContactStatusCount{}; }
    // A committed step: the state before it and after it, and the time the
    // step reached.
    void commit(bool closedBefore, bool closedAfter, double time) {
        if (stepsSinceChange <= quickSteps) ++stepsSinceChange;
        if (closedBefore == closedAfter) return;
        if (stepsSinceChange <= quickSteps) {
            if (changes.quick == 0) changes.firstTime = time;
            ++changes.quick;
        }
        stepsSinceChange = 0;
    }
    const ContactStatusChanges& counted() const { return changes; }

private:
    // Above quickSteps until the first change: the first change is not quick.
    int stepsSinceChange = quickSteps + 1;
    ContactStatusChanges changes;
};

// A committed step in which a contact's hardening-softening friction
// passed its peak and fell beyond it by more than the step resolves: the
// friction goes through its peak within the step and down the softening
// branch, so a slide large beside what the friction needs to reach its peak
// leaves no step's end near it, and the highest friction a step's end held
// falls short of it. A step whose slide is below the slide over which the
// law hardens by resolvedShare of the peak up to it plus the slide over
// which it softens by that share past it (resolving) keeps one of its ends
// within that share of the peak, wherever the peak lies in it: the share
// beyond which a step is noted.
struct FrictionPeakPassage {
    static constexpr double resolvedShare = 0.01;
    bool passed = false;
    double peak = 0.0;       // the peak friction ratio the step passed
    double reached = 0.0;    // the larger friction ratio at the step's start and end
    double slide = 0.0;      // the step's tangential slide (m)
    double shearZone = 0.0;  // the contact's shear zone thickness (m)
    double resolving = 0.0;  // the largest slide of a step that resolves the peak within resolvedShare (m)
    // How far below the peak the friction held stayed, as a share of it.
    double shortfall() const { return peak > 0.0 ? (peak - reached) / peak : 0.0; }
    // Further below its peak than other by more than round-off: of passages
    // alike (the contacts of a symmetric model), the first one kept stays.
    bool worseThan(const FrictionPeakPassage& other) const { return shortfall() > other.shortfall() + 1e-9; }
};

// What the checks of a model read of one contact as it stands: its nodes,
// its unit normal (from node 1's body towards node 2's), its friction, its
// area, the normal force its nodes' positions gave it when it was made, and
// its committed normal gap.
struct ContactLayout {
    int tag = 0;
    int node1 = -1, node2 = -1;
    double normal[3] = {0.0, 0.0, 0.0};
    // A law that opens (no tension); the bonded springs do not.
    bool opens = false;
    // A stress-based contact: its stresses act on an area of the faces at
    // its nodes (0 when none is exposed along the normal).
    bool perArea = false;
    double area = 0.0;
    // The friction ratio, and a hardening-softening law's peak friction (0
    // for the others).
    double friction = 0.0, peakFriction = 0.0;
    // The normal force (N, negative when it presses the nodes apart) that
    // the nodes' initial positions gave the contact when it joined the
    // model; 0 for a contact restored from a restart record.
    double startForce = 0.0;
    // The committed normal gap (m, positive open).
    double gap = 0.0;
};

class ContactWatch {
public:
    virtual ~ContactWatch() = default;

    // The type its statement gives the contact (add element ... type
    // BondedContact ...), which messages to users name it by; its class
    // name (ContactStick) is the restart file's and the result file's.
    virtual const char* statementName() const = 0;

    // Appends the layout of the contact (a pairing container: of each
    // contact it made, after pairing if it has not yet).
    virtual void layout(std::vector<ContactLayout>& out) = 0;
    // A pairing container that paired no faces; false for a contact.
    virtual bool pairedNothing() { return false; }
    // A pairing container's relative tolerance, -1 for a contact.
    virtual double pairingTolerance() const { return -1.0; }

    // Forgets the changes counted so far: a run starts.
    virtual void restartStatusWatch() = 0;
    virtual ContactStatusChanges statusChanges() const = 0;
    // True when the contact is closed and slides under its latest update
    // (its friction is spent: along the slide it holds nothing).
    virtual bool slides() const = 0;
    // True when the contact's latest update found it open (a law that opens,
    // its normal gap positive): it holds nothing.
    virtual bool open() const = 0;
    // How many times the iterations of the latest step turned the contact
    // between open and closed (0 for a contact that cannot open), between
    // sticking and sliding, and its slide back (0 for a contact without
    // friction); a pairing container: the most of its contacts.
    virtual ContactStepSwings stepSwings() const { return {}; }
    // The committed step since the last call that passed the friction's
    // peak furthest beyond what it resolves (a pairing container: of its
    // contacts), and forgets it; nothing passed for a contact without a
    // peak.
    virtual FrictionPeakPassage takePeakPassage() { return {}; }
};

// What a run says of the contacts of a domain.
#include <ostream>
#include <string>

class Domain;

namespace contact_watch {

// A contact that changes quickly this many times in one run chatters.
inline constexpr int chatterChanges = 10;

// Every contact of the domain starts counting afresh (a run starts).
void restart(Domain& domain);

// Once, at the end of a run: the warning naming the contacts that chattered
// since the restart, what it does to the answer and what to change; nothing
// when none did.
void warnOfChatter(Domain& domain, std::ostream& out);

// Once a stage, at the end of a run: the warning naming the contact whose
// committed step passed its friction's peak furthest beyond what the step
// resolves since the last call, the slide of that step and the slide that
// resolves the peak, and how many contacts did so; empty when none did.
// Every contact's record is taken, warned or not.
std::string peakPassageWarning(Domain& domain);

// When `node` is a node of a contact that slides: the sentence that names the
// contacts that slide and how to push past their plateau (it starts with
// ". "); empty otherwise.
std::string slidingAt(Domain& domain, int node);

// When `node` is a node of contacts that are all open in their latest update:
// the sentence that names them, how many of the model's contacts are open,
// and, where the node's load lifts it off them (liftedOffAt), that no state
// balances it, else how contact springs much stiffer than the elements
// beside them make the iterations of a step swing them open (it starts with
// ". "); empty otherwise.
std::string openAt(Domain& domain, int node);

// Where every contact of the body of `node` (the nodes joined to it by
// elements other than contacts) is open in its latest update, none turned
// open and closed and back by the step's iterations, and the loads on the
// body in all pull it away from each of them (along the contact's normal
// from node 1's body towards node 2's where the body holds its node 2,
// against it where it holds its node 1): the contact at `node` (else the
// first), the loads' component along its opening direction (N), that
// direction and the body's count of nodes. The body is lifted off by its
// load. Contact 0 otherwise.
struct LiftOff {
    int contact = 0;
    double pull = 0.0;
    double direction[3] = {0.0, 0.0, 0.0};
    int bodyNodes = 0;
};
LiftOff liftedOffAt(Domain& domain, int node);

// The contacts that the iterations of the latest step turned between open
// and closed, or between sticking and sliding, and back: those at `node`
// where it has any, else all of them. `words` names them and what they
// went through, for "they swing between states, as ..." (empty when none
// swung); opened and slid say which kinds of change they went through.
struct ContactSwing {
    std::string words;
    bool opened = false;
    bool slid = false;
};
ContactSwing swingingAt(Domain& domain, int node);

}  // namespace contact_watch

#endif
