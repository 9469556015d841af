#include "domain/FolderCheck.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::string folderOf(const std::string& path) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    const std::filesystem::path whole = std::filesystem::absolute(folder, error);
    return (error ? folder : whole.lexically_normal()).string();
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
    case ENOTDIR: return "the folder " + folder + " does not exist (" + words + ")";
    case ENOSPC: return "the disk of the folder " + folder + " is full (" + words + ")";
    case EDQUOT: return "the disk quota of the folder " + folder + " is used up (" + words + ")";
    default:
        return error != 0 ? "the folder " + folder + " refuses it (" + words + ")"
                          : "the HDF5 library refused to make it in the folder " + folder;
    }
}

std::string unwritableFolder(const std::string& path) {
    const std::string folder = folderOf(path);
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return {};
    return folderRefusal(path, errno);
}
