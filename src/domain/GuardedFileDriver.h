#pragma once
// The HDF5 file driver of the files vesk writes into: the library's POSIX
// driver, its writes made under a WriteGuard (see WriteGuard.h), so that a
// kill at any moment leaves the file as a flush left it. The files are those
// of the POSIX driver, read by any HDF5 reader.
#include <hdf5.h>

#include <string>

// Sets the guarded driver on a file access property list. False where the
// driver could not be registered (the list then keeps the POSIX driver).
bool setGuardedFileDriver(hid_t fapl);

// Why the file `file`, open for writing through the guarded driver, is
// written without its guard: the guard could not be started, or it ended on
// its own (found at a flush; the run goes on unguarded, said once in the
// log). Empty while it is guarded, and for other files.
std::string unguardedReason(hid_t file);

// A file access property list with the guarded driver, to be closed by the
// caller.
hid_t guardedFileAccess();

// Whether the file opened under the name `name` through the guarded driver
// has a commit under way, which its guard completes should the process end
// now: 1 yes, 0 no (or not such a file), -1 not known (the driver's list is
// being changed). Takes no lock that it waits for, and no memory.
int guardedCommitUnderWay(const char* name);
