#include "materials/nd/IntegrationPlace.h"

#include <sstream>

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
