// The standard Sylvester equation op(A)*X + isgn*X*op(B) = scale*C (LAPACK's xTRSYL): a
// recursive blocked solver on upper triangular A and B, the front end for general A and B
// through their Schur forms, and the Lyapunov solutions X (lyap's and dlyap's equations) built
// on them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <vector>

#include "lapack/lapack.hpp"
#include "solvers/general_common.hpp"
#include "solvers/internal.hpp"
#include "solvers/solvers.hpp"

namespace numroots {
namespace solvers_internal {
namespace {

const cplx kOne(1.0, 0.0);
const cplx kMinusOne(-1.0, 0.0);
const cplx kZero(0.0, 0.0);

// Data whose largest entry lies within 2^+-kOrdinaryExponent of 1 is solved as it stands.
constexpr int kOrdinaryExponent = 256;

bool isAdjoint(char t) { return t == 'C' || t == 'c'; }
bool isTrans(char t) { return t == 'N' || t == 'n' || isAdjoint(t); }

// A*X + sgn*X*B = C for X (m x n), A (m x m) and B (n x n) upper triangular; X overwrites C.
// Recursive: the larger dimension is halved (ReLAPACK's split), one ZGEMM updates the other
// half; blocks of at most kSylvesterCrossover on both sides go to column-by-column
// substitution.
void solveBlock(int sgn, int m, int n, const cplx* A, Index lda, const cplx* B, Index ldb, cplx* C,
                Index ldc) {
    const double sg = static_cast<double>(sgn);
    if (m <= kSylvesterCrossover && n <= kSylvesterCrossover) {
        for (Index j = 0; j < n; ++j) {
            cplx* x = C + j * ldc;
            // x := x - sgn*X(:,1:j-1)*B(1:j-1,j)
            for (Index p = 0; p < j; ++p) {
                const cplx b = sg * B[p + j * ldb];
                const cplx* y = C + p * ldc;
                for (Index i = 0; i < m; ++i) x[i] -= y[i] * b;
            }
            // (A + sgn*b(j,j)*I)*x = x, back substitution
            const cplx shift = sg * B[j + j * ldb];
            for (Index i = m - 1; i >= 0; --i) {
                cplx s = x[i];
                for (Index q = i + 1; q < m; ++q) s -= A[i + q * lda] * x[q];
                x[i] = s / (A[i + i * lda] + shift);
            }
        }
        return;
    }
    const int ilda = static_cast<int>(lda), ildb = static_cast<int>(ldb);
    const int ildc = static_cast<int>(ldc);
    if (m >= n) {
        const int m1 = splitPoint(m), m2 = m - m1;
        const cplx* A_TR = A + m1 * lda;
        const cplx* A_BR = A + m1 + m1 * lda;
        cplx* C_T = C;
        cplx* C_B = C + m1;
        // A_BR*X_B + sgn*X_B*B = C_B
        solveBlock(sgn, m2, n, A_BR, lda, B, ldb, C_B, ldc);
        // C_T = C_T - A_TR*X_B
        zgemm_("N", "N", &m1, &n, &m2, &kMinusOne, A_TR, &ilda, C_B, &ildc, &kOne, C_T, &ildc, 1,
               1);
        // A_TL*X_T + sgn*X_T*B = C_T
        solveBlock(sgn, m1, n, A, lda, B, ldb, C_T, ldc);
        return;
    }
    const int n1 = splitPoint(n), n2 = n - n1;
    const cplx* B_TR = B + n1 * ldb;
    const cplx* B_BR = B + n1 + n1 * ldb;
    cplx* C_L = C;
    cplx* C_R = C + n1 * ldc;
    // A*X_L + sgn*X_L*B_TL = C_L
    solveBlock(sgn, m, n1, A, lda, B, ldb, C_L, ldc);
    // C_R = C_R - sgn*X_L*B_TR
    const cplx minusSgn(-sg, 0.0);
    zgemm_("N", "N", &m, &n2, &n1, &minusSgn, C_L, &ildc, B_TR, &ildb, &kOne, C_R, &ildc, 1, 1);
    // A*X_R + sgn*X_R*B_BR = C_R
    solveBlock(sgn, m, n2, A, lda, B_BR, ldb, C_R, ldc);
}

// R := J*M^H*J for the k x k upper triangle of M (J the reversal): upper triangular, ld k.
void flippedAdjoint(int k, const cplx* M, Index ldm, cplx* R) {
    for (Index j = 0; j < k; ++j)
        for (Index i = 0; i < k; ++i)
            R[i + j * k] = i <= j ? std::conj(M[(k - 1 - j) + (k - 1 - i) * ldm]) : kZero;
}

// C := J_m*C (rows reversed) and/or C*J_n (columns reversed), in place.
template <class T>
void flip(bool rows, bool cols, int m, int n, T* C, Index ldc) {
    if (rows)
        for (Index j = 0; j < n; ++j) std::reverse(C + j * ldc, C + j * ldc + m);
    if (cols)
        for (Index j = 0; j < n / 2; ++j)
            std::swap_ranges(C + j * ldc, C + j * ldc + m, C + (n - 1 - j) * ldc);
}

// max over the m x n block of ilogb of the largest part, INT_MIN when all are zero; false
// when an entry is not finite. One pass over the parts' magnitudes (a NaN or an infinity
// fails v <= max), one ilogb of the largest at the end: ilogb is monotone, so the exponent is
// the same as the largest of the entries' own.
bool blockExponent(int m, int n, const cplx* C, Index ldc, int* e) {
    const double top = std::numeric_limits<double>::max();
    double big = 0.0;
    bool finite = true;
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < m; ++i) {
            const cplx x = C[i + j * ldc];
            const double re = std::abs(x.real()), im = std::abs(x.imag());
            finite = finite && re <= top && im <= top;
            const double v = re > im ? re : im;
            big = v > big ? v : big;
        }
    *e = big == 0.0 ? INT_MIN : std::ilogb(big);
    return finite;
}

void scaleBlock(int m, int n, cplx* C, Index ldc, int e) {
    if (e == 0) return;
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < m; ++i) {
            cplx& x = C[i + j * ldc];
            x = cplx(std::ldexp(x.real(), e), std::ldexp(x.imag(), e));
        }
}

// True when some pivot op(A)(i,i) + sgn*op(B)(j,j) of the triangles is zero to working
// precision: |pivot| <= 16*u*(||A||_F + ||B||_F).
bool nearlySingularSum(bool adjA, bool adjB, int sgn, int m, int n, const cplx* A, Index lda,
                       const cplx* B, Index ldb) {
    const double u = std::ldexp(1.0, -53);
    const double level =
        kBoundaryMargin * u * (upperFrobeniusNorm(m, A, lda) + upperFrobeniusNorm(n, B, ldb));
    for (Index j = 0; j < n; ++j) {
        const cplx b = double(sgn) * (adjB ? std::conj(B[j + j * ldb]) : B[j + j * ldb]);
        for (Index i = 0; i < m; ++i) {
            const cplx a = adjA ? std::conj(A[i + i * lda]) : A[i + i * lda];
            if (!(std::abs(a + b) > level)) return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Real data in real arithmetic: A and B upper quasi-triangular (real Schur form: 1 x 1 blocks
// and 2 x 2 blocks for complex pairs, marked by a nonzero subdiagonal entry).

// Blocks with both orders at most this go to block substitution (16 is 5-10 % faster than 32
// at n = 200..1000 with OpenBLAS on one core, 8 no faster again).
constexpr int kRealCrossover = 16;

// Order (1 or 2) of the diagonal block of the quasi-triangular M (order k) that starts at i.
inline int blockFrom(int k, const double* M, Index ldm, Index i) {
    return i + 1 < k && M[(i + 1) + i * ldm] != 0.0 ? 2 : 1;
}
// Order of the diagonal block that ends at i.
inline int blockTo(const double* M, Index ldm, Index i) {
    return i > 0 && M[i + (i - 1) * ldm] != 0.0 ? 2 : 1;
}

// sol := the solution of K*sol = rhs (K row-major, k x k, k <= 4) by Gaussian elimination
// with complete pivoting; K and rhs are overwritten. A zero pivot gives an infinite or NaN
// entry, which the callers' final range checks report.
void solveKronecker(int k, double (&K)[4][4], double (&rhs)[4], double (&sol)[4]) {
    double x[4];
    int colOf[4];
    for (int r = 0; r < k; ++r) colOf[r] = r;
    for (int s = 0; s < k; ++s) {
        // complete pivoting: the largest remaining entry to (s, s)
        int pr = s, pc = s;
        double big = -1.0;
        for (int r = s; r < k; ++r)
            for (int c = s; c < k; ++c)
                if (std::abs(K[r][c]) > big) {
                    big = std::abs(K[r][c]);
                    pr = r;
                    pc = c;
                }
        if (pr != s) {
            for (int c = 0; c < k; ++c) std::swap(K[s][c], K[pr][c]);
            std::swap(rhs[s], rhs[pr]);
        }
        if (pc != s) {
            for (int r = 0; r < k; ++r) std::swap(K[r][s], K[r][pc]);
            std::swap(colOf[s], colOf[pc]);
        }
        for (int r = s + 1; r < k; ++r) {
            const double f = K[r][s] / K[s][s];
            for (int c = s + 1; c < k; ++c) K[r][c] -= f * K[s][c];
            rhs[r] -= f * rhs[s];
        }
    }
    for (int s = k - 1; s >= 0; --s) {
        double v = rhs[s];
        for (int c = s + 1; c < k; ++c) v -= K[s][c] * x[c];
        x[s] = v / K[s][s];
    }
    for (int s = 0; s < k; ++s) sol[colOf[s]] = x[s];
}

// Y := the solution of A*Y + sgn*Y*B = F for the p x p block A and the q x q block B (p, q in
// {1, 2}), F and Y p x q (ld ldy): the p*q x p*q Kronecker system.
void solveTinyReal(int sgn, int p, int q, const double* A, Index lda, const double* B, Index ldb,
                   double* Y, Index ldy) {
    const double sg = static_cast<double>(sgn);
    if (p == 1 && q == 1) {
        Y[0] = Y[0] / (A[0] + sg * B[0]);
        return;
    }
    // K (row-major, k x k) acting on vec(Y), entry (r, c) = r + c*p of Y
    const int k = p * q;
    double K[4][4], rhs[4], sol[4];
    for (int r = 0; r < k; ++r) {
        const int ri = r % p, rc = r / p;
        rhs[r] = Y[ri + rc * ldy];
        for (int c = 0; c < k; ++c) {
            const int ci = c % p, cc = c / p;
            double v = 0.0;
            if (cc == rc) v += A[ri + ci * lda];       // (A*Y)(ri, rc)
            if (ci == ri) v += sg * B[cc + rc * ldb];  // (Y*B)(ri, rc)
            K[r][c] = v;
        }
    }
    solveKronecker(k, K, rhs, sol);
    for (int c = 0; c < k; ++c) Y[(c % p) + (c / p) * ldy] = sol[c];
}

// A*X + sgn*X*B = C for X (m x n), A and B upper quasi-triangular, both orders at most
// kRealCrossover: block column by block column of B, each by block back substitution over the
// diagonal blocks of A.
void solveSmallReal(int sgn, int m, int n, const double* A, Index lda, const double* B, Index ldb,
                    double* C, Index ldc) {
    const double sg = static_cast<double>(sgn);
    for (Index j = 0; j < n;) {
        const int q = blockFrom(n, B, ldb, j);
        for (int c = 0; c < q; ++c) {
            // x := x - sgn*X(:,1:j-1)*B(1:j-1,j+c)
            double* x = C + (j + c) * ldc;
            for (Index t = 0; t < j; ++t) {
                const double b = sg * B[t + (j + c) * ldb];
                if (b == 0.0) continue;
                const double* y = C + t * ldc;
                for (Index i = 0; i < m; ++i) x[i] -= y[i] * b;
            }
        }
        for (Index i = m - 1; i >= 0;) {
            const int p = blockTo(A, lda, i);
            const Index r = i - p + 1;
            solveTinyReal(sgn, p, q, A + r + r * lda, lda, B + j + j * ldb, ldb, C + r + j * ldc,
                          ldc);
            // rows above: x(1:r-1) := x(1:r-1) - A(1:r-1, r:i)*x(r:i)
            for (int c = 0; c < q; ++c) {
                double* x = C + (j + c) * ldc;
                for (Index t = r; t <= i; ++t) {
                    const double v = x[t];
                    const double* a = A + t * lda;
                    for (Index s = 0; s < r; ++s) x[s] -= a[s] * v;
                }
            }
            i = r - 1;
        }
        j += q;
    }
}

// Where a quasi-triangular order k is halved: splitPoint, moved on by one where it would cut
// a 2 x 2 block.
int quasiSplitPoint(int k, const double* M, Index ldm) {
    const int k1 = splitPoint(k);
    return M[k1 + (k1 - 1) * ldm] != 0.0 ? k1 + 1 : k1;
}

// The real recursive solver: A*X + sgn*X*B = C for A and B upper quasi-triangular, the larger
// dimension halved (never inside a 2 x 2 block), one DGEMM for the other half.
void solveBlock(int sgn, int m, int n, const double* A, Index lda, const double* B, Index ldb,
                double* C, Index ldc) {
    if (m <= kRealCrossover && n <= kRealCrossover) {
        solveSmallReal(sgn, m, n, A, lda, B, ldb, C, ldc);
        return;
    }
    const int ilda = static_cast<int>(lda), ildb = static_cast<int>(ldb);
    const int ildc = static_cast<int>(ldc);
    if (m >= n) {
        const int m1 = quasiSplitPoint(m, A, lda), m2 = m - m1;
        const double* A_TR = A + m1 * lda;
        const double* A_BR = A + m1 + m1 * lda;
        double* C_T = C;
        double* C_B = C + m1;
        // A_BR*X_B + sgn*X_B*B = C_B
        solveBlock(sgn, m2, n, A_BR, lda, B, ldb, C_B, ldc);
        // C_T = C_T - A_TR*X_B
        la::gemm("N", "N", m1, n, m2, -1.0, A_TR, ilda, C_B, ildc, 1.0, C_T, ildc);
        // A_TL*X_T + sgn*X_T*B = C_T
        solveBlock(sgn, m1, n, A, lda, B, ldb, C_T, ldc);
        return;
    }
    const int n1 = quasiSplitPoint(n, B, ldb), n2 = n - n1;
    const double* B_TR = B + n1 * ldb;
    const double* B_BR = B + n1 + n1 * ldb;
    double* C_L = C;
    double* C_R = C + n1 * ldc;
    // A*X_L + sgn*X_L*B_TL = C_L
    solveBlock(sgn, m, n1, A, lda, B, ldb, C_L, ldc);
    // C_R = C_R - sgn*X_L*B_TR
    la::gemm("N", "N", m, n2, n1, -static_cast<double>(sgn), C_L, ildc, B_TR, ildb, 1.0, C_R, ildc);
    // A*X_R + sgn*X_R*B_BR = C_R
    solveBlock(sgn, m, n2, A, lda, B_BR, ldb, C_R, ldc);
}

// R := J*M^T*J for the k x k upper quasi-triangular M (J the reversal): upper
// quasi-triangular again, its 2 x 2 blocks those of M in reverse order; ld k.
void flippedAdjoint(int k, const double* M, Index ldm, double* R) {
    for (Index j = 0; j < k; ++j)
        for (Index i = 0; i < k; ++i)
            R[i + j * k] = i <= j + 1 ? M[(k - 1 - j) + (k - 1 - i) * ldm] : 0.0;
}

bool blockExponent(int m, int n, const double* C, Index ldc, int* e) {
    // the largest magnitude first (a NaN fails v <= max), one ilogb at the end
    double big = 0.0;
    bool finite = true;
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < m; ++i) {
            const double v = std::abs(C[i + j * ldc]);
            finite = finite && v <= std::numeric_limits<double>::max();
            big = v > big ? v : big;
        }
    *e = big == 0.0 ? INT_MIN : std::ilogb(big);
    return finite;
}

void scaleBlock(int m, int n, double* C, Index ldc, int e) {
    if (e == 0) return;
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < m; ++i) C[i + j * ldc] = std::ldexp(C[i + j * ldc], e);
}

// ||M||_F of the quasi-triangular part (diagonal and first subdiagonal up) of M, without
// overflow.
double quasiFrobeniusNorm(int k, const double* M, Index ldm) {
    double big = 0.0;
    for (Index j = 0; j < k; ++j)
        for (Index i = 0; i <= std::min<Index>(j + 1, k - 1); ++i)
            big = std::max(big, std::abs(M[i + j * ldm]));
    if (big == 0.0 || !std::isfinite(big)) return big;
    const int e = std::max(-std::ilogb(big), -1000);
    double sum = 0.0;
    for (Index j = 0; j < k; ++j)
        for (Index i = 0; i <= std::min<Index>(j + 1, k - 1); ++i) {
            const double v = std::ldexp(M[i + j * ldm], e);
            sum += v * v;
        }
    return std::ldexp(std::sqrt(sum), -e);
}

// w := the eigenvalues first..first+count-1 of the quasi-triangular M (order k): the diagonal
// entries of its 1 x 1 blocks and the eigenvalue pairs of its 2 x 2 blocks.
void quasiEigenvalues(int k, const double* M, Index ldm, Index first, int count, cplx* w) {
    for (Index t = 0; t < count; ++t) {
        const Index i = first + t;
        Index top = i;  // first row of the block holding i
        if (blockTo(M, ldm, i) == 2)
            top = i - 1;
        else if (blockFrom(k, M, ldm, i) == 1) {
            w[t] = M[i + i * ldm];
            continue;
        }
        const double a = M[top + top * ldm], b = M[top + (top + 1) * ldm];
        const double c = M[(top + 1) + top * ldm], d = M[(top + 1) + (top + 1) * ldm];
        const cplx half = 0.5 * (a - d);
        const cplx root = std::sqrt(half * half + b * c);
        w[t] = 0.5 * (a + d) + (i == top ? root : -root);
    }
}

// True when some pivot lambda_i(A) + sgn*lambda_j(B) of the quasi-triangular A and B is zero
// to working precision: |pivot| <= 16*u*(||A||_F + ||B||_F). The eigenvalues of op(A) are
// those of A (the set is closed under conjugation), so trans does not enter. They are formed
// in chunks on the stack.
bool nearlySingularSum(int sgn, int m, int n, const double* A, Index lda, const double* B,
                       Index ldb) {
    const double u = std::ldexp(1.0, -53);
    const double level =
        kBoundaryMargin * u * (quasiFrobeniusNorm(m, A, lda) + quasiFrobeniusNorm(n, B, ldb));
    constexpr int kChunk = 64;
    cplx wa[kChunk], wb[kChunk];
    for (Index i0 = 0; i0 < m; i0 += kChunk) {
        const int ca = static_cast<int>(std::min<Index>(kChunk, m - i0));
        quasiEigenvalues(m, A, lda, i0, ca, wa);
        for (Index j0 = 0; j0 < n; j0 += kChunk) {
            const int cb = static_cast<int>(std::min<Index>(kChunk, n - j0));
            quasiEigenvalues(n, B, ldb, j0, cb, wb);
            for (int j = 0; j < cb; ++j) {
                const cplx b = double(sgn) * wb[j];
                for (int i = 0; i < ca; ++i) {
                    const cplx d = wa[i] + b;
                    // |d| >= its larger part: the modulus only where that does not decide
                    if (std::max(std::abs(d.real()), std::abs(d.imag())) > level) continue;
                    if (!(std::abs(d) > level)) return true;
                }
            }
        }
    }
    return false;
}

// True when the k x k M is upper quasi-triangular: no two consecutive nonzero subdiagonal
// entries (entries further below are not read).
bool isQuasiTriangular(int k, const double* M, Index ldm) {
    for (Index i = 1; i + 1 < k; ++i)
        if (M[i + (i - 1) * ldm] != 0.0 && M[(i + 1) + i * ldm] != 0.0) return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// The Stein equation A*X*B^T - X = C in real arithmetic, A and B upper quasi-triangular.

// Y := the solution of A*Y*B^T - Y = F for the p x p block A and the q x q block B (p, q in
// {1, 2}), F and Y p x q (ld p): the Kronecker system (B (x) A - I)*vec(Y) = vec(F).
void solveTinyStein(int p, int q, const double* A, Index lda, const double* B, Index ldb,
                    double* Y) {
    if (p == 1 && q == 1) {
        Y[0] = Y[0] / (A[0] * B[0] - 1.0);
        return;
    }
    const int k = p * q;
    double K[4][4], rhs[4], sol[4];
    for (int r = 0; r < k; ++r) {
        const int ri = r % p, rc = r / p;
        rhs[r] = Y[r];
        for (int c = 0; c < k; ++c) {
            const int ci = c % p, cc = c / p;
            K[r][c] = A[ri + ci * lda] * B[rc + cc * ldb] - (r == c ? 1.0 : 0.0);
        }
    }
    solveKronecker(k, K, rhs, sol);
    for (int c = 0; c < k; ++c) Y[c] = sol[c];
}

// A*X*B^T - X = C for X (m x n), both orders at most kRealCrossover: block column by block
// column of X from the last, each by block back substitution over the diagonal blocks of A.
// With M = X(:, j:n)*B(jb, j:n)^T for the block column jb, row block ib reads
// A(ib,ib)*X(ib,jb)*B(jb,jb)^T - X(ib,jb) = C(ib,jb) - A(ib, ib:m)*M(ib:m) less the term of
// X(ib,jb) itself, so M is kept as the part already known.
void solveSmallStein(int m, int n, const double* A, Index lda, const double* B, Index ldb,
                     double* C, Index ldc) {
    double M[2 * kRealCrossover];  // m x q, ld m
    for (Index j = n - 1; j >= 0;) {
        const int q = blockTo(B, ldb, j);
        const Index jc = j - q + 1;
        // M := X(:, j+1:n)*B(jc:j, j+1:n)^T
        for (int c = 0; c < q; ++c) {
            double* mc = M + c * m;
            std::fill(mc, mc + m, 0.0);
            for (Index t = j + 1; t < n; ++t) {
                const double b = B[(jc + c) + t * ldb];
                if (b == 0.0) continue;
                const double* x = C + t * ldc;
                for (Index i = 0; i < m; ++i) mc[i] += x[i] * b;
            }
        }
        for (Index i = m - 1; i >= 0;) {
            const int p = blockTo(A, lda, i);
            const Index r = i - p + 1;
            // Y := C(r:i, jc:j) - A(r:i, r:m)*M(r:m, :)
            double Y[4];
            for (int c = 0; c < q; ++c)
                for (int s = 0; s < p; ++s) {
                    double v = C[(r + s) + (jc + c) * ldc];
                    for (Index t = r; t < m; ++t) v -= A[(r + s) + t * lda] * M[t + c * m];
                    Y[s + c * p] = v;
                }
            solveTinyStein(p, q, A + r + r * lda, lda, B + jc + jc * ldb, ldb, Y);
            // X(r:i, jc:j) = Y;  M(r:i, :) += Y*B(jc:j, jc:j)^T
            for (int c = 0; c < q; ++c)
                for (int s = 0; s < p; ++s) {
                    C[(r + s) + (jc + c) * ldc] = Y[s + c * p];
                    double v = 0.0;
                    for (int d = 0; d < q; ++d) v += Y[s + d * p] * B[(jc + c) + (jc + d) * ldb];
                    M[(r + s) + c * m] += v;
                }
            i = r - 1;
        }
        j = jc - 1;
    }
}

// The real recursive Stein solver: A*X*B^T - X = C for A and B upper quasi-triangular (their
// entries below the first subdiagonal zero), the larger dimension halved (never inside a 2 x 2
// block), two DGEMMs for the other half. W holds m*n doubles of scratch, free again on return.
void solveStein(int m, int n, const double* A, Index lda, const double* B, Index ldb, double* C,
                Index ldc, double* W) {
    if (m <= kRealCrossover && n <= kRealCrossover) {
        solveSmallStein(m, n, A, lda, B, ldb, C, ldc);
        return;
    }
    const int ilda = static_cast<int>(lda), ildb = static_cast<int>(ldb);
    const int ildc = static_cast<int>(ldc);
    if (m >= n) {
        const int m1 = quasiSplitPoint(m, A, lda), m2 = m - m1;
        double* C_B = C + m1;
        // A_BR*X_B*B^T - X_B = C_B
        solveStein(m2, n, A + m1 + m1 * lda, lda, B, ldb, C_B, ldc, W);
        // C_T = C_T - A_TR*(X_B*B^T)
        la::gemm("N", "T", m2, n, n, 1.0, C_B, ildc, B, ildb, 0.0, W, m2);
        la::gemm("N", "N", m1, n, m2, -1.0, A + m1 * lda, ilda, W, m2, 1.0, C, ildc);
        // A_TL*X_T*B^T - X_T = C_T
        solveStein(m1, n, A, lda, B, ldb, C, ldc, W);
        return;
    }
    const int n1 = quasiSplitPoint(n, B, ldb), n2 = n - n1;
    double* C_R = C + n1 * ldc;
    // A*X_R*B_BR^T - X_R = C_R
    solveStein(m, n2, A, lda, B + n1 + n1 * ldb, ldb, C_R, ldc, W);
    // C_L = C_L - (A*X_R)*B_TR^T
    la::gemm("N", "N", m, n2, m, 1.0, A, ilda, C_R, ildc, 0.0, W, m);
    la::gemm("N", "T", m, n1, n2, -1.0, W, m, B + n1 * ldb, ildb, 1.0, C, ildc);
    // A*X_L*B_TL^T - X_L = C_L
    solveStein(m, n1, A, lda, B, ldb, C, ldc, W);
}

// True when some pivot lambda_i*conj(lambda_j) - 1 of the quasi-triangular S (order n) is zero
// to working precision: |pivot| <= 16*u*(||S||_F^2 + 1), the complex Schur form's test.
bool nearlySingularStein(int n, const double* S, Index lds) {
    const double u = std::ldexp(1.0, -53), norm = quasiFrobeniusNorm(n, S, lds);
    const double level = kBoundaryMargin * u * (norm * norm + 1.0);
    constexpr int kChunk = 64;
    cplx wa[kChunk], wb[kChunk];
    for (Index i0 = 0; i0 < n; i0 += kChunk) {
        const int ca = static_cast<int>(std::min<Index>(kChunk, n - i0));
        quasiEigenvalues(n, S, lds, i0, ca, wa);
        for (Index j0 = 0; j0 < n; j0 += kChunk) {
            const int cb = static_cast<int>(std::min<Index>(kChunk, n - j0));
            quasiEigenvalues(n, S, lds, j0, cb, wb);
            for (int j = 0; j < cb; ++j) {
                const cplx b = std::conj(wb[j]);
                for (int i = 0; i < ca; ++i) {
                    const cplx d = wa[i] * b - 1.0;
                    // |d| >= its larger part: the modulus only where that does not decide
                    if (std::max(std::abs(d.real()), std::abs(d.imag())) > level) continue;
                    if (!(std::abs(d) > level)) return true;
                }
            }
        }
    }
    return false;
}

// 'C': S*Y*S^T - Y = F, 'N': S^T*Y*S - Y = F for the n x n real Schur form S (ld n); Y
// overwrites F (ld n). work holds 2*n^2 doubles. Returns 0, 1 (a pivot zero to working
// precision: F unchanged) or 2 (the solution is not finite in double precision).
int steinTriangular(bool adjoint, int n, const double* S, double* F, double* work) {
    if (nearlySingularStein(n, S, n)) return 1;
    int e = 0;
    if (!blockExponent(n, n, F, n, &e)) return 2;
    // F far outside 2^+-256 is solved as 2^-shift*F, exactly
    const int shift = e != INT_MIN && (e > kOrdinaryExponent || e < -kOrdinaryExponent) ? e : 0;
    scaleBlock(n, n, F, n, -shift);
    // 'N' as R*(J*Y*J)*R^T - J*Y*J = J*F*J with R = J*S^T*J, upper quasi-triangular
    const double* M = S;
    double* R = work;
    if (!adjoint) {
        flippedAdjoint(n, S, n, R);
        M = R;
        flip(true, true, n, n, F, n);
    }
    solveStein(n, n, M, n, M, n, F, n, work + static_cast<Index>(n) * n);
    if (!adjoint) flip(true, true, n, n, F, n);
    int top = 0;
    if (!blockExponent(n, n, F, n, &top)) return 2;
    if (top != INT_MIN && top + shift > 1023) return 2;
    scaleBlock(n, n, F, n, shift);
    return 0;
}

}  // namespace

std::size_t standardSylvesterTriangularWorkSize(int m, int n) {
    if (m < 1 || n < 1) return 0;
    return saturatedSize(std::uint64_t(m) * std::uint64_t(m) + std::uint64_t(n) * std::uint64_t(n));
}

// The triangular solver after its argument checks; C is solved in place. Returns 0, 1 (a
// pivot zero to working precision: C unchanged) or 2 (the solution overflowed: C partly
// written).
int standardSylvesterTriangular(bool adjA, bool adjB, int sgn, int m, int n, const cplx* A,
                                Index lda, const cplx* B, Index ldb, cplx* C, Index ldc,
                                double* scale, cplx* work) {
    *scale = 1.0;
    if (nearlySingularSum(adjA, adjB, sgn, m, n, A, lda, B, ldb)) return 1;
    // op(A) = J*RA^H*J... as upper triangles: RA = J*A^H*J, RB = J*B^H*J; Y = J*X*J solves
    // RA*Y + sgn*Y*RB = J*C*J (each J only on the side that is transposed)
    cplx* RA = work;
    cplx* RB = work + static_cast<Index>(m) * m;
    const cplx* opA = A;
    const cplx* opB = B;
    Index ldOpA = lda, ldOpB = ldb;
    if (adjA) {
        flippedAdjoint(m, A, lda, RA);
        opA = RA;
        ldOpA = m;
    }
    if (adjB) {
        flippedAdjoint(n, B, ldb, RB);
        opB = RB;
        ldOpB = n;
    }
    int e = 0;
    if (!blockExponent(m, n, C, ldc, &e)) return 2;
    const int shift = e != INT_MIN && (e > kOrdinaryExponent || e < -kOrdinaryExponent) ? e : 0;
    scaleBlock(m, n, C, ldc, -shift);
    flip(adjA, adjB, m, n, C, ldc);
    solveBlock(sgn, m, n, opA, ldOpA, opB, ldOpB, C, ldc);
    flip(adjA, adjB, m, n, C, ldc);
    int top = 0;
    if (!blockExponent(m, n, C, ldc, &top)) return 2;
    // X = 2^shift*X_s; a power-of-two scale keeps its largest entry below 2^1023
    const int down = top != INT_MIN && top + shift > 1022 ? top + shift - 1022 : 0;
    if (down > 1074) return 2;
    scaleBlock(m, n, C, ldc, shift - down);
    *scale = std::ldexp(1.0, -down);
    return 0;
}

// The real solver after its argument checks, A and B upper quasi-triangular; returns as the
// complex one. work holds m^2 + n^2 doubles.
int standardSylvesterTriangular(bool adjA, bool adjB, int sgn, int m, int n, const double* A,
                                Index lda, const double* B, Index ldb, double* C, Index ldc,
                                double* scale, double* work) {
    *scale = 1.0;
    if (nearlySingularSum(sgn, m, n, A, lda, B, ldb)) return 1;
    // op(A) = A^T is solved on RA = J*A^T*J and op(B) = B^T on RB = J*B^T*J, both upper
    // quasi-triangular; Y = J*X*J (each J only on the side that is transposed) solves
    // RA*Y + sgn*Y*RB = J*C*J
    double* RA = work;
    double* RB = work + static_cast<Index>(m) * m;
    const double* opA = A;
    const double* opB = B;
    Index ldOpA = lda, ldOpB = ldb;
    if (adjA) {
        flippedAdjoint(m, A, lda, RA);
        opA = RA;
        ldOpA = m;
    }
    if (adjB) {
        flippedAdjoint(n, B, ldb, RB);
        opB = RB;
        ldOpB = n;
    }
    int e = 0;
    if (!blockExponent(m, n, C, ldc, &e)) return 2;
    const int shift = e != INT_MIN && (e > kOrdinaryExponent || e < -kOrdinaryExponent) ? e : 0;
    scaleBlock(m, n, C, ldc, -shift);
    flip(adjA, adjB, m, n, C, ldc);
    solveBlock(sgn, m, n, opA, ldOpA, opB, ldOpB, C, ldc);
    flip(adjA, adjB, m, n, C, ldc);
    int top = 0;
    if (!blockExponent(m, n, C, ldc, &top)) return 2;
    const int down = top != INT_MIN && top + shift > 1022 ? top + shift - 1022 : 0;
    if (down > 1074) return 2;
    scaleBlock(m, n, C, ldc, shift - down);
    *scale = std::ldexp(1.0, -down);
    return 0;
}

namespace {

// Where each piece of the general front end's workspace starts (complex entries).
struct StandardLayout : SchurPairLayout {
    StandardLayout(int m, int n)
        : SchurPairLayout(m, n, standardSylvesterTriangularWorkSize(m, n)) {}
};

// The real front end's workspace, offsets in doubles inside the same buffer: S and T (A =
// Q*S*Q^T, B = Z*T*Z^T), Q and Z (side by side: the condition estimate's complex vector of
// m*n entries fits in their m^2 + n^2 >= 2*m*n doubles), X and Y (m x n), the eigenvalues'
// parts wr and wi, and from `solver` on the larger of the real solver's and both real Schur
// reductions' needs.
struct RealStandardLayout {
    std::size_t s, q, t, z, x, y, wr, wi, solver, total;
    RealStandardLayout(int m, int n) {
        const std::size_t mm = static_cast<std::size_t>(m) * m;
        const std::size_t nn = static_cast<std::size_t>(n) * n;
        const std::size_t mn = static_cast<std::size_t>(m) * n;
        const std::size_t k = static_cast<std::size_t>(std::max(m, n));
        s = 0;
        t = s + mm;
        q = t + nn;
        z = q + mm;
        x = z + nn;
        y = x + mn;
        wr = y + mn;
        wi = wr + k;
        solver = wi + k;
        total =
            solver + std::max({mm + nn, realSchurFormWorkDoubles(m), realSchurFormWorkDoubles(n)});
    }
};

std::size_t standardWork(int m, int n) {
    if (m < 1 || n < 1 || !ordersFit(m, n)) return 0;
    // complex entries, enough for the complex path and for the real one in doubles
    return std::max(StandardLayout(m, n).total, (RealStandardLayout(m, n).total + 1) / 2);
}

// The complex path: A = Q*S*Q^H, B = Z*T*Z^H (complex Schur forms), op(S)*Y + isgn*Y*op(T) =
// Q^H*C*Z, X = Q*Y*Z^H. Returns the status.
// cond = ||L||*||L^-1||_1 for L(Y) = op(S)*Y + isgn*Y*op(T) on the Schur forms (||L|| taken
// as ||S||_F + ||T||_F), ||L^-1||_1 estimated with solves of L and of L^H(Y) = op(S)^H*Y +
// isgn*Y*op(T)^H. solveInPlace(v, adjA, adjB, &scale) solves one such equation on the m x n
// v (complex entries; real operators keep real vectors real) and returns its status.
template <class Solve>
double standardCondition(int m, int n, double norm, bool adjA, bool adjB, cplx* x,
                         Solve solveInPlace) {
    const Index count = static_cast<Index>(m) * n;
    auto solve = [&](cplx* v, bool adjoint) {
        double s = 1.0;
        if (solveInPlace(v, adjA != adjoint, adjB != adjoint, &s) != 0) {
            std::fill(v, v + count, cplx(std::numeric_limits<double>::infinity(), 0.0));
            return;
        }
        if (s != 1.0)
            for (Index t = 0; t < count; ++t) v[t] /= s;
    };
    return norm * inverseNormEstimate(count, x, solve);
}

int standardGeneralSchur(bool adjA, bool adjB, int isgn, int m, int n, const cplx* A, int lda,
                         const cplx* B, int ldb, cplx* C, int ldc, double* scale, double* cond,
                         cplx* work) {
    const StandardLayout at(m, n);
    cplx* S = work + at.s;
    cplx* Q = work + at.q;
    cplx* Tb = work + at.t;
    cplx* Z = work + at.z;
    cplx* X = work + at.x;
    cplx* Y = work + at.y;
    cplx* solverWork = work + at.solver;
    // A = Q*S*Q^H, B = Z*T*Z^H
    if (!complexSchur(m, A, lda, S, Q, work + at.wa, solverWork) ||
        !complexSchur(n, B, ldb, Tb, Z, work + at.wb, solverWork))
        return kSchurNotConverged;
    // op(S)*Y + isgn*Y*op(T) = Q^H*C*Z, X = Q*Y*Z^H
    toComplex(m, n, C, ldc, X);
    multiply("C", "N", m, n, m, Q, X, Y);
    multiply("N", "N", m, n, n, Y, Z, X);
    double s = 1.0;
    if (standardSylvesterTriangular(adjA, adjB, isgn, m, n, S, m, Tb, n, X, m, &s, solverWork) != 0)
        return kSingularOperator;
    multiply("N", "N", m, n, m, Q, X, Y);
    multiply("N", "C", m, n, n, Y, Z, X);
    fromComplex(m, n, X, C, ldc);
    *scale = s;
    if (cond != nullptr) {
        // X and the solver's workspace are free again
        *cond = standardCondition(m, n, upperFrobeniusNorm(m, S, m) + upperFrobeniusNorm(n, Tb, n),
                                  adjA, adjB, X, [&](cplx* v, bool a, bool b, double* sv) {
                                      return standardSylvesterTriangular(a, b, isgn, m, n, S, m, Tb,
                                                                         n, v, m, sv, solverWork);
                                  });
    }
    return kSolved;
}

// The real path in real arithmetic: A = Q*S*Q^T, B = Z*T*Z^T (real Schur forms, Q and Z
// real), op(S)*Y + isgn*Y*op(T) = Q^T*C*Z by the quasi-triangular solver, X = Q*Y*Z^T.
int standardGeneralSchur(bool adjA, bool adjB, int isgn, int m, int n, const double* A, int lda,
                         const double* B, int ldb, double* C, int ldc, double* scale, double* cond,
                         cplx* work) {
    const RealStandardLayout at(m, n);
    double* w = reinterpret_cast<double*>(work);
    double* S = w + at.s;
    double* Q = w + at.q;
    double* Tb = w + at.t;
    double* Z = w + at.z;
    double* X = w + at.x;
    double* Y = w + at.y;
    double* solverWork = w + at.solver;
    if (!realSchurForm(m, A, lda, S, Q, w + at.wr, w + at.wi, solverWork) ||
        !realSchurForm(n, B, ldb, Tb, Z, w + at.wr, w + at.wi, solverWork))
        return kSchurNotConverged;
    // X = Q^T*C*Z
    la::gemm("T", "N", m, n, m, 1.0, Q, m, C, ldc, 0.0, Y, m);
    la::gemm("N", "N", m, n, n, 1.0, Y, m, Z, n, 0.0, X, m);
    double s = 1.0;
    if (standardSylvesterTriangular(adjA, adjB, isgn, m, n, S, m, Tb, n, X, m, &s, solverWork) != 0)
        return kSingularOperator;
    // C = Q*Y*Z^T
    la::gemm("N", "N", m, n, m, 1.0, Q, m, X, m, 0.0, Y, m);
    la::gemm("N", "T", m, n, n, 1.0, Y, m, Z, n, 0.0, C, ldc);
    *scale = s;
    if (cond != nullptr) {
        // Q and Z hold the estimate's vector, X the real copy each solve works on
        cplx* x = reinterpret_cast<cplx*>(Q);
        const Index count = static_cast<Index>(m) * n;
        *cond = standardCondition(m, n, quasiFrobeniusNorm(m, S, m) + quasiFrobeniusNorm(n, Tb, n),
                                  adjA, adjB, x, [&](cplx* v, bool a, bool b, double* sv) {
                                      for (Index t = 0; t < count; ++t) X[t] = v[t].real();
                                      const int status = standardSylvesterTriangular(
                                          a, b, isgn, m, n, S, m, Tb, n, X, m, sv, solverWork);
                                      for (Index t = 0; t < count; ++t) v[t] = cplx(X[t], 0.0);
                                      return status;
                                  });
    }
    return kSolved;
}

template <class T>
void standardGeneral(char transA, char transB, int isgn, int m, int n, const T* A, int lda,
                     const T* B, int ldb, T* C, int ldc, double* scale, double* cond, bool extended,
                     cplx* work, std::size_t lwork, int* info) {
    if (info == nullptr) return;
    // the extended form numbers cond 13, work 14 and lwork 15
    const int shift = extended ? 1 : 0;
    *info = firstInvalid({{1, !isTrans(transA)},
                          {2, !isTrans(transB)},
                          {3, isgn != 1 && isgn != -1},
                          {4, m < 0 || (m > 0 && n > 0 && !ordersFit(m, n))},
                          {5, n < 0},
                          {6, m > 0 && A == nullptr},
                          {7, lda < std::max(1, m)},
                          {8, n > 0 && B == nullptr},
                          {9, ldb < std::max(1, n)},
                          {10, m > 0 && n > 0 && C == nullptr},
                          {11, ldc < std::max(1, m)},
                          {12, scale == nullptr},
                          {13 + shift, lwork > 0 && work == nullptr},
                          {14 + shift, lwork < standardWork(m, n)}});
    if (*info != 0) return;
    *scale = 1.0;
    *info = kSolved;
    if (cond != nullptr) *cond = 0.0;
    if (m == 0 || n == 0) return;
    if (!allFinite(m, m, A, lda) || !allFinite(n, n, B, ldb) || !allFinite(m, n, C, ldc)) {
        *info = kNotFinite;
        return;
    }
    *info = standardGeneralSchur(isAdjoint(transA), isAdjoint(transB), isgn, m, n, A, lda, B, ldb,
                                 C, ldc, scale, cond, work);
}

template <class T>
void standardGeneralAllocating(char transA, char transB, int isgn, int m, int n, const T* A,
                               int lda, const T* B, int ldb, T* C, int ldc, double* scale,
                               double* cond, int* info) {
    if (info == nullptr) return;
    std::vector<cplx> work;
    try {
        work.resize(standardWork(m, n));
    } catch (const std::exception&) {
        *info = kOutOfMemory;
        return;
    }
    standardGeneral(transA, transB, isgn, m, n, A, lda, B, ldb, C, ldc, scale, cond, false,
                    work.data(), work.size(), info);
}

// ---------------------------------------------------------------------------------------
// Lyapunov solutions X: trans 'N' A^H*X + X*A + Q = 0 (A^H*X*A - X + Q = 0), trans 'C'
// A*X + X*A^H + Q = 0 (A*X*A^H - X + Q = 0); X overwrites Q.

enum class Time { continuous, discrete };

// Where each piece of the workspace starts (complex entries): the balancing exponents k (n
// ints in the first n entries), T and Z (A_b = Z*T*Z^H), w, X and Y; the balanced A lies in
// Y until the Schur reduction has read it.
struct SolutionLayout {
    std::size_t k, t, z, w, x, y, solver, total;
    SolutionLayout(int n) {
        const std::size_t nn = static_cast<std::size_t>(n) * n;
        k = 0;
        t = k + n;
        z = t + nn;
        w = z + nn;
        x = w + n;
        y = x + nn;
        solver = y + nn;
        total = solver + std::max({nn + numroots::sylvesterRecursiveWorkSize(n, n),
                                   standardSylvesterTriangularWorkSize(n, n), schurWorkSize(n)});
    }
};

// The real paths after k, in doubles from the first entry after k: S and U (A_b = U*S*U^T),
// X, Y, the balanced A, wr and wi, and the real solver's (2*n^2) or dgees's work.
struct RealSolutionLayout {
    std::size_t s, u, x, y, ab, wr, wi, solver, total;
    RealSolutionLayout(int n) {
        const std::size_t nn = static_cast<std::size_t>(n) * n;
        s = 0;
        u = s + nn;
        x = u + nn;
        y = x + nn;
        ab = y + nn;
        wr = ab + nn;
        wi = wr + n;
        solver = wi + n;
        total = solver + std::max(2 * nn, realSchurFormWorkDoubles(n));
    }
};

std::size_t solutionWork(int n) {
    if (n < 1 || !ordersFit(n, n)) return 0;
    return std::max(SolutionLayout(n).total,
                    static_cast<std::size_t>(n) + (RealSolutionLayout(n).total + 1) / 2);
}

// dst (ld ldd) := src (n x n, ld n): complex to the caller's type, or real to real.
void fromComplexOrReal(int n, const cplx* src, double* dst, int ldd) {
    fromComplex(n, n, src, dst, ldd);
}
void fromComplexOrReal(int n, const cplx* src, cplx* dst, int ldd) {
    fromComplex(n, n, src, dst, ldd);
}
void fromComplexOrReal(int n, const double* src, double* dst, int ldd) {
    for (Index j = 0; j < n; ++j) std::copy(src + j * n, src + j * n + n, dst + j * ldd);
}

// True when the continuous (lambda_i + conj(lambda_j)) or discrete (lambda_i*conj(lambda_j) -
// 1) operator of the Schur form T has an eigenvalue zero to working precision.
bool nearlySingularLyapunov(Time time, int n, const cplx* T) {
    const double u = std::ldexp(1.0, -53), norm = upperFrobeniusNorm(n, T, n);
    const double level =
        kBoundaryMargin * u * (time == Time::continuous ? 2.0 * norm : norm * norm + 1.0);
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < n; ++i) {
            const cplx a = T[i + i * n], b = std::conj(T[j + j * n]);
            const cplx d = time == Time::continuous ? a + b : a * b - 1.0;
            if (!(std::abs(d) > level)) return true;
        }
    return false;
}

double scaledBy(double x, int e) { return std::ldexp(x, e); }
cplx scaledBy(const cplx& x, int e) {
    return cplx(std::ldexp(x.real(), e), std::ldexp(x.imag(), e));
}
double adjointOf(double x) { return x; }
cplx adjointOf(const cplx& x) { return std::conj(x); }

// Balancing for the solution X. With op(A) = A ('N') or A^H ('C') balanced as D^-1*op(A)*D,
// D = diag(2^k), Y = D*X*D solves the same equation in A_b = D^-1*A*D ('N') or D*A*D^-1
// ('C') with D*Q*D for Q: every case is a congruence of X by D. Returns true and writes
// A_b (ld n) to Ab when balancing is worth it (balancingExponents); else k = 0 and Ab is not
// touched. Ab serves as scratch for op(A) first.
template <class T>
bool balanceForSolution(bool adjoint, int n, const T* A, int lda, T* Ab, int* k) {
    const T* opA = A;
    Index ldOpA = lda;
    if (adjoint) {
        for (Index j = 0; j < n; ++j)
            for (Index i = 0; i < n; ++i) Ab[i + j * n] = adjointOf(A[j + i * lda]);
        opA = Ab;
        ldOpA = n;
    }
    if (!balancingExponents(n, opA, ldOpA, k)) return false;
    (void)ldOpA;
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < n; ++i)
            Ab[i + j * n] = scaledBy(A[i + j * lda], adjoint ? k[i] - k[j] : k[j] - k[i]);
    return true;
}

// X (n x n, ld n) := -(the caller's Q, D*Q*D when balanced) as T.
template <class T, class S>
void negatedRightHandSide(int n, const S* Q, int ldq, const int* k, bool balanced, T* X) {
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < n; ++i) {
            const S q = Q[i + j * ldq];
            X[i + j * n] = -T(balanced ? scaledBy(q, k[i] + k[j]) : q);
        }
}

// Q (ld ldq) := X (ld n), D^-1*X*D^-1 when balanced; made exactly Hermitian when Q was.
template <class T, class S>
void writeSolution(int n, T* X, const int* k, bool balanced, S* Q, int ldq) {
    if (balanced)
        for (Index j = 0; j < n; ++j)
            for (Index i = 0; i < n; ++i) X[i + j * n] = scaledBy(X[i + j * n], -(k[i] + k[j]));
    bool hermitian = true;
    for (Index j = 0; j < n && hermitian; ++j)
        for (Index i = 0; i <= j; ++i)
            if (Q[i + j * ldq] != adjointOf(Q[j + i * ldq])) {
                hermitian = false;
                break;
            }
    if (hermitian)
        for (Index j = 0; j < n; ++j)
            for (Index i = 0; i <= j; ++i) {
                const T v = 0.5 * (X[i + j * n] + adjointOf(X[j + i * n]));
                X[i + j * n] = i == j ? T(std::real(v)) : v;
                if (i != j) X[j + i * n] = adjointOf(v);
            }
    fromComplexOrReal(n, X, Q, ldq);
}

// The continuous equation for real A in real arithmetic: A_b = U*S*U^T (real Schur form),
// 'N': S^T*Y + Y*S = -U^T*Q_b*U, 'C': S*Y + Y*S^T = -U^T*Q_b*U, X_b = U*Y*U^T. Returns the
// status.
int realContinuousSolution(bool adjoint, int n, const double* A, int lda, double* Q, int ldq,
                           double* scale, int* k, cplx* rest) {
    const RealSolutionLayout at(n);
    double* w = reinterpret_cast<double*>(rest);
    double* S = w + at.s;
    double* U = w + at.u;
    double* X = w + at.x;
    double* Y = w + at.y;
    double* Ab = w + at.ab;
    double* solverWork = w + at.solver;
    const bool balanced = balanceForSolution(adjoint, n, A, lda, Ab, k);
    if (!realSchurForm(n, balanced ? Ab : A, balanced ? n : lda, S, U, w + at.wr, w + at.wi,
                       solverWork))
        return kSchurNotConverged;
    negatedRightHandSide(n, Q, ldq, k, balanced, X);
    la::gemm("T", "N", n, n, n, 1.0, U, n, X, n, 0.0, Y, n);
    la::gemm("N", "N", n, n, n, 1.0, Y, n, U, n, 0.0, X, n);
    double s = 1.0;
    if (standardSylvesterTriangular(!adjoint, adjoint, 1, n, n, S, n, S, n, X, n, &s, solverWork) !=
        0)
        return kSingularOperator;
    la::gemm("N", "N", n, n, n, 1.0, U, n, X, n, 0.0, Y, n);
    la::gemm("N", "T", n, n, n, 1.0, Y, n, U, n, 0.0, X, n);
    writeSolution(n, X, k, balanced, Q, ldq);
    *scale = s;
    return kSolved;
}

// The discrete equation for real A in real arithmetic: A_b = U*S*U^T (real Schur form),
// 'N': S^T*Y*S - Y = -U^T*Q_b*U, 'C': S*Y*S^T - Y = -U^T*Q_b*U, X_b = U*Y*U^T. Returns the
// status; scale stays 1.
int realDiscreteSolution(bool adjoint, int n, const double* A, int lda, double* Q, int ldq, int* k,
                         cplx* rest) {
    const RealSolutionLayout at(n);
    double* w = reinterpret_cast<double*>(rest);
    double* S = w + at.s;
    double* U = w + at.u;
    double* X = w + at.x;
    double* Y = w + at.y;
    double* Ab = w + at.ab;
    double* solverWork = w + at.solver;
    const bool balanced = balanceForSolution(adjoint, n, A, lda, Ab, k);
    if (!realSchurForm(n, balanced ? Ab : A, balanced ? n : lda, S, U, w + at.wr, w + at.wi,
                       solverWork))
        return kSchurNotConverged;
    negatedRightHandSide(n, Q, ldq, k, balanced, X);
    la::gemm("T", "N", n, n, n, 1.0, U, n, X, n, 0.0, Y, n);
    la::gemm("N", "N", n, n, n, 1.0, Y, n, U, n, 0.0, X, n);
    if (steinTriangular(adjoint, n, S, X, solverWork) != 0) return kSingularOperator;
    la::gemm("N", "N", n, n, n, 1.0, U, n, X, n, 0.0, Y, n);
    la::gemm("N", "T", n, n, n, 1.0, Y, n, U, n, 0.0, X, n);
    writeSolution(n, X, k, balanced, Q, ldq);
    return kSolved;
}

// Real data take the real path (true, info written); complex data the complex Schur form
// (false).
bool solvedInRealArithmetic(Time time, bool adjoint, int n, const double* A, int lda, double* Q,
                            int ldq, double* scale, int* k, cplx* rest, int* info) {
    *info = time == Time::continuous
                ? realContinuousSolution(adjoint, n, A, lda, Q, ldq, scale, k, rest)
                : realDiscreteSolution(adjoint, n, A, lda, Q, ldq, k, rest);
    return true;
}
bool solvedInRealArithmetic(Time, bool, int, const cplx*, int, cplx*, int, double*, int*, cplx*,
                            int*) {
    return false;
}

template <class T>
void lyapunovSolution(Time time, char trans, int n, const T* A, int lda, T* Q, int ldq,
                      double* scale, cplx* work, std::size_t lwork, int* info) {
    if (info == nullptr) return;
    *info = firstInvalid({{1, !isTrans(trans)},
                          {2, n < 0 || (n > 0 && !ordersFit(n, n))},
                          {3, n > 0 && A == nullptr},
                          {4, lda < std::max(1, n)},
                          {5, n > 0 && Q == nullptr},
                          {6, ldq < std::max(1, n)},
                          {7, scale == nullptr},
                          {8, lwork > 0 && work == nullptr},
                          {9, lwork < solutionWork(n)}});
    if (*info != 0) return;
    *scale = 1.0;
    *info = kSolved;
    if (n == 0) return;
    if (!allFinite(n, n, A, lda) || !allFinite(n, n, Q, ldq)) {
        *info = kNotFinite;
        return;
    }
    const bool adjoint = isAdjoint(trans);
    const SolutionLayout at(n);
    int* k = reinterpret_cast<int*>(work + at.k);
    if (solvedInRealArithmetic(time, adjoint, n, A, lda, Q, ldq, scale, k, work + at.t, info))
        return;
    cplx* Tm = work + at.t;
    cplx* Z = work + at.z;
    cplx* X = work + at.x;
    cplx* Y = work + at.y;
    cplx* solverWork = work + at.solver;
    // A_b = D^-1*op(A)*D in Y as T (complex entries hold real ones in their first half)
    T* Ab = reinterpret_cast<T*>(Y);
    const bool balanced = balanceForSolution(adjoint, n, A, lda, Ab, k);
    // A_b = Z*T*Z^H
    if (!complexSchur(n, balanced ? Ab : A, balanced ? n : lda, Tm, Z, work + at.w, solverWork)) {
        *info = kSchurNotConverged;
        return;
    }
    if (nearlySingularLyapunov(time, n, Tm)) {
        *info = kSingularOperator;
        return;
    }
    // F = -Z^H*Q_b*Z
    negatedRightHandSide(n, Q, ldq, k, balanced, X);
    multiply("C", "N", n, n, n, Z, X, Y);
    multiply("N", "N", n, n, n, Y, Z, X);
    double s = 1.0;
    int status = 0;
    if (time == Time::continuous) {
        // 'C': T*Y + Y*T^H = F;  'N': T^H*Y + Y*T = F
        status = standardSylvesterTriangular(!adjoint, adjoint, 1, n, n, Tm, n, Tm, n, X, n, &s,
                                             solverWork);
    } else {
        // 'C': T*Y*T^H - Y = F;  'N': T^H*Y*T - Y = F, i.e. R*(JYJ)*R^H - JYJ = JFJ with
        // R = J*T^H*J
        const cplx* M = Tm;
        cplx* R = solverWork;
        if (!adjoint) {
            flippedAdjoint(n, Tm, n, R);
            M = R;
            flip(true, true, n, n, X, n);
        }
        const std::size_t size = numroots::sylvesterRecursiveWorkSize(n, n);
        numroots::solveTriangularSylvesterRecursive(
            n, n, -1, M, n, M, n, X, n, solverWork + static_cast<Index>(n) * n, size, &status);
        if (!adjoint) flip(true, true, n, n, X, n);
        int top = 0;
        if (status == 0 && !blockExponent(n, n, X, n, &top)) status = 2;
    }
    if (status != 0) {
        *info = kSingularOperator;
        return;
    }
    // X = Z*Y*Z^H, Hermitian when Q is: then made so exactly
    multiply("N", "N", n, n, n, Z, X, Y);
    multiply("N", "C", n, n, n, Y, Z, X);
    writeSolution(n, X, k, balanced, Q, ldq);
    *scale = s;
}

template <class T>
void lyapunovSolutionAllocating(Time time, char trans, int n, const T* A, int lda, T* Q, int ldq,
                                double* scale, int* info) {
    if (info == nullptr) return;
    std::vector<cplx> work;
    try {
        work.resize(solutionWork(n));
    } catch (const std::exception&) {
        *info = kOutOfMemory;
        return;
    }
    lyapunovSolution(time, trans, n, A, lda, Q, ldq, scale, work.data(), work.size(), info);
}

}  // namespace
}  // namespace solvers_internal

using solvers_internal::Time;

std::size_t standardSylvesterTriangularWorkSize(int m, int n) {
    return solvers_internal::standardSylvesterTriangularWorkSize(m, n);
}

void solveStandardSylvesterTriangular(char transA, char transB, int isgn, int m, int n,
                                      const cplx* A, int lda, const cplx* B, int ldb, cplx* C,
                                      int ldc, double* scale, cplx* work, std::size_t lwork,
                                      int* info) {
    using solvers_internal::firstInvalid;
    using solvers_internal::isAdjoint;
    using solvers_internal::isTrans;
    if (info == nullptr) return;
    *info = firstInvalid({{1, !isTrans(transA)},
                          {2, !isTrans(transB)},
                          {3, isgn != 1 && isgn != -1},
                          {4, m < 0},
                          {5, n < 0},
                          {6, m > 0 && A == nullptr},
                          {7, lda < std::max(1, m)},
                          {8, n > 0 && B == nullptr},
                          {9, ldb < std::max(1, n)},
                          {10, m > 0 && n > 0 && C == nullptr},
                          {11, ldc < std::max(1, m)},
                          {12, scale == nullptr},
                          {13, lwork > 0 && work == nullptr},
                          {14, lwork < numroots::standardSylvesterTriangularWorkSize(m, n)}});
    if (*info != 0) return;
    *scale = 1.0;
    if (m == 0 || n == 0) return;
    *info = solvers_internal::standardSylvesterTriangular(
        isAdjoint(transA), isAdjoint(transB), isgn, m, n, A, lda, B, ldb, C, ldc, scale, work);
}

void solveStandardSylvesterTriangular(char transA, char transB, int isgn, int m, int n,
                                      const double* A, int lda, const double* B, int ldb, double* C,
                                      int ldc, double* scale, double* work, std::size_t lwork,
                                      int* info) {
    using solvers_internal::firstInvalid;
    using solvers_internal::isAdjoint;
    using solvers_internal::isQuasiTriangular;
    using solvers_internal::isTrans;
    if (info == nullptr) return;
    const bool lead = lda >= std::max(1, m) && ldb >= std::max(1, n);
    *info = firstInvalid({{1, !isTrans(transA)},
                          {2, !isTrans(transB)},
                          {3, isgn != 1 && isgn != -1},
                          {4, m < 0},
                          {5, n < 0},
                          {6, m > 0 && A == nullptr},
                          {7, lda < std::max(1, m)},
                          {8, n > 0 && B == nullptr},
                          {9, ldb < std::max(1, n)},
                          {10, m > 0 && n > 0 && C == nullptr},
                          {11, ldc < std::max(1, m)},
                          {12, scale == nullptr},
                          {13, lwork > 0 && work == nullptr},
                          {14, lwork < numroots::standardSylvesterTriangularWorkSize(m, n)},
                          // the block structure, read only once the sizes are known to be sound
                          {6, lead && m > 0 && A != nullptr && !isQuasiTriangular(m, A, lda)},
                          {8, lead && n > 0 && B != nullptr && !isQuasiTriangular(n, B, ldb)}});
    if (*info != 0) return;
    *scale = 1.0;
    if (m == 0 || n == 0) return;
    *info = solvers_internal::standardSylvesterTriangular(
        isAdjoint(transA), isAdjoint(transB), isgn, m, n, A, lda, B, ldb, C, ldc, scale, work);
}

std::size_t standardSylvesterGeneralWorkSize(int m, int n) {
    return solvers_internal::standardWork(m, n);
}

void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n, const cplx* A,
                                   int lda, const cplx* B, int ldb, cplx* C, int ldc, double* scale,
                                   cplx* work, std::size_t lwork, int* info) {
    solvers_internal::standardGeneral(transA, transB, isgn, m, n, A, lda, B, ldb, C, ldc, scale,
                                      nullptr, false, work, lwork, info);
}
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n,
                                   const double* A, int lda, const double* B, int ldb, double* C,
                                   int ldc, double* scale, cplx* work, std::size_t lwork,
                                   int* info) {
    solvers_internal::standardGeneral(transA, transB, isgn, m, n, A, lda, B, ldb, C, ldc, scale,
                                      nullptr, false, work, lwork, info);
}
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n, const cplx* A,
                                   int lda, const cplx* B, int ldb, cplx* C, int ldc, double* scale,
                                   int* info) {
    solvers_internal::standardGeneralAllocating(transA, transB, isgn, m, n, A, lda, B, ldb, C, ldc,
                                                scale, nullptr, info);
}
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n,
                                   const double* A, int lda, const double* B, int ldb, double* C,
                                   int ldc, double* scale, int* info) {
    solvers_internal::standardGeneralAllocating(transA, transB, isgn, m, n, A, lda, B, ldb, C, ldc,
                                                scale, nullptr, info);
}
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n, const cplx* A,
                                   int lda, const cplx* B, int ldb, cplx* C, int ldc, double* scale,
                                   double* cond, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::standardGeneral(transA, transB, isgn, m, n, A, lda, B, ldb, C, ldc, scale,
                                      cond, true, work, lwork, info);
}
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n,
                                   const double* A, int lda, const double* B, int ldb, double* C,
                                   int ldc, double* scale, double* cond, cplx* work,
                                   std::size_t lwork, int* info) {
    solvers_internal::standardGeneral(transA, transB, isgn, m, n, A, lda, B, ldb, C, ldc, scale,
                                      cond, true, work, lwork, info);
}
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n, const cplx* A,
                                   int lda, const cplx* B, int ldb, cplx* C, int ldc, double* scale,
                                   double* cond, int* info) {
    solvers_internal::standardGeneralAllocating(transA, transB, isgn, m, n, A, lda, B, ldb, C, ldc,
                                                scale, cond, info);
}
void solveStandardSylvesterGeneral(char transA, char transB, int isgn, int m, int n,
                                   const double* A, int lda, const double* B, int ldb, double* C,
                                   int ldc, double* scale, double* cond, int* info) {
    solvers_internal::standardGeneralAllocating(transA, transB, isgn, m, n, A, lda, B, ldb, C, ldc,
                                                scale, cond, info);
}

std::size_t lyapunovSolutionGeneralWorkSize(int n) { return solvers_internal::solutionWork(n); }

void lyapunovSolutionContinuousGeneral(char trans, int n, const cplx* A, int lda, cplx* Q, int ldq,
                                       double* scale, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::lyapunovSolution(Time::continuous, trans, n, A, lda, Q, ldq, scale, work,
                                       lwork, info);
}
void lyapunovSolutionContinuousGeneral(char trans, int n, const double* A, int lda, double* Q,
                                       int ldq, double* scale, cplx* work, std::size_t lwork,
                                       int* info) {
    solvers_internal::lyapunovSolution(Time::continuous, trans, n, A, lda, Q, ldq, scale, work,
                                       lwork, info);
}
void lyapunovSolutionContinuousGeneral(char trans, int n, const cplx* A, int lda, cplx* Q, int ldq,
                                       double* scale, int* info) {
    solvers_internal::lyapunovSolutionAllocating(Time::continuous, trans, n, A, lda, Q, ldq, scale,
                                                 info);
}
void lyapunovSolutionContinuousGeneral(char trans, int n, const double* A, int lda, double* Q,
                                       int ldq, double* scale, int* info) {
    solvers_internal::lyapunovSolutionAllocating(Time::continuous, trans, n, A, lda, Q, ldq, scale,
                                                 info);
}
void lyapunovSolutionDiscreteGeneral(char trans, int n, const cplx* A, int lda, cplx* Q, int ldq,
                                     double* scale, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::lyapunovSolution(Time::discrete, trans, n, A, lda, Q, ldq, scale, work, lwork,
                                       info);
}
void lyapunovSolutionDiscreteGeneral(char trans, int n, const double* A, int lda, double* Q,
                                     int ldq, double* scale, cplx* work, std::size_t lwork,
                                     int* info) {
    solvers_internal::lyapunovSolution(Time::discrete, trans, n, A, lda, Q, ldq, scale, work, lwork,
                                       info);
}
void lyapunovSolutionDiscreteGeneral(char trans, int n, const cplx* A, int lda, cplx* Q, int ldq,
                                     double* scale, int* info) {
    solvers_internal::lyapunovSolutionAllocating(Time::discrete, trans, n, A, lda, Q, ldq, scale,
                                                 info);
}
void lyapunovSolutionDiscreteGeneral(char trans, int n, const double* A, int lda, double* Q,
                                     int ldq, double* scale, int* info) {
    solvers_internal::lyapunovSolutionAllocating(Time::discrete, trans, n, A, lda, Q, ldq, scale,
                                                 info);
}

}  // namespace numroots
