#ifndef VESK_DOMAIN_CONTACTWATCH_H
#define VESK_DOMAIN_CONTACTWATCH_H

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

class ContactWatch {
public:
    virtual ~ContactWatch() = default;

    // Forgets the changes counted so far: a run starts.
    virtual void restartStatusWatch() = 0;
    virtual ContactStatusChanges statusChanges() const = 0;
    // True when the contact is closed and slides under its latest update
    // (its friction is spent: along the slide it holds nothing).
    virtual bool slides() const = 0;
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

// When `node` is a node of a contact that slides: the sentence that names the
// contacts that slide and how to push past their plateau (it starts with
// ". "); empty otherwise.
std::string slidingAt(Domain& domain, int node);

}  // namespace contact_watch

#endif
