// Kernels for triangular matrix equations on complex work matrices.
//
// Link: libnumroots-kernels (CMake target numroots::kernels, pkg-config numroots-kernels),
// then LAPACK and BLAS (double complex routines, Fortran calling convention).
//
// Everything here is in namespace numroots (the kernels, the workspace sizes and the scalar
// type numroots::cplx = std::complex<double>); the header declares nothing at global scope.
//
// Conventions shared by all four kernels:
//  - Matrices are column-major, each entry a std::complex<double> (real part, then imaginary
//    part, 16 bytes), with the leading dimension equal to the row count: entry (i, j), 1-based,
//    of an r x c matrix M is M[(i-1) + (j-1)*r]. There are no leading-dimension arguments.
//  - Indices in the comments below are 1-based; M^H is the conjugate transpose, conj(z) the
//    conjugate, Re and Im the real and imaginary parts.
//  - The buffers of one call are separate: no argument may overlap another.
//  - The kernels allocate nothing, call nothing but LAPACK/BLAS and the C++ standard library,
//    keep no state and throw nothing: they are re-entrant, and concurrent calls need only
//    their own output, work and status buffers (read-only inputs may be shared).
//  - Arguments are not validated. Sizes, buffer lengths and the triangular structure are the
//    caller's contract; infinities and NaNs are not tested for and simply propagate.
//    Numerical trouble is reported through the status argument (info), never otherwise.
//  - Workspace: the caller supplies it, of at least the number of complex entries that the
//    *WorkSize functions at the end of this header return. Its contents on entry do not
//    matter; on return they carry no meaning unless stated.
#pragma once

#include <cstddef>

// beside this header both in the tree (kernels/) and installed (include/numroots/)
#include "cplx.hpp"

namespace numroots {

// ---------------------------------------------------------------------------------------
// lyapunovFactorContinuous: Cholesky factor of a continuous-time Lyapunov solution.
//
// Finds U (n x n, upper triangular, real nonnegative diagonal) such that X = U^H*U solves
//     A^H*X + X*A + B^H*B = 0,
// without forming X (Hammarling's method: one row of U per step, from the top-left corner).
//
//   n     in      order of A and U (n >= 0).
//   m     in      number of rows of B (m >= 0).
//   A     in      n x n complex Schur form: its diagonal and the entries right of it are read;
//                 every Re a(i,i) must be < 0. Entries below the diagonal do not affect any
//                 result. Never written.
//   B     in/out  m x n. Column 1 is read and never changed; columns 2..n are overwritten by
//                 the rank-one corrections of the steps (on success column j >= 2 holds the
//                 corrected column whose norm gave u(j,j)).
//   U     out     n x n, MUST BE ZERO ON ENTRY (what lies below the diagonal stays). The
//                 routine writes the diagonal, and row i right of the diagonal when
//                 u(i,i) != 0; it never writes below the diagonal. A step with u(i,i) = 0
//                 (a zero corrected column of B) leaves row i right of the diagonal, and B,
//                 as they were.
//   work  scratch lyapunovContinuousWorkSize(n) = n + (n-1)^2 entries (0 for n = 0).
//   info  out     status, always written:
//                   0  success (also for m = 0 or n = 0, where nothing else is touched).
//                   1  a diagonal entry of A lies on the imaginary axis: Re a(i,i) = 0 (or
//                      -0) for the first failing i in order 1..n.
//                   2  Re a(i,i) > 0 for the first failing i.
//                 On status 1 or 2 at step i: rows 1..i-1 of U are final, row i (diagonal
//                 included) and the rows below are untouched, columns i..n of B hold their
//                 state after step i-1, work holds intermediate values. Which i failed is not
//                 reported. A NaN real part passes the test; the outputs then carry NaN.
// m = 0: returns at once with info = 0, even if A is unstable; A, B, U, work untouched.
// A negative m (outside the contract) is treated the same way.
void lyapunovFactorContinuous(int n, int m, const cplx* A, cplx* B, cplx* U, cplx* work, int* info);

// ---------------------------------------------------------------------------------------
// lyapunovFactorDiscrete: Cholesky factor of a discrete-time (Stein) Lyapunov solution.
//
// Finds U (n x n, upper triangular, real diagonal) such that X = U^H*U solves
//     A^H*X*A - X + B^H*B = 0,
// without forming X. B is first reduced to the triangular factor R of its QR factorisation
// (B^H*B = R^H*R); then one row of U per step, the right-hand factor kept triangular in
// place by plane rotations.
//
//   n     in      order of A and U.
//   m     in      number of rows of B (m >= 0).
//   A     in      n x n upper triangular, ZERO BELOW THE DIAGONAL (the update multiplies by
//                 whole trailing blocks of A, so entries there would enter the result);
//                 every |a(i,i)| must be < 1. Never written.
//   B     in/out  m x n right-hand factor, consumed: on return it is scratch.
//   U     out     n x n, MUST BE ZERO ON ENTRY. The routine writes the diagonal, and row i
//                 right of the diagonal when u(i,i) != 0; never below the diagonal. u(1,1)
//                 has the sign of the QR factor's first diagonal entry and can be negative;
//                 later diagonal entries are nonnegative. X = U^H*U does not see the signs.
//   work  scratch lyapunovDiscreteWorkSize(n) = 2n^2 + 3n entries (0 for n <= 0).
//   info  out     status, always written:
//                   0  success (also for m = 0 or n <= 0, where nothing else is touched).
//                   1  a diagonal entry of A lies on the unit circle: |a(i,i)| = 1 for the
//                      first failing i in order 1..n.
//                   2  |a(i,i)| > 1 for the first failing i.
//                 On status 1 or 2 at step i: rows 1..i-1 of U are final, row i (diagonal
//                 included) and the rows below are untouched, B and work hold intermediate
//                 values. A NaN modulus passes the test; the outputs then carry NaN.
// m = 0 or n <= 0: returns at once with info = 0; A, B, U, work untouched. A negative m
// (outside the contract) is treated the same way.
void lyapunovFactorDiscrete(int n, int m, const cplx* A, cplx* B, cplx* U, cplx* work, int* info);

// ---------------------------------------------------------------------------------------
// solveTriangularSylvester: triangular Sylvester-type equation.
//
// Solves, for the m x n matrix X,
//     A*X*B^H + s*X = C,
// A m x m and B n x n upper triangular, s a real shift given as an integer (used as the
// complex number s + 0i; s = 0 solves A*X*B^H = C). The solution overwrites C. The equation
// has exactly one solution when no pivot A(i,i)*conj(B(j,j)) + s (1 <= i <= m, 1 <= j <= n)
// is zero.
//
//   m     in      rows of X and C, order of A.
//   n     in      columns of X and C, order of B.
//   s     in      the shift.
//   A     in      m x m: only the upper triangle, diagonal included, is read. Never written.
//   B     in      n x n: only the upper triangle, diagonal included, is read. Never written.
//   C     in/out  m x n: the right-hand side on entry, the solution X on status 0.
//   work  scratch sylvesterWorkSize(m, n) = max(m,n)^2 + n entries (0 when m or n <= 0).
//   info  out     status, written unless m or n is <= 0:
//                   0   solved; C holds X.
//                   1   the corner pivot of a step, A(p,p)*conj(B(q,q)) + s, is exactly zero
//                       (both parts 0.0, -0.0 included); C(p,q) is left as it was. With
//                       min(m,n) >= 2 the first corner is (m,n): if its pivot is zero, C is
//                       wholly unchanged.
//                   v   (v >= 1) a zero diagonal entry v of a triangular system, as LAPACK's
//                       ztrtrs reports it: in a column system (or the final column, m >= n),
//                       the pivot of row v with the current column; in a row system (or the
//                       final row, m < n), the pivot of the current row with column v.
//                 So 1 arises both from a corner and from the first entry of a system; the
//                 value does not identify the failing pair. No negative value arises.
//                 After a nonzero status C holds the finished solution entries and partly
//                 updated right-hand-side values elsewhere; nothing is restored.
//                 A NaN pivot is not zero: NaN spreads through C with status 0.
// m <= 0 or n <= 0: returns at once; nothing is read or written, info included.
void solveTriangularSylvester(int m, int n, int s, const cplx* A, const cplx* B, cplx* C,
                              cplx* work, int* info);

// ---------------------------------------------------------------------------------------
// hermitianCongruence: congruence of a Hermitian matrix with a rectangular X.
//
//   trans == "C" exactly:      R = X^H * Hh * X,   X is n x m
//   any other string:          R = X * Hh * X^H,   X is m x n
//
// !!! THE FLAG IS COMPARED AS A WHOLE STRING WITH "C" (strcmp). ONLY "C" SELECTS X^H*Hh*X.
// !!! "c", "Conjugate", "CT", "T", "N", "" AND ANYTHING ELSE SELECT X*Hh*X^H, SILENTLY:
// !!! no error, and X is then read as an m x n matrix.
//
// Hh is the n x n Hermitian matrix given by the upper triangle of H: Hh(i,j) = H(i,j) and
// Hh(j,i) = conj(H(i,j)) for i < j, Hh(i,i) = Re H(i,i) (imaginary parts on H's diagonal are
// ignored). Formed by one triangular product and one Hermitian rank-2k update.
//
//   trans in      NUL-terminated flag string (not null), see above.
//   m     in      order of R.
//   n     in      order of H.
//   X     in      n x m (flag "C") or m x n (otherwise): m*n consecutive entries. Read only.
//   H     in/out  n x n: the upper triangle, diagonal included, is read; the strictly lower
//                 part is never read or written; the strictly upper part is unchanged; THE
//                 DIAGONAL IS OVERWRITTEN with 0.5*Re H(i,i) + 0i and not restored. A second
//                 call with the same H computes the congruence of a different matrix: pass a
//                 fresh copy each time.
//   R     out     m x m, written in full, its previous contents never read: Hermitian, with
//                 a real diagonal and R(j,i) = conj(R(i,j)) exactly.
//   work  scratch congruenceWorkSize(m, n) = m*n entries; on return it holds T*X (flag "C",
//                 n x m) or X*T (otherwise, m x n), T the upper triangle of H on return.
// No status: the operation has no failure. m <= 0 or n <= 0: returns at once; nothing is
// read or written, H included.
void hermitianCongruence(const char* trans, int m, int n, const cplx* X, cplx* H, cplx* R,
                         cplx* work);

// ---------------------------------------------------------------------------------------
// Workspace sizes, in complex entries, that the kernels above need for the given orders
// (0 for nonpositive orders, where they touch no workspace). Computed in std::size_t, so
// large orders do not overflow an int.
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

}  // namespace numroots
