#include "domain/FolderCheck.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// The folder of the path as written, "." for a bare name.
std::filesystem::path folderAsWritten(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string folderOf(const std::string& path) {
    std::error_code error;
    const std::filesystem::path folder = folderAsWritten(path);
    const std::filesystem::path whole = std::filesystem::absolute(folder, error);
    return (error ? folder : whole.lexically_normal()).string();
}

// The first folder along the path's folder, from its root, that is not
// there or is no folder, as the system walks it: "sub" of sub/../x where
// there is no sub, though sub/.. reads as the folder itself. Empty where
// every one is a folder.
std::filesystem::path firstMissingFolder(const std::string& path, bool& notFolder) {
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(folderAsWritten(path), error);
    if (error) return {};
    std::filesystem::path walked;
    for (const std::filesystem::path& part : whole) {
        walked /= part;
        if (part.empty()) continue;
        const std::filesystem::file_status status = std::filesystem::status(walked, error);
        if (!std::filesystem::exists(status) || !std::filesystem::is_directory(status)) {
            notFolder = std::filesystem::exists(status);
            // Named as the system reached it: the folders before it taken
            // as they resolve.
            const std::filesystem::path named = std::filesystem::weakly_canonical(walked, error);
            return error ? walked.lexically_normal() : named;
        }
    }
    return {};
}

}  // namespace

std::string folderRefusal(const std::string& path, int error) {
    std::string folder = folderOf(path);
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string words = std::strerror(error);
    switch (error) {
    case EROFS: return "the folder " + folder + " is on a read-only file system (" + words + ")";
    case EACCES:
    case EPERM: return "the user " + userName() + " may not write in the folder " + folder + " (" + words + ")";
    case ENOENT:
    case ENOTDIR: {
        bool notFolder = false;
        const std::filesystem::path missing = firstMissingFolder(path, notFolder);
        if (missing.empty()) return "the folder " + folder + " does not exist (" + words + ")";
        return notFolder ? "the path's " + missing.string() + " is a file, not a folder (" + words + ")"
                         : "the folder " + missing.string() + " does not exist (" + words + ")";
    }
    case ENOSPC: return "the disk of the folder " + folder + " is full (" + words + ")";
    case EDQUOT: return "the disk quota of the folder " + folder + " is used up (" + words + ")";
    default:
        return error != 0 ? "the folder " + folder + " refuses it (" + words + ")"
                          : "the HDF5 library refused to make it in the folder " + folder;
    }
}

std::string unwritableFolder(const std::string& path) {
    // Asked of the folder as written, which the system walks part by part
    // (sub/.. is no folder where there is no sub).
    if (::access(folderAsWritten(path).c_str(), W_OK | X_OK) == 0) return {};
    return folderRefusal(path, errno);
}
