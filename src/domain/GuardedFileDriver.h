#pragma once
// The HDF5 file driver of the files vesk writes into: the library's POSIX
// driver, its writes made under a WriteGuard (see WriteGuard.h), so that a
// kill at any moment leaves the file as a flush left it. The files are those
// of the POSIX driver, read by any HDF5 reader.
#include <hdf5.h>

#include <cstddef>
#include <cstdint>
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

// For a reader of the bytes of a file the library holds open: whether its
// access property list `fapl` names the guarded driver (whose file is the
// POSIX driver's, read by its descriptor).
bool usesGuardedDriver(hid_t fapl);

// A file open for writing through the guarded driver (the library's open
// file `file`) as its bytes are now: the library's metadata it holds
// changed is handed to the driver (a flush that commits nothing: what it
// hands on is gathered with the rest until the library's own flush), so
// that a reader of the file's bytes, with guardedOverlay(), reads what the
// library would. Nothing for another file.
void guardedHandOn(hid_t file);

// The writes gathered since the last commit of the file open for writing
// through the guarded driver under the descriptor `descriptor` laid over
// `buffer`, the `size` bytes at `offset` read from the disk; and the end of
// the furthest of those writes (0 where none is gathered: the file ends
// where its disk's does). Nothing for another file.
void guardedOverlay(int descriptor, void* buffer, std::size_t size, std::uint64_t offset);
std::uint64_t guardedEnd(int descriptor);
