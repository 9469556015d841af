#ifndef VESK_COMMANDS_CONTACT_CHECKS_H
#define VESK_COMMANDS_CONTACT_CHECKS_H

// What an analysis run checks of the model's contacts against the bodies
// they join (contact_checks.cpp): at its start, the contacts that would
// carry nothing or act the wrong way round, and the constants that are
// seldom meant; at its end, the contacts that opened through their plane.

// At the start of a static or transient run. True, after one message naming
// them, when a contact cannot act as the script means: a stress-based
// contact without a brick face at its nodes (no area), a pairing container
// that paired no faces, a normal that points out of node 2's body or into
// node 1's (where the bricks at the node lie on one side of it); nothing has
// run, and the analysis can be asked for again once they are mended.
// Before that, once for each contact, warnings of a friction ratio above 1,
// a pairing tolerance above 0.1 and a contact that started closed with a
// force (its nodes overlapping along its normal).
bool refused_for_contacts(const char* command);

// At the end of a static or transient run: one warning naming the contacts
// whose committed gap opened by more than the elements beside their nodes
// are long (bodies that passed through each other, a normal that points the
// wrong way); nothing when none did.
void warn_of_contacts_opened_through();

#endif
