// Matrices written in the source row by row, stored column-major (leading dimension = rows).
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace testkit {

inline std::vector<std::complex<double>> fromRows(
    int rows, int cols, const std::vector<std::complex<double>>& rowMajor) {
    std::vector<std::complex<double>> m(rowMajor.size());
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m[i + static_cast<std::size_t>(j) * rows] =
                rowMajor[static_cast<std::size_t>(i) * cols + j];
    return m;
}

// A square matrix of order ld.
inline std::vector<std::complex<double>> fromRows(
    int ld, const std::vector<std::complex<double>>& rowMajor) {
    return fromRows(ld, ld, rowMajor);
}

}  // namespace testkit
