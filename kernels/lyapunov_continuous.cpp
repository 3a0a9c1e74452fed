// Cholesky factor of the solution of the continuous-time Lyapunov equation on a complex Schur
// form, one row of the factor per step, from the top-left corner down (Hammarling's method).
#include <cmath>
#include <cstddef>

#include "lapack/lapack.hpp"
#include "kernels/kernels.hpp"
#include "kernels/kernels_internal.hpp"
#include "support/complex_ops.hpp"

namespace numroots {

// Step i (1-based, k = n - i):
//   u(i,i)     = ||b(:,i)|| / sqrt(-2*Re a(i,i))
//   u(i,i+1:n) = y^H,  (A(i+1:n,i+1:n) + conj(a(i,i))*I)^H * y
//                        = -u(i,i)*a(i,i+1:n)^H - B(:,i+1:n)^H*b(:,i)/u(i,i)
//   B(:,i+1:n) := B(:,i+1:n) - b(:,i)*y^H/u(i,i)
// work: w at 0 and W (k x k) at n.
void kernels_internal::lyapunovFactorContinuous(int n, int m, const cplx* A, int lda, cplx* B,
                                                int ldb, cplx* U, int ldu, cplx* work, int* info) {
    *info = 0;
    if (m <= 0) return;  // a negative m never reaches a BLAS routine

    const int one = 1;
    const cplx cone(1.0, 0.0);
    // 1-based entry addresses
    auto a = [&](int i, int j) { return A + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * lda; };
    auto b = [&](int i, int j) { return B + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ldb; };
    auto u = [&](int i, int j) { return U + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ldu; };
    cplx* w = work;
    cplx* W = work + n;

    for (int i = 1; i <= n; ++i) {
        const int k = n - i;
        const cplx aii = *a(i, i);
        const double re = aii.real();
        if (re >= 0.0) {
            *info = re == 0.0 ? 1 : 2;
            return;
        }
        // u(i,i) = ||b(:,i)|| / sqrt(-2*Re a(i,i))
        const double nu = dznrm2_(&m, b(1, i), &one);
        const double uii = nu / std::sqrt(re * -2.0);
        *u(i, i) = cplx(uii, 0.0);
        if (i == n) return;
        if (uii == 0.0) continue;

        // w := conj(a(i,i+1:n))^T
        detail::conjCopy(k, a(i, i + 1), lda, w, 1);
        // w := alpha*B(:,i+1:n)^H*b(:,i) + beta*w,  alpha = -1/u(i,i), beta = -u(i,i). When
        // 1/u(i,i) overflows, u(i,i) is deep in the subnormal range and has lost its relative
        // precision: b(:,i) is then held scaled by 2^600 while it is used, alpha taken from its
        // norm there, and scaled back afterwards; both scalings are exact.
        cplx alpha(-1.0 / uii, 0.0);
        const bool scaled = std::isfinite(uii) && !std::isfinite(alpha.real());
        const int e = 600;
        if (scaled) {
            for (int t = 1; t <= m; ++t)
                *b(t, i) = cplx(std::ldexp(b(t, i)->real(), e), std::ldexp(b(t, i)->imag(), e));
            alpha = cplx(-std::sqrt(re * -2.0) / dznrm2_(&m, b(1, i), &one), 0.0);
        }
        const cplx beta(-uii, 0.0);
        zgemv_("C", &m, &k, &alpha, b(1, i + 1), &ldb, b(1, i), &one, &beta, w, &one, 1);
        // W := A(i+1:n,i+1:n) + conj(a(i,i))*I
        const cplx shift = std::conj(aii);
        detail::scaledIdentity(k, &shift, W);
        for (int j = 1; j <= k; ++j)
            zaxpy_(&k, &cone, a(i + 1, i + j), &one, W + (j - 1) * static_cast<std::ptrdiff_t>(k),
                   &one);
        // w := W^{-H}*w (upper triangle of W)
        int status = 0;
        ztrtrs_("U", "C", "N", &k, &one, W, &k, w, &k, &status, 1, 1, 1);
        // u(i,i+1:n) := w^H
        detail::conjCopy(k, w, 1, u(i, i + 1), ldu);
        // B(:,i+1:n) := B(:,i+1:n) + alpha*b(:,i)*w^H
        zgerc_(&m, &k, &alpha, b(1, i), &one, w, &one, b(1, i + 1), &ldb);
        if (scaled)
            for (int t = 1; t <= m; ++t)
                *b(t, i) = cplx(std::ldexp(b(t, i)->real(), -e), std::ldexp(b(t, i)->imag(), -e));
    }
}

void lyapunovFactorContinuous(int n, int m, const cplx* A, cplx* B, cplx* U, cplx* work,
                              int* info) {
    kernels_internal::lyapunovFactorContinuous(n, m, A, n, B, m, U, n, work, info);
}

}  // namespace numroots
