#pragma once
// A file a statement writes, made as a new file beside it and put in its
// place only once that file reads whole: the DRM file a generator writes its
// motions or forces into (the layer the user made: its elements, nodes and
// coordinates), and the output of a combination of load cases (made from the
// bytes of the first case file). The library trusts the structure of a file
// it writes into: a file damaged in a way its reads pass over (a byte of the
// superblock, of a group's index) takes the writes, and then no longer
// opens, its user's datasets lost with the new ones. A statement that fails,
// a damage its writes bring out and a stop request leave the file as it was,
// byte for byte.
//
// The new file starts as a copy of the source (the target itself where the
// statement writes into it), made under the name TARGET.partial in the
// target's folder; the statement writes into it (path()); install() reads
// it whole through the library (every object opens, every dataset reads:
// those the statement wrote against their digests or the caller's check,
// every other dataset of the source with the source's values, none of the
// source's missing) and only then gives it the target's place. What the
// target is stays what it was:
// - a symbolic link is written through: the file it names is replaced, the
//   link kept;
// - the file keeps its mode, owner and group: the new file takes them
//   before it is renamed over the target;
// - a file with other hard links, or whose owner or extended attributes (an
//   access list) the new file cannot take, stays one inode: its bytes are
//   copied back over it from the new file, its earlier bytes kept in
//   TARGET.backup until the copy is whole (a copy that fails puts them back;
//   a process killed during it leaves them there);
// - a target in a folder that takes no new file (its user may not add one)
//   is written in place, as the statement wrote before, when the statement
//   allows it (begin()).
// A target its user may not write is refused, as a write into it would be.
// The new file is removed whenever it is not put in place, also where the
// run ends for a stop request while it exists.
#include <hdf5.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class FileRewrite {
public:
    struct Changes;

    // `target`: the file the statement writes, as the statement names it;
    // `source`: the file the new one is a copy of (the target, when empty).
    explicit FileRewrite(std::string target, std::string source = {});
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    // Makes the copy beside the target: "", or why not in words that follow
    // the target's name ("cannot be written (Permission denied)", "is open
    // in another program ...", the room the copy needs where the disk lacks
    // it). `inPlaceAllowed`: a target whose folder takes no new file is then
    // written in place (path() is the target).
    // `planned`: what the statement will do, where its work comes after
    // this: every dataset of the source it neither writes nor removes is
    // read first, as install() reads it, and one that install() would
    // refuse is told now, before the work and before any copy is made
    // ("holds a dataset that does not read: Elements has ...").
    std::string begin(bool inPlaceAllowed, const Changes* planned = nullptr);

    // The file the statement writes into.
    const std::string& path() const { return writing; }
    bool inPlace() const { return writing == target && !writing.empty(); }

    // What the statement did to the file, for install().
    struct Changes {
        // The datasets it wrote (paths from the root); each must be in the
        // new file and read back: by `readBack` where given (path, open
        // dataset: "" or why not), else against the digest it keeps. Every
        // other name of one (a hard link to it) is read back as it.
        std::vector<std::string> written;
        std::function<std::string(const std::string&, hid_t)> readBack;
        // The datasets of the source it removed (they may be absent).
        std::vector<std::string> removed;
        // The objects it reads or writes, where it does not use every one:
        // a link to another file elsewhere is passed over, as the
        // statement's own check of the file passed it over
        // (hdf5_storage::firstUnreadable).
        std::vector<std::string> used;
    };
    // Puts the new file in the target's place when it reads whole: "", or
    // why not, in words that follow the statement's head ("the file as
    // written beside layer.h5 (...) does not read whole: Accelerations
    // cannot be opened: the file is damaged; layer.h5 is left as it was").
    // A dataset of the source that does not read there either (a stream
    // that expands beyond its chunk, in a dataset the statement does not
    // read) is not one the writes changed: it passes as it fails in both.
    // On a refusal the new file is removed and the target is as it was
    // (where the copy back over a target of other hard links failed and its
    // earlier bytes could not be put back either, the words say where they
    // are kept). In place, the room the writes did not take is given back,
    // and nothing is checked.
    std::string install(const Changes& changes);

private:
    std::string installing(const Changes& changes);
    std::string sourceUnreadable(const Changes& planned);

public:
    // What begin() read of a dataset of the source, block by block: each
    // block's digest, or why it did not read (a block this program's bound
    // refuses, which the library itself reads), for install() to compare
    // the new file's values with, in place of reading the source again.
    struct Block {
        std::uint64_t digest = 0;
        std::string failure;
    };
    using Blocks = std::vector<Block>;

private:
    std::map<std::string, Blocks> sourceBlocks;

    std::string target, source, resolved, writing, backup;
    bool existed = false, installed = false;
};
