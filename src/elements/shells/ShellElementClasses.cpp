/*
 * Gives the object broker a maker for each shell element class under its class tag, so that an
 * empty element can be made from the tag alone.
 */
#include "elements/shells/ShellElementClasses.h"

#include "domain/FEM_ObjectBroker.h"
#include "elements/shells/FourNodeAndesShell.h"
#include "elements/shells/FourNodeQuad.h"
#include "elements/shells/NewShellMITC4.h"
#include "elements/shells/ShellMITC4.h"
#include "elements/shells/ShellNLDKGQ.h"
#include "elements/shells/ThreeNodeAndesShell.h"

namespace {
template <class... Classes>
bool enter() {
    // The fold runs left to right and stops at the first add that returns false, leaving later
    // classes unentered.
    return (BrokerEntries<Element>::add(Classes::classTag, []() -> Element* { return new Classes(); }) && ...);
}
}  // namespace

void registerShellElementClasses() {
    // The local static is initialised on the first call only, so repeated calls add nothing.
    static const bool registered = enter<ThreeNodeAndesShell, FourNodeAndesShell, NewShellMITC4, ShellMITC4, ShellNLDKGQ,
                                          FourNodeQuad>();
    (void)registered;
}

namespace {
// Also at start-up, for programs that make these elements without calling
// registerShellElementClasses.
const bool registeredAtStart = (registerShellElementClasses(), true);
}  // namespace
