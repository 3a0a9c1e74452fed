// Recursive blocked Cholesky factor of the continuous-time Lyapunov solution on a real Schur
// form (a block form of Hammarling's method in real arithmetic). S is upper quasi-triangular
// with 1 x 1 and 2 x 2 diagonal blocks; no split ever falls inside a 2 x 2 block. As in the
// complex solver, the steps produce C = B*U^-1 and the block diagonal of M = U*S*U^-1 directly
// (never from U^-1): a 1 x 1 step scales its column of B to norm sqrt(-2 s), a 2 x 2 step takes
// its two columns through the block's complex triangular form, where both are such columns, and
// back by the orthogonal factor of a 4 x 2 QR.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "lapack/lapack.hpp"
#include "solvers/internal.hpp"

namespace numroots {
namespace solvers_internal {
namespace {

using Index = std::ptrdiff_t;

constexpr double kEps = 1.1102230246251565e-16;  // 2^-53

// ---------------------------------------------------------------------------------------
// M^T*Y + Y*S = F with M (k x k) and S (l x l) upper quasi-triangular: 2 x 2 diagonal blocks
// of any form (M's come from the Hammarling steps, not in standard form).

// The unblocked form: S's column blocks in order, and within each M^T's row blocks in order.
void sylvesterBase(int k, int l, const double* M, Index ldm, const double* S, Index lds, double* F,
                   Index ldf) {
    for (int q = 0; q < l;) {
        const int r = blockOrder(l, S, lds, q);
        // F(:,q) := F(:,q) - Y(:,0:q-1)*S(0:q-1,q)
        for (int c = q; c < q + r; ++c)
            for (int h = 0; h < q; ++h) {
                const double s = S[h + c * lds];
                if (s == 0.0) continue;
                for (int i = 0; i < k; ++i) F[i + c * ldf] -= F[i + h * ldf] * s;
            }
        for (int i = 0; i < k;) {
            const int p = blockOrder(k, M, ldm, i);
            // F(i,q) := F(i,q) - M(0:i-1,i)^T*Y(0:i-1,q)
            for (int c = q; c < q + r; ++c)
                for (int a = i; a < i + p; ++a) {
                    double s = 0.0;
                    for (int h = 0; h < i; ++h) s += M[h + a * ldm] * F[h + c * ldf];
                    F[a + c * ldf] -= s;
                }
            if (p == 1 && r == 1) {  // (m(i,i) + s(q,q))*y = f
                double pivot = M[i + i * ldm] + S[q + q * lds];
                if (std::abs(pivot) < std::numeric_limits<double>::min())
                    pivot = std::numeric_limits<double>::min();
                F[i + q * ldf] /= pivot;
                i += p;
                continue;
            }
            // M_ii^T*Y + Y*S_qq = F(i,q): (I (x) M_ii^T + S_qq^T (x) I)*vec(Y) = vec(F)
            const int d = p * r;
            double K[16] = {0.0}, x[4];
            for (int b = 0; b < r; ++b)
                for (int a = 0; a < p; ++a) {
                    const int row = a + p * b;
                    x[row] = F[(i + a) + (q + b) * ldf];
                    for (int c = 0; c < p; ++c)
                        K[row + 4 * (c + p * b)] += M[(i + c) + (i + a) * ldm];
                    for (int e = 0; e < r; ++e)
                        K[row + 4 * (a + p * e)] += S[(q + e) + (q + b) * lds];
                }
            solveSmall(d, K, x);
            for (int b = 0; b < r; ++b)
                for (int a = 0; a < p; ++a) F[(i + a) + (q + b) * ldf] = x[a + p * b];
            i += p;
        }
        q += r;
    }
}

// A split point of the quasi-triangular T of order n that leaves its 2 x 2 blocks whole.
int blockSplit(int n, const double* T, Index ldt) {
    int n1 = splitPoint(n);
    if (T[n1 + (n1 - 1) * ldt] != 0.0) n1 += n1 + 1 < n ? 1 : -1;
    return n1;
}

const double kOne = 1.0, kMinusOne = -1.0, kZero = 0.0;

// x := x*(root/nu), nu = ||x|| > 0: the column scaled to norm root. When root/nu overflows, nu
// is deep in the subnormal range and has lost its relative precision: x is then scaled by 2^600
// (exactly) and taken to norm root from its norm there.
template <typename T, typename Norm>
void scaleToNorm(int m, T* x, double root, double nu, Norm norm) {
    double f = root / nu;
    if (!std::isfinite(f) && std::isfinite(nu)) {
        for (Index i = 0; i < m; ++i) x[i] *= 0x1p600;
        const int one = 1;
        f = root / norm(&m, x, &one);
    }
    for (Index i = 0; i < m; ++i) x[i] *= f;
}

void sylvester(int k, int l, const double* M, Index ldm, const double* S, Index lds, double* F,
               Index ldf, int crossover) {
    if (k <= crossover && l <= crossover) return sylvesterBase(k, l, M, ldm, S, lds, F, ldf);
    const int ildm = static_cast<int>(ldm), ilds = static_cast<int>(lds);
    const int ildf = static_cast<int>(ldf);
    if (k >= l) {
        const int k1 = blockSplit(k, M, ldm), k2 = k - k1;
        if (k1 < 1 || k2 < 1) return sylvesterBase(k, l, M, ldm, S, lds, F, ldf);
        const double* M_TR = M + k1 * ldm;
        const double* M_BR = M + k1 + k1 * ldm;
        double* F_T = F;
        double* F_B = F + k1;
        // M_TL^T*Y_T + Y_T*S = F_T
        sylvester(k1, l, M, ldm, S, lds, F_T, ldf, crossover);
        // F_B = F_B - M_TR^T*Y_T
        dgemm_("T", "N", &k2, &l, &k1, &kMinusOne, M_TR, &ildm, F_T, &ildf, &kOne, F_B, &ildf, 1,
               1);
        // M_BR^T*Y_B + Y_B*S = F_B
        sylvester(k2, l, M_BR, ldm, S, lds, F_B, ldf, crossover);
        return;
    }
    const int l1 = blockSplit(l, S, lds), l2 = l - l1;
    if (l1 < 1 || l2 < 1) return sylvesterBase(k, l, M, ldm, S, lds, F, ldf);
    const double* S_TR = S + l1 * lds;
    const double* S_BR = S + l1 + l1 * lds;
    double* F_L = F;
    double* F_R = F + l1 * ldf;
    // M^T*Y_L + Y_L*S_TL = F_L
    sylvester(k, l1, M, ldm, S, lds, F_L, ldf, crossover);
    // F_R = F_R - Y_L*S_TR
    dgemm_("N", "N", &k, &l2, &l1, &kMinusOne, F_L, &ildf, S_TR, &ilds, &kOne, F_R, &ildf, 1, 1);
    // M^T*Y_R + Y_R*S_BR = F_R
    sylvester(k, l2, M, ldm, S_BR, lds, F_R, ldf, crossover);
}

// ---------------------------------------------------------------------------------------
// The Hammarling steps.

struct Recursion {
    int m;
    int crossover;
    Index lds, ldb, ldu;
};

// The 2 x 2 step on the block s (ld lds, complex eigenvalues) and the columns b (m x 2, ld
// ldb): u (2 x 2 upper triangular, ld 2, diagonal >= 0) with s^T*u^T*u + u^T*u*s + b^T*b = 0,
// b := c = b*u^-1 and mk := u*s*u^-1 (ld 2). The block is made triangular by a plane rotation,
// t = G*s*G^H, two complex steps on t and b*G^H give v and c' = b*G^H*v^-1, and the QR
// [Re(v*G); Im(v*G)] = [W_1; W_2]*u gives c = c'*W and mk = W^H*m'*W, W = W_1 + i*W_2 (unitary),
// m' = v*t*v^-1. Returns 1 or 2 when Re t(0,0) is >= 0 (as the kernels), else 0.
int blockStep(int m, const double* s, Index lds, double* b, Index ldb, double* u, double* mk,
              cplx* work) {
    const cplx a(s[0], 0.0), c(s[1], 0.0), bb(s[lds], 0.0), d(s[1 + lds], 0.0);
    const cplx half = 0.5 * (a - d);
    const cplx lambda = 0.5 * (a + d) + std::sqrt(half * half + bb * c);
    const cplx mu = lambda - d;
    const double r = std::hypot(std::abs(mu), std::abs(c));
    const cplx cs = mu / r, sn = c / r;
    // G = [g00 g01; g10 g11] = [conj(cs) sn; -conj(sn) cs]; t = G*s*G^H
    const cplx g00 = std::conj(cs), g01 = sn, g10 = -std::conj(sn), g11 = cs;
    const cplx p00 = g00 * a + g01 * c, p01 = g00 * bb + g01 * d;
    const cplx p10 = g10 * a + g11 * c, p11 = g10 * bb + g11 * d;
    const cplx t11 = p00 * std::conj(g00) + p01 * std::conj(g01);
    const cplx t12 = p00 * std::conj(g10) + p01 * std::conj(g11);
    const cplx t22 = p10 * std::conj(g10) + p11 * std::conj(g11);
    if (t11.real() >= 0.0) return t11.real() == 0.0 ? 1 : 2;
    if (t22.real() >= 0.0) return t22.real() == 0.0 ? 1 : 2;
    cplx* c1 = work;      // b*G^H(:,1), then c'(:,1)
    cplx* c2 = work + m;  // b*G^H(:,2), then c'(:,2)
    const double* b1 = b;
    const double* b2 = b + ldb;
    for (Index i = 0; i < m; ++i) {
        c1[i] = cs * b1[i] + std::conj(sn) * b2[i];
        c2[i] = -sn * b1[i] + std::conj(cs) * b2[i];
    }
    const int one = 1;
    // v(0,0) = ||b'_1|| / sqrt(-2 Re t11), c'_1 = b'_1 / v(0,0)
    const double root1 = std::sqrt(-2.0 * t11.real()), nu1 = dznrm2_(&m, c1, &one);
    const double v11 = nu1 / root1;
    cplx v12(0.0, 0.0);
    if (v11 > 0.0) {
        scaleToNorm(m, c1, root1, nu1, dznrm2_);
        // v(0,1) = conj(w), w = (-b'_2^H*c'_1 - v(0,0)*conj(t12)) / (conj(t22) + t11)
        cplx w(0.0, 0.0);
        for (Index i = 0; i < m; ++i) w -= std::conj(c2[i]) * c1[i];
        w = (w - v11 * std::conj(t12)) / (std::conj(t22) + t11);
        v12 = std::conj(w);
        // b'_2 := b'_2 - c'_1*v(0,1)
        for (Index i = 0; i < m; ++i) c2[i] -= c1[i] * v12;
    } else {
        std::fill(c1, c1 + m, cplx(0.0, 0.0));
    }
    const double root2 = std::sqrt(-2.0 * t22.real()), nu2 = dznrm2_(&m, c2, &one);
    const double v22 = nu2 / root2;
    if (v22 > 0.0) {
        scaleToNorm(m, c2, root2, nu2, dznrm2_);
    } else {
        std::fill(c2, c2 + m, cplx(0.0, 0.0));
    }
    // m' = v*t*v^-1 = [t11, -c'_1^H*c'_2; 0, t22]
    cplx m12(0.0, 0.0);
    for (Index i = 0; i < m; ++i) m12 -= std::conj(c1[i]) * c2[i];
    // K = v*G, and the QR of [Re K; Im K] (4 x 2) by two reflectors
    const cplx k00 = v11 * g00 + v12 * g10, k01 = v11 * g01 + v12 * g11;
    const cplx k10 = v22 * g10, k11 = v22 * g11;
    double R[8] = {k00.real(), k10.real(), k00.imag(), k10.imag(),
                   k01.real(), k11.real(), k01.imag(), k11.imag()};
    double tau0 = 0.0, tau1 = 0.0;
    const int four = 4, three = 3;
    dlarfg_(&four, &R[0], &R[1], &one, &tau0);
    {  // column 1 := H0*column 1, H0 = I - tau0*v0*v0^T, v0 = [1; R(1:3,0)]
        const double dot = R[4] + R[1] * R[5] + R[2] * R[6] + R[3] * R[7];
        R[4] -= tau0 * dot;
        for (int i = 1; i < 4; ++i) R[4 + i] -= tau0 * dot * R[i];
    }
    dlarfg_(&three, &R[5], &R[6], &one, &tau1);
    // Q = H0*H1*[e1 e2] (4 x 2)
    double Q[8] = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    for (int col = 0; col < 2; ++col) {
        double* q = Q + 4 * col;
        const double d1 = q[1] + R[6] * q[2] + R[7] * q[3];  // v1 = [0; 1; R(2:3,1)]
        q[1] -= tau1 * d1;
        q[2] -= tau1 * d1 * R[6];
        q[3] -= tau1 * d1 * R[7];
        const double d0 = q[0] + R[1] * q[1] + R[2] * q[2] + R[3] * q[3];
        q[0] -= tau0 * d0;
        for (int i = 1; i < 4; ++i) q[i] -= tau0 * d0 * R[i];
    }
    double u00 = R[0], u01 = R[4], u11 = R[5];
    if (u00 < 0.0) {
        u00 = -u00, u01 = -u01;
        for (int i = 0; i < 4; ++i) Q[i] = -Q[i];
    }
    if (u11 < 0.0) {
        u11 = -u11;
        for (int i = 0; i < 4; ++i) Q[4 + i] = -Q[4 + i];
    }
    u[0] = u00, u[1] = 0.0, u[2] = u01, u[3] = u11;
    const cplx w00(Q[0], Q[2]), w10(Q[1], Q[3]), w01(Q[4], Q[6]), w11(Q[5], Q[7]);
    // c = Re(c'*W)
    for (Index i = 0; i < m; ++i) {
        b[i] = (c1[i] * w00 + c2[i] * w10).real();
        b[i + ldb] = (c1[i] * w01 + c2[i] * w11).real();
    }
    // mk = Re(W^H*m'*W): m'*W first
    const cplx n00 = t11 * w00 + m12 * w10, n01 = t11 * w01 + m12 * w11;
    const cplx n10 = t22 * w10, n11 = t22 * w11;
    mk[0] = (std::conj(w00) * n00 + std::conj(w10) * n10).real();
    mk[1] = (std::conj(w01) * n00 + std::conj(w11) * n10).real();
    mk[2] = (std::conj(w00) * n01 + std::conj(w10) * n11).real();
    mk[3] = (std::conj(w01) * n01 + std::conj(w11) * n11).real();
    return 0;
}

// The steps one block (1 x 1 or 2 x 2) at a time on the n-block at (S, B, U): U's upper
// triangle written, B := C = B*U^-1, md[3j..3j+2] := M(j,j), M(j,j+1), M(j+1,j) for each block
// start j (zeros off a 1 x 1 block). work holds 4m doubles.
int kernelBlock(const Recursion& r, int n, const double* S, double* B, double* U, double* md,
                double* work) {
    const int m = r.m, one = 1;
    const Index lds = r.lds, ldb = r.ldb, ldu = r.ldu;
    const int ildb = static_cast<int>(ldb);
    for (int j = 0; j < n;) {
        const int p = blockOrder(n, S, lds, j), k = n - j - p;
        double u[4] = {0.0, 0.0, 0.0, 0.0}, mk[4] = {0.0, 0.0, 0.0, 0.0};
        double* b = B + j * ldb;
        bool zero = true;
        if (p == 1) {
            const double s = S[j + j * lds];
            if (s >= 0.0) return s == 0.0 ? 1 : 2;
            // u = ||b|| / sqrt(-2 s), c = b / u
            const double root = std::sqrt(-2.0 * s), nu = dnrm2_(&m, b, &one);
            u[0] = nu / root;
            mk[0] = s;
            if (u[0] > 0.0) {
                scaleToNorm(m, b, root, nu, dnrm2_);
                zero = false;
            }
        } else {
            for (Index i = 0; i < m && zero; ++i) zero = b[i] == 0.0 && b[i + ldb] == 0.0;
            if (zero) {  // u = 0, and M's block any with S's eigenvalues: S's own
                for (int t = 0; t < 2; ++t)
                    for (int i = 0; i < 2; ++i) mk[i + 2 * t] = S[(j + i) + (j + t) * lds];
            } else if (int info = blockStep(m, S + j + j * lds, lds, b, ldb, u, mk,
                                            reinterpret_cast<cplx*>(work))) {
                return info;
            }
        }
        md[3 * j] = mk[0];
        md[3 * j + 1] = p == 2 ? mk[2] : 0.0;
        md[3 * j + 2] = p == 2 ? mk[1] : 0.0;
        if (p == 2) md[3 * (j + 1)] = mk[3], md[3 * (j + 1) + 1] = 0.0, md[3 * (j + 1) + 2] = 0.0;
        U[j + j * ldu] = u[0];
        if (p == 2) U[j + (j + 1) * ldu] = u[2], U[(j + 1) + (j + 1) * ldu] = u[3];
        if (k > 0) {
            double* row = U + j + (j + p) * ldu;  // p x k
            const int ildu = static_cast<int>(ldu);
            if (zero) {
                for (Index l = 0; l < k; ++l)
                    for (Index i = 0; i < p; ++i) row[i + l * ldu] = 0.0;
            } else {
                const double* S_R = S + j + (j + p) * lds;
                const double* S_BR = S + (j + p) + (j + p) * lds;
                double* B_R = B + (j + p) * ldb;
                // row = -u*S(j:j+p-1, j+p:n-1) - c^T*B_R
                for (Index l = 0; l < k; ++l)
                    for (Index i = 0; i < p; ++i) {
                        double v = 0.0;
                        for (Index q = i; q < p; ++q) v += u[i + 2 * q] * S_R[q + l * lds];
                        row[i + l * ldu] = -v;
                    }
                dgemm_("T", "N", &p, &k, &m, &kMinusOne, b, &ildb, B_R, &ildb, &kOne, row, &ildu, 1,
                       1);
                // mk^T*row + row*S_BR = row
                sylvesterBase(p, k, mk, 2, S_BR, lds, row, ldu);
                // B_R = B_R - c*row
                dgemm_("N", "N", &m, &k, &p, &kMinusOne, b, &ildb, row, &ildu, &kOne, B_R, &ildb, 1,
                       1);
            }
        }
        j += p;
    }
    return 0;
}

int factorBlock(const Recursion& r, int n, const double* S, double* B, double* U, double* md,
                double* work) {
    if (n <= r.crossover || n <= 2) return kernelBlock(r, n, S, B, U, md, work);
    const int n1 = blockSplit(n, S, r.lds), n2 = n - n1, m = r.m;
    if (n1 < 1 || n2 < 1) return kernelBlock(r, n, S, B, U, md, work);
    const double* S_TR = S + n1 * r.lds;
    const double* S_BR = S + n1 + n1 * r.lds;
    double* C = B;  // B_L, then C = B_L*U_TL^-1
    double* B_R = B + n1 * r.ldb;
    double* U_TL = U;
    double* U_TR = U + n1 * r.ldu;
    double* U_BR = U + n1 + n1 * r.ldu;
    const int ldb = static_cast<int>(r.ldb), ldu = static_cast<int>(r.ldu);

    // S_TL^T*X_TL + X_TL*S_TL + B_L^T*B_L = 0, X_TL = U_TL^T*U_TL; B_L := C
    if (int info = factorBlock(r, n1, S, B, U_TL, md, work)) return info;
    // M = U_TL*S_TL*U_TL^-1: its block diagonal from the steps, above it -C^T*C (M + M^T =
    // -C^T*C, and M is quasi-triangular with S_TL's blocks)
    double* M = work;  // n1 x n1
    dsyrk_("U", "T", &n1, &m, &kMinusOne, C, &ldb, &kZero, M, &n1, 1, 1);
    for (Index j = 0; j < n1; ++j) {
        for (Index i = j + 1; i < n1; ++i) M[i + j * n1] = 0.0;
        M[j + j * n1] = md[3 * j];
        if (blockOrder(n1, S, r.lds, j) == 2) {
            M[j + (j + 1) * n1] = md[3 * j + 1];
            M[(j + 1) + j * n1] = md[3 * j + 2];
        }
    }
    // U_TR = -U_TL*S_TR - C^T*B_R
    for (Index j = 0; j < n2; ++j)
        for (Index i = 0; i < n1; ++i) U_TR[i + j * r.ldu] = S_TR[i + j * r.lds];
    dtrmm_("L", "U", "N", "N", &n1, &n2, &kMinusOne, U_TL, &ldu, U_TR, &ldu, 1, 1, 1, 1);
    dgemm_("T", "N", &n1, &n2, &m, &kMinusOne, C, &ldb, B_R, &ldb, &kOne, U_TR, &ldu, 1, 1);
    // M^T*U_TR + U_TR*S_BR = U_TR
    sylvester(n1, n2, M, n1, S_BR, r.lds, U_TR, r.ldu, r.crossover);
    // B_R = B_R - C*U_TR
    dgemm_("N", "N", &m, &n2, &n1, &kMinusOne, C, &ldb, U_TR, &ldu, &kOne, B_R, &ldb, 1, 1);
    // S_BR^T*X_BR + X_BR*S_BR + B_R^T*B_R = 0
    return factorBlock(r, n2, S_BR, B_R, U_BR, md + 3 * n1, work);
}

}  // namespace

std::size_t lyapunovContinuousRealWorkSize(int n, int m, int crossover) {
    if (n < 1 || m < 1 || crossover < 1) return 0;
    // md (3n), then the larger of a step's 4m and the top split's M (the deeper splits' are
    // smaller, and none is alive while another level works)
    std::uint64_t top = 0;
    if (n > crossover && n > 2) {
        const std::uint64_t n1 = std::min(n, splitPoint(n) + 1);
        top = n1 * n1;
    }
    return saturatedSize(3 * static_cast<std::uint64_t>(n) +
                         std::max<std::uint64_t>(top, 4 * static_cast<std::uint64_t>(m)));
}

int lyapunovFactorContinuousReal(int n, int m, const double* S, int lds, double* B, int ldb,
                                 double* U, int ldu, double* work, int crossover) {
    if (n < 1 || m < 1) return 0;
    const Recursion r{m, crossover, lds, ldb, ldu};
    return factorBlock(r, n, S, B, U, work, work + 3 * static_cast<Index>(n));
}

void solveTransposedQuasiSylvester(int k, int l, const double* M, std::ptrdiff_t ldm,
                                   const double* S, std::ptrdiff_t lds, double* F,
                                   std::ptrdiff_t ldf, int crossover) {
    sylvester(k, l, M, ldm, S, lds, F, ldf, crossover);
}

// (declared in solvers/internal.hpp)
void solveSmall(int d, double* K, double* x) {
    int perm[4] = {0, 1, 2, 3};  // column order
    double big = 0.0;
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < d; ++i) big = std::max(big, std::abs(K[i + 4 * j]));
    const double smin = std::max(kEps * big, std::numeric_limits<double>::min());
    for (int c = 0; c < d; ++c) {
        int pr = c, pc = c;
        double p = -1.0;
        for (int j = c; j < d; ++j)
            for (int i = c; i < d; ++i)
                if (std::abs(K[i + 4 * j]) > p) p = std::abs(K[i + 4 * j]), pr = i, pc = j;
        if (pr != c) {
            for (int j = 0; j < d; ++j) std::swap(K[c + 4 * j], K[pr + 4 * j]);
            std::swap(x[c], x[pr]);
        }
        if (pc != c) {
            for (int i = 0; i < d; ++i) std::swap(K[i + 4 * c], K[i + 4 * pc]);
            std::swap(perm[c], perm[pc]);
        }
        if (std::abs(K[c + 4 * c]) < smin) K[c + 4 * c] = smin;
        for (int i = c + 1; i < d; ++i) {
            const double l = K[i + 4 * c] / K[c + 4 * c];
            for (int j = c + 1; j < d; ++j) K[i + 4 * j] -= l * K[c + 4 * j];
            x[i] -= l * x[c];
        }
    }
    double y[4];
    for (int c = d - 1; c >= 0; --c) {
        double s = x[c];
        for (int j = c + 1; j < d; ++j) s -= K[c + 4 * j] * y[j];
        y[c] = s / K[c + 4 * c];
    }
    for (int c = 0; c < d; ++c) x[perm[c]] = y[c];
}

}  // namespace solvers_internal
}  // namespace numroots
