// vesk_classcheck REFERENCE [--strict] [--list]
//
// Checks the class registrations of every class library (this program links
// them all, as vesk does) against the fixed class tags and element codes of
// REFERENCE (src/domain/class_tags.tab). Prints each disagreement and ends
// with status 1 when there is one; without --strict a reference row that no
// registration names yet is only counted (--list names them).
#include <cstring>
#include <fstream>
#include <iostream>

#include "shell/ClassReference.h"

int main(int argc, char** argv) {
    const char* path = nullptr;
    bool strict = false;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strict") == 0)
            strict = true;
        else if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else if (path == nullptr)
            path = argv[i];
        else
            path = "";
    }
    if (path == nullptr || *path == '\0') {
        std::cerr << "usage: vesk_classcheck REFERENCE [--strict] [--list]\n";
        return 2;
    }
    std::ifstream file(path);
    if (!file) {
        std::cerr << "vesk_classcheck: cannot read " << path << "\n";
        return 2;
    }
    const class_reference::Reference reference = class_reference::read(file);
    for (const std::string& e : reference.errors) std::cerr << path << ":" << e << "\n";
    if (!reference.errors.empty()) return 1;

    const class_reference::Registrations registered = class_reference::ofThisProgram();
    const class_reference::Findings found = class_reference::check(reference.rows, registered, strict);
    for (const std::string& e : found.errors) std::cerr << "vesk_classcheck: " << e << "\n";
    if (list)
        for (const class_reference::Row* row : found.notRegistered)
            std::cout << "not yet registered: " << row->kind << " " << row->tag << " " << row->name << "\n";
    std::cout << "vesk_classcheck: " << registered.classes.size() << " registrations, " << found.errors.size()
              << " disagreements with " << path << ", " << found.notRegistered.size()
              << " of its classes not yet registered\n";
    return found.errors.empty() ? 0 : 1;
}
