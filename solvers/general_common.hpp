// Steps that the full-matrix front ends share: argument checks, complex copies of real or
// complex input, the complex Schur form, products with the Schur vectors, and the factor
// brought back to upper triangular form. Not installed.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>

#include "solvers/solvers.hpp"

namespace numroots {
namespace solvers_internal {

using Index = std::ptrdiff_t;

// True when every entry of the r x c block (leading dimension ld) is finite.
bool allFinite(int r, int c, const double* a, int ld);
bool allFinite(int r, int c, const cplx* a, int ld);

// dst (ld r) := src (r x c, leading dimension lds) as complex numbers.
void toComplex(int r, int c, const double* src, int lds, cplx* dst);
void toComplex(int r, int c, const cplx* src, int lds, cplx* dst);

// dst (leading dimension ldd) := src (r x c, ld r); the real overload takes real parts.
void fromComplex(int r, int c, const cplx* src, double* dst, int ldd);
void fromComplex(int r, int c, const cplx* src, cplx* dst, int ldd);

// Workspace (complex entries) that complexSchur needs beyond T, Z and w, for order n >= 1
// (both overloads).
std::size_t schurWorkSize(int n);

// T (n x n, ld n) := the complex Schur form of A (n x n, leading dimension lda), zero below
// the diagonal; Z (ld n) := the Schur vectors, A = Z*T*Z^H; w := the diagonal of T. Complex
// A: zgees. Real A: the real Schur form (dgees, a third of zgees's time) made complex by one
// rotation per 2 x 2 block. work holds schurWorkSize(n) entries. Returns false when the QR
// algorithm did not converge.
bool complexSchur(int n, const cplx* A, int lda, cplx* T, cplx* Z, cplx* w, cplx* work);
bool complexSchur(int n, const double* A, int lda, cplx* T, cplx* Z, cplx* w, cplx* work);

// The real Schur form of a real A made complex triangular without forming complex Schur
// vectors: dgees gives A = Q*S*Q^T (Q real, n x n, ld n, written to Q), then each 2 x 2 block
// of S at rows and columns k-1, k is made triangular by a plane rotation G_k (scalars cs[k],
// sn[k]; cs[k] = kNoRotation where there is none), taken for k = n-1 down to 1:
// T = G*S*G^H and A = Z*T*Z^H with Z = Q*G_(n-1)^H*...*G_1^H. T (ld n), w its diagonal.
// work holds schurWorkSize(n) entries; cs and sn (n entries each) may lie at its start. With
// realForm not null, the real Schur form S itself (n x n doubles, ld n) is written there too; it
// may overlap A.
constexpr double kNoRotation = 2.0;  // no |cs| of a rotation exceeds 1
inline bool isRotation(const cplx& cs) { return cs.real() != kNoRotation; }
bool realSchurRotated(int n, const double* A, int lda, cplx* T, double* Q, cplx* cs, cplx* sn,
                      cplx* w, cplx* work, double* realForm = nullptr);
// Columns k-1 and k of the rows x (at least k+1) matrix M (ld ld) := those columns times
// G^H, resp. times G, for the rotation G = [conj(cs) sn; -conj(sn) cs].
void rotateColumnsByAdjoint(int rows, int cols, cplx* M, Index ld, Index k, const cplx& cs,
                            const cplx& sn);
void rotateColumns(int rows, cplx* M, Index ld, Index k, const cplx& cs, const cplx& sn);

// The workspace of a front end that solves a Sylvester-type equation through the complex
// Schur forms of A (m x m) and B (n x n), offsets in complex entries: S and Q (A = Q*S*Q^H),
// T and Z (B = Z*T*Z^H), the two diagonals wa and wb, X and Y (m x n), and from `solver` on
// the larger of the triangular solver's workspace (solverSize) and both Schur reductions'.
struct SchurPairLayout {
    std::size_t s, q, t, z, wa, wb, x, y, solver, total;
    SchurPairLayout(int m, int n, std::size_t solverSize);
};

// C := alpha*op(A)*op(B) for matrices with leading dimensions equal to their row counts
// (op "N" or "C"); result rows x cols, inner dimension k.
void multiply(const char* opA, const char* opB, int rows, int cols, int k, const cplx* A,
              const cplx* B, cplx* C);

// Workspace (complex entries) for upperFactor with order n (both overloads' needs).
std::size_t upperFactorWorkSize(int n);

// U (ld ldu) := the upper triangular R with real nonnegative diagonal of M = Q*R, M n x n
// (ld n, destroyed), zeros below the diagonal. The real overload factors [Re M; Im M], whose
// Gram matrix Re(M^H*M) is M^H*M for a real product, so that U is real.
void upperFactor(int n, cplx* M, cplx* U, int ldu, cplx* work);
void upperFactor(int n, cplx* M, double* U, int ldu, cplx* work);
// The same for a real M (n x n doubles, ld n, destroyed) by dgeqrf; work holds
// realQrWorkSize(n, n) entries (upperFactorWorkSize(n) is more).
void upperFactor(int n, double* M, double* U, int ldu, cplx* work);

// Workspace (complex entries) for realTriangle with an r x c matrix.
std::size_t realQrWorkSize(int r, int c);
// M (r x c doubles, ld r, r >= c) := the R of its QR factorisation M = Q*R: the c x c upper
// triangle in its first rows, zeros below (M^T*M = R^T*R). work holds realQrWorkSize(r, c)
// entries.
void realTriangle(int r, int c, double* M, cplx* work);

// The QR factor of an r x c matrix M (ld r, r >= c, destroyed): the c x c upper triangle R
// with B^H*B = R^H*R written to R (ld c, zeros below). work holds qrWorkSize(r, c) entries.
std::size_t qrWorkSize(int r, int c);
void triangularFactor(int r, int c, cplx* M, cplx* R, cplx* work);

// True when r*c (and r*r, c*c) entries are small enough for LAPACK's int sizes.
bool ordersFit(int r, int c);

}  // namespace solvers_internal
}  // namespace numroots
