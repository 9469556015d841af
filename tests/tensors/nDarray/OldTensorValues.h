#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tensors/nDarray/ZQtensor.h"

// Literal builders and checks for the older tensor library's tests.
namespace oldtensors_test {

// A rank-2 tensor of the given dimensions, elements row by row.
inline ZQtensor tensor2(int rows, int cols, std::initializer_list<double> rowMajor) {
    const int dims[2] = {rows, cols};
    const std::vector<double> values(rowMajor);
    return ZQtensor(2, dims, values.data());
}

inline ZQtensor tensor3x3(std::initializer_list<double> rowMajor) { return tensor2(3, 3, rowMajor); }

// Runs f and expects a TensorError whose message holds `part`.
template <class F>
void expectFault(F&& f, const std::string& part) {
    try {
        f();
        ADD_FAILURE() << "no TensorError; expected one saying \"" << part << "\"";
    } catch (const TensorError& e) {
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << "message: " << e.what();
    }
}

inline void expectElements(const nDarray& a, std::initializer_list<double> flat, double tol) {
    ASSERT_EQ(a.total_number(), static_cast<long>(flat.size()));
    long p = 0;
    for (double x : flat) {
        EXPECT_NEAR(a.data()[p], x, tol) << "element " << p;
        ++p;
    }
}

}  // namespace oldtensors_test
