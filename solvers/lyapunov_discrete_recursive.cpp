// Recursive blocked Cholesky factor of the discrete-time Lyapunov solution on a triangular A (a
// block form of Hammarling's method). With A = [A_TL A_TR; 0 A_BR], B = [B_L B_R] and
// U = [U_TL U_TR; 0 U_BR]: the leading block's factor U_TL together with
//   G = [C; M] = [B_L; U_TL*A_TL]*U_TL^-1,
// whose columns are orthonormal (C^H*C + M^H*M = I is the leading block's equation) and whose
// lower part M is upper triangular; U_TR from the Stein-type Sylvester equation
//   M^H*U_TR*A_BR - U_TR = -M^H*U_TL*A_TR - C^H*B_R;
// the trailing problem's right-hand factor as the last m rows of H^H*[B_R; P], where
// P = U_TL*A_TR + U_TR*A_BR and H is the unitary whose first columns span G (a Householder QR
// of G), so that its Gram matrix is B_R^H*B_R + P^H*P - U_TR^H*U_TR without the cancellation;
// and the trailing block's factor.
//
// G is never formed from U_TL^-1, which rounding makes useless as soon as U_TL is
// ill-conditioned (a right-hand factor of few rows): a block that must return G is split the
// same way, and G is assembled from its halves' G and H; blocks of at most the crossover that
// must return G are done one row at a time by the same formulas, each step's g of norm one by
// construction. Blocks of at most the crossover whose G is not needed (the last block, or the
// whole problem when it is small) go to the kernel. A right-hand factor with at least as many
// rows as columns is reduced to its QR triangle first; the leading block of a triangle then
// sees only the triangle's first rows, and G is carried back through the reduction's Q.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "kernels/kernels_internal.hpp"
#include "lapack/lapack.hpp"
#include "solvers/internal.hpp"
#include "solvers/solvers.hpp"

namespace numroots {
namespace solvers_internal {
namespace {

const cplx kOne(1.0, 0.0);
const cplx kMinusOne(-1.0, 0.0);
const cplx kZero(0.0, 0.0);

using Index = std::ptrdiff_t;

// Entries of the work buffer the Householder routines get: enough for their blocked forms.
Index lapackLength(int n1, int n2) { return 64 * static_cast<Index>(n1 + n2); }

// Workspace of the Stein-type Sylvester solve on a k x l block: the flipped A_BR^H, M^H and
// right-hand side, and the Sylvester solver's own workspace.
std::uint64_t steinSize(int k, int l) {
    return std::uint64_t(l) * l + std::uint64_t(k) * k + std::uint64_t(k) * l +
           numroots::sylvesterRecursiveWorkSize(l, k);
}

// M^H*Y*A - Y = F for Y (k x l), M (k x k) and A (l x l) upper triangular; Y overwrites F.
// With J the reversal, Z = J*Y^H*J solves (J*A^H*J)*Z*(J*M^H*J)^H - Z = J*F^H*J, a triangular
// Sylvester equation with both matrices upper triangular and shift -1 (its pivots are
// conj(a(i,i))*m(j,j) - 1, nonzero for diagonals inside the unit circle).
void solveStein(int k, int l, const cplx* M, Index ldm, const cplx* A, Index lda, cplx* F,
                Index ldf, cplx* work) {
    cplx* At = work;                            // l x l
    cplx* Mt = At + static_cast<Index>(l) * l;  // k x k
    cplx* Z = Mt + static_cast<Index>(k) * k;   // l x k
    cplx* sylvesterWork = Z + static_cast<Index>(k) * l;
    for (Index j = 0; j < l; ++j)
        for (Index i = 0; i < l; ++i)
            At[i + j * l] = i <= j ? std::conj(A[(l - 1 - j) + (l - 1 - i) * lda]) : kZero;
    for (Index j = 0; j < k; ++j)
        for (Index i = 0; i < k; ++i)
            Mt[i + j * k] = i <= j ? std::conj(M[(k - 1 - j) + (k - 1 - i) * ldm]) : kZero;
    for (Index j = 0; j < k; ++j)
        for (Index i = 0; i < l; ++i) Z[i + j * l] = std::conj(F[(k - 1 - j) + (l - 1 - i) * ldf]);
    int info = 0;
    numroots::solveTriangularSylvesterRecursive(l, k, -1, At, l, Mt, k, Z, l, sylvesterWork,
                                                numroots::sylvesterRecursiveWorkSize(l, k), &info);
    for (Index j = 0; j < l; ++j)
        for (Index i = 0; i < k; ++i) F[i + j * ldf] = std::conj(Z[(l - 1 - j) + (k - 1 - i) * l]);
}

// The workspace of the recursion, sized and carved by kernelBlockLayout (internal.hpp) and the
// layout functions below alone.

// A leaf that also returns G: the reflectors of its steps with their scalars, one (m+1) x n
// block and the Householder routines' buffer.
struct LeafLayout {
    Index v, tau, s, lapack, total;
};
LeafLayout leafLayout(int n, int m) {
    const Index rows = static_cast<Index>(m) + 1;
    LeafLayout at;
    at.v = 0;
    at.tau = at.v + rows * n;
    at.s = at.tau + n;
    at.lapack = at.s + rows * n;
    at.total = at.lapack + lapackLength(n, 1);
    return at;
}

// A split's own workspace: G_L = [C; M] and its reflectors' scalars, the stacked [B_R; P], the
// trailing block's G when it is needed, the Stein solve's workspace and the Householder
// routines' buffer; the deeper levels from `deeper` on. Sized for all m rows of B (a
// triangular B uses n1 of them).
struct SplitLayout {
    Index gl, tau, s, gr, stein, lapack, deeper;
};
SplitLayout splitLayout(int n1, int n2, int m, bool wantG) {
    const Index rows = static_cast<Index>(m) + n1;
    SplitLayout at;
    at.gl = 0;
    at.tau = at.gl + rows * n1;
    at.s = at.tau + n1;
    at.gr = at.s + rows * n2;
    at.stein = at.gr + (wantG ? (static_cast<Index>(m) + n2) * n2 : 0);
    at.lapack = at.stein + static_cast<Index>(steinSize(n1, n2));
    at.deeper = at.lapack + lapackLength(n1, n2);
    return at;
}

// The reduction of a right-hand factor with more rows than columns: its QR factorisation,
// the triangle, the triangle's G and the Householder routines' buffer; the triangle's
// recursion from `deeper` on.
struct ReductionLayout {
    Index bq, tau, r, gr, lapack, deeper;
};
ReductionLayout reductionLayout(int n, int m, bool wantG) {
    const Index nn = static_cast<Index>(n) * n;
    ReductionLayout at;
    at.bq = 0;
    at.tau = at.bq + static_cast<Index>(m) * n;
    at.r = at.tau + n;
    at.gr = at.r + nn;
    at.lapack = at.gr + (wantG ? 2 * nn : 0);
    at.deeper = at.lapack + lapackLength(n, 0);
    return at;
}

std::uint64_t kernelBlockSize(int n) {
    return static_cast<std::uint64_t>(
        kernelBlockLayout(n, true, lyapunovDiscreteWorkSize(n)).total);
}
std::uint64_t leafSize(int n, int m) { return static_cast<std::uint64_t>(leafLayout(n, m).total); }
std::uint64_t ownSize(int n1, int n2, int m, bool wantG) {
    return static_cast<std::uint64_t>(splitLayout(n1, n2, m, wantG).deeper);
}
std::uint64_t reductionSize(int n, int m, bool wantG) {
    return static_cast<std::uint64_t>(reductionLayout(n, m, wantG).deeper);
}

std::uint64_t blockSize(int n, int m, int crossover, bool wantG) {
    if (n <= crossover && !wantG) return kernelBlockSize(n);
    if (m > n) return reductionSize(n, m, wantG) + blockSize(n, n, crossover, wantG);
    if (n <= crossover) return leafSize(n, m);
    const int n1 = splitPoint(n), n2 = n - n1;
    const std::uint64_t own = ownSize(n1, n2, m, wantG);
    return own + std::max(blockSize(n1, m, crossover, true), blockSize(n2, m, crossover, wantG));
}

struct Recursion {
    int m;
    int crossover;
    Index lda, ldb, ldu;
    bool triangular;  // B is m x m upper triangular (m = the block's order)
};

// The kernel on the n-block at (A, B, U), B and U in place, A through a copy of its upper
// triangle with zeros below (the kernel multiplies by whole trailing blocks of A, while this
// solver never reads A below the diagonal); B is consumed, U's upper triangle is zeroed and
// written, its strictly lower part is not touched. The kernel's first diagonal entry can be
// negative: that row is negated, which leaves U^H*U as it is.
int kernelBlock(const Recursion& r, int n, const cplx* A, cplx* B, cplx* U, cplx* work) {
    const KernelBlockLayout at = kernelBlockLayout(n, true, lyapunovDiscreteWorkSize(n));
    cplx* a = work + at.a;
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < n; ++i) a[i + j * n] = i <= j ? A[i + j * r.lda] : kZero;
    for (Index j = 0; j < n; ++j) std::fill(U + j * r.ldu, U + j * r.ldu + j + 1, kZero);
    int info = 0;
    kernels_internal::lyapunovFactorDiscrete(n, r.m, a, n, B, static_cast<int>(r.ldb), U,
                                             static_cast<int>(r.ldu), work + at.kernel, &info);
    if (info != 0) return info;
    if (U[0].real() < 0.0)
        for (Index j = 0; j < n; ++j) U[j * r.ldu] = -U[j * r.ldu];
    return 0;
}

// A block whose G = [C; M] ((m+n) x n, leading dimension ldg) the caller needs, by the same
// splitting one row at a time. Step j: u(j,j) = ||b|| / sqrt(1 - |a(j,j)|^2) for the current
// first column b, g = [b/u(j,j); a(j,j)] (of norm 1; [0; 1] when u(j,j) = 0, where row j of
// U is zero and any unit g orthogonal to the range of the right-hand factor serves), the row
// y = u(j,j+1:n) from y*(conj(g_M)*A22 - I) = -conj(g_M)*u(j,j)*a(j,j+1:n) - g_C^H*B2, and
// the next right-hand factor as the last m rows of H^H*[B2; u(j,j)*a(j,j+1:n) + y*A22], H
// the reflector with H*e1 parallel to g. G is then assembled from the last step backwards:
// the columns right of j are [H*[0; C_right]; M_right].
void leafBlock(const Recursion& r, int n, const cplx* A, cplx* B, cplx* U, cplx* G, Index ldg,
               cplx* work) {
    const int m = r.m, rows = m + 1;
    const Index ldb = r.ldb, lda = r.lda, ldu = r.ldu;
    const LeafLayout at = leafLayout(n, m);
    cplx* V = work + at.v;      // rows x n: the reflectors
    cplx* tau = work + at.tau;  // n
    cplx* S = work + at.s;      // rows x n
    cplx* lapackWork = work + at.lapack;
    const int lwork = static_cast<int>(lapackLength(n, 1));
    const int one = 1;
    for (Index j = 0; j < n; ++j) std::fill(G + j * ldg, G + j * ldg + m + n, kZero);
    for (int j = 0; j < n; ++j) {
        const int k = n - 1 - j;
        const cplx a = A[j + j * lda];
        const double d = std::abs(a);
        cplx* b = B + j * ldb;
        const double norm = dznrm2_(&m, b, &one);
        const double u = norm / std::sqrt((1.0 - d) * (1.0 + d));
        U[j + j * ldu] = cplx(u, 0.0);
        cplx* g = V + static_cast<Index>(j) * rows;
        cplx gM = kOne;
        if (u > 0.0) {
            const double root = std::sqrt((1.0 - d) * (1.0 + d));
            const double scale = root / norm;
            if (std::isfinite(scale) || !std::isfinite(norm)) {
                for (Index i = 0; i < m; ++i) g[i] = b[i] * scale;
            } else {
                // a norm deep in the subnormal range, which has lost its relative precision and
                // whose reciprocal overflows: b scaled by 2^600 (exactly) and over its norm there
                for (Index i = 0; i < m; ++i)
                    g[i] = cplx(std::ldexp(b[i].real(), 600), std::ldexp(b[i].imag(), 600));
                const double scaledScale = root / dznrm2_(&m, g, &one);
                for (Index i = 0; i < m; ++i) g[i] *= scaledScale;
            }
            gM = a;
        } else {
            std::fill(g, g + m, kZero);
        }
        g[m] = gM;
        std::copy(g, g + m, G + j * ldg);
        G[m + j + j * ldg] = gM;
        if (k == 0) break;
        // y*(conj(gM)*A22 - I) = -conj(gM)*u*a(j,j+1:n) - g_C^H*B2, column by column
        const Index j1 = j + 1;
        for (Index l = 0; l < k; ++l) {
            const cplx* bl = B + (j1 + l) * ldb;
            cplx s = -std::conj(gM) * u * A[j + (j1 + l) * lda];
            for (Index i = 0; i < m; ++i) s -= std::conj(g[i]) * bl[i];
            cplx t = kZero;
            for (Index q = 0; q < l; ++q) t += U[j + (j1 + q) * ldu] * A[j1 + q + (j1 + l) * lda];
            s -= std::conj(gM) * t;
            U[j + (j1 + l) * ldu] = s / (std::conj(gM) * A[j1 + l + (j1 + l) * lda] - kOne);
        }
        // S = [B2; u*a(j,j+1:n) + y*A22]
        for (Index l = 0; l < k; ++l) {
            std::copy(B + (j1 + l) * ldb, B + (j1 + l) * ldb + m, S + l * rows);
            cplx p = u * A[j + (j1 + l) * lda];
            for (Index q = 0; q <= l; ++q) p += U[j + (j1 + q) * ldu] * A[j1 + q + (j1 + l) * lda];
            S[m + l * rows] = p;
        }
        int status = 0;
        zgeqrf_(&rows, &one, g, &rows, tau + j, lapackWork, &lwork, &status);
        zunmqr_("L", "C", &rows, &k, &one, g, &rows, tau + j, S, &rows, lapackWork, &lwork, &status,
                1, 1);
        for (Index l = 0; l < k; ++l)
            std::copy(S + 1 + l * rows, S + rows + l * rows, B + (j1 + l) * ldb);
    }
    // Backwards: columns j+1..n-1 of rows (C, M row j) := H_j*[0; C_right]
    for (int j = n - 2; j >= 0; --j) {
        const int k = n - 1 - j;
        const Index j1 = j + 1;
        for (Index l = 0; l < k; ++l) {
            S[l * rows] = kZero;
            std::copy(G + (j1 + l) * ldg, G + (j1 + l) * ldg + m, S + 1 + l * rows);
        }
        int status = 0;
        zunmqr_("L", "N", &rows, &k, &one, V + static_cast<Index>(j) * rows, &rows, tau + j, S,
                &rows, lapackWork, &lwork, &status, 1, 1);
        for (Index l = 0; l < k; ++l) {
            std::copy(S + l * rows, S + m + l * rows, G + (j1 + l) * ldg);
            G[m + j + (j1 + l) * ldg] = S[m + l * rows];
        }
    }
}

int factorBlock(const Recursion& r, int n, const cplx* A, cplx* B, cplx* U, cplx* G, Index ldg,
                cplx* work);

// B (m x n, m > n) = Q*[R; 0]: the block solved with the triangle R, whose G' = [C'; M] gives
// G = [Q*[C'; 0]; M].
int reducedBlock(const Recursion& r, int n, const cplx* A, cplx* B, cplx* U, cplx* G, Index ldg,
                 cplx* work) {
    const int m = r.m;
    const ReductionLayout at = reductionLayout(n, m, G != nullptr);
    cplx* Bq = work + at.bq;    // m x n: the QR factorisation of B
    cplx* tau = work + at.tau;  // n
    cplx* R = work + at.r;      // n x n
    cplx* Gr = work + at.gr;    // 2n x n when G is wanted
    cplx* lapackWork = work + at.lapack;
    cplx* deeper = work + at.deeper;
    const int lwork = static_cast<int>(lapackLength(n, 0));
    copyBlock(m, n, B, r.ldb, Bq, m);
    int status = 0;
    zgeqrf_(&m, &n, Bq, &m, tau, lapackWork, &lwork, &status);
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < n; ++i) R[i + j * n] = i <= j ? Bq[i + j * m] : kZero;
    const Recursion triangle{n, r.crossover, r.lda, n, r.ldu, true};
    if (int info = factorBlock(triangle, n, A, R, U, G ? Gr : nullptr, 2 * n, deeper)) return info;
    if (G == nullptr) return 0;
    for (Index j = 0; j < n; ++j) {
        std::copy(Gr + j * 2 * n, Gr + j * 2 * n + n, G + j * ldg);
        std::fill(G + j * ldg + n, G + j * ldg + m, kZero);
        std::copy(Gr + j * 2 * n + n, Gr + (j + 1) * 2 * n, G + j * ldg + m);
    }
    const int ldgi = static_cast<int>(ldg);
    zunmqr_("L", "N", &m, &n, &n, Bq, &m, tau, G, &ldgi, lapackWork, &lwork, &status, 1, 1);
    return 0;
}

// The n-block's factor; with G not null, also G = [C; M] = [B; U*A]*U^-1 ((m+n) x n,
// leading dimension ldg), built from unitary transformations only.
int factorBlock(const Recursion& r, int n, const cplx* A, cplx* B, cplx* U, cplx* G, Index ldg,
                cplx* work) {
    if (n <= r.crossover && G == nullptr) return kernelBlock(r, n, A, B, U, work);
    if (r.m > n) return reducedBlock(r, n, A, B, U, G, ldg, work);
    if (n <= r.crossover) {
        leafBlock(r, n, A, B, U, G, ldg, work);
        return 0;
    }
    // rows of B_L that can be nonzero: n1 when B is triangular
    const int n1 = splitPoint(n), n2 = n - n1, m = r.m, mL = r.triangular ? n1 : m;
    const int rows = mL + n1;
    const cplx* A_TR = A + n1 * r.lda;
    const cplx* A_BR = A + n1 + n1 * r.lda;
    cplx* B_L = B;
    cplx* B_R = B + n1 * r.ldb;
    cplx* U_TL = U;
    cplx* U_TR = U + n1 * r.ldu;
    cplx* U_BR = U + n1 + n1 * r.ldu;
    const SplitLayout at = splitLayout(n1, n2, m, G != nullptr);
    cplx* GL = work + at.gl;    // rows x n1: [C; M] of the leading block
    cplx* tau = work + at.tau;  // n1
    cplx* S = work + at.s;      // rows x n2: [B_R; P]
    cplx* GR = work + at.gr;    // (m+n2) x n2 when G is wanted
    cplx* stein = work + at.stein;
    cplx* lapackWork = work + at.lapack;
    cplx* deeper = work + at.deeper;
    const int lda = static_cast<int>(r.lda), ldu = static_cast<int>(r.ldu);
    const int ldb = static_cast<int>(r.ldb);
    const int lwork = static_cast<int>(lapackLength(n1, n2));
    cplx* C = GL;
    cplx* M = GL + mL;
    cplx* P = S + mL;
    Recursion left = r, right = r;
    left.m = mL;
    right.triangular = false;

    // A_TL^H*X_TL*A_TL - X_TL + B_L^H*B_L = 0, X_TL = U_TL^H*U_TL, and its [C; M]
    if (int info = factorBlock(left, n1, A, B_L, U_TL, GL, rows, deeper)) return info;
    // P = U_TL*A_TR for now; U_TR = -M^H*U_TL*A_TR - C^H*B_R as right-hand side
    copyBlock(n1, n2, A_TR, r.lda, P, rows);
    ztrmm_("L", "U", "N", "N", &n1, &n2, &kOne, U_TL, &ldu, P, &rows, 1, 1, 1, 1);
    copyBlock(n1, n2, P, rows, U_TR, r.ldu);
    ztrmm_("L", "U", "C", "N", &n1, &n2, &kMinusOne, M, &rows, U_TR, &ldu, 1, 1, 1, 1);
    zgemm_("C", "N", &n1, &n2, &mL, &kMinusOne, C, &rows, B_R, &ldb, &kOne, U_TR, &ldu, 1, 1);
    // M^H*U_TR*A_BR - U_TR = right-hand side
    solveStein(n1, n2, M, rows, A_BR, r.lda, U_TR, r.ldu, stein);
    // P = U_TL*A_TR + U_TR*A_BR (the product in the Stein workspace, free again)
    cplx* T = stein;
    copyBlock(n1, n2, U_TR, r.ldu, T, n1);
    ztrmm_("R", "U", "N", "N", &n1, &n2, &kOne, A_BR, &lda, T, &n1, 1, 1, 1, 1);
    for (Index j = 0; j < n2; ++j)
        for (Index i = 0; i < n1; ++i) P[i + j * rows] += T[i + j * n1];
    copyBlock(mL, n2, B_R, r.ldb, S, rows);
    if (G != nullptr) {  // the leading columns of G: [C; 0; M; 0]
        for (Index j = 0; j < n1; ++j) {
            std::fill(G + j * ldg, G + j * ldg + m + n, kZero);
            std::copy(GL + j * rows, GL + j * rows + mL, G + j * ldg);
            std::copy(GL + j * rows + mL, GL + (j + 1) * rows, G + j * ldg + m);
        }
    }
    // [C; M] = H*[D; 0]: B_R's first mL rows := the last mL rows of H^H*[B_R; P]
    int status = 0;
    zgeqrf_(&rows, &n1, GL, &rows, tau, lapackWork, &lwork, &status);
    zunmqr_("L", "C", &rows, &n2, &n1, GL, &rows, tau, S, &rows, lapackWork, &lwork, &status, 1, 1);
    copyBlock(mL, n2, S + n1, rows, B_R, r.ldb);
    // A_BR^H*X_BR*A_BR - X_BR + B_R^H*B_R = 0
    const Index ldgr = m + n2;
    if (int info = factorBlock(right, n2, A_BR, B_R, U_BR, G ? GR : nullptr, ldgr, deeper))
        return info;
    if (G != nullptr) {  // the trailing columns of G: [H*[0; C_R]; M_R]
        for (Index j = 0; j < n2; ++j) {
            std::fill(S + j * rows, S + j * rows + n1, kZero);
            std::copy(GR + j * ldgr, GR + j * ldgr + mL, S + n1 + j * rows);
        }
        zunmqr_("L", "N", &rows, &n2, &n1, GL, &rows, tau, S, &rows, lapackWork, &lwork, &status, 1,
                1);
        for (Index j = 0; j < n2; ++j) {
            cplx* g = G + (n1 + j) * ldg;
            const cplx* gr = GR + j * ldgr;
            std::copy(S + j * rows, S + j * rows + mL, g);
            std::copy(gr + mL, gr + m, g + mL);
            std::copy(S + j * rows + mL, S + (j + 1) * rows, g + m);
            std::copy(gr + m, gr + m + n2, g + m + n1);
        }
    }
    return 0;
}

}  // namespace

std::size_t lyapunovDiscreteRecursiveWorkSize(int n, int m, int crossover) {
    if (n < 1 || m < 1 || crossover < 1) return 0;
    if (n > crossover && m == n)  // reduced to its triangle first, as a taller B is
        return saturatedSize(reductionSize(n, m, false) + blockSize(n, n, crossover, false));
    return saturatedSize(blockSize(n, m, crossover, false));
}

void lyapunovFactorDiscreteRecursive(int n, int m, const cplx* A, int lda, cplx* B, int ldb,
                                     cplx* U, int ldu, cplx* work, std::size_t lwork, int crossover,
                                     int* info) {
    if (info == nullptr) return;
    *info = lyapunovArgumentStatus(n, m, A, lda, B, ldb, U, ldu, work, lwork,
                                   lyapunovDiscreteRecursiveWorkSize(n, m, crossover), crossover);
    if (*info != 0) return;
    if (n == 0 || m == 0) return;
    // the shared stability test before anything is touched (the blocks returning G do not
    // test)
    if ((*info = stabilityStatus(Region::discrete, n, A, lda, true)) != 0) return;
    const Recursion r{m, crossover, lda, ldb, ldu, false};
    // a square B is reduced to its triangle like a taller one: the leading blocks then see
    // only the triangle's rows
    *info = n > crossover && m == n ? reducedBlock(r, n, A, B, U, nullptr, 0, work)
                                    : factorBlock(r, n, A, B, U, nullptr, 0, work);
}

}  // namespace solvers_internal

std::size_t lyapunovDiscreteRecursiveWorkSize(int n, int m) {
    return solvers_internal::lyapunovDiscreteRecursiveWorkSize(n, m, kLyapunovDiscreteCrossover);
}

void lyapunovFactorDiscreteRecursive(int n, int m, const cplx* A, int lda, cplx* B, int ldb,
                                     cplx* U, int ldu, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::lyapunovFactorDiscreteRecursive(n, m, A, lda, B, ldb, U, ldu, work, lwork,
                                                      kLyapunovDiscreteCrossover, info);
}

}  // namespace numroots
