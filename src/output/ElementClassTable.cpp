#include "output/ElementClassTable.h"

#include <cstddef>

namespace element_class_table {

namespace {

// The registered codes in the order they were entered, and by class tag (0
// for a tag without a code), so that a lookup while results are written costs
// one index. Made on first use, for registrations that run in other files'
// static initialisers.
struct Table {
    std::vector<std::pair<int, int>> entries;
    std::vector<int> byTag;
};

Table& table() {
    static Table codes;
    return codes;
}

bool isFixedRow(int classTag) { return classTag == 0 || classTag == 1; }

}  // namespace

bool add(int classTag, const ElementDescription& description) {
    if (classTag < 0 || isFixedRow(classTag) || codeOf(classTag) != 0 || !description.fits()) return false;
    Table& codes = table();
    const auto at = static_cast<std::size_t>(classTag);
    codes.entries.emplace_back(classTag, description.code());
    if (at >= codes.byTag.size()) codes.byTag.resize(at + 1, 0);
    codes.byTag[at] = description.code();
    return true;
}

int codeOf(int classTag) {
    if (isFixedRow(classTag)) return NO_CLASS_CODES[classTag];
    const std::vector<int>& byTag = table().byTag;
    const auto at = static_cast<std::size_t>(classTag);
    return classTag > 0 && at < byTag.size() ? byTag[at] : 0;
}

ElementClassInfo infoOf(int classTag) {
    const int code = codeOf(classTag);
    return code != 0 ? decodeElementClassCode(code) : ElementClassInfo{};
}

std::array<int, ELEMENT_CLASS_DESC_SIZE> fileTable() {
    std::array<int, ELEMENT_CLASS_DESC_SIZE> rows{};
    rows[0] = NO_CLASS_CODES[0];
    rows[1] = NO_CLASS_CODES[1];
    for (const auto& [classTag, code] : table().entries)
        if (classTag >= 0 && classTag < ELEMENT_CLASS_DESC_SIZE) rows[classTag] = code;
    return rows;
}

const std::vector<std::pair<int, int>>& entries() { return table().entries; }

}  // namespace element_class_table
