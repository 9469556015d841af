#ifndef VESK_MATERIALS_ND_INTEGRATIONPLACE_H
#define VESK_MATERIALS_ND_INTEGRATIONPLACE_H

#include <sstream>
#include <string>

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

#endif
