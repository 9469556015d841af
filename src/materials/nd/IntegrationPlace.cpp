/*
 * Puts a refused strain increment into words: where and when, from the thread's IntegrationPlace
 * and the active domain, and why, by folding an engine's lines into one clause.
 * integrationPlaceText reads the place at the moment of the call, so it has to run while the
 * element's place is still named. causeClause depends on its two arguments alone, and causeStream
 * lends out one stream per thread.
 */
#include "materials/nd/IntegrationPlace.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "domain/ActiveDomain.h"
#include "domain/Domain.h"

namespace {

// The analysis kinds the domain is told of by the static and the transient
// analyses.
constexpr int staticAnalysisType = 1;
constexpr int transientAnalysisType = 2;

}  // namespace

std::string integrationPlaceText() {
    const IntegrationPlace& place = IntegrationPlace::current();
    if (place.element < 0) return {};
    std::ostringstream s;
    s << " at Gauss point # " << place.point << " of element " << place.element;
    if (const Domain* domain = ops_TheActiveDomain; domain != nullptr) {
        const double t = domain->getCurrentTime();
        switch (domain->get_analysis_type()) {
            case staticAnalysisType: s << ", load factor " << t; break;
            case transientAnalysisType: s << ", t = " << t << " s"; break;
            default: s << ", time (or load factor) " << t; break;
        }
    }
    s << ": the element's update fails, and with it this iteration of the step (the lines that follow say "
         "whether the analysis takes the step again in smaller steps or ends the run at the last converged step)";
    return s.str();
}

std::string causeClause(const std::string& written, const std::string& model) {
    // The engine's lines, each without its closing full stop; its general
    // "cannot converge" line adds nothing to a line before it that says why.
    static const std::string general = "The constitutive level cannot converge to the tolerance";
    std::vector<std::string> parts;
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(' ') - first + 1);
        while (!line.empty() && line.back() == '.') line.pop_back();
        // Standing first, the general line is kept, so a cause made of it alone does not come out
        // empty.
        if (line == general && !parts.empty()) continue;
        parts.push_back(line);
    }
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : "; ") + part;
    // With model "M", the lines "M: no root found." and "the step is not integrated." join to "M:
    // no root found; the step is not integrated"; the prefix goes here and the suffix below,
    // leaving "no root found".
    for (const std::string& prefix : {model + ": ", model + "_EL: "})
        if (joined.rfind(prefix, 0) == 0) joined.erase(0, prefix.size());
    const std::string suffix = "; the step is not integrated";
    if (joined.size() >= suffix.size() && joined.compare(joined.size() - suffix.size(), suffix.size(), suffix) == 0)
        joined.erase(joined.size() - suffix.size());
    // A sentence's capital ("The constitutive level ...") goes where the
    // clause follows a colon; a name (Backward_Euler_Subincrement) keeps it.
    std::size_t word = 0;
    while (word < joined.size() && std::isalpha(static_cast<unsigned char>(joined[word]))) ++word;
    // Words with an underscore, a digit or a second capital fail this test and stay as written, as
    // does a single letter.
    if (word > 1 && (word == joined.size() || joined[word] == ' ') &&
        std::all_of(joined.begin() + 1, joined.begin() + static_cast<long>(word),
                    [](char c) { return std::islower(static_cast<unsigned char>(c)); }))
        joined[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(joined[0])));
    return joined;
}

std::ostringstream& causeStream() {
    static thread_local std::ostringstream stream;
    // str empties the text and clear resets the error state. The stream is the same object at each
    // call, so its text must be read before the thread calls again.
    stream.str(std::string());
    stream.clear();
    return stream;
}
