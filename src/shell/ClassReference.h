#ifndef VESK_SHELL_CLASSREFERENCE_H
#define VESK_SHELL_CLASSREFERENCE_H

#include <array>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "domain/ClassRegistry.h"
#include "output/ElementClassDescription.h"

// The fixed class tags (src/domain/class_tags.tab) and the check of the
// program's registrations against them, which vesk_classcheck runs when the
// program is built.
namespace class_reference {

// One row: kind, tag, class name ("-" for the element table's fixed rows of
// tags 0 and 1) and, for elements, the element code (0 for none).
struct Row {
    std::string kind;
    int tag = 0;
    std::string name;
    int code = 0;
    int line = 0;
};

struct Reference {
    std::vector<Row> rows;
    std::vector<std::string> errors;  // "LINE: what is wrong", one per bad line
};

// Reads the reference: a row per line, '#' starts a comment line, blank lines
// are skipped. A line that is not "kind tag class [code]" with integer tag
// and code is an error.
Reference read(std::istream& in);

// What the registrations of a program produced.
struct Registrations {
    std::vector<class_registry::Registered> classes;
    std::vector<class_registry::Registered> clashes;
    std::vector<std::pair<int, int>> elementCodes;  // (class tag, code)
    std::array<int, ELEMENT_CLASS_DESC_SIZE> fileTable{};
};

// The registrations of this process.
Registrations ofThisProgram();

struct Findings {
    std::vector<std::string> errors;
    std::vector<const Row*> notRegistered;  // reference rows no registration names yet
};

// Checks (a) no two registrations of one kind share a tag; (b) a registered
// class the reference names has the reference's tag, and a new class takes no
// tag the reference gives another class of its kind; (c) a registered element
// the reference gives a code has that code; (d) the result file's table holds
// the reference's codes at the fixed rows and at every registered tag (every
// tag, when strict). A reference row no registration names is an error when
// strict, and listed otherwise (the families register one by one).
Findings check(const std::vector<Row>& reference, const Registrations& registered, bool strict);

}  // namespace class_reference

#endif
