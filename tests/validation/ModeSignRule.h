#ifndef VESK_TESTS_VALIDATION_MODESIGNRULE_H
#define VESK_TESTS_VALIDATION_MODESIGNRULE_H

// The sign rule of the modes as the results page states it, checked on a
// result file as a reader checks it: in each column of Eigen_Modes, of the
// entries whose magnitude is at least (1 - 1e-6) times the column's largest,
// the first (the lowest row: nodes by increasing tag, each node's DOFs in
// turn) is positive; the modes of a repeated eigenvalue are the basis its
// eigenspace fixes: the first reaches farthest at the row where the
// eigenspace does (the largest norm of the row over the eigenspace's modes,
// the first within a millionth), where the others are 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"

namespace mode_sign_rule {

struct Modes {
    std::vector<double> values;               // mode i at i - 1
    std::vector<std::vector<double>> shapes;  // shapes[i - 1][row]
};

inline Modes readModes(const std::string& file) {
    const StageResults r(file);
    EXPECT_TRUE(r.ok());
    Modes m;
    const std::vector<float> values = r.file.floats("Eigen_Mode_Analysis/Eigen_Values");
    const std::vector<float> block = r.file.floats("Eigen_Mode_Analysis/Eigen_Modes");
    const std::size_t columns = values.size();  // row 0 / column 0 left empty
    if (columns < 2 || block.size() % columns != 0) return m;
    const std::size_t rows = block.size() / columns;
    for (std::size_t i = 1; i < columns; ++i) {
        m.values.push_back(values[i]);
        std::vector<double> shape(rows);
        for (std::size_t row = 0; row < rows; ++row) shape[row] = block[row * columns + i];
        m.shapes.push_back(shape);
    }
    return m;
}

inline std::string number(double x) {
    std::ostringstream s;
    s << std::setprecision(17) << x;
    return s.str();
}

// The first row of the column's largest entries (within a millionth).
inline std::size_t firstLargest(const std::vector<double>& c) {
    double largest = 0.0;
    for (double x : c) largest = std::max(largest, std::fabs(x));
    std::size_t first = 0;
    while (first < c.size() && !(std::fabs(c[first]) >= (1.0 - 1e-6) * largest)) ++first;
    return first;
}

// The stated rule on every mode, and the basis of every repeated eigenvalue.
inline void checkModeSignRule(const Modes& m) {
    for (std::size_t i = 0; i < m.shapes.size(); ++i) {
        const std::size_t first = firstLargest(m.shapes[i]);
        ASSERT_LT(first, m.shapes[i].size());
        EXPECT_GT(m.shapes[i][first], 0.0) << "mode " << i + 1 << ", row " << first;
    }
    for (std::size_t begin = 0; begin < m.values.size();) {
        std::size_t end = begin + 1;
        while (end < m.values.size() && std::fabs(m.values[end] - m.values[begin]) <= 1e-6 * m.values[begin]) ++end;
        if (end - begin > 1) {
            const std::size_t rows = m.shapes[begin].size();
            std::vector<double> norm(rows, 0.0);
            for (std::size_t i = begin; i < end; ++i)
                for (std::size_t row = 0; row < rows; ++row) norm[row] += m.shapes[i][row] * m.shapes[i][row];
            for (double& x : norm) x = std::sqrt(x);
            const std::size_t pivot = firstLargest(norm);
            EXPECT_NEAR(std::fabs(m.shapes[begin][pivot]), norm[pivot], 1e-6 * norm[pivot])
                << "mode " << begin + 1 << " reaches farthest at row " << pivot;
            for (std::size_t i = begin + 1; i < end; ++i)
                EXPECT_NEAR(m.shapes[i][pivot], 0.0, 1e-6 * norm[pivot]) << "mode " << i + 1 << ", row " << pivot;
        }
        begin = end;
    }
}


}  // namespace mode_sign_rule

#endif
