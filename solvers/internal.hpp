// Pieces of the solvers shared between their files and with the tests and benchmarks of the
// tree; not installed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>

#include "solvers/solvers.hpp"

namespace numroots {
namespace solvers_internal {

// A count of complex entries as std::size_t, or the largest std::size_t when the buffer could
// not be addressed (so that any lwork check against it fails instead of wrapping around).
inline std::size_t saturatedSize(std::uint64_t entries) {
    const std::uint64_t limit = std::numeric_limits<std::size_t>::max() / 16;
    return entries > limit ? std::numeric_limits<std::size_t>::max()
                           : static_cast<std::size_t>(entries);
}

// solveTriangularSylvesterRecursive with the crossover as an argument (>= 1): blocks with
// both sizes at most `crossover` go to the kernel. The benchmarks measure the crossover
// with it.
std::size_t sylvesterRecursiveWorkSize(int m, int n, int crossover);
void solveTriangularSylvesterRecursive(int m, int n, int s, const cplx* A, int lda, const cplx* B,
                                       int ldb, cplx* C, int ldc, cplx* work, std::size_t lwork,
                                       int crossover, int* info);

// An argument check: the argument's position (1-based, as LAPACK numbers them) and whether
// it is invalid. firstInvalid returns -position of the first invalid one, or 0.
using ArgumentCheck = std::pair<int, bool>;
inline int firstInvalid(std::initializer_list<ArgumentCheck> checks) {
    for (const ArgumentCheck& c : checks)
        if (c.second) return -c.first;
    return 0;
}

// The checks shared by the Sylvester routines, whose arguments are (m, n, s, A, lda, B, ldb,
// C, ldc, work, lwork, ...): -position of the first invalid one, or 0. `needed` is the
// workspace the call needs.
inline int sylvesterArgumentStatus(int m, int n, const void* A, int lda, const void* B, int ldb,
                                   const void* C, int ldc, const void* work, std::size_t lwork,
                                   std::size_t needed) {
    return firstInvalid({{1, m < 0},
                         {2, n < 0},
                         {4, m > 0 && A == nullptr},
                         {5, lda < std::max(1, m)},
                         {6, n > 0 && B == nullptr},
                         {7, ldb < std::max(1, n)},
                         {8, m > 0 && n > 0 && C == nullptr},
                         {9, ldc < std::max(1, m)},
                         {10, lwork > 0 && work == nullptr},
                         {11, lwork < needed}});
}

// The checks shared by the recursive Lyapunov solvers, whose arguments are (n, m, A, lda, B,
// ldb, U, ldu, work, lwork, ..., crossover as argument 12): -position of the first invalid one,
// or 0. `needed` is the workspace the call needs.
inline int lyapunovArgumentStatus(int n, int m, const void* A, int lda, const void* B, int ldb,
                                  const void* U, int ldu, const void* work, std::size_t lwork,
                                  std::size_t needed, int crossover) {
    return firstInvalid({{12, crossover < 1},
                         {1, n < 0},
                         {2, m < 0},
                         {3, n > 0 && A == nullptr},
                         {4, lda < std::max(1, n)},
                         {5, n > 0 && m > 0 && B == nullptr},
                         {6, ldb < std::max(1, m)},
                         {7, n > 0 && U == nullptr},
                         {8, ldu < std::max(1, n)},
                         {9, lwork > 0 && work == nullptr},
                         {10, lwork < needed}});
}

// dst := src, an r x c block, leading dimensions lds and ldd.
inline void copyBlock(int r, int c, const cplx* src, std::ptrdiff_t lds, cplx* dst,
                      std::ptrdiff_t ldd) {
    for (std::ptrdiff_t j = 0; j < c; ++j)
        std::copy(src + j * lds, src + j * lds + r, dst + j * ldd);
}

// Where the recursive solvers split an order k: a multiple of 8 from 16 on, as near the
// middle as that allows, so that blocks stay aligned.
inline int splitPoint(int k) { return k >= 16 ? ((k + 8) / 16) * 8 : k / 2; }

// The order (1 or 2) of the diagonal block of the quasi-triangular T (order n, ld ldt) that
// starts at j: the real Schur solvers' block walk.
inline int blockOrder(int n, const double* T, std::ptrdiff_t ldt, int j) {
    return j + 1 < n && T[(j + 1) + j * ldt] != 0.0 ? 2 : 1;
}

// K*x = f for K of order d <= 4 (ld 4, destroyed), x holding f on entry, by Gaussian
// elimination with complete pivoting; a pivot below smin = max(u*max|K|, DBL_MIN) is replaced
// by smin, as LAPACK's small Sylvester solver does. The real Lyapunov solvers' base systems.
void solveSmall(int d, double* K, double* x);

// lyapunovFactorContinuousRecursive with the crossover as an argument (>= 1).
std::size_t lyapunovContinuousRecursiveWorkSize(int n, int m, int crossover);
void lyapunovFactorContinuousRecursive(int n, int m, const cplx* A, int lda, cplx* B, int ldb,
                                       cplx* U, int ldu, cplx* work, std::size_t lwork,
                                       int crossover, int* info);

// lyapunovFactorDiscreteRecursive with the crossover as an argument (>= 1).
std::size_t lyapunovDiscreteRecursiveWorkSize(int n, int m, int crossover);
void lyapunovFactorDiscreteRecursive(int n, int m, const cplx* A, int lda, cplx* B, int ldb,
                                     cplx* U, int ldu, cplx* work, std::size_t lwork, int crossover,
                                     int* info);

// lyapunovFactorContinuousReal: U with X = U^T*U, S^T*X + X*S + B^T*B = 0, S real upper
// quasi-triangular (a real Schur form: 1 x 1 and 2 x 2 diagonal blocks, every eigenvalue with
// Re < 0), U real upper triangular with nonnegative diagonal. The block form of Hammarling's
// method of the complex solver in real arithmetic: S is halved at a multiple of 8 (one more or
// less where that would split a 2 x 2 block); blocks of order at most `crossover` (>= 1) are
// done one diagonal block of S at a time. The coupling equations M^T*U_TR + U_TR*S_BR = F are
// solved by solveTransposedQuasiSylvester below.
//   S     n x n, lds >= n; entries below the first subdiagonal are not read.
//   B     m x n (m >= 1), ldb >= m: scratch (C = B*U^-1 on return).
//   U     n x n, ldu >= n: its upper triangle written; the strictly lower part not touched.
//   work  lyapunovContinuousRealWorkSize(n, m, crossover) doubles.
// Returns 0, or 1 (2) when a diagonal block of S has eigenvalues with Re = 0 (> 0), the first in
// order deciding; the front ends test the eigenvalues with their margin before.
constexpr int kLyapunovRealCrossover = 16;
std::size_t lyapunovContinuousRealWorkSize(int n, int m, int crossover);
int lyapunovFactorContinuousReal(int n, int m, const double* S, int lds, double* B, int ldb,
                                 double* U, int ldu, double* work, int crossover);

// lyapunovFactorDiscreteReal: U with X = U^T*U, S^T*X*S - X + B^T*B = 0, S real upper
// quasi-triangular (a real Schur form: 1 x 1 and 2 x 2 diagonal blocks, every eigenvalue inside
// the unit circle), U real upper triangular with nonnegative diagonal. Hammarling's method in
// real arithmetic, one diagonal block of S at a time; each step's g = [C; M] from orthogonal
// transformations only, so that a right-hand factor of few rows gives a trailing part of U
// that decays to tiny or zero rows.
//   S     n x n, lds >= n; entries below the first subdiagonal are not read.
//   B     m x n (m >= 1), ldb >= m: scratch (destroyed).
//   U     n x n, ldu >= n: its upper triangle written; the strictly lower part not touched.
//   work  lyapunovDiscreteRealWorkSize(n, m) doubles.
// Returns 0, or 1 (2) when a diagonal block of S has eigenvalues of modulus 1 (> 1), the first
// in order deciding; the front ends test the eigenvalues with their margin before.
std::size_t lyapunovDiscreteRealWorkSize(int n, int m);
int lyapunovFactorDiscreteReal(int n, int m, const double* S, int lds, double* B, int ldb,
                               double* U, int ldu, double* work);

// M^T*Y + Y*S = F for Y (k x l), M (k x k) and S (l x l) upper quasi-triangular with 2 x 2
// diagonal blocks of any form (not only LAPACK's standard one); Y overwrites F. Recursive,
// never splitting a 2 x 2 block, with block-by-block substitution (each 1 x 1, 2 x 2 or 4 x 4
// system by Gaussian elimination with complete pivoting, a pivot below eps times the system's
// largest entry raised to that) for blocks of at most `crossover` (>= 1).
void solveTransposedQuasiSylvester(int k, int l, const double* M, std::ptrdiff_t ldm,
                                   const double* S, std::ptrdiff_t lds, double* F,
                                   std::ptrdiff_t ldf, int crossover);

// A^H*Y + Y*B = F for Y (k x l), A (k x k) and B (l x l) upper triangular; Y overwrites F.
// Recursive, with column-by-column substitution for blocks of at most `crossover` (>= 1).
void solveAdjointSylvester(int k, int l, const cplx* A, std::ptrdiff_t lda, const cplx* B,
                           std::ptrdiff_t ldb, cplx* F, std::ptrdiff_t ldf, int crossover);

// The stability test that the front ends and the recursive Lyapunov solvers share, on the
// diagonal of an upper triangular (Schur) T of order n: 2 when an eigenvalue lies outside the
// stability region by more than the margin, else 1 when one lies within the margin of its
// boundary, else 0; with firstInOrder, the class of the first eigenvalue in order 1..n that is
// not inside decides (the kernels' order), else 2 wins over 1 (the front ends'). A NaN passes,
// as in the kernels. The margin is kBoundaryMargin*u*||T||_F (u = 2^-53; for the discrete
// boundary |z| = 1, u*max(1, ||T||_F)): the backward error of the Schur form, a small
// multiple of u*||A||, moves the eigenvalues of a well-conditioned A by that much, so an
// eigenvalue closer to the boundary is on it to working precision.
constexpr double kBoundaryMargin = 16.0;
enum class Region { continuous, discrete };
int stabilityStatus(Region region, int n, const cplx* T, std::ptrdiff_t ldt, bool firstInOrder);
// ||T||_F of the upper triangle (diagonal included) of T, without overflow.
double upperFrobeniusNorm(int n, const cplx* T, std::ptrdiff_t ldt);

// The recursive Lyapunov solvers' kernel block of order n, on the blocks of A, B and U in place:
// a copy of A's upper triangle with zeros below (for a kernel that needs them, withA), then
// the kernel's own workspace (kernelSize entries), offsets in complex entries.
struct KernelBlockLayout {
    std::ptrdiff_t a, kernel, total;
};
inline KernelBlockLayout kernelBlockLayout(int n, bool withA, std::size_t kernelSize) {
    KernelBlockLayout at;
    at.a = 0;
    at.kernel = at.a + (withA ? static_cast<std::ptrdiff_t>(n) * n : 0);
    at.total = at.kernel + static_cast<std::ptrdiff_t>(kernelSize);
    return at;
}

}  // namespace solvers_internal
}  // namespace numroots
