// Test helpers for the Cholesky-factor Lyapunov kernels: column-major complex matrices of
// exactly their stated size, fixed-seed random problems and scaled equation residuals.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using cplx = std::complex<double>;

namespace lyaptest {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;

enum class Kind { continuous, discrete };

// rows x cols, column-major, leading dimension rows; storage exactly rows*cols entries.
struct Mat {
    int rows = 0, cols = 0;
    std::vector<cplx> v;
    Mat() = default;
    Mat(int r, int c, cplx fill = 0.0)
        : rows(r), cols(c), v(static_cast<std::size_t>(r) * c, fill) {}
    cplx& operator()(int i, int j) { return v[i + static_cast<std::size_t>(j) * rows]; }
    cplx operator()(int i, int j) const { return v[i + static_cast<std::size_t>(j) * rows]; }
    cplx* data() { return v.data(); }
    const cplx* data() const { return v.data(); }
};

inline Mat fromRows(int r, int c, std::initializer_list<cplx> entries) {
    Mat a(r, c);
    auto it = entries.begin();
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) a(i, j) = *it++;
    return a;
}

// Workspace sizes the kernels document (n >= 1).
inline std::size_t continuousWorkSize(int n) {
    return static_cast<std::size_t>(n) + static_cast<std::size_t>(n - 1) * (n - 1);
}
inline std::size_t discreteWorkSize(int n) {
    return 2 * static_cast<std::size_t>(n) * n + 3 * static_cast<std::size_t>(n);
}

// Bitwise equality of two buffers (NaN patterns included).
inline bool sameBits(const std::vector<cplx>& x, const std::vector<cplx>& y) {
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(cplx)) == 0);
}

// A pattern no kernel produces by computation: distinct odd values per entry.
inline std::vector<cplx> sentinel(std::size_t count) {
    std::vector<cplx> s(count);
    for (std::size_t t = 0; t < count; ++t) s[t] = cplx(-7777.25 - t, 3333.5 + t);
    return s;
}

class Rng {
  public:
    explicit Rng(unsigned seed) : gen_(seed) {}
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(gen_);
    }
    cplx entry(bool complex, double scale = 1.0) {
        const double re = uniform(-scale, scale);
        return complex ? cplx(re, uniform(-scale, scale)) : cplx(re, 0.0);
    }

    // Upper triangular n x n, zero below the diagonal, entries above it in [-s, s] with
    // s = 1/sqrt(n), diagonal inside the stability region of the kind.
    Mat stableTriangular(Kind kind, int n, bool complex) {
        Mat a(n, n);
        const double s = 1.0 / std::sqrt(static_cast<double>(n > 0 ? n : 1));
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < j; ++i) a(i, j) = entry(complex, s);
            if (kind == Kind::continuous)
                a(j, j) = cplx(uniform(-2.0, -0.1), complex ? uniform(-2.0, 2.0) : 0.0);
            else if (complex)
                a(j, j) = std::polar(uniform(0.0, 0.9), uniform(-kPi, kPi));
            else
                a(j, j) = uniform(-0.9, 0.9);
        }
        return a;
    }

    Mat general(int r, int c, bool complex) {
        Mat b(r, c);
        for (auto& x : b.v) x = entry(complex);
        return b;
    }

  private:
    std::mt19937_64 gen_;
};

inline Mat product(const Mat& x, bool conjX, const Mat& y) {
    // conjX ? x^H*y : x*y
    const int r = conjX ? x.cols : x.rows;
    const int inner = conjX ? x.rows : x.cols;
    Mat p(r, y.cols);
    for (int j = 0; j < y.cols; ++j)
        for (int l = 0; l < inner; ++l) {
            const cplx ylj = y(l, j);
            for (int i = 0; i < r; ++i) p(i, j) += (conjX ? std::conj(x(l, i)) : x(i, l)) * ylj;
        }
    return p;
}

inline double normF(const Mat& a) {
    double s = 0.0;
    for (const cplx& x : a.v) s += std::norm(x);
    return std::sqrt(s);
}

// The leading `rows` rows of U, as a rows x n matrix.
inline Mat leadingRows(const Mat& u, int rows) {
    Mat top(rows, u.cols);
    for (int j = 0; j < u.cols; ++j)
        for (int i = 0; i < rows; ++i) top(i, j) = u(i, j);
    return top;
}

// Scaled residual of the equation of `kind` with X = U1^H*U1, U1 the leading `rows` rows of
// U, and the trailing (n-rows) x (n-rows) block of the right-hand side reduced by T^H*T:
//   continuous: A^H*X + X*A + B^H*B - diag(0, T^H*T)
//   discrete:   A^H*X*A - X + B^H*B - diag(0, T^H*T)
// divided by eps*(||A|| ||X|| + ||B||^2), resp. eps*((||A||^2 + 1) ||X|| + ||B||^2)
// (Frobenius norms). With rows = n and T empty this is the residual of the full equation;
// after an early return at step rows+1 it checks the partial factor and the state of the
// right-hand factor T that the kernel leaves.
inline double scaledResidual(Kind kind, const Mat& A, const Mat& B, const Mat& U, int rows,
                             const Mat& T) {
    const Mat u1 = leadingRows(U, rows);
    const Mat X = product(u1, true, u1);
    const Mat XA = product(X, false, A);
    Mat res = product(B, true, B);
    if (kind == Kind::continuous) {
        const Mat AhX = product(A, true, X);
        for (std::size_t t = 0; t < res.v.size(); ++t) res.v[t] += AhX.v[t] + XA.v[t];
    } else {
        const Mat AhXA = product(A, true, XA);
        for (std::size_t t = 0; t < res.v.size(); ++t) res.v[t] += AhXA.v[t] - X.v[t];
    }
    if (T.cols > 0) {
        const Mat TT = product(T, true, T);
        for (int j = 0; j < T.cols; ++j)
            for (int i = 0; i < T.cols; ++i) res(rows + i, rows + j) -= TT(i, j);
    }
    const double na = normF(A), nx = normF(X), nb = normF(B);
    const double scale =
        kind == Kind::continuous ? na * nx + nb * nb : (na * na + 1.0) * nx + nb * nb;
    return scale > 0.0 ? normF(res) / (scale * kEps) : normF(res);
}

inline double scaledResidual(Kind kind, const Mat& A, const Mat& B, const Mat& U) {
    return scaledResidual(kind, A, B, U, U.rows, Mat(B.rows, 0));
}

// True when U is upper triangular (exact zeros below the diagonal) with a real diagonal.
inline bool upperWithRealDiagonal(const Mat& u) {
    for (int j = 0; j < u.cols; ++j) {
        if (u(j, j).imag() != 0.0) return false;
        for (int i = j + 1; i < u.rows; ++i)
            if (u(i, j) != cplx(0.0, 0.0)) return false;
    }
    return true;
}

// Entrywise |got - want| < tol.
inline void expectNear(const Mat& got, const Mat& want, double tol) {
    ASSERT_EQ(got.v.size(), want.v.size());
    for (int j = 0; j < want.cols; ++j)
        for (int i = 0; i < want.rows; ++i)
            EXPECT_LT(std::abs(got(i, j) - want(i, j)), tol) << "entry (" << i << "," << j << ")";
}

}  // namespace lyaptest
