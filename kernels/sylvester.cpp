// Triangular Sylvester-type equation A*X*B^H + s*X = C, solved by walking the corner of the
// open block from (m,n) up the diagonal; the last open column or row is one triangular system.
#include <algorithm>
#include <cstddef>

#include "lapack/lapack.hpp"
#include "kernels/kernels.hpp"
#include "kernels/kernels_internal.hpp"
#include "support/complex_ops.hpp"

namespace numroots {

namespace {

const int kOne = 1;
const cplx kMinusOne(-1.0, 0.0);

// W := s*I + gamma*U of order k (leading dimension k), U the upper triangle of the leading
// k x k block of M (leading dimension ldm); W's strictly lower part is zero.
void shiftedTriangle(int k, const cplx& shift, const cplx& gamma, const cplx* M, int ldm, cplx* W) {
    detail::scaledIdentity(k, &shift, W);
    for (int j = 1; j <= k; ++j) {
        // W(1:j,j) := W(1:j,j) + gamma*M(1:j,j)
        zaxpy_(&j, &gamma, M + static_cast<std::ptrdiff_t>(j - 1) * ldm, &kOne,
               W + static_cast<std::ptrdiff_t>(j - 1) * k, &kOne);
    }
}

}  // namespace

// Step t takes the corner (p,q) = (m-t+1, n-t+1) of the open block: X(p,q) from its pivot,
// a rank-one update of the block above and left of it, then the column above and the row
// left of the corner, each one triangular system. work: z (one conjugated row of C) at
// offset max(m,n)^2, the square region before it holding the triangular system being solved.
void kernels_internal::solveTriangularSylvester(int m, int n, int s, const cplx* A, int lda,
                                                const cplx* B, int ldb, cplx* C, int ldc,
                                                cplx* work, int* info) {
    const double sd = static_cast<double>(s);
    const int lo = std::min(m, n);
    if (lo <= 0) return;
    *info = 0;

    const cplx shift(sd, 0.0);
    const std::ptrdiff_t big = std::max(m, n);
    cplx* z = work + big * big;
    // element (i,j), 1-based, of A, B and C
    auto atA = [&](int i, int j) { return A + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * lda; };
    auto atB = [&](int i, int j) { return B + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ldb; };
    auto atC = [&](int i, int j) { return C + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ldc; };

    for (int t = 1; t <= lo - 1; ++t) {
        const int p = m - t + 1;
        const int q = n - t + 1;
        const int k = p - 1;
        const int l = q - 1;
        const cplx alpha = *atA(p, p);
        const cplx beta = *atB(q, q);
        const cplx* a = atA(1, p);
        const cplx* b = atB(1, q);

        // pi := alpha*conj(beta) + s, each part rounded to double
        const cplx pi = sylvesterCornerPivot(alpha, beta, sd);
        if (isZeroPivot(pi)) {
            *info = 1;
            return;
        }

        // x := C(p,q)/pi
        ztrsv_("U", "N", "N", &kOne, &pi, &kOne, atC(p, q), &kOne, 1, 1, 1);
        const cplx x = *atC(p, q);

        // C(1:k,1:l) := C(1:k,1:l) - x*a*b^H
        const cplx minusX = -x;
        zgerc_(&k, &l, &minusX, a, &kOne, b, &kOne, C, &ldc);

        // Column above the corner: (conj(beta)*A1 + s*I)*X(1:k,q) = C(1:k,q) - conj(beta)*x*a
        const cplx conjBeta = std::conj(beta);
        shiftedTriangle(k, shift, conjBeta, A, lda, work);
        const cplx minusBetaX = -(conjBeta * x);
        zaxpy_(&k, &minusBetaX, a, &kOne, atC(1, q), &kOne);
        ztrtrs_("U", "N", "N", &k, &kOne, work, &k, atC(1, q), &k, info, 1, 1, 1);
        if (*info != 0) return;

        // work(1:k) := A1*X(1:k,q);  C(1:k,1:l) := C(1:k,1:l) - work(1:k)*b^H
        zcopy_(&k, atC(1, q), &kOne, work, &kOne);
        ztrmv_("U", "N", "N", &k, A, &lda, work, &kOne, 1, 1, 1);
        zgerc_(&k, &l, &kMinusOne, work, &kOne, b, &kOne, C, &ldc);

        // Row left of the corner, conjugated:
        // (conj(alpha)*B1 + s*I)*X(p,1:l)^H = C(p,1:l)^H - conj(alpha*x)*b
        const cplx conjAlpha = std::conj(alpha);
        shiftedTriangle(l, shift, conjAlpha, B, ldb, work);
        detail::conjCopy(l, atC(p, 1), ldc, z, 1);
        const cplx minusAlphaX = -std::conj(alpha * x);
        zaxpy_(&l, &minusAlphaX, b, &kOne, z, &kOne);
        ztrtrs_("U", "N", "N", &l, &kOne, work, &l, z, &l, info, 1, 1, 1);
        if (*info != 0) return;

        // work(1:l) := B1*X(p,1:l)^H;  C(1:k,1:l) := C(1:k,1:l) - a*work(1:l)^H
        zcopy_(&l, z, &kOne, work, &kOne);
        ztrmv_("U", "N", "N", &l, B, &ldb, work, &kOne, 1, 1, 1);
        zgerc_(&k, &l, &kMinusOne, a, &kOne, work, &kOne, C, &ldc);

        // C(p,1:l) := conj(z)
        detail::conjCopy(l, z, 1, atC(p, 1), ldc);
    }

    if (m >= n) {
        // (conj(B(1,1))*A(1:r,1:r) + s*I)*X(1:r,1) = C(1:r,1)
        const int r = m - n + 1;
        shiftedTriangle(r, shift, std::conj(*B), A, lda, work);
        ztrtrs_("U", "N", "N", &r, &kOne, work, &r, C, &r, info, 1, 1, 1);
    } else {
        // (conj(A(1,1))*B(1:r,1:r) + s*I)*X(1,1:r)^H = C(1,1:r)^H
        const int r = n - m + 1;
        shiftedTriangle(r, shift, std::conj(*A), B, ldb, work);
        detail::conjCopy(r, C, ldc, z, 1);
        ztrtrs_("U", "N", "N", &r, &kOne, work, &r, z, &r, info, 1, 1, 1);
        detail::conjCopy(r, z, 1, C, ldc);
    }
}

void solveTriangularSylvester(int m, int n, int s, const cplx* A, const cplx* B, cplx* C,
                              cplx* work, int* info) {
    kernels_internal::solveTriangularSylvester(m, n, s, A, m, B, n, C, m, work, info);
}

// The pivots in the order in which the steps above meet them: at step t the corner (p,q),
// then the column system above it (pairs (i,q), i < p, with gamma = conj(beta)), then the row
// system left of it (pairs (p,j), j < q, with gamma = conj(alpha)); last the final column
// (m >= n) or row. ztrtrs reports the first zero diagonal entry of a system by its row.
int kernels_internal::sylvesterPivotStatus(int m, int n, int s, const cplx* A, int lda,
                                           const cplx* B, int ldb) {
    const double sd = static_cast<double>(s);
    auto a = [&](int i) { return A[(i - 1) + static_cast<std::ptrdiff_t>(i - 1) * lda]; };
    auto b = [&](int j) { return B[(j - 1) + static_cast<std::ptrdiff_t>(j - 1) * ldb]; };
    const int lo = std::min(m, n);
    for (int t = 1; t <= lo - 1; ++t) {
        const int p = m - t + 1, q = n - t + 1;
        const cplx alpha = a(p), beta = b(q);
        if (isZeroPivot(sylvesterCornerPivot(alpha, beta, sd))) return 1;
        for (int i = 1; i < p; ++i)
            if (isZeroPivot(sylvesterShiftedPivot(std::conj(beta), a(i), sd))) return i;
        for (int j = 1; j < q; ++j)
            if (isZeroPivot(sylvesterShiftedPivot(std::conj(alpha), b(j), sd))) return j;
    }
    if (m >= n) {
        for (int i = 1; i <= m - n + 1; ++i)
            if (isZeroPivot(sylvesterShiftedPivot(std::conj(b(1)), a(i), sd))) return i;
    } else {
        for (int j = 1; j <= n - m + 1; ++j)
            if (isZeroPivot(sylvesterShiftedPivot(std::conj(a(1)), b(j), sd))) return j;
    }
    return 0;
}

}  // namespace numroots
