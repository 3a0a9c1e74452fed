// Small dense helpers for the examples: column-major complex matrices with the leading
// dimension equal to the row count, as the kernels take them.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

struct Matrix {
    int rows = 0, cols = 0;
    std::vector<std::complex<double>> data;
    Matrix(int r, int c) : rows(r), cols(c), data(static_cast<std::size_t>(r) * c) {}
    std::complex<double>& operator()(int i, int j) {
        return data[i + static_cast<std::size_t>(j) * rows];
    }
    std::complex<double> operator()(int i, int j) const {
        return data[i + static_cast<std::size_t>(j) * rows];
    }
    std::complex<double>* ptr() { return data.data(); }
};

inline Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix c(a.rows, b.cols);
    for (int j = 0; j < b.cols; ++j)
        for (int k = 0; k < a.cols; ++k)
            for (int i = 0; i < a.rows; ++i) c(i, j) += a(i, k) * b(k, j);
    return c;
}

inline Matrix operator+(Matrix a, const Matrix& b) {
    for (std::size_t t = 0; t < a.data.size(); ++t) a.data[t] += b.data[t];
    return a;
}

inline Matrix operator-(Matrix a, const Matrix& b) {
    for (std::size_t t = 0; t < a.data.size(); ++t) a.data[t] -= b.data[t];
    return a;
}

inline Matrix scaled(double s, Matrix a) {
    for (auto& v : a.data) v *= s;
    return a;
}

inline Matrix adjoint(const Matrix& a) {
    Matrix h(a.cols, a.rows);
    for (int j = 0; j < a.cols; ++j)
        for (int i = 0; i < a.rows; ++i) h(j, i) = std::conj(a(i, j));
    return h;
}

// Frobenius norm.
inline double norm(const Matrix& a) {
    double s = 0.0;
    for (const auto& v : a.data) s += std::norm(v);
    return std::sqrt(s);
}

// Prints one check and returns whether its relative residual is below the bound.
inline bool report(const char* what, int info, double relResidual, double bound = 1e-13) {
    const bool ok = info == 0 && relResidual < bound;
    std::printf("%-44s info = %d  relative residual = %.2e  %s\n", what, info, relResidual,
                ok ? "ok" : "FAILED");
    return ok;
}
