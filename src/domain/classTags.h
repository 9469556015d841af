#ifndef VESK_DOMAIN_CLASSTAGS_H
#define VESK_DOMAIN_CLASSTAGS_H

// The class tag of every class that can be written to a restart file. A
// restart record names each owned object's class only by this number, and the
// object broker turns it back into an empty object of that class, so a tag
// never changes once files exist. Tags are unique within a family (elements,
// loads, patterns, series, materials of one interface, ...), not across
// families.

#endif