#ifndef VESK_MATERIALS_ND_INTEGRATIONPLACE_H
#define VESK_MATERIALS_ND_INTEGRATIONPLACE_H

#include <sstream>
#include <string>
#include <utility>

// The element and Gauss point whose material an element is integrating, for
// the message of a material that cannot integrate an increment: element -1
// where no element asks (a material-point test). One for each thread, named
// by the element for the time of each point's update.
struct IntegrationPlace {
    int element = -1;
    int point = -1;

    static IntegrationPlace& current() {
        static thread_local IntegrationPlace place;
        return place;
    }
};

// Names a place for its lifetime and puts back the one before.
class IntegrationPlaceScope {
public:
    IntegrationPlaceScope(int element, int point) : before(IntegrationPlace::current()) {
        IntegrationPlace::current() = {element, point};
    }
    ~IntegrationPlaceScope() { IntegrationPlace::current() = before; }
    IntegrationPlaceScope(const IntegrationPlaceScope&) = delete;
    IntegrationPlaceScope& operator=(const IntegrationPlaceScope&) = delete;

private:
    IntegrationPlace before;
};

// The end of a material's refusal of a strain increment during a run: where
// (" at Gauss point # g of element E"), when (the time of a transient run,
// the load factor of a static one) and what follows (the element's update
// fails, and so the iteration of the step; the analysis's own lines then say
// whether it takes the step again in smaller steps or ends the run). Empty
// where no element asks: the caller (a material-point test) says what
// follows itself.
std::string integrationPlaceText();

// The cause an integration engine wrote (in one or more lines) folded into
// one clause: the lines joined, a leading "<model>: " that repeats the
// material's type dropped, as is a closing "the step is not integrated" that
// the line it goes into says itself. Empty when nothing was written.
std::string causeClause(const std::string& written, const std::string& model);

// A thread's stream for an engine's cause during an element's update, empty
// at each call (so no text is made per Gauss point while nothing fails).
std::ostringstream& causeStream();

// A material-point test that tells a step its material refused in one line
// of its own: while one is open on the thread, a material that folds its
// engine's cause into one clause (causeClause) leaves the clause here, in
// place of its own lines (which name no test). The innermost one is open.
class MaterialPointCause {
public:
    MaterialPointCause() : before(openOne()) { openOne() = this; }
    ~MaterialPointCause() { openOne() = before; }
    MaterialPointCause(const MaterialPointCause&) = delete;
    MaterialPointCause& operator=(const MaterialPointCause&) = delete;

    // The one open on this thread, or null.
    static MaterialPointCause* open() { return openOne(); }
    // The cause of the last refusal (empty where none was left); taken, it
    // is cleared.
    std::string take() { return std::exchange(cause, std::string()); }
    std::string cause;

private:
    static MaterialPointCause*& openOne() {
        static thread_local MaterialPointCause* one = nullptr;
        return one;
    }
    MaterialPointCause* before;
};

#endif
