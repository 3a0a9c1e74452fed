// Level-3 solvers and full-matrix front ends for the three matrix equations of the kernels.
//
// Link: libnumroots-kernels (CMake target numroots::kernels, pkg-config numroots-kernels),
// then LAPACK and BLAS. Installed, include as "numroots/solvers.hpp" (in this tree,
// "solvers/solvers.hpp"); it includes the kernels' header, "numroots/kernels.hpp".
//
//   solveTriangularSylvesterRecursive   A*X*B^H + s*X = C, A and B upper triangular:
//                                       recursive blocked, the kernel as its base case
//   lyapunovFactorContinuousRecursive   U with X = U^H*U, A^H*X + X*A + B^H*B = 0, A upper
//                                       triangular: recursive blocked, the kernel as base
//   lyapunovFactorDiscreteRecursive     U with X = U^H*U, A^H*X*A - X + B^H*B = 0, A upper
//                                       triangular: recursive blocked, the kernel for the
//                                       last block
//   lyapunovFactorContinuousGeneral     U with X = U^H*U, A^H*X + X*A + B^H*B = 0
//   lyapunovFactorDiscreteGeneral       U with X = U^H*U, A^H*X*A - X + B^H*B = 0
//   solveSylvesterGeneral               A*X*B^H + s*X = C, A and B general
//   solveStandardSylvesterTriangular    op(A)*X + isgn*X*op(B) = scale*C, A and B upper
//                                       triangular (LAPACK's xTRSYL; real data: quasi-
//                                       triangular, real arithmetic): recursive blocked
//   solveStandardSylvesterGeneral       the same for general A and B
//   lyapunovSolutionContinuousGeneral   X of A^H*X + X*A + Q = 0 or A*X + X*A^H + Q = 0
//   lyapunovSolutionDiscreteGeneral     X of A^H*X*A - X + Q = 0 or A*X*A^H - X + Q = 0
//
// Shapes. The front ends follow LAPACK and LAPACK++: column-major buffers, every matrix with
// its own leading dimension (so a block of a larger matrix can be passed in place), sizes and
// leading dimensions as int (the integer of the LAPACK this library calls), overloads for
// double and std::complex<double> data, the workspace either supplied (size from the *WorkSize
// function beside each routine, checked against lwork) or allocated by the short form. The
// status comes back through `info`, as for the kernels, and is written on every return when
// info is not null; nothing is thrown (a failed allocation is a status too). Real data give a
// real result: the factor U of real data is real, so the real overloads write a real U.
//
// Statuses of the front ends (info):
//    0                 solved.
//   -k                 argument k is invalid (a negative order, a leading dimension below
//                      max(1, rows), a null pointer where data is needed, lwork too small, or
//                      orders so large that a LAPACK size would not fit an int). Nothing is
//                      written but info.
//   kBoundaryEigenvalue  Lyapunov: an eigenvalue of A on the stability boundary to working
//                      precision, none outside it: |Re lambda| <= 16*u*||A_b||_F (continuous)
//                      or ||lambda| - 1| <= 16*u*max(1, ||A_b||_F) (discrete), u = 2^-53 and
//                      A_b the balanced A (see below). Every denominator lambda_i +
//                      conj(lambda_j), or 1 - lambda_i*conj(lambda_j), of the Schur form's
//                      equation is then nonzero to working precision as well.
//   kUnstableEigenvalue  Lyapunov: an eigenvalue of A outside the stability region by more than
//                      that margin (Re > margin; modulus > 1 + margin).
//   kSchurNotConverged the Schur reduction (LAPACK zgees) of A, or of B, did not converge.
//   kNotFinite         an entry of A, B or C is infinite or NaN.
//   kSingularOperator  Sylvester: some pivot lambda_i(A)*conj(lambda_j(B)) + s of the Schur
//                      forms is zero to working precision, |pivot| <= 16*u*(||A||_F*||B||_F +
//                      |s|), so the equation has no unique solution that double arithmetic
//                      can find.
//   kOutOfMemory       the allocating form could not get its workspace.
//   kFactorOverflow    Lyapunov: the factor U is not representable in double precision (the
//                      forms without a scale argument), or even scale = 2^-1074 cannot bring it
//                      into range.
// On a positive status the output buffer (U or C) is left unchanged. A within rounding of the
// boundary by construction (a rotation, a skew-symmetric A, eigenvalues +-i computed as
// modulus 1 - 1e-16) is refused with kBoundaryEigenvalue.
//
// Exact scalings in the Lyapunov front ends. op(A) is balanced first, A_b = D^-1*op(A)*D with
// D = diag(2^k) found by xGEBAL's iteration (no permutations), when that at least halves its
// off-diagonal 1-norm sum; the factor of the balanced equation (right-hand factor op(B)*D) is
// brought back as U_b*D^-1, exactly. Where the largest entry of A_b or of op(B)*D lies outside
// 2^-256..2^256, it is scaled by a power of two (A only in continuous time, by an even power,
// so that sqrt is exact), and U scaled back. Data inside that range and needing no balancing
// runs as it stands, bit for bit. So the same equation in other state units (D = 10^k, k up to
// +-100) gives the same factor in those units to working accuracy.
#pragma once

#include <complex>
#include <cstddef>

// installed, kernels.hpp lies beside this header (include/numroots/); in the tree, in kernels/
#if __has_include("kernels.hpp")
#include "kernels.hpp"
#else
#include "kernels/kernels.hpp"
#endif

namespace numroots {

// Statuses of the front ends (see above). Distinct values, so one table serves all three.
enum SolverStatus : int {
    kSolved = 0,
    kBoundaryEigenvalue = 1,
    kUnstableEigenvalue = 2,
    kSchurNotConverged = 3,
    kNotFinite = 4,
    kSingularOperator = 5,
    kOutOfMemory = 6,
    kFactorOverflow = 7,
};

// ---------------------------------------------------------------------------------------
// solveTriangularSylvesterRecursive: A*X*B^H + s*X = C, Level-3.
//
// The equation, shapes and status values of solveTriangularSylvester (kernels/kernels.hpp),
// with leading dimensions. The larger dimension is halved (at a multiple of 8) until both
// are at most kSylvesterCrossover; such blocks are solved by the kernel, in place in A, B and
// C, and the other half is updated with one ZTRMM and one ZGEMM.
//
//   m, n  in      rows and columns of X and C (orders of A and B), >= 0.
//   s     in      the shift.
//   A     in      m x m, leading dimension lda >= max(1,m); upper triangle read.
//   B     in      n x n, leading dimension ldb >= max(1,n); upper triangle read.
//   C     in/out  m x n, leading dimension ldc >= max(1,m): right-hand side, then X.
//   work  scratch sylvesterRecursiveWorkSize(m, n) entries (lwork of them available): the
//                 update's largest trailing half times the other dimension (about m*n/2),
//                 and the kernel's workspace for one block, c^2 + c with
//                 c = min(kSylvesterCrossover, max(m,n)).
//   info  out     always written (info null: nothing is done):
//                   0   solved (also when m = 0 or n = 0).
//                   v   the status the kernel reports for the same A, B, s: the first zero
//                       pivot in the kernel's order of steps (1 for a zero corner pivot, v
//                       for diagonal entry v of a column or row system). The pivots are
//                       scanned first, in the kernel's order and arithmetic, so on such a
//                       status C IS UNCHANGED (the kernel leaves it partly updated).
//                   max(m,n) + 1   a pivot that the kernel's order of operations leaves
//                       nonzero rounded to exactly zero inside a block (possible only when
//                       it is within a few roundings of zero: the operator is singular to
//                       working precision); C holds partial values.
//                   -k  argument k invalid; nothing is touched.
// Result: X equals the kernel's within a small multiple of the kernel's residual bound
// (the backward error eps*(|A| |X| |B| + |s| |X|) of both is of the same order).
constexpr int kSylvesterCrossover = 32;
std::size_t sylvesterRecursiveWorkSize(int m, int n);
void solveTriangularSylvesterRecursive(int m, int n, int s, const cplx* A, int lda, const cplx* B,
                                       int ldb, cplx* C, int ldc, cplx* work, std::size_t lwork,
                                       int* info);
// Allocating form (status kOutOfMemory when the workspace cannot be had).
void solveTriangularSylvesterRecursive(int m, int n, int s, const cplx* A, int lda, const cplx* B,
                                       int ldb, cplx* C, int ldc, int* info);

// ---------------------------------------------------------------------------------------
// lyapunovFactorContinuousRecursive: A^H*X + X*A + B^H*B = 0, X = U^H*U, Level-3.
//
// The equation, triangle and statuses of lyapunovFactorContinuous (kernels/kernels.hpp), with
// leading dimensions: a block form of Hammarling's method. A is halved (at a multiple of 8):
// the leading block's factor U_TL first, with C = B_L*U_TL^-1 (the corrected columns of B
// over the diagonal of U_TL, as the kernel forms them); then U_TR from the triangular
// Sylvester equation M^H*U_TR + U_TR*A_BR = -U_TL*A_TR - C^H*B_R, where M = U_TL*A_TL*U_TL^-1
// = diag(A_TL) - (strictly upper part of C^H*C); the trailing right-hand factor B_R - C*U_TR;
// and the trailing block's factor. Blocks of order at most kLyapunovCrossover go to the
// kernel, in place in A, B and U. Where U_TL has a zero diagonal entry (a zero
// corrected column of B, which the kernel skips) that block is solved by the kernel whole.
//
//   n, m  in      order of A and U, rows of B.
//   A     in      n x n upper triangular, lda >= max(1,n); entries below the diagonal enter no
//                 result (the kernel copies them into scratch unused; NaN is harmless). Every
//                 Re a(i,i) must be < 0.
//   B     in/out  m x n, ldb >= max(1,m); scratch on return.
//   U     out     n x n, ldu >= max(1,n): its upper triangle is written in full on status 0
//                 (no need to zero it first); the strictly lower part is not touched.
//   work  scratch lyapunovContinuousRecursiveWorkSize(n, m) entries (at most about n^2 +
//                 m*n).
//   info  out     always written: 0 solved (also for m = 0 or n = 0, where nothing else is
//                 touched); 1 a diagonal entry of A on the imaginary axis to working
//                 precision (|Re a(i,i)| <= 16*u*||A||_F), 2 one with Re a(i,i) > 16*u*||A||_F,
//                 the first such entry in order 1..n deciding, as in the kernel (the front
//                 ends' test on the upper triangle, before anything is written: B and U are
//                 then unchanged); -k argument k invalid.
constexpr int kLyapunovCrossover = 32;
std::size_t lyapunovContinuousRecursiveWorkSize(int n, int m);
void lyapunovFactorContinuousRecursive(int n, int m, const cplx* A, int lda, cplx* B, int ldb,
                                       cplx* U, int ldu, cplx* work, std::size_t lwork, int* info);

// ---------------------------------------------------------------------------------------
// lyapunovFactorDiscreteRecursive: A^H*X*A - X + B^H*B = 0, X = U^H*U, Level-3.
//
// The equation and statuses of lyapunovFactorDiscrete (kernels/kernels.hpp), with leading
// dimensions: a block form of Hammarling's method. A is halved (at a multiple of 8): the
// leading block's factor U_TL with G = [C; M] = [B_L; U_TL*A_TL]*U_TL^-1, whose columns are
// orthonormal and whose part M = U_TL*A_TL*U_TL^-1 is upper triangular; U_TR from the Stein-type
// equation M^H*U_TR*A_BR - U_TR = -M^H*U_TL*A_TR - C^H*B_R (solved by
// solveTriangularSylvesterRecursive on the reversed, conjugate-transposed equation); the
// trailing right-hand factor as the last m rows of H^H*[B_R; U_TL*A_TR + U_TR*A_BR], H from
// the Householder QR of G; and the trailing block's factor. G is built from unitary
// transformations only (never with U_TL^-1, which is useless for an ill-conditioned U_TL): the
// blocks that must return it are split the same way, down to a row-at-a-time form of the same
// step for orders of at most kLyapunovDiscreteCrossover. The blocks of that order whose G is
// not needed (the last one, or a whole A of order <= kLyapunovDiscreteCrossover, which gives
// the kernel's result) go to the kernel, in place in B and U, with a copy of A's triangle (the
// kernel needs zeros below the diagonal).
//
//   n, m  in      order of A and U, rows of B. For n > kLyapunovDiscreteCrossover a B with
//                 m >= n is first reduced to the n x n triangle of its QR factorisation (so
//                 are the trailing blocks' right-hand factors, which keep the rows of the
//                 whole block).
//   A     in      n x n upper triangular, lda >= max(1,n); entries below the diagonal are not
//                 read (unlike the kernel's). Every |a(i,i)| must be < 1.
//   B     in/out  m x n, ldb >= max(1,m); scratch on return.
//   U     out     n x n, ldu >= max(1,n): its upper triangle is written in full on status 0
//                 (no need to zero it first), with a real nonnegative diagonal; the strictly
//                 lower part is not touched.
//   work  scratch lyapunovDiscreteRecursiveWorkSize(n, m) entries (at most about
//                 3n^2 + 2.5m*n).
//   info  out     always written: 0 solved (also for m = 0 or n = 0, where nothing else is
//                 touched); 1 a diagonal entry of A on the unit circle to working precision
//                 (||a(i,i)| - 1| <= 16*u*max(1, ||A||_F)), 2 one with |a(i,i)| > 1 +
//                 16*u*max(1, ||A||_F), the first such entry in order 1..n deciding, as in
//                 the kernel (the front ends' test on the upper triangle, before anything is
//                 written: B and U are then unchanged); -k argument k invalid.
// Result: X = U^H*U equals the kernel's within a small multiple of the kernel's residual
// bound (in the tests the scaled residuals are at most the kernel's, X agrees to 1e-14).
constexpr int kLyapunovDiscreteCrossover = 32;
std::size_t lyapunovDiscreteRecursiveWorkSize(int n, int m);
void lyapunovFactorDiscreteRecursive(int n, int m, const cplx* A, int lda, cplx* B, int ldb,
                                     cplx* U, int ldu, cplx* work, std::size_t lwork, int* info);

// ---------------------------------------------------------------------------------------
// lyapunovFactorContinuousGeneral: Cholesky factor of A^H*X + X*A + B^H*B = 0, A general.
//
// A = Z*T*Z^H (complex Schur form: zgees, or for real A dgees and one rotation per 2 x 2
// block); lyapunovFactorContinuousRecursive finds V with T^H*Y + Y*T + (B*Z)^H*(B*Z) = 0,
// Y = V^H*V (B*Z first reduced to a triangle by QR when m > n); then X = Z*Y*Z^H =
// (V*Z^H)^H*(V*Z^H), and the QR factorisation V*Z^H = Q*U gives the upper triangular U with
// real nonnegative diagonal and X = U^H*U. Real A and B are solved in real arithmetic
// instead: A = Q*S*Q^T (dgees, S quasi-triangular), a recursive block form of Hammarling's
// method on S (2 x 2 blocks never split) finds V with S^T*Y + Y*S + (B*Q)^T*(B*Q) = 0, and
// the real QR of V*Q^T gives U; the eigenvalue test and cond still use the complex triangular
// form T of the same S. A and B are balanced and scaled first (above).
//
//   n     in   order of A, X and U (>= 0).
//   m     in   rows of B (>= 0; m = 0 gives U = 0 for a stable A).
//   A     in   n x n, lda >= max(1,n), read only. All eigenvalues must have Re < 0.
//   B     in   m x n, ldb >= max(1,m), read only.
//   U     out  n x n, ldu >= max(1,n): written in full (zeros below the diagonal) on status 0.
//   work  scratch lyapunovContinuousGeneralWorkSize(n, m) complex entries; lwork available.
//   info  out  0, -k, kBoundaryEigenvalue, kUnstableEigenvalue, kSchurNotConverged,
//              kNotFinite, kFactorOverflow (kOutOfMemory from the allocating forms).
// The real overloads take real A and B and write a real U (X = U^T*U).
//
// The extended form (trans first, as LAPACK's xTRSYL, and scale and cond) solves
//   trans = 'N':  op(A) = A,   A^H*X + X*A + scale^2*B^H*B = 0,   B m x n, ldb >= max(1,m)
//   trans = 'C':  op(A) = A^H, A*X + X*A^H + scale^2*B*B^H = 0,   B n x m, ldb >= max(1,n)
// ('n' and 'c' too), X = U^H*U; the 'C' form is lyapchol's and scipy's equation.
//   scale out  (may be null) 1, or the power of two 2^-p < 1 that keeps U representable, as
//              SB03OD's scale: U is then the factor for the right-hand side scale^2*B^H*B.
//              Null: a U that would overflow gives kFactorOverflow instead.
//   cond  out  (may be null: not computed) an estimate of the condition number
//              ||L||*||L^-1||_1 of the Lyapunov operator L(X) = A_b^H*X + X*A_b on the
//              balanced, scaled A_b (||L|| taken as 2*||A_b||_F): Hager's and Higham's
//              1-norm estimation (LAPACK's xLACN2) with at most 5 solves of L and 5 of L^H on
//              the Schur form, each a recursive triangular Sylvester solve, about as much work
//              again as the factor. Above 1/u (4.5e15) the factor may have no correct digit.
// Argument positions for -k: trans 1, n 2, m 3, A 4, lda 5, B 6, ldb 7, U 8, ldu 9, work 12,
// lwork 13. The workspace is the same lyapunov*GeneralWorkSize(n, m) for both trans.
std::size_t lyapunovFactorContinuousGeneralWorkSize(int n, int m);
void lyapunovFactorContinuousGeneral(int n, int m, const cplx* A, int lda, const cplx* B, int ldb,
                                     cplx* U, int ldu, cplx* work, std::size_t lwork, int* info);
void lyapunovFactorContinuousGeneral(int n, int m, const double* A, int lda, const double* B,
                                     int ldb, double* U, int ldu, cplx* work, std::size_t lwork,
                                     int* info);
void lyapunovFactorContinuousGeneral(int n, int m, const cplx* A, int lda, const cplx* B, int ldb,
                                     cplx* U, int ldu, int* info);
void lyapunovFactorContinuousGeneral(int n, int m, const double* A, int lda, const double* B,
                                     int ldb, double* U, int ldu, int* info);
void lyapunovFactorContinuousGeneral(char trans, int n, int m, const cplx* A, int lda,
                                     const cplx* B, int ldb, cplx* U, int ldu, double* scale,
                                     double* cond, cplx* work, std::size_t lwork, int* info);
void lyapunovFactorContinuousGeneral(char trans, int n, int m, const double* A, int lda,
                                     const double* B, int ldb, double* U, int ldu, double* scale,
                                     double* cond, cplx* work, std::size_t lwork, int* info);
void lyapunovFactorContinuousGeneral(char trans, int n, int m, const cplx* A, int lda,
                                     const cplx* B, int ldb, cplx* U, int ldu, double* scale,
                                     double* cond, int* info);
void lyapunovFactorContinuousGeneral(char trans, int n, int m, const double* A, int lda,
                                     const double* B, int ldb, double* U, int ldu, double* scale,
                                     double* cond, int* info);

// ---------------------------------------------------------------------------------------
// lyapunovFactorDiscreteGeneral: Cholesky factor of A^H*X*A - X + B^H*B = 0, A general.
//
// As the continuous form, with lyapunovFactorDiscreteRecursive on the Schur form: all
// eigenvalues of A must have modulus < 1. Arguments, shapes, statuses and the extended form
// as lyapunovFactorContinuousGeneral; trans = 'C' solves A*X*A^H - X + scale^2*B*B^H = 0
// (dlyapchol's equation), and cond estimates ||L||*||L^-1||_1 for L(X) = A_b^H*X*A_b - X
// (||L|| taken as ||A_b||_F^2 + 1). A is balanced but never scaled here (the equation is not
// homogeneous in A); B is. Real A and B are solved in real arithmetic, as in the continuous
// form: Hammarling's method on the real Schur form S, one diagonal block (1 x 1 or 2 x 2) at a
// time, finds V with S^T*Y*S - Y + (B*Q)^T*(B*Q) = 0, and the real QR of V*Q^T gives U.
std::size_t lyapunovFactorDiscreteGeneralWorkSize(int n, int m);
void lyapunovFactorDiscreteGeneral(int n, int m, const cplx* A, int lda, const cplx* B, int ldb,
                                   cplx* U, int ldu, cplx* work, std::size_t lwork, int* info);
void lyapunovFactorDiscreteGeneral(int n, int m, const double* A, int lda, const double* B, int ldb,
                                   double* U, int ldu, cplx* work, std::size_t lwork, int* info);
void lyapunovFactorDiscreteGeneral(int n, int m, const cplx* A, int lda, const cplx* B, int ldb,
                                   cplx* U, int ldu, int* info);
void lyapunovFactorDiscreteGeneral(int n, int m, const double* A, int lda, const double* B, int ldb,
                                   double* U, int ldu, int* info);
void lyapunovFactorDiscreteGeneral(char trans, int n, int m, const cplx* A, int lda, const cplx* B,
                                   int ldb, cplx* U, int ldu, double* scale, double* cond,
                                   cplx* work, std::size_t lwork, int* info);
void lyapunovFactorDiscreteGeneral(char trans, int n, int m, const double* A, int lda,
                                   const double* B, int ldb, double* U, int ldu, double* scale,
                                   double* cond, cplx* work, std::size_t lwork, int* info);
void lyapunovFactorDiscreteGeneral(char trans, int n, int m, const cplx* A, int lda, const cplx* B,
                                   int ldb, cplx* U, int ldu, double* scale, double* cond,
                                   int* info);
void lyapunovFactorDiscreteGeneral(char trans, int n, int m, const double* A, int lda,
                                   const double* B, int ldb, double* U, int ldu, double* scale,
                                   double* cond, int* info);

// ---------------------------------------------------------------------------------------
// solveSylvesterGeneral: A*X*B^H + s*X = C, A (m x m) and B (n x n) general.
//
// A = Q*S*Q^H and B = Z*T*Z^H (zgees); S*Y*T^H + s*Y = Q^H*C*Z is solved by
// solveTriangularSylvesterRecursive, and X = Q*Y*Z^H overwrites C.
//
//   m, n  in      orders of A and B (>= 0).
//   s     in      the shift.
//   A     in      m x m, lda >= max(1,m), read only.
//   B     in      n x n, ldb >= max(1,n), read only.
//   C     in/out  m x n, ldc >= max(1,m): right-hand side, then X on status 0 (unchanged on
//                 any other status).
//   work  scratch sylvesterGeneralWorkSize(m, n) complex entries; lwork available.
//   info  out     0, -k, kSchurNotConverged, kNotFinite, kSingularOperator (kOutOfMemory from
//                 the allocating forms).
// The real overloads take real A, B, C; X is then real.
std::size_t sylvesterGeneralWorkSize(int m, int n);
void solveSylvesterGeneral(int m, int n, int s, const cplx* A, int lda, const cplx* B, int ldb,
                           cplx* C, int ldc, cplx* work, std::size_t lwork, int* info);
void solveSylvesterGeneral(int m, int n, int s, const double* A, int lda, const double* B, int ldb,
                           double* C, int ldc, cplx* work, std::size_t lwork, int* info);
void solveSylvesterGeneral(int m, int n, int s, const cplx* A, int lda, const cplx* B, int ldb,
                           cplx* C, int ldc, int* info);
void solveSylvesterGeneral(int m, int n, int s, const double* A, int lda, const double* B, int ldb,
                           double* C, int ldc, int* info);
// Extended form with the condition estimate (argument positions: cond 10, work 11, lwork 12):
//   cond  out  (may be null: not computed) an estimate of ||L||*||L^-1||_1 for L(X) =
//              S*X*T^H + s*X on the Schur forms (||L|| taken as ||S||_F*||T||_F + |s|), by the
//              same estimation with at most 5 solves of L and 5 of L^H(X) = S^H*X*T + s*X, each
//              a recursive triangular solve. 0 for m = 0 or n = 0.
void solveSylvesterGeneral(int m, int n, int s, const cplx* A, int lda, const cplx* B, int ldb,
                           cplx* C, int ldc, double* cond, cplx* work, std::size_t lwork,
                           int* info);
void solveSylvesterGeneral(int m, int n, int s, const double* A, int lda, const double* B, int ldb,
                           double* C, int ldc, double* cond, cplx* work, std::size_t lwork,
                           int* info);
void solveSylvesterGeneral(int m, int n, int s, const cplx* A, int lda, const cplx* B, int ldb,
                           cplx* C, int ldc, double* cond, int* info);
void solveSylvesterGeneral(int m, int n, int s, const double* A, int lda, const double* B, int ldb,
                           double* C, int ldc, double* cond, int* info);

// ---------------------------------------------------------------------------------------
// solveStandardSylvesterTriangular: op(A)*X + isgn*X*op(B) = scale*C, Level-3.
//
// LAPACK's ztrsyl equation and argument order (with leading dimensions, workspace and lwork):
// op(M) = M for 'N' (or 'n'), M^H for 'C' (or 'c'); isgn = +1 or -1. A (m x m) and B (n x n)
// upper triangular (only their upper triangles are read); X overwrites C (m x n). An adjoint
// side is solved on the reversed triangle J*M^H*J (J the reversal), with the rows or columns
// of C reversed, so every case is A*X + isgn*X*B = C on upper triangles: the larger dimension
// is halved (at a multiple of 8), one ZGEMM updates the other half, and blocks of at most
// kSylvesterCrossover on both sides are solved column by column.
//
//   scale out  1, or the power of two 2^-p < 1 with which X = scale*(the solution) stays
//              below 2^1023. C is scaled by a power of two first when its largest entry lies
//              outside 2^-256..2^256, exactly.
//   work  scratch standardSylvesterTriangularWorkSize(m, n) = m^2 + n^2 entries.
//   info  out     0 solved; 1 some pivot op(A)(i,i) + isgn*op(B)(j,j) is zero to working
//                 precision, |pivot| <= 16*u*(||A||_F + ||B||_F): the operator is singular to
//                 working precision (xTRSYL would perturb it), C is unchanged; 2 the solution
//                 overflowed even so (a nearly singular, far from normal operator), C holds
//                 partial values; -k argument k invalid (transA 1, transB 2, isgn 3, m 4, n 5,
//                 A 6, lda 7, B 8, ldb 9, C 10, ldc 11, scale 12, work 13, lwork 14).
std::size_t standardSylvesterTriangularWorkSize(int m, int n);
void solveStandardSylvesterTriangular(char transA, char transB, int isgn, int m, int n,
                                      const cplx* A, int lda, const cplx* B, int ldb, cplx* C,
                                      int ldc, double* scale, cplx* work, std::size_t lwork,
                                      int* info);
// Real data in real arithmetic (LAPACK's dtrsyl equation): A and B upper QUASI-triangular, as
// a real Schur form gives them (dgees): 1 x 1 diagonal blocks and 2 x 2 ones, each 2 x 2 block
// marked by its nonzero subdiagonal entry; no two consecutive subdiagonal entries may be
// nonzero (else -6, resp. -8), and entries below the subdiagonal are not read. op(M) = M^T
// for 'C'. The recursion halves as above but never inside a 2 x 2 block (DGEMM updates); the
// blocks of order at most 16 on both sides are solved by block substitution, each 1 x 1, 2 x 1,
// 1 x 2 or 2 x 2 diagonal system by Gaussian elimination with complete pivoting. The pivots
// tested for status 1 are lambda_i(A) + isgn*lambda_j(B), the eigenvalues of the blocks. work:
// standardSylvesterTriangularWorkSize(m, n) doubles. Scale, statuses and argument positions as
// for the complex form.
void solveStandardSylvesterTriangular(char transA, char transB, int isgn, int m, int n,
                                      const double* A, int lda, const double* B, int ldb, double* C,
                                      int ldc, double* scale, double* work, std::size_t lwork,
                                      int* info);

// ---------------------------------------------------------------------------------------
// solveStandardSylvesterGeneral: op(A)*X + isgn*X*op(B) = scale*C, A and B general.
//
// The equation of scipy's solve_sylvester (A*X + X*B = C: 'N', 'N', +1) and of Octave's
// sylvester. A = Q*S*Q^H and B = Z*T*Z^H (complex Schur forms), op(S)*Y + isgn*Y*op(T) =
// scale*Q^H*C*Z by solveStandardSylvesterTriangular, X = Q*Y*Z^H overwrites C. Arguments as
// there; work holds standardSylvesterGeneralWorkSize(m, n) entries. info: 0, -k,
// kSchurNotConverged, kNotFinite, kSingularOperator (a pivot of the Schur forms zero to
// working precision, or a solution that overflows), kOutOfMemory (allocating forms); C is
// unchanged on a positive status. The real overloads take real A, B, C ('C' is then the
// transpose) and stay in real arithmetic: the real Schur forms (dgees, Q and Z real), real
// products, and the real quasi-triangular solver (the complex workspace is used as doubles).
std::size_t standardSylvesterGeneralWorkSize(int m, int n);
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n, const cplx* A,
                                   int lda, const cplx* B, int ldb, cplx* C, int ldc, double* scale,
                                   cplx* work, std::size_t lwork, int* info);
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n,
                                   const double* A, int lda, const double* B, int ldb, double* C,
                                   int ldc, double* scale, cplx* work, std::size_t lwork,
                                   int* info);
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n, const cplx* A,
                                   int lda, const cplx* B, int ldb, cplx* C, int ldc, double* scale,
                                   int* info);
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n,
                                   const double* A, int lda, const double* B, int ldb, double* C,
                                   int ldc, double* scale, int* info);
// Extended form with the condition estimate (argument positions: cond 13, work 14, lwork 15):
//   cond  out  (may be null: not computed) an estimate of ||L||*||L^-1||_1 for the operator
//              L(X) = op(A)*X + isgn*X*op(B) on the Schur forms (||L|| taken as ||S||_F +
//              ||T||_F, so the reciprocal of the separation sep(op(A), -isgn*op(B)) relative to
//              the norms): Hager's and Higham's 1-norm estimation (LAPACK's xLACN2), at most 5
//              solves of L and 5 of L^H on the Schur forms, each as cheap as the solve itself.
//              Above 1/u (4.5e15) X may have no correct digit. 0 for m = 0 or n = 0.
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n, const cplx* A,
                                   int lda, const cplx* B, int ldb, cplx* C, int ldc, double* scale,
                                   double* cond, cplx* work, std::size_t lwork, int* info);
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n,
                                   const double* A, int lda, const double* B, int ldb, double* C,
                                   int ldc, double* scale, double* cond, cplx* work,
                                   std::size_t lwork, int* info);
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n, const cplx* A,
                                   int lda, const cplx* B, int ldb, cplx* C, int ldc, double* scale,
                                   double* cond, int* info);
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n,
                                   const double* A, int lda, const double* B, int ldb, double* C,
                                   int ldc, double* scale, double* cond, int* info);

// ---------------------------------------------------------------------------------------
// lyapunovSolutionContinuousGeneral, lyapunovSolutionDiscreteGeneral: the solution X itself.
//
//   continuous  trans 'N': A^H*X + X*A + Q = 0;  trans 'C': A*X + X*A^H + Q = 0
//               (lyap (A, Q) of Octave's control package, scipy's solve_continuous_lyapunov
//               with Q negated)
//   discrete    trans 'N': A^H*X*A - X + Q = 0;  trans 'C': A*X*A^H - X + Q = 0 (dlyap (A, Q),
//               scipy's solve_discrete_lyapunov)
// Q (n x n, ldq >= max(1,n)) in, X out in its place. Q need not be Hermitian or semidefinite;
// when it is exactly Hermitian, X is made exactly Hermitian (real diagonal). A need not be
// stable: the equation needs only that no lambda_i + conj(lambda_j) (continuous) or
// lambda_i*conj(lambda_j) - 1 (discrete) is zero to working precision (below 16*u*2*||A||_F,
// resp. 16*u*(||A_b||_F^2 + 1)), else kSingularOperator. op(A) is balanced first exactly as
// in the Lyapunov factor front ends, A_b = D^-1*op(A)*D with D = diag(2^k) (only when that at
// least halves its off-diagonal sum; data needing none runs as it stands, bit for bit); then
// Y = D*X*D solves the same equation in A_b with D*Q*D, and X = D^-1*Y*D^-1 exactly, so
// graded data (units 10^+-100) give X in those units to working accuracy. A_b = Z*T*Z^H, the
// triangular equation for Z^H*Y*Z by solveStandardSylvesterTriangular (continuous; scale as
// there, X then solves the equation with scale*Q) or solveTriangularSylvesterRecursive
// (discrete; scale is 1), and Y = Z*(that)*Z^H. Real data stay in real arithmetic: the real
// Schur form A_b = U*S*U^T, and for U^T*Y*U the real quasi-triangular Sylvester solver
// (continuous) or a recursive quasi-triangular Stein solver (discrete: 2 x 2 blocks never
// split, DGEMM updates, block substitution below order 16; the singularity test on the
// eigenvalues of S's blocks, with the same threshold; a solution that is not finite in double
// precision is kSingularOperator, as on the complex path).
//   info  0, -k (trans 1, n 2, A 3, lda 4, Q 5, ldq 6, scale 7, work 8, lwork 9),
//         kSchurNotConverged, kNotFinite, kSingularOperator, kOutOfMemory; Q is unchanged on
//         a positive status.
std::size_t lyapunovSolutionGeneralWorkSize(int n);
void lyapunovSolutionContinuousGeneral(char trans, int n, const cplx* A, int lda, cplx* Q, int ldq,
                                       double* scale, cplx* work, std::size_t lwork, int* info);
void lyapunovSolutionContinuousGeneral(char trans, int n, const double* A, int lda, double* Q,
                                       int ldq, double* scale, cplx* work, std::size_t lwork,
                                       int* info);
void lyapunovSolutionContinuousGeneral(char trans, int n, const cplx* A, int lda, cplx* Q, int ldq,
                                       double* scale, int* info);
void lyapunovSolutionContinuousGeneral(char trans, int n, const double* A, int lda, double* Q,
                                       int ldq, double* scale, int* info);
void lyapunovSolutionDiscreteGeneral(char trans, int n, const cplx* A, int lda, cplx* Q, int ldq,
                                     double* scale, cplx* work, std::size_t lwork, int* info);
void lyapunovSolutionDiscreteGeneral(char trans, int n, const double* A, int lda, double* Q,
                                     int ldq, double* scale, cplx* work, std::size_t lwork,
                                     int* info);
void lyapunovSolutionDiscreteGeneral(char trans, int n, const cplx* A, int lda, cplx* Q, int ldq,
                                     double* scale, int* info);
void lyapunovSolutionDiscreteGeneral(char trans, int n, const double* A, int lda, double* Q,
                                     int ldq, double* scale, int* info);

}  // namespace numroots
