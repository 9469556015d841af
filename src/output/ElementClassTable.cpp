#include "output/ElementClassTable.h"

#include <algorithm>

namespace element_class_table {

namespace {

// Made on first use, for registrations that run in other files' static
// initialisers.
std::vector<std::pair<int, int>>& table() {
    static std::vector<std::pair<int, int>> codes;
    return codes;
}

bool isFixedRow(int classTag) { return classTag == 0 || classTag == 1; }

}  // namespace

bool add(int classTag, const ElementDescription& description) {
    if (isFixedRow(classTag) || codeOf(classTag) != 0 || !description.fits()) return false;
    table().emplace_back(classTag, description.code());
    return true;
}

int codeOf(int classTag) {
    if (isFixedRow(classTag)) return NO_CLASS_CODES[classTag];
    const auto& codes = table();
    const auto found =
        std::find_if(codes.begin(), codes.end(), [classTag](const auto& entry) { return entry.first == classTag; });
    return found == codes.end() ? 0 : found->second;
}

std::array<int, ELEMENT_CLASS_DESC_SIZE> fileTable() {
    std::array<int, ELEMENT_CLASS_DESC_SIZE> rows{};
    rows[0] = NO_CLASS_CODES[0];
    rows[1] = NO_CLASS_CODES[1];
    for (const auto& [classTag, code] : table())
        if (classTag >= 0 && classTag < ELEMENT_CLASS_DESC_SIZE) rows[classTag] = code;
    return rows;
}

const std::vector<std::pair<int, int>>& entries() { return table(); }

}  // namespace element_class_table
