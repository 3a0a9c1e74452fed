// Steps that the full-matrix front ends share: argument checks, complex copies of real or
// complex input, the complex and real Schur forms, products with the Schur vectors, the factor
// brought back to upper triangular form, exact balancing and the condition estimate. Not
// installed.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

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

// The real Schur form itself: S (n x n, ld n) := Q^T*A*Q, upper quasi-triangular (1 x 1 and
// 2 x 2 diagonal blocks, the latter for complex pairs; zeros below the subdiagonal), Q (ld n)
// := the real Schur vectors, A = Q*S*Q^T (dgees); wr and wi (n each) the eigenvalues' parts.
// work holds realSchurFormWorkDoubles(n) doubles. Returns false when the QR algorithm did not
// converge.
std::size_t realSchurFormWorkDoubles(int n);
bool realSchurForm(int n, const double* A, int lda, double* S, double* Q, double* wr, double* wi,
                   double* work);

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

// ---------------------------------------------------------------------------------------
// Exact balancing and the condition estimate, shared by the Lyapunov and Sylvester front ends.

// Bounds on a balancing exponent, so that no balanced entry leaves the range of exponents.
constexpr int kBalancingLimit = 900;

inline double magnitude(double x) { return std::abs(x); }
inline double magnitude(const cplx& x) { return std::abs(x.real()) + std::abs(x.imag()); }
inline double largestPart(double x) { return std::abs(x); }
inline double largestPart(const cplx& x) {
    return std::max(std::abs(x.real()), std::abs(x.imag()));
}
// The binary exponent of the largest part of any entry of the r x c block (ld ld), the
// exponents of its columns added: max over (i,j) of ilogb(a(i,j)) + shift[j] (shift may be
// null). INT_MIN when every entry is zero.
template <class T>
int largestExponent(int r, int c, const T* a, Index ld, const int* shift) {
    if (shift == nullptr) {
        double big = 0.0;
        for (Index j = 0; j < c; ++j)
            for (Index i = 0; i < r; ++i) big = std::max(big, largestPart(a[i + j * ld]));
        return big == 0.0 ? INT_MIN : std::ilogb(big);
    }
    int e = INT_MIN;
    for (Index j = 0; j < c; ++j)
        for (Index i = 0; i < r; ++i) {
            const double x = largestPart(a[i + j * ld]);
            if (x != 0.0) e = std::max(e, std::ilogb(x) + (shift ? shift[j] : 0));
        }
    return e;
}

// Balancing exponents k of the n x n matrix A (ld lda), D = diag(2^k): the off-diagonal
// column and row sums of D^-1*A*D are brought near each other by xGEBAL's iteration (radix 2,
// no permutations). Returns true when D is worth using: some k != 0 and the off-diagonal sum of
// D^-1*A*D at most half that of A; otherwise k = 0 and A is left as it is.
template <class T>
bool balancingExponents(int n, const T* A, Index lda, int* k) {
    std::fill(k, k + n, 0);
    if (n < 2) return false;
    // |a(i,j)|*d(j)/d(i) as 2^-ref times a double: every sum below is taken relative to the
    // largest of its terms, so that the range of the entries (graded data may span more than
    // the double range once squared) never underflows a term that matters
    auto exponent = [&](Index i, Index j) {
        const double x = magnitude(A[i + j * lda]);
        return x == 0.0 ? INT_MIN : std::ilogb(x) + k[j] - k[i];
    };
    auto entry = [&](Index i, Index j, int ref) {
        return std::ldexp(magnitude(A[i + j * lda]), k[j] - k[i] - ref);
    };
    // log2 of the off-diagonal sum of D^-1*A*D, -inf when it is zero
    auto offDiagonalLog = [&]() {
        int ref = INT_MIN;
        for (Index j = 0; j < n; ++j)
            for (Index i = 0; i < n; ++i)
                if (i != j) ref = std::max(ref, exponent(i, j));
        if (ref == INT_MIN) return -std::numeric_limits<double>::infinity();
        double sum = 0.0;
        for (Index j = 0; j < n; ++j)
            for (Index i = 0; i < n; ++i)
                if (i != j) sum += entry(i, j, ref);
        return std::log2(sum) + ref;
    };
    // The first sweep in plain arithmetic where the entries allow it: when it would change no
    // exponent (every column sum within a factor 2 of its row sum, or one of them zero), D = I
    // and A needs no balancing; most data ends here, after one pass over A.
    const int top = largestExponent(n, n, A, lda, static_cast<const int*>(nullptr));
    if (top == INT_MIN) return false;
    if (top < 400 && top > -400) {
        bool balanced = true;
        for (Index i = 0; i < n && balanced; ++i) {
            double c = 0.0, r = 0.0;
            for (Index j = 0; j < n; ++j)
                if (j != i) {
                    c += magnitude(A[j + i * lda]);
                    r += magnitude(A[i + j * lda]);
                }
            balanced = c == 0.0 || r == 0.0 || (c >= r / 2.0 && c / 2.0 < r);
        }
        if (balanced) return false;
    }
    const double before = offDiagonalLog();
    if (!(before > -std::numeric_limits<double>::infinity())) return false;
    // log2 of the off-diagonal sum of column i (column = true) or row i of D^-1*A*D, each sum
    // taken relative to its own largest term; -inf when it is zero
    auto lineLog = [&](Index i, bool column) {
        int ref = INT_MIN;
        for (Index j = 0; j < n; ++j)
            if (j != i) ref = std::max(ref, column ? exponent(j, i) : exponent(i, j));
        if (ref == INT_MIN) return -std::numeric_limits<double>::infinity();
        double sum = 0.0;
        for (Index j = 0; j < n; ++j)
            if (j != i) sum += column ? entry(j, i, ref) : entry(i, j, ref);
        return std::log2(sum) + ref;
    };
    // log2(2^a + 2^b)
    auto logSum = [](double a, double b) {
        const double hi = std::max(a, b), lo = std::min(a, b);
        return hi + std::log2(1.0 + std::exp2(lo - hi));
    };
    const double infinity = std::numeric_limits<double>::infinity();
    bool changed = true;
    for (int sweep = 0; changed && sweep < 200; ++sweep) {
        changed = false;
        for (Index i = 0; i < n; ++i) {
            // xGEBAL's step in log2 terms: c the column sum, r the row sum; the column is
            // scaled by 2^f, the row by 2^-f
            double c = lineLog(i, true), r = lineLog(i, false);
            if (c == -infinity || r == -infinity) continue;
            const double s = logSum(c, r);
            int f = 0;
            while (c < r - 1.0 && k[i] + f < kBalancingLimit) {
                ++f;
                c += 1.0;
                r -= 1.0;
            }
            while (c - 1.0 >= r && k[i] + f > -kBalancingLimit) {
                --f;
                c -= 1.0;
                r += 1.0;
            }
            if (f == 0 || logSum(c, r) >= std::log2(0.95) + s) continue;
            k[i] += f;
            changed = true;
        }
    }
    if (offDiagonalLog() <= before - 1.0) return true;
    std::fill(k, k + n, 0);
    return false;
}

// The condition estimate: ||L^-1||_1 of the operator L on n x n matrices (X as a vector of
// n^2 entries), by Hager's and Higham's iteration as LAPACK's xLACN2 runs it, with one solve
// of L or of its adjoint per step.
template <class Solve>
double inverseNormEstimate(Index count, cplx* x, Solve solve) {
    auto norm1 = [&]() {
        double s = 0.0;
        for (Index i = 0; i < count; ++i) s += std::abs(x[i]);
        return s;
    };
    auto signs = [&]() {
        for (Index i = 0; i < count; ++i) {
            const double a = std::abs(x[i]);
            x[i] = a > 0.0 ? x[i] / a : cplx(1.0, 0.0);
        }
    };
    auto largest = [&]() {
        Index j = 0;
        for (Index i = 1; i < count; ++i)
            if (std::abs(x[i]) > std::abs(x[j])) j = i;
        return j;
    };
    std::fill(x, x + count, cplx(1.0 / static_cast<double>(count), 0.0));
    solve(x, false);
    double estimate = norm1();
    if (count == 1 || !std::isfinite(estimate)) return estimate;
    signs();
    solve(x, true);
    Index j = largest();
    for (int step = 2; step <= 5; ++step) {
        std::fill(x, x + count, cplx(0.0, 0.0));
        x[j] = cplx(1.0, 0.0);
        solve(x, false);
        const double previous = estimate;
        estimate = norm1();
        if (!std::isfinite(estimate)) return estimate;
        if (estimate <= previous) {
            estimate = previous;
            break;
        }
        signs();
        solve(x, true);
        const Index last = j;
        j = largest();
        if (std::abs(x[last]) == std::abs(x[j])) break;
    }
    // the alternating vector, which catches what the iteration misses
    for (Index i = 0; i < count; ++i)
        x[i] = cplx((i % 2 ? -1.0 : 1.0) * (1.0 + double(i) / double(count - 1)), 0.0);
    solve(x, false);
    return std::max(estimate, 2.0 * norm1() / (3.0 * double(count)));
}

}  // namespace solvers_internal
}  // namespace numroots
