// Cholesky factor of the solution of the discrete-time (Stein) Lyapunov equation on a complex
// Schur form: B is reduced to a triangular factor once, then one row of the factor per step,
// the right-hand factor kept triangular in place by plane rotations (Hammarling's method).
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "lapack/lapack.hpp"
#include "kernels/kernels.hpp"
#include "kernels/kernels_internal.hpp"
#include "support/complex_ops.hpp"

namespace numroots {

namespace {

// row(0:count-1) (stride ld) := row*conj(row(0))/|row(0)| when |row(0)| > 0, then
// Im row(0) := 0: the leading entry becomes real and nonnegative, row^H*row is unchanged.
void scaleRowToRealLead(int count, cplx* row, int ld) {
    const int one = 1;
    const double nu = dznrm2_(&one, row, &one);
    if (nu > 0.0) {
        const cplx phi(row->real() / nu, -row->imag() / nu);
        zscal_(&count, &phi, row, &ld);
    }
    *row = cplx(row->real(), 0.0);
}

// Brings the m x k block R (leading dimension ld), nonzero only on and above its first
// subdiagonal, to upper triangular form with real nonnegative diagonal by min(k, m-1) plane
// rotations of neighbouring rows from the left; R^H*R is unchanged. Entries below the first
// subdiagonal and rows min(k, m-1)+2..m are neither read nor written. When k >= m, row m
// takes part in the last rotation but is not scaled.
void retriangularizeHessenberg(int m, int k, cplx* R, int ld) {
    if (m <= 0 || k <= 0) return;
    const int p = k < m ? k : m - 1;
    for (int j = 1; j <= p; ++j) {
        cplx* rjj = R + (j - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld;
        cplx* rj1 = rjj + 1;  // R(j+1,j)
        double c = 0.0;
        cplx s, t;
        // (R(j,j); R(j+1,j)) -> (t; 0)
        zlartg_(rjj, rj1, &c, &s, &t);
        // [R(j,j:k); R(j+1,j:k)] := [c s; -conj(s) c] * [R(j,j:k); R(j+1,j:k)]
        const int len = k - j + 1;
        zrot_(&len, rjj, &ld, rj1, &ld, &c, &s);
        scaleRowToRealLead(len, rjj, ld);
        *rj1 = cplx(0.0, 0.0);
    }
}

}  // namespace

// B := R (QR factorisation), then step i (1-based, k = n - i, r = Re b(1,i),
// rho = r/u(i,i)):
//   u(i,i)     = r / sqrt(1 - |a(i,i)|^2)
//   u(i,i+1:n) = y^H,  (I - conj(a(i,i))*A22)^H * y = u(i,i)*a(i,i+1:n)^H + rho*b(1,i+1:n)^H
//   b(1,i+1:n) := a(i,i)*b(1,i+1:n) - r*a(i,i+1:n) - rho*y^H*A22,  A22 = A(i+1:n,i+1:n)
//   B(1:m,i+1:n) re-triangularised by rotations.
// work: the QR's scalars (0..n-1) and workspace (from n, 2n(n+1) entries), then at each
// step w0 at 0, w1 at n, w2 at 2n and W (k x k) at 3n.
void kernels_internal::lyapunovFactorDiscrete(int n, int m, const cplx* A, int lda, cplx* B,
                                              int ldb, cplx* U, int ldu, cplx* work, int* info) {
    *info = 0;
    if (m == 0) return;
    // An empty A has nothing to factor; the QR would get a workspace length of 0, below its
    // minimum of 1. Negative sizes are refused here as well, never passed to the QR.
    if (n <= 0 || m < 0) return;

    const int one = 1;
    const cplx cone(1.0, 0.0);
    // 1-based entry addresses
    auto a = [&](int i, int j) { return A + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * lda; };
    auto b = [&](int i, int j) { return B + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ldb; };
    auto u = [&](int i, int j) { return U + (i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ldu; };

    // B := R, B = Q*R (Q not formed); the length 2n(n+1) is capped at the largest int.
    const std::int64_t qrLength = 2 * static_cast<std::int64_t>(n) * (n + 1);
    const int lwork = qrLength > INT_MAX ? INT_MAX : static_cast<int>(qrLength);
    int status = 0;
    zgeqrf_(&m, &n, B, &ldb, work, work + n, &lwork, &status);

    cplx* w0 = work;
    cplx* w1 = work + n;
    cplx* w2 = work + 2 * static_cast<std::ptrdiff_t>(n);
    cplx* W = work + 3 * static_cast<std::ptrdiff_t>(n);

    for (int i = 1; i <= n; ++i) {
        const int k = n - i;
        const cplx aii = *a(i, i);
        const double r = b(1, i)->real();
        const double d = dznrm2_(&one, a(i, i), &one);
        if (d >= 1.0) {
            *info = d == 1.0 ? 1 : 2;
            return;
        }
        // u(i,i) = r / sqrt(1 - |a(i,i)|^2)
        const double uii = r / std::sqrt(1.0 - d * d);
        *u(i, i) = cplx(uii, 0.0);
        if (k == 0) return;

        if (uii != 0.0) {
            // w0 := conj(a(i,i+1:n))^T,  w1 := conj(b(1,i+1:n))^T,  w2 := rho*w1
            detail::conjCopy(k, a(i, i + 1), lda, w0, 1);
            detail::conjCopy(k, b(1, i + 1), ldb, w1, 1);
            zcopy_(&k, w1, &one, w2, &one);
            // rho = r/u(i,i) = sqrt(1 - |a(i,i)|^2), taken so when u(i,i) is deep in the
            // subnormal range (1/u(i,i) overflows) and has lost its relative precision
            const bool subnormal = std::isfinite(uii) && !std::isfinite(1.0 / uii);
            const double root = std::sqrt(1.0 - d * d);
            const cplx rho(subnormal ? root : r / uii, 0.0);
            zscal_(&k, &rho, w2, &one);
            // w2 := w2 + u(i,i)*a(i,i)*w0
            const cplx ua(uii * aii.real(), uii * aii.imag());
            zaxpy_(&k, &ua, w0, &one, w2, &one);
            // W := I - conj(a(i,i))*A(i+1:n,i+1:n)
            detail::scaledIdentity(k, &cone, W);
            const cplx mshift = -std::conj(aii);
            for (int j = 1; j <= k; ++j)
                zaxpy_(&k, &mshift, a(i + 1, i + j), &one,
                       W + (j - 1) * static_cast<std::ptrdiff_t>(k), &one);
            // w2 := W^{-H}*w2 = y (upper triangle of W)
            ztrtrs_("U", "C", "N", &k, &one, W, &k, w2, &k, &status, 1, 1, 1);
            // u(i,i+1:n) := y^H
            detail::conjCopy(k, w2, 1, u(i, i + 1), ldu);
            // w1 := conj(a(i,i))*w1 - r*w0 - rho*A22^H*y
            const cplx caii = std::conj(aii);
            zscal_(&k, &caii, w1, &one);
            const cplx mr(-r, 0.0);
            zaxpy_(&k, &mr, w0, &one, w1, &one);
            const cplx mrho(subnormal ? -root : (-r) / uii, 0.0);
            zgemv_("C", &k, &k, &mrho, a(i + 1, i + 1), &lda, w2, &one, &cone, w1, &one, 1);
            // b(1,i+1:n) := w1^H
            detail::conjCopy(k, w1, 1, b(1, i + 1), ldb);
        }
        // A single row gets no rotation: make its leading entry real here, as the rotated
        // rows' are, since the next step reads only its real part. This holds after an update
        // and on the skip path alike (there the row itself is the next factor's first row).
        if (m == 1) scaleRowToRealLead(k, b(1, i + 1), ldb);
        retriangularizeHessenberg(m, k, b(1, i + 1), ldb);
    }
}

void lyapunovFactorDiscrete(int n, int m, const cplx* A, cplx* B, cplx* U, cplx* work, int* info) {
    kernels_internal::lyapunovFactorDiscrete(n, m, A, n, B, m, U, n, work, info);
}

}  // namespace numroots
