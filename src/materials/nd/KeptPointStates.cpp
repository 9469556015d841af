#include "materials/nd/KeptPointStates.h"

#include <algorithm>

#include "materials/nd/IntegrationSettings.h"

bool sameIntegrationSettings(const IntegrationSettings& a, const IntegrationSettings& b) {
    if (&a == &b) return true;
    const IntegrationSettings& process = IntegrationSettings::processDefault();
    if (&a == &process || &b == &process) return false;
    return a.method == b.method && a.f_relative_tol == b.f_relative_tol &&
           a.stress_relative_tol == b.stress_relative_tol && a.n_max_iterations == b.n_max_iterations &&
           a.allowed_subincrement == b.allowed_subincrement && a.line_search_max_iter == b.line_search_max_iter &&
           a.line_search_beta == b.line_search_beta && a.line_search_eta == b.line_search_eta &&
           a.verbose == b.verbose;
}

KeptPointStates::KeptPointStates(int count, const KeptStateLaw& fresh)
    : count(count),
      committedSize(fresh.committedValueCount()),
      sideSize(fresh.sideValueCount()),
      stride(committedSize + 9),
      values(std::make_unique<double[]>(static_cast<long>(stride) * count)),
      flags(std::make_unique<std::uint8_t[]>(count)),
      sides(std::make_unique<std::unique_ptr<double[]>[]>(count)) {
    keep(0, fresh);
    for (int g = 1; g < count; ++g) {
        std::copy(&values[0], &values[stride], &values[static_cast<long>(stride) * g]);
        flags[g] = flags[0];
        if (sides[0]) {
            sides[g] = std::make_unique<double[]>(sideSize);
            std::copy(&sides[0][0], &sides[0][sideSize], &sides[g][0]);
        }
    }
}

void KeptPointStates::keepTrial(int g, const KeptStateLaw& law) {
    const std::uint8_t f = law.trialFlags();
    // Made once, at the point's first state that needs it, and kept.
    if ((f & (KeptStateLaw::OwnTangent | KeptStateLaw::MovedInternal | KeptStateLaw::OwnCommittedTangent)) != 0 &&
        !sides[g])
        sides[g] = std::make_unique<double[]>(sideSize);
    law.storeTrial(&values[static_cast<long>(stride) * g + committedSize], sides[g].get(), f);
    flags[g] = f;
}

long KeptPointStates::heldBytes() const {
    long bytes = (static_cast<long>(stride) * sizeof(double) + 1 + sizeof(void*)) * count;
    for (int g = 0; g < count; ++g)
        if (sides[g]) bytes += static_cast<long>(sideSize) * sizeof(double);
    return bytes;
}
