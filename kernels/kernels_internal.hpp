// The kernels with a leading dimension for every matrix, and the Sylvester kernel's pivots, for
// the tree's own callers (the recursive solvers call the kernels on blocks of larger matrices
// in place); not installed.
//
// Each form below is the kernel of the same name in kernels.hpp, whose conventions, contract
// and statuses it keeps, with entry (i, j), 1-based, of M at M[(i-1) + (j-1)*ldm]. The public
// kernels call these with every leading dimension equal to the row count, so their results
// are these forms' results, bit for bit. A leading dimension must be at least max(1, rows);
// entries between the rows and the leading dimension are neither read nor written.
#pragma once

#include "kernels/cplx.hpp"

namespace numroots {
namespace kernels_internal {

// lyapunovFactorContinuous: A n x n (lda), B m x n (ldb), U n x n (ldu). Entries of A below
// the diagonal are read but enter no result; U's upper triangle must be zero on entry.
void lyapunovFactorContinuous(int n, int m, const cplx* A, int lda, cplx* B, int ldb, cplx* U,
                              int ldu, cplx* work, int* info);

// lyapunovFactorDiscrete: A n x n (lda), ZERO BELOW THE DIAGONAL; B m x n (ldb), consumed;
// U n x n (ldu), its upper triangle zero on entry.
void lyapunovFactorDiscrete(int n, int m, const cplx* A, int lda, cplx* B, int ldb, cplx* U,
                            int ldu, cplx* work, int* info);

// solveTriangularSylvester: A m x m (lda), B n x n (ldb), only their upper triangles read;
// C m x n (ldc).
void solveTriangularSylvester(int m, int n, int s, const cplx* A, int lda, const cplx* B, int ldb,
                              cplx* C, int ldc, cplx* work, int* info);

// hermitianCongruence: X n x m (flag "C") or m x n, leading dimension ldx; H n x n (ldh); R
// m x m (ldr). work holds T*X or X*T with leading dimension n or m, as in the public form.
void hermitianCongruence(const char* trans, int m, int n, const cplx* X, int ldx, cplx* H, int ldh,
                         cplx* R, int ldr, cplx* work);

// The corner pivot alpha*conj(beta) + s of a step of solveTriangularSylvester, alpha = A(p,p)
// and beta = B(q,q): Re = (Re alpha*Re beta + s) + Im alpha*Im beta and Im = Im alpha*Re beta -
// Re alpha*Im beta, each part rounded to double in that order. The kernel divides by it.
inline cplx sylvesterCornerPivot(const cplx& alpha, const cplx& beta, double s) {
    const double re = (alpha.real() * beta.real() + s) + alpha.imag() * beta.imag();
    const double im = alpha.imag() * beta.real() - alpha.real() * beta.imag();
    return cplx(re, im);
}

// A diagonal entry s + gamma*d of a shifted triangle s*I + gamma*M of the kernel's column and
// row systems (d = M(i,i)), rounded as the triangle is built: s*I, then gamma times M's column
// added by zaxpy (Re = s + (Re gamma*Re d - Im gamma*Im d), Im = 0 + (Re gamma*Im d +
// Im gamma*Re d), the reference BLAS's order; a BLAS that fuses a multiply into the add can
// round a pivot within an ulp of zero otherwise).
inline cplx sylvesterShiftedPivot(const cplx& gamma, const cplx& d, double s) {
    const double re = gamma.real() * d.real() - gamma.imag() * d.imag();
    const double im = gamma.real() * d.imag() + gamma.imag() * d.real();
    return cplx(s + re, 0.0 + im);
}

// The kernel's test of a pivot: zero when both parts are exactly zero (-0.0 included). A NaN
// pivot is not zero.
inline bool isZeroPivot(const cplx& pivot) { return pivot.real() == 0.0 && pivot.imag() == 0.0; }

// The status that solveTriangularSylvester would report for these m, n, s, A and B, from the
// pivots alone (sylvesterCornerPivot, sylvesterShiftedPivot, isZeroPivot): the first zero pivot
// in the kernel's order of steps, 0 when there is none. Reads only the diagonals; m, n >= 1.
int sylvesterPivotStatus(int m, int n, int s, const cplx* A, int lda, const cplx* B, int ldb);

}  // namespace kernels_internal
}  // namespace numroots
