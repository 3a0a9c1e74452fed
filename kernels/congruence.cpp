// Hermitian congruence R = X^H*Hh*X or X*Hh*X^H by one triangular product and one Hermitian
// rank-2k update: with T the strict upper part of Hh plus half its diagonal, Hh = T + T^H.
#include <climits>
#include <cstddef>
#include <cstring>

#include "lapack/lapack.hpp"
#include "kernels/kernels.hpp"
#include "kernels/kernels_internal.hpp"
#include "support/complex_ops.hpp"

namespace numroots {

// T is built in place on H's diagonal; work takes T*X (flag "C") or X*T, and one rank-2k
// update forms the upper triangle of R = X^H*(T*X) + (T*X)^H*X (or X*(X*T)^H + (X*T)*X^H),
// which is then mirrored into the lower triangle.
void kernels_internal::hermitianCongruence(const char* trans, int m, int n, const cplx* X, int ldx,
                                           cplx* H, int ldh, cplx* R, int ldr, cplx* work) {
    if (m <= 0 || n <= 0) return;
    const int one = 1;
    const bool conjugate = std::strcmp(trans, "C") == 0;
    const std::ptrdiff_t diagStep = static_cast<std::ptrdiff_t>(ldh) + 1;

    // T := strict upper part of H plus half the real diagonal
    for (int i = 0; i < n; ++i) H[i * diagStep].imag(0.0);
    const cplx half(0.5, 0.0);
    const int incDiag = ldh + 1;
    zscal_(&n, &half, H, &incDiag);

    // work := X, rows x cols with leading dimension rows (in one piece when X is contiguous
    // and m*n fits a BLAS count, else column by column)
    const int rows = conjugate ? n : m, cols = conjugate ? m : n;
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(m) * n;
    if (ldx == rows && count <= INT_MAX) {
        const int mn = static_cast<int>(count);
        zcopy_(&mn, X, &one, work, &one);
    } else {
        for (std::ptrdiff_t j = 0; j < cols; ++j)
            zcopy_(&rows, X + j * ldx, &one, work + j * rows, &one);
    }

    const cplx unit(1.0, 0.0);
    const double zero = 0.0;
    if (conjugate) {
        // work := T*X (n x m);  upper(R) := X^H*work + work^H*X
        ztrmm_("Left", "U", "N", "N", &n, &m, &unit, H, &ldh, work, &n, 1, 1, 1, 1);
        zher2k_("U", "C", &m, &n, &unit, X, &ldx, work, &n, &zero, R, &ldr, 1, 1);
    } else {
        // work := X*T (m x n);  upper(R) := X*work^H + work*X^H
        ztrmm_("Right", "U", "N", "N", &m, &n, &unit, H, &ldh, work, &m, 1, 1, 1, 1);
        zher2k_("U", "N", &m, &n, &unit, X, &ldx, work, &m, &zero, R, &ldr, 1, 1);
    }

    // R(j,1:j-1) := conj(R(1:j-1,j))
    for (int j = 1; j < m; ++j)
        detail::conjCopy(j, R + static_cast<std::ptrdiff_t>(j) * ldr, 1, R + j, ldr);
}

void hermitianCongruence(const char* trans, int m, int n, const cplx* X, cplx* H, cplx* R,
                         cplx* work) {
    if (m <= 0 || n <= 0) return;
    const int rows = std::strcmp(trans, "C") == 0 ? n : m;
    kernels_internal::hermitianCongruence(trans, m, n, X, rows, H, n, R, m, work);
}

}  // namespace numroots
