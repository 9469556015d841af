/*
 * Turns the reference text into rows and compares them with a snapshot of what the process
 * registered. The reader keeps bad lines as messages beside the good rows, so one pass reports
 * them all. The check then works only on its arguments: it looks up rows by linear search and adds
 * to one findings object, going on after each disagreement. It relies on the class pass to collect
 * the element tags that the later table pass consults.
 */
#include "shell/ClassReference.h"

#include <algorithm>
#include <istream>
#include <sstream>

#include "output/ElementClassTable.h"

namespace class_reference {

namespace {

// Accepts the text only when the whole of it is one int: "12" passes, while "12x" and a number too
// large for int do not. On failure `value` may already have been overwritten.
bool readInt(const std::string& text, int& value) {
    std::istringstream in(text);
    in >> value;
    // fail() has to be asked first: after "12" the stream is already at its end, and peek() may
    // then set the fail bit itself.
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

std::string describe(const class_registry::Registered& r) {
    return std::string(r.name) + " (" + r.kind + " " + std::to_string(r.tag) + ")";
}

// The first match wins. The pointer leads into `reference` and lasts only as long as that vector
// is unchanged.
const Row* rowNamed(const std::vector<Row>& reference, const std::string& kind, const std::string& name) {
    for (const Row& row : reference)
        if (row.kind == kind && row.name == name) return &row;
    return nullptr;
}

const Row* rowTagged(const std::vector<Row>& reference, const std::string& kind, int tag) {
    for (const Row& row : reference)
        if (row.kind == kind && row.tag == tag) return &row;
    return nullptr;
}

// True when the reference fixes this tag for both classes: two classes of one
// kind that the files have always named by the same tag.
bool bothFixedAt(const std::vector<Row>& reference, const class_registry::Registered& a,
                 const class_registry::Registered& b) {
    const Row* rowA = rowNamed(reference, a.kind, a.name);
    const Row* rowB = rowNamed(reference, b.kind, b.name);
    return rowA != nullptr && rowB != nullptr && rowA->tag == a.tag && rowB->tag == b.tag;
}

// Answers 0 for a tag without an entry, the same value a row uses for no code.
int registeredCode(const Registrations& registered, int tag) {
    for (const auto& [classTag, code] : registered.elementCodes)
        if (classTag == tag) return code;
    return 0;
}

}  // namespace

Reference read(std::istream& in) {
    Reference result;
    std::string line;
    // Blank and comment lines are counted too, so the number kept in a row is its place in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) fields.push_back(word);
        if (fields.empty() || fields[0][0] == '#') continue;
        Row row;
        row.line = number;
        const bool shaped = fields.size() == 3 || fields.size() == 4;
        // Three fields leave the code at 0. A comment after the fields is not recognised: "K 5
        // Name #x" has four fields and fails on the last one.
        if (!shaped || !readInt(fields[1], row.tag) || (fields.size() == 4 && !readInt(fields[3], row.code))) {
            result.errors.push_back(std::to_string(number) + ": not a row \"kind tag class [element code]\": " + line);
            continue;
        }
        row.kind = fields[0];
        row.name = fields[2];
        result.rows.push_back(row);
    }
    return result;
}

Registrations ofThisProgram() {
    Registrations r;
    r.classes = class_registry::registeredClasses();
    r.clashes = class_registry::tagClashes();
    r.elementCodes = element_class_table::entries();
    r.fileTable = element_class_table::fileTable();
    return r;
}

// `notRegistered` points into `reference`, so the caller has to keep that vector alive and
// unchanged while it uses the findings.
Findings check(const std::vector<Row>& reference, const Registrations& registered, bool strict) {
    Findings found;
    auto error = [&found](const std::string& text) { found.errors.push_back(text); };

    // (a) One class per tag and kind, but for classes the reference gives
    // the same tag.
    for (const auto& clash : registered.clashes)
        error("class tag " + std::to_string(clash.tag) + " of kind " + clash.kind + " is taken: the registration of " +
              describe(clash) + " was refused");
    const auto& classes = registered.classes;
    // Each pair is compared once. The same class listed twice under one name is not reported here.
    for (std::size_t i = 0; i < classes.size(); ++i)
        for (std::size_t j = i + 1; j < classes.size(); ++j)
            if (std::string_view(classes[i].kind) == classes[j].kind && classes[i].tag == classes[j].tag &&
                std::string_view(classes[i].name) != classes[j].name && !bothFixedAt(reference, classes[i], classes[j]))
                error(describe(classes[j]) + " shares its class tag with " + describe(classes[i]));

    std::vector<int> registeredElementTags;
    for (const auto& c : classes) {
        // (b) The fixed tag, and no fixed tag of another class.
        if (const Row* row = rowNamed(reference, c.kind, c.name)) {
            // A class found by name never reaches the search by tag below; otherwise the second of
            // two classes sharing a fixed tag would be reported as taking the first one's.
            if (row->tag != c.tag)
                error(describe(c) + " is registered with class tag " + std::to_string(c.tag) + "; its fixed tag is " +
                      std::to_string(row->tag) + " (class_tags.tab line " + std::to_string(row->line) + ")");
        } else if (const Row* owner = rowTagged(reference, c.kind, c.tag)) {
            error(describe(c) + " takes class tag " + std::to_string(c.tag) + ", which is fixed for " + owner->name +
                  " (class_tags.tab line " + std::to_string(owner->line) + ")");
        }
        if (std::string_view(c.kind) != class_registry::Kind<Element>::name) continue;
        // Collected before the code test can skip the class, so that (d) also covers elements
        // whose row gives no code.
        registeredElementTags.push_back(c.tag);
        // (c) The fixed element code.
        const Row* row = rowNamed(reference, c.kind, c.name);
        if (row == nullptr || row->code == 0) continue;
        const int code = registeredCode(registered, c.tag);
        if (code == 0)
            error(describe(c) + " has no result-file description; its fixed code is " + std::to_string(row->code));
        else if (code != row->code)
            error(describe(c) + " is described by code " + std::to_string(code) + "; its fixed code is " +
                  std::to_string(row->code));
    }

    // (d) The table the result file holds.
    for (const Row& row : reference) {
        // The range test also guards the index into `fileTable` below.
        if (row.kind != class_registry::Kind<Element>::name || row.tag < 0 || row.tag >= ELEMENT_CLASS_DESC_SIZE)
            continue;
        const bool fixedRow = row.name == "-";
        const bool registeredTag = std::find(registeredElementTags.begin(), registeredElementTags.end(), row.tag) !=
                                   registeredElementTags.end();
        // Without strict, an element row with no registered tag is passed over, as its class may
        // still be to come; "-" rows are compared regardless.
        if (!fixedRow && !registeredTag && !strict) continue;
        const int held = registered.fileTable[static_cast<std::size_t>(row.tag)];
        if (held != row.code)
            error("the result file's element class table holds " + std::to_string(held) + " for class tag " +
                  std::to_string(row.tag) + "; the fixed code is " + std::to_string(row.code) +
                  " (class_tags.tab line " + std::to_string(row.line) + ")");
    }

    // Rows no registration names yet.
    for (const Row& row : reference) {
        // These rows stand for no class, so no registration can be expected to name them.
        if (row.name == "-") continue;
        const bool named = std::any_of(classes.begin(), classes.end(), [&row](const auto& c) {
            return row.kind == c.kind && row.name == c.name;
        });
        if (named) continue;
        if (strict)
            error(row.name + " (" + row.kind + " " + std::to_string(row.tag) + ", class_tags.tab line " +
                  std::to_string(row.line) + ") is not registered");
        else
            found.notRegistered.push_back(&row);
    }
    return found;
}

}  // namespace class_reference
