// The zeros and the gain of a single-input single-output state-space system (A, b, c, d):
// the computation of the numroots plug-in as a library function.
//
// Link: libnumroots-kernels (CMake target numroots::kernels, pkg-config numroots-kernels),
// then LAPACK and BLAS. Include as "numroots/zeros.hpp".
//
// The zeros are the roots, and the gain the leading coefficient, of
//   P(s) = det [[d, c], [-b, sI - A]] = det(sI - A)*(d + c*(sI - A)^-1*b),
// so that d + c*(sI - A)^-1*b = gain*prod(s - z_i)/prod(s - lambda_i(A)). A feedthrough d that
// tol finds negligible (after an exact power-of-two balancing of the state units) is treated as
// zero and the states it hides are deflated one at a time; otherwise the border is scaled.
// The zeros then come from a standard (A - b*c/d) or a generalized eigenvalue problem. These
// are the two phases of the plug-in (numroots(M, [], tol) with M = [d c; b A]): the plug-in
// calls this function, so both give the same bits.
//
// Shapes follow LAPACK and solvers/solvers.hpp: column-major buffers with leading dimensions
// and increments, int sizes, real and complex overloads, a workspace query beside a form that
// takes the workspace (checked against lwork) and a short form that allocates. The status comes
// back through info, written on every return when info is not null; nothing is thrown.
#pragma once

#include <complex>
#include <cstddef>

// installed, cplx.hpp lies beside this header (include/numroots/); in the tree, in kernels/
#if __has_include("cplx.hpp")
#include "cplx.hpp"
#else
#include "kernels/cplx.hpp"
#endif

namespace numroots {

// Statuses of systemZeros (info), besides 0 (computed) and -k (argument k invalid: a negative
// order or one whose bordered matrix exceeds INT_MAX entries, a leading dimension below
// max(1, n), a zero increment, a tol outside [0, 1] or NaN, a null pointer where data is
// needed, lwork too small; nothing is written but info).
enum ZerosStatus : int {
    kZerosComputed = 0,
    // The eigenvalue driver did not converge: the zeros it could not compute are NaN, the
    // others as computed; nz and gain are written.
    kZerosNotConverged = 1,
    // An entry of A, b, c or d is infinite or NaN; nothing else is written.
    kZerosNotFinite = 2,
    // The allocating form could not get its workspace; nothing else is written.
    kZerosOutOfMemory = 3,
};

// Workspace of systemZeros in entries of the data's type (double or cplx):
// 2*(n+1)^2 + (the plug-in's work array, 15n + max(32n, (k+2)k) + 1 with k = min(n, 50)) + 2n.
// 0 for n < 0.
std::size_t systemZerosWorkSize(int n);

// systemZeros: the zeros z and the gain of (A, b, c, d).
//
//   n     in   number of states (>= 0; n = 0 gives no zeros and the gain d).
//   A     in   n x n, leading dimension lda >= max(1, n), read only.
//   b     in   n entries b[i*incb] (incb != 0), read only.
//   c     in   n entries c[j*incc] (incc != 0), read only (a row of a column-major matrix
//              with leading dimension ldc: incc = ldc).
//   d     in   the feedthrough.
//   tol   in   0 <= tol <= 1: |d| counts as zero when below tol*max|b|*max|c|/(max|A| + 1)
//              of the balanced system; 0 (the Octave zerogain's default) keeps every
//              feedthrough but an exact or rounding-level one.
//   z     out  max(1, n) entries: the nz zeros in z[0..nz-1] (complex conjugate pairs for real
//              data in the order the eigenvalue driver returns them); z[nz..n-1] not written.
//   nz    out  the number of finite zeros, 0 <= nz <= n (0 also when the transfer function
//              is zero: then gain = 0).
//   gain  out  the gain (imaginary part 0 for real data).
//   work  scratch systemZerosWorkSize(n) entries (lwork of them available). Its first
//              (n+1)^2 entries take the bordered matrix [d c; b A] with leading dimension n+1;
//              a caller that has that matrix there already may pass A = work + n + 2,
//              lda = n + 1, b = work + 1, incb = 1, c = work + n + 1, incc = n + 1 and
//              d = work[0]: it is then used in place, not copied. Otherwise A, b and c must
//              not overlap work.
//   info  out  0, -k, kZerosNotConverged, kZerosNotFinite (kZerosOutOfMemory from the
//              allocating form).
// Arguments are numbered 1 (n) to 15 (info) for the -k statuses.
void systemZeros(int n, const double* A, int lda, const double* b, int incb, const double* c,
                 int incc, double d, double tol, cplx* z, int* nz, cplx* gain, double* work,
                 std::size_t lwork, int* info);
void systemZeros(int n, const cplx* A, int lda, const cplx* b, int incb, const cplx* c, int incc,
                 cplx d, double tol, cplx* z, int* nz, cplx* gain, cplx* work, std::size_t lwork,
                 int* info);
// Allocating forms (kZerosOutOfMemory when the workspace cannot be had).
void systemZeros(int n, const double* A, int lda, const double* b, int incb, const double* c,
                 int incc, double d, double tol, cplx* z, int* nz, cplx* gain, int* info);
void systemZeros(int n, const cplx* A, int lda, const cplx* b, int incb, const cplx* c, int incc,
                 cplx d, double tol, cplx* z, int* nz, cplx* gain, int* info);

}  // namespace numroots
