#pragma once
// The checks that material and section commands run on their constants
// before they make anything: the first constant that breaks its rule is
// reported by name, value and rule, and the command returns -1.
#include <iostream>

class ParameterChecks {
public:
    ParameterChecks& require(bool holds, const char* name, double value, const char* rule, const char* unit = "") {
        if (fault.name == nullptr && !holds) fault = {name, value, rule, unit};
        return *this;
    }
    // Prints the fault, if any ("Error: (label) Material 3: nu must ...";
    // `what` names the kind of object), and tells whether the constants passed.
    bool passed(const char* label, int number, const char* what = "Material") const {
        if (fault.name == nullptr) return true;
        std::cerr << "Error: (" << label << ") " << what << " " << number << ": " << fault.name << " " << fault.rule
                  << " (" << fault.name << " = " << fault.value << fault.unit << "); the " << noun(what)
                  << " is not made." << std::endl;
        return false;
    }

private:
    static const char* noun(const char* what) { return what[0] == 'S' ? "section" : "material"; }

    struct Fault {
        const char* name = nullptr;
        double value = 0.0;
        const char* rule = nullptr;
        const char* unit = "";
    };
    Fault fault;
};
