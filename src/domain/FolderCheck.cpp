#include "domain/FolderCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace {

// The folder of the path as written, "." for a bare name.
std::filesystem::path folderAsWritten(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// A part of the path as the messages name it: absolute, the folders before
// it taken as they resolve, the part itself as written (a link is named,
// not its target).
std::string named(const std::filesystem::path& walked) {
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(walked, error);
    if (error) return walked.string();
    const std::filesystem::path last = whole.filename();
    std::filesystem::path shown;
    if (last.empty() || last == "." || last == "..") {
        shown = std::filesystem::weakly_canonical(whole, error);
    } else {
        shown = std::filesystem::weakly_canonical(whole.parent_path(), error);
        if (!error) shown /= last;
    }
    std::string text = (error ? whole.lexically_normal() : shown).string();
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string words(int error) { return std::strerror(error); }

// The first fault of the path's folders, walked part by part as the system
// walks them: a part that is not there, a file, a link to nothing or to a
// file, a folder the user may not enter. Empty where every part is a folder
// the user may enter.
std::string folderFault(const std::string& path) {
    const std::filesystem::path folder = folderAsWritten(path);
    std::filesystem::path walked;
    for (const std::filesystem::path& part : folder) {
        walked /= part;
        if (part.empty() || part == walked.root_path()) continue;
        struct stat entry {};
        if (::lstat(walked.c_str(), &entry) != 0) {
            const int error = errno;
            if (error == ENOENT) return "the folder " + named(walked) + " does not exist (" + words(error) + ")";
            if (error == ENAMETOOLONG)
                return "the path's " + named(walked) + " is longer than the system takes (" + words(error) + ")";
            return "the path's " + named(walked) + " cannot be reached (" + words(error) + ")";
        }
        if (S_ISLNK(entry.st_mode)) {
            std::error_code ignored;
            const std::filesystem::path target = std::filesystem::read_symlink(walked, ignored);
            struct stat reached {};
            if (::stat(walked.c_str(), &reached) != 0) {
                const int error = errno;
                if (error == ENOENT)
                    return "the path's " + named(walked) + " is a link to " + target.string() +
                           ", which does not exist (" + words(error) + ")";
                return "the path's " + named(walked) + " is a link to " + target.string() + " that cannot be followed (" +
                       words(error) + ")";
            }
            if (!S_ISDIR(reached.st_mode))
                return "the path's " + named(walked) + " is a link to " + target.string() + ", a file, not a folder (" +
                       words(ENOTDIR) + ")";
        } else if (!S_ISDIR(entry.st_mode)) {
            return "the path's " + named(walked) + " is a file, not a folder (" + words(ENOTDIR) + ")";
        }
        if (::access(walked.c_str(), X_OK) != 0) {
            const int error = errno;
            if (error == EACCES || error == EPERM)
                return "the user " + userName() + " may not enter the folder " + named(walked) + " (" + words(error) +
                       ")";
            return "the folder " + named(walked) + " cannot be entered (" + words(error) + ")";
        }
    }
    return {};
}

// The name's fault: its last part (with `suffix` more bytes) longer than a
// name may be in the folder, or the whole path longer than the system takes.
std::string nameFault(const std::string& path, std::size_t suffix) {
    const std::filesystem::path folder = folderAsWritten(path);
    const std::string last = std::filesystem::path(path).filename().string();
    long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (most <= 0) most = NAME_MAX;
    if (last.size() + suffix > static_cast<std::size_t>(most)) {
        std::string text = "the file name " + last.substr(0, 40) + "... is " + std::to_string(last.size()) + " bytes long";
        if (suffix > 0)
            text += ", " + std::to_string(last.size() + suffix) + " with the " + kTemporarySuffix +
                    " of the name it is written under until it is whole";
        return text + ", over the " + std::to_string(most) + " bytes a file name may have in the folder " +
               named(folder) + " (" + words(ENAMETOOLONG) + "): give the model and the stage shorter names";
    }
    if (path.size() + suffix >= static_cast<std::size_t>(PATH_MAX))
        return "the path " + path.substr(0, 40) + "... is " + std::to_string(path.size() + suffix) +
               " bytes long, over the " + std::to_string(PATH_MAX - 1) + " bytes the system takes (" +
               words(ENAMETOOLONG) + "): give the model and the stage shorter names";
    return {};
}

// Why the folder itself, reached, takes no file made in it: the user may not
// write there, the file system is read-only, or the folder (/proc, /sys)
// takes no new files.
std::string folderItself(const std::string& path, int error) {
    const std::string folder = named(folderAsWritten(path));
    const std::string said = words(error);
    switch (error) {
    case EROFS: return "the folder " + folder + " is on a read-only file system (" + said + ")";
    case EACCES:
    case EPERM: return "the user " + userName() + " may not write in the folder " + folder + " (" + said + ")";
    case ENOENT:
    case ENOTDIR:
    case EOPNOTSUPP: return "the folder " + folder + " does not take new files (" + said + ")";
    case ENOSPC: return "the disk of the folder " + folder + " is full (" + said + ")";
    case EDQUOT: return "the disk quota of the folder " + folder + " is used up (" + said + ")";
    case ENAMETOOLONG: return "the name is longer than the folder " + folder + " takes (" + said + ")";
    default:
        return error != 0 ? "the folder " + folder + " refuses it (" + said + ")"
                          : "the HDF5 library refused to make it in the folder " + folder;
    }
}

// Whether the folder takes a file: 0, or the system's error number. An
// unnamed file (O_TMPFILE) is made and dropped, which leaves nothing behind
// whatever happens; where the file system makes none, a file of a name of
// its own, removed at once.
int probe(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    int error = errno;
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return error;
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path name =
            folder / (".vesk_probe_" + std::to_string(::getpid()) + "_" + std::to_string(count++));
        fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.c_str());
            return 0;
        }
        error = errno;
        if (error != EEXIST) return error;
    }
    return error;
}

}  // namespace

std::string folderRefusal(const std::string& path, int error, std::size_t suffix) {
    if (std::string fault = folderFault(path); !fault.empty()) return fault;
    if (std::string fault = nameFault(path, suffix); !fault.empty()) return fault;
    if (error == 0 || error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM)
        if (::access(folderAsWritten(path).c_str(), W_OK | X_OK) != 0) return folderItself(path, errno);
    return folderItself(path, error);
}

std::string unwritableFolder(const std::string& path, std::size_t suffix) {
    if (std::string fault = folderFault(path); !fault.empty()) return fault;
    const std::filesystem::path folder = folderAsWritten(path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return folderItself(path, errno);
    if (std::string fault = nameFault(path, suffix); !fault.empty()) return fault;
    if (const int error = probe(folder); error != 0) return folderItself(path, error);
    return {};
}
