// Small helpers for the kernel tests: seeded random complex matrices, norms, bitwise equality.
#pragma once

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using cplx = std::complex<double>;
using CMatrix = std::vector<cplx>;  // column-major, leading dimension = row count

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();
inline const cplx kNaNc(kNaN, kNaN);
inline const double kPi = 3.141592653589793;

class RandomMatrices {
  public:
    explicit RandomMatrices(unsigned seed) : gen_(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(gen_); }
    cplx entry() { return {uniform(-1, 1), uniform(-1, 1)}; }

    CMatrix general(int rows, int cols) {
        CMatrix a(static_cast<std::size_t>(rows) * cols);
        for (cplx& v : a) v = entry();
        return a;
    }

    // n x n upper triangular, well conditioned: diagonal of modulus in [1, 1.5] with any phase,
    // off-diagonal entries of size at most 1/n. Below the diagonal: `below` (e.g. NaN).
    CMatrix upperTriangular(int n, cplx below) {
        CMatrix a(static_cast<std::size_t>(n) * n, below);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < j; ++i) a[i + j * n] = entry() / double(n);
            a[j + j * n] = std::polar(uniform(1.0, 1.5), uniform(-kPi, kPi));
        }
        return a;
    }

  private:
    std::mt19937 gen_;
};

inline double frobenius(const CMatrix& a) {
    double s = 0;
    for (const cplx& v : a) s += std::norm(v);
    return std::sqrt(s);
}

inline bool sameBits(const CMatrix& a, const CMatrix& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(cplx)) == 0;
}

inline bool sameBits(const cplx& a, const cplx& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
