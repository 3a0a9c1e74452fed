// Kernels for triangular matrix equations on complex work matrices (column-major, interleaved
// real and imaginary parts, leading dimension equal to the row count unless stated).
// They allocate nothing, call no host operation and keep no state: re-entrant.
#pragma once

#include <complex>
#include <cstddef>

using cplx = std::complex<double>;

// U (n x n, upper triangular, real diagonal) with X = U^H*U solving
//   A^H*X + X*A + B^H*B = 0,
// A n x n upper triangular with Re a(i,i) < 0, B m x n (columns 2..n overwritten).
// U must be zero on entry. work: n + (n-1)^2 entries (n >= 1).
// info: 0 success; 1 a diagonal entry of A on the imaginary axis; 2 one with Re > 0.
void lyapunovFactorContinuous(int n, int m, const cplx* A, cplx* B, cplx* U, cplx* work,
                              int* info);

// U (n x n, upper triangular, real diagonal) with X = U^H*U solving
//   A^H*X*A - X + B^H*B = 0,
// A n x n upper triangular (zero below the diagonal) with |a(i,i)| < 1, B m x n (consumed).
// U must be zero on entry. work: 2n^2 + 3n entries (n >= 1).
// info: 0 success; 1 a diagonal entry of A on the unit circle; 2 one outside it.
void lyapunovFactorDiscrete(int n, int m, const cplx* A, cplx* B, cplx* U, cplx* work,
                            int* info);

// X (m x n, overwriting C) with A*X*B^H + s*X = C, A m x m and B n x n upper triangular.
// work: max(m,n)^2 + n entries. m <= 0 or n <= 0: returns at once, info untouched.
// info: 0 success; v >= 1 a zero pivot met (see the implementation for which).
void solveTriangularSylvester(int m, int n, int s, const cplx* A, const cplx* B, cplx* C,
                              cplx* work, int* info);

// R (m x m, Hermitian, full) := X^H*Hh*X (trans == "C", X n x m) or X*Hh*X^H (otherwise,
// X m x n), Hh the Hermitian matrix given by the upper triangle of H (n x n). H's diagonal is
// halved in place (real part), work: m*n entries.
void hermitianCongruence(const char* trans, int m, int n, const cplx* X, cplx* H, cplx* R,
                         cplx* work);

// Workspace sizes, in complex entries, that the kernels above need for the given orders
// (0 for nonpositive orders, where they touch no workspace). Computed in std::size_t, so
// large orders do not overflow.
constexpr std::size_t lyapunovContinuousWorkSize(int n) {
    return n < 1 ? 0 : static_cast<std::size_t>(n) + static_cast<std::size_t>(n - 1) * (n - 1);
}
constexpr std::size_t lyapunovDiscreteWorkSize(int n) {
    return n < 1 ? 0 : 2 * static_cast<std::size_t>(n) * n + 3 * static_cast<std::size_t>(n);
}
constexpr std::size_t sylvesterWorkSize(int m, int n) {
    if (m < 1 || n < 1) return 0;
    const std::size_t k = static_cast<std::size_t>(m > n ? m : n);
    return k * k + static_cast<std::size_t>(n);
}
constexpr std::size_t congruenceWorkSize(int m, int n) {
    return m < 1 || n < 1 ? 0 : static_cast<std::size_t>(m) * static_cast<std::size_t>(n);
}
