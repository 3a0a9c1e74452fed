// Recursive blocked Cholesky factor of the continuous-time Lyapunov solution on a triangular A
// (a block form of Hammarling's method): the leading diagonal block's factor first, then the
// off-diagonal block of the factor from one triangular Sylvester equation, the right-hand
// factor of the trailing problem by one ZGEMM, and the trailing block's factor. Blocks of at
// most the crossover go to the kernel. Like the kernel, it divides only the corrected columns
// of B by the diagonal of the factor (C = B_L*U_TL^-1, whose column norms are
// sqrt(-2 Re a(j,j))), never a block of the factor by another.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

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

// The workspace of the recursion, sized and carved by kernelBlockLayout (internal.hpp) and
// the function below alone.

// A split n = n1 + n2: C (m x n1), F (n1 x n2) and M (n1 x n1), then the leading block's
// recursion; the trailing block's starts at 0 again (the split's own pieces are free then).
struct SplitLayout {
    Index c, f, mm, deeper;
};
SplitLayout splitLayout(int n1, int n2, int m) {
    SplitLayout at;
    at.c = 0;
    at.f = at.c + static_cast<Index>(m) * n1;
    at.mm = at.f + static_cast<Index>(n1) * n2;
    at.deeper = at.mm + static_cast<Index>(n1) * n1;
    return at;
}

std::uint64_t blockSize(int n, int m, int crossover) {
    const std::uint64_t whole = static_cast<std::uint64_t>(
        kernelBlockLayout(n, false, lyapunovContinuousWorkSize(n)).total);
    if (n <= crossover) return whole;
    const int n1 = splitPoint(n), n2 = n - n1;
    const std::uint64_t own = static_cast<std::uint64_t>(splitLayout(n1, n2, m).deeper);
    return std::max({whole, own + blockSize(n1, m, crossover), blockSize(n2, m, crossover)});
}

struct Recursion {
    int m;
    int crossover;
    Index lda, ldb, ldu;
};

// The kernel on the n-block at (A, B, U) in place: U's upper triangle is zeroed and written
// (zeros where the kernel leaves zeros), its strictly lower part is not touched; B's columns
// 2..n take the corrected columns, which the caller divides.
int kernelBlock(const Recursion& r, int n, const cplx* A, cplx* B, cplx* U, cplx* work) {
    const KernelBlockLayout at = kernelBlockLayout(n, false, lyapunovContinuousWorkSize(n));
    for (Index j = 0; j < n; ++j) std::fill(U + j * r.ldu, U + j * r.ldu + j + 1, kZero);
    int info = 0;
    kernels_internal::lyapunovFactorContinuous(n, r.m, A, static_cast<int>(r.lda), B,
                                               static_cast<int>(r.ldb), U, static_cast<int>(r.ldu),
                                               work + at.kernel, &info);
    return info;
}

int factorBlock(const Recursion& r, int n, const cplx* A, cplx* B, cplx* U, cplx* work) {
    if (n <= r.crossover) return kernelBlock(r, n, A, B, U, work);
    const int n1 = splitPoint(n), n2 = n - n1, m = r.m;
    const cplx* A_TR = A + n1 * r.lda;
    const cplx* A_BR = A + n1 + n1 * r.lda;
    cplx* B_L = B;
    cplx* B_R = B + n1 * r.ldb;
    cplx* U_TL = U;
    cplx* U_TR = U + n1 * r.ldu;
    cplx* U_BR = U + n1 + n1 * r.ldu;
    const SplitLayout at = splitLayout(n1, n2, m);
    cplx* C = work + at.c;   // m x n1: B_L as it enters, then B_L*U_TL^-1
    cplx* F = work + at.f;   // n1 x n2
    cplx* M = work + at.mm;  // n1 x n1
    cplx* deeper = work + at.deeper;
    const int ldb = static_cast<int>(r.ldb), ldu = static_cast<int>(r.ldu);

    copyBlock(m, n1, B_L, r.ldb, C, m);
    // A_TL^H*X_TL + X_TL*A_TL + B_L^H*B_L = 0, X_TL = U_TL^H*U_TL; B_L then holds the
    // corrected columns, column j the one whose norm gave u(j,j)
    if (int info = factorBlock(r, n1, A, B_L, U_TL, deeper)) return info;
    for (Index j = 0; j < n1; ++j)
        if (U_TL[j + j * r.ldu] == kZero) {
            // a zero corrected column, which the kernel skips: the kernel on the whole block
            copyBlock(m, n1, C, m, B_L, r.ldb);
            return kernelBlock(r, n, A, B, U, work);
        }
    // C = B_L*U_TL^-1: column j is corrected column j over u(j,j), as the kernel divides it
    for (Index j = 0; j < n1; ++j) {
        const double u = U_TL[j + j * r.ldu].real();
        cplx* c = C + j * m;
        const cplx* bj = B_L + j * r.ldb;
        if (std::isfinite(1.0 / u) || !std::isfinite(u)) {
            for (Index i = 0; i < m; ++i) c[i] = bj[i] / u;
        } else {
            // u deep in the subnormal range has lost its relative precision: the column scaled
            // by 2^600 (exactly) and over its norm there, times sqrt(-2 Re a(j,j))
            for (Index i = 0; i < m; ++i)
                c[i] = cplx(std::ldexp(bj[i].real(), 600), std::ldexp(bj[i].imag(), 600));
            const int one = 1;
            const double s = std::sqrt(-2.0 * A[j + j * r.lda].real()) / dznrm2_(&m, c, &one);
            for (Index i = 0; i < m; ++i) c[i] *= s;
        }
    }
    // M = U_TL*A_TL*U_TL^-1, upper triangular with M + M^H = -C^H*C and the diagonal of A_TL:
    // M = diag(A_TL) - (strictly upper part of C^H*C)
    zgemm_("C", "N", &n1, &n1, &m, &kMinusOne, C, &m, C, &m, &kZero, M, &n1, 1, 1);
    for (Index j = 0; j < n1; ++j) M[j + j * n1] = A[j + j * r.lda];
    // F = -U_TL*A_TR - C^H*B_R
    copyBlock(n1, n2, A_TR, r.lda, F, n1);
    ztrmm_("L", "U", "N", "N", &n1, &n2, &kMinusOne, U_TL, &ldu, F, &n1, 1, 1, 1, 1);
    zgemm_("C", "N", &n1, &n2, &m, &kMinusOne, C, &m, B_R, &ldb, &kOne, F, &n1, 1, 1);
    // M^H*U_TR + U_TR*A_BR = F
    solveAdjointSylvester(n1, n2, M, n1, A_BR, r.lda, F, n1, r.crossover);
    copyBlock(n1, n2, F, n1, U_TR, r.ldu);
    // B_R = B_R - C*U_TR: the trailing problem's right-hand factor
    zgemm_("N", "N", &m, &n2, &n1, &kMinusOne, C, &m, F, &n1, &kOne, B_R, &ldb, 1, 1);
    // A_BR^H*X_BR + X_BR*A_BR + B_R^H*B_R = 0
    return factorBlock(r, n2, A_BR, B_R, U_BR, work);
}

}  // namespace

void solveAdjointSylvester(int k, int l, const cplx* A, Index lda, const cplx* B, Index ldb,
                           cplx* F, Index ldf, int crossover) {
    if (k <= crossover && l <= crossover) {
        for (Index j = 0; j < l; ++j) {
            cplx* f = F + j * ldf;
            // f := f - Y(:,1:j-1)*B(1:j-1,j)
            for (Index p = 0; p < j; ++p) {
                const cplx b = B[p + j * ldb];
                const cplx* y = F + p * ldf;
                for (Index i = 0; i < k; ++i) f[i] -= y[i] * b;
            }
            // (A^H + b(j,j)*I)*y = f, A^H lower triangular: forward substitution
            const cplx bjj = B[j + j * ldb];
            for (Index i = 0; i < k; ++i) {
                const cplx* a = A + i * lda;
                cplx s = f[i];
                for (Index q = 0; q < i; ++q) s -= std::conj(a[q]) * f[q];
                f[i] = s / (std::conj(a[i]) + bjj);
            }
        }
        return;
    }
    const int ilda = static_cast<int>(lda), ildb = static_cast<int>(ldb);
    const int ildf = static_cast<int>(ldf);
    if (k >= l) {
        const int k1 = splitPoint(k), k2 = k - k1;
        const cplx* A_TR = A + k1 * lda;
        const cplx* A_BR = A + k1 + k1 * lda;
        cplx* F_T = F;
        cplx* F_B = F + k1;
        // A_TL^H*Y_T + Y_T*B = F_T
        solveAdjointSylvester(k1, l, A, lda, B, ldb, F_T, ldf, crossover);
        // F_B = F_B - A_TR^H*Y_T
        zgemm_("C", "N", &k2, &l, &k1, &kMinusOne, A_TR, &ilda, F_T, &ildf, &kOne, F_B, &ildf, 1,
               1);
        // A_BR^H*Y_B + Y_B*B = F_B
        solveAdjointSylvester(k2, l, A_BR, lda, B, ldb, F_B, ldf, crossover);
        return;
    }
    const int l1 = splitPoint(l), l2 = l - l1;
    const cplx* B_TR = B + l1 * ldb;
    const cplx* B_BR = B + l1 + l1 * ldb;
    cplx* F_L = F;
    cplx* F_R = F + l1 * ldf;
    // A^H*Y_L + Y_L*B_TL = F_L
    solveAdjointSylvester(k, l1, A, lda, B, ldb, F_L, ldf, crossover);
    // F_R = F_R - Y_L*B_TR
    zgemm_("N", "N", &k, &l2, &l1, &kMinusOne, F_L, &ildf, B_TR, &ildb, &kOne, F_R, &ildf, 1, 1);
    // A^H*Y_R + Y_R*B_BR = F_R
    solveAdjointSylvester(k, l2, A, lda, B_BR, ldb, F_R, ldf, crossover);
}

std::size_t lyapunovContinuousRecursiveWorkSize(int n, int m, int crossover) {
    if (n < 1 || m < 1 || crossover < 1) return 0;
    return saturatedSize(blockSize(n, m, crossover));
}

void lyapunovFactorContinuousRecursive(int n, int m, const cplx* A, int lda, cplx* B, int ldb,
                                       cplx* U, int ldu, cplx* work, std::size_t lwork,
                                       int crossover, int* info) {
    if (info == nullptr) return;
    *info = lyapunovArgumentStatus(n, m, A, lda, B, ldb, U, ldu, work, lwork,
                                   lyapunovContinuousRecursiveWorkSize(n, m, crossover), crossover);
    if (*info != 0) return;
    if (n == 0 || m == 0) return;
    // the shared stability test, before anything is touched
    if ((*info = stabilityStatus(Region::continuous, n, A, lda, true)) != 0) return;
    const Recursion r{m, crossover, lda, ldb, ldu};
    *info = factorBlock(r, n, A, B, U, work);
}

}  // namespace solvers_internal

std::size_t lyapunovContinuousRecursiveWorkSize(int n, int m) {
    return solvers_internal::lyapunovContinuousRecursiveWorkSize(n, m, kLyapunovCrossover);
}

void lyapunovFactorContinuousRecursive(int n, int m, const cplx* A, int lda, cplx* B, int ldb,
                                       cplx* U, int ldu, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::lyapunovFactorContinuousRecursive(n, m, A, lda, B, ldb, U, ldu, work, lwork,
                                                        kLyapunovCrossover, info);
}

}  // namespace numroots
