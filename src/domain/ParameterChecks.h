#pragma once
// The checks that material, section, element and node commands run on their
// constants before they make anything: the first constant that breaks its
// rule is reported by name, value and rule, and the command returns -1.
// A value that is not a number breaks every rule. A rule may carry why it
// holds, which the report gives after the value.
#include <cctype>
#include <iostream>
#include <sstream>
#include <string>

class ParameterChecks {
public:
    ParameterChecks& require(bool holds, const char* name, double value, const char* rule, const char* unit = "",
                             const char* why = nullptr) {
        if (fault.name == nullptr && !holds) fault = {name, value, rule, unit, why};
        return *this;
    }
    // A rule whose text is made for the case (it names other constants).
    ParameterChecks& require(bool holds, const char* name, double value, const std::string& rule,
                             const char* unit = "", const char* why = nullptr) {
        if (fault.name == nullptr && !holds) fault = {name, value, rule, unit, why};
        return *this;
    }
    // A constant that only makes sense above zero (a modulus, an area).
    ParameterChecks& positive(const char* name, double value, const char* unit = "") {
        return require(value > 0.0, name, value, "must be positive", unit);
    }
    // A constant for which zero means "none" (a damping, a density, a mass)
    // but a negative value means nothing.
    ParameterChecks& notNegative(const char* name, double value, const char* unit = "", const char* why = nullptr) {
        return require(value >= 0.0, name, value, "must not be negative", unit, why);
    }

    // Prints the fault, if any ("Error: (label) Material 3: nu must ...";
    // `what` names the kind of object, `outcome` what becomes of it, by
    // default "the <kind> is not made"), and tells whether the constants
    // passed.
    bool passed(const char* label, int number, const char* what = "Material", const char* outcome = nullptr) const {
        if (fault.name == nullptr) return true;
        std::cerr << "Error: (" << label << ") " << what << " " << number << ": " << fault.name << " " << fault.rule
                  << " (" << fault.name << " = " << fault.value << fault.unit << ")" << reason() << "; ";
        if (outcome != nullptr) {
            std::cerr << outcome;
        } else {
            std::string noun(what);
            for (char& c : noun) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::cerr << "the " << noun << " is not made";
        }
        std::cerr << "." << std::endl;
        return false;
    }

    bool hasFault() const { return fault.name != nullptr; }

    // The fault as passed() reports it ("nu must be positive (nu = -1)",
    // the value written as the error stream writes numbers now), or "" when
    // there is none.
    std::string faultText() const {
        if (fault.name == nullptr) return {};
        std::ostringstream s;
        s.flags(std::cerr.flags());
        s.precision(std::cerr.precision());
        s << fault.name << " " << fault.rule << " (" << fault.name << " = " << fault.value << fault.unit << ")"
          << reason();
        return s.str();
    }

private:
    struct Fault {
        const char* name = nullptr;
        double value = 0.0;
        std::string rule;
        const char* unit = "";
        const char* why = nullptr;
    };
    std::string reason() const { return fault.why != nullptr ? std::string(": ") + fault.why : std::string(); }
    Fault fault;
};
