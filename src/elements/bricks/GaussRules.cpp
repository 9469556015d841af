/*
 * Serves the constexpr Gauss tables as shared matrices, each built on first call.
 */
#include "elements/bricks/GaussRules.h"

namespace {
Matrix table(const double (&values)[7][7]) {
    Matrix m(7, 7);
    // Both indices start at 1: n = 2 fills m(2, 1) and m(2, 2).
    for (int n = 1; n <= 6; ++n)
        for (int i = 1; i <= n; ++i) m(n, i) = values[n][i];
    return m;
}
}  // namespace

const Matrix& gaussLegendreAbscissae() {
    static const Matrix m = table(gauss_detail::abscissa);
    return m;
}

const Matrix& gaussLegendreWeights() {
    static const Matrix m = table(gauss_detail::weight);
    return m;
}
