// Cholesky factor of the discrete-time Lyapunov solution on a real Schur form (Hammarling's
// method in real arithmetic), one diagonal block of S at a time. S is upper quasi-triangular
// with 1 x 1 and 2 x 2 diagonal blocks, never split. The step on the p x p block at j (U's
// rows j..j+p-1, u their diagonal block, B = [b B_2] the current right-hand factor) gives
//   g = [C; M] = [b; u*s]*u^-1     ((m + p) x p, orthonormal columns),
// then U's row block y = u_12 from the Stein-type equation
//   M^T*y*S_22 - y = -M^T*u*S_12 - C^T*B_2,
// and the next right-hand factor as the last m rows of H^T*[B_2; u*S_12 + y*S_22], H the
// orthogonal factor of g's QR: its Gram matrix is B_2^T*B_2 + P^T*P - y^T*y without the
// cancellation. g is never formed from u^-1: a 1 x 1 step scales b to norm sqrt(1 - s^2)
// (dividing by the norm first, so that a tiny b gives a unit g and not an overflow), a 2 x 2
// step takes its two columns through the block's complex triangular form, where both are such
// steps, and back by the orthogonal factor of a 4 x 2 QR. A zero b gives a zero row block of U
// with g = [0; I] (M = I: every unit g orthogonal to the factor serves).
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

// y := x/nu*root, nu = ||x|| > 0 (y may be x): the column at norm root. When root/nu overflows,
// nu is deep in the subnormal range and has lost its relative precision: x is then scaled by
// 2^600 (exactly) and taken to norm root from its norm there.
template <typename T, typename Norm>
void toNorm(int m, const T* x, T* y, double root, double nu, Norm norm) {
    if (std::isfinite(root / nu) || !std::isfinite(nu)) {
        for (Index i = 0; i < m; ++i) y[i] = x[i] / nu * root;
        return;
    }
    for (Index i = 0; i < m; ++i) y[i] = x[i] * 0x1p600;
    const int one = 1;
    const double big = norm(&m, y, &one);
    for (Index i = 0; i < m; ++i) y[i] = y[i] / big * root;
}

// Where a step's pieces start (doubles): the stacked [B_2; P] ((m + 2) x n), g ((m + 2) x 2),
// a row of n, U's row block as rows of n each (contiguous for the products with S's columns)
// and the 2 x 2 step's complex entries.
struct StepLayout {
    Index stack, g, row, yrows, cplxPart, total;
    StepLayout(int n, int m) {
        const Index rows = static_cast<Index>(m) + 2;
        stack = 0;
        g = stack + rows * n;
        row = g + 2 * rows;
        yrows = row + n;
        cplxPart =
            yrows + 2 * static_cast<Index>(n) + 1;  // +1: complex entries start at an even double
        cplxPart += cplxPart % 2;
        total = cplxPart + 2 * (5 * (static_cast<Index>(m) + 1) + 66);
    }
};

// x^T*y for x and y of length len, in four independent sums (the products with S's columns
// are most of the solver's work; one sum would wait on each addition).
inline double dot(Index len, const double* x, const double* y) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    Index h = 0;
    for (; h + 4 <= len; h += 4) {
        s0 += x[h] * y[h];
        s1 += x[h + 1] * y[h + 1];
        s2 += x[h + 2] * y[h + 2];
        s3 += x[h + 3] * y[h + 3];
    }
    for (; h < len; ++h) s0 += x[h] * y[h];
    return (s0 + s1) + (s2 + s3);
}

// The Householder reflector of x (length len, x[0] becomes beta): v = [1; x(1:)], tau.
double reflector(int len, double* x) {
    double tau = 0.0;
    const int one = 1, rest = len - 1;
    if (len > 1) dlarfg_(&len, x, x + 1, &one, &tau);
    (void)rest;
    return tau;
}

// A := (I - tau*v*v^T)*A for A (len x k, ld lda), v = [1; x(1:)] (x[0] is restored).
void applyReflector(int len, int k, double* x, double tau, double* A, int lda, double* w) {
    if (tau == 0.0 || k == 0) return;
    const double keep = x[0];
    x[0] = 1.0;
    const int one = 1;
    const double dOne = 1.0, dZero = 0.0, minusTau = -tau;
    dgemv_("T", &len, &k, &dOne, A, &lda, x, &one, &dZero, w, &one, 1);
    dger_(&len, &k, &minusTau, x, &one, w, &one, A, &lda);
    x[0] = keep;
}

// The 2 x 2 step on the block s (ld lds, complex eigenvalues inside the unit circle) and the
// columns b (m x 2, ld ldb, not both zero): u (2 x 2 upper triangular, ld 2, diagonal >= 0)
// and g = [C; M] ((m + 2) x 2, ld ldg). The block is made triangular by a plane rotation,
// t = R*s*R^H; the two complex steps on t and b*R^H give v and the complex g' = [c'; m'] =
// [b*R^H; v*t]*v^-1 (the second column from the first step's reflector, as in the real
// steps); the QR [Re(v*R); Im(v*R)] = [W_1; W_2]*u gives C = Re(c'*W) and M = Re(W^H*m'*W),
// W = W_1 + i*W_2. Returns 1 or 2 when an eigenvalue has modulus 1 or more, else 0.
int blockStep(int m, const double* s, Index lds, const double* b, Index ldb, double* u, double* g,
              Index ldg, cplx* work) {
    const cplx a(s[0], 0.0), c(s[1], 0.0), bb(s[lds], 0.0), d(s[1 + lds], 0.0);
    const cplx half = 0.5 * (a - d);
    const cplx lambda = 0.5 * (a + d) + std::sqrt(half * half + bb * c);
    const cplx mu = lambda - d;
    const double r = std::hypot(std::abs(mu), std::abs(c));
    const cplx cs = mu / r, sn = c / r;
    const cplx g00 = std::conj(cs), g01 = sn, g10 = -std::conj(sn), g11 = cs;
    const cplx p00 = g00 * a + g01 * c, p01 = g00 * bb + g01 * d;
    const cplx p10 = g10 * a + g11 * c, p11 = g10 * bb + g11 * d;
    const cplx t11 = p00 * std::conj(g00) + p01 * std::conj(g01);
    const cplx t12 = p00 * std::conj(g10) + p01 * std::conj(g11);
    const cplx t22 = p10 * std::conj(g10) + p11 * std::conj(g11);
    for (const double mod : {std::abs(t11), std::abs(t22)})
        if (mod >= 1.0) return mod == 1.0 ? 1 : 2;
    const int rows = m + 1, one = 1;
    cplx* c1 = work;        // b*R^H(:,1), then g'_0 (rows)
    cplx* c2 = c1 + rows;   // b*R^H(:,2), then the stacked [b_2; p] (rows)
    cplx* q = c2 + rows;    // H_0*[0; c'_2] (rows)
    cplx* tau = q + rows;   // 1
    cplx* zwork = tau + 2;  // 64
    const int lwork = 64;
    const double* b1 = b;
    const double* b2 = b + ldb;
    for (Index i = 0; i < m; ++i) {
        c1[i] = cs * b1[i] + std::conj(sn) * b2[i];
        c2[i] = -sn * b1[i] + std::conj(cs) * b2[i];
    }
    // first step: v(0,0) = ||b'_1|| / sqrt(1 - |t11|^2), g'_0 = [b'_1/v(0,0); t11]
    const double d1 = std::abs(t11), root1 = std::sqrt((1.0 - d1) * (1.0 + d1));
    const double nu1 = dznrm2_(&m, c1, &one), v11 = nu1 / root1;
    cplx gM1(1.0, 0.0);
    if (v11 > 0.0) {
        toNorm(m, c1, c1, root1, nu1, dznrm2_);
        gM1 = t11;
    } else {
        std::fill(c1, c1 + m, cplx(0.0, 0.0));
    }
    c1[m] = gM1;
    // v(0,1)*(conj(gM1)*t22 - 1) = -conj(gM1)*v(0,0)*t12 - g_C^H*b'_2
    cplx rhs = -std::conj(gM1) * v11 * t12;
    for (Index i = 0; i < m; ++i) rhs -= std::conj(c1[i]) * c2[i];
    const cplx v12 = rhs / (std::conj(gM1) * t22 - 1.0);
    // [b'_2; v(0,0)*t12 + v(0,1)*t22], then H_0^H on it: b'_2 := its last m rows
    c2[m] = v11 * t12 + v12 * t22;
    std::copy(c1, c1 + rows, q);  // g'_0 kept; q holds the reflector
    int status = 0;
    zgeqrf_(&rows, &one, q, &rows, tau, zwork, &lwork, &status);
    zunmqr_("L", "C", &rows, &one, &one, q, &rows, tau, c2, &rows, zwork, &lwork, &status, 1, 1);
    cplx* b2n = c2 + 1;  // m entries
    const double d2 = std::abs(t22), root2 = std::sqrt((1.0 - d2) * (1.0 + d2));
    const double nu2 = dznrm2_(&m, b2n, &one), v22 = nu2 / root2;
    cplx gM2(1.0, 0.0);
    // H_0*[0; c'_2] in c2 (c'_2 = b'_2/v(1,1))
    c2[0] = cplx(0.0, 0.0);
    if (v22 > 0.0) {
        toNorm(m, b2n, b2n, root2, nu2, dznrm2_);
        gM2 = t22;
    } else {
        std::fill(b2n, b2n + m, cplx(0.0, 0.0));
    }
    zunmqr_("L", "N", &rows, &one, &one, q, &rows, tau, c2, &rows, zwork, &lwork, &status, 1, 1);
    // g' = [c1(0:m-1), c2(0:m-1); c1(m), c2(m); 0, gM2]
    // K = v*R, and the QR of [Re K; Im K] (4 x 2) by two reflectors
    const cplx k00 = v11 * g00 + v12 * g10, k01 = v11 * g01 + v12 * g11;
    const cplx k10 = v22 * g10, k11 = v22 * g11;
    double R[8] = {k00.real(), k10.real(), k00.imag(), k10.imag(),
                   k01.real(), k11.real(), k01.imag(), k11.imag()};
    double tau0 = 0.0, tau1 = 0.0;
    const int four = 4, three = 3;
    dlarfg_(&four, &R[0], &R[1], &one, &tau0);
    {
        const double dot = R[4] + R[1] * R[5] + R[2] * R[6] + R[3] * R[7];
        R[4] -= tau0 * dot;
        for (int i = 1; i < 4; ++i) R[4 + i] -= tau0 * dot * R[i];
    }
    dlarfg_(&three, &R[5], &R[6], &one, &tau1);
    double Q[8] = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    for (int col = 0; col < 2; ++col) {
        double* qc = Q + 4 * col;
        const double e1 = qc[1] + R[6] * qc[2] + R[7] * qc[3];
        qc[1] -= tau1 * e1;
        qc[2] -= tau1 * e1 * R[6];
        qc[3] -= tau1 * e1 * R[7];
        const double e0 = qc[0] + R[1] * qc[1] + R[2] * qc[2] + R[3] * qc[3];
        qc[0] -= tau0 * e0;
        for (int i = 1; i < 4; ++i) qc[i] -= tau0 * e0 * R[i];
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
    // C = Re(c'*W)
    for (Index i = 0; i < m; ++i) {
        g[i] = (c1[i] * w00 + c2[i] * w10).real();
        g[i + ldg] = (c1[i] * w01 + c2[i] * w11).real();
    }
    // M = Re(W^H*m'*W), m' = [c1(m) c2(m); 0 gM2]
    const cplx m00 = c1[m], m01 = c2[m], m11 = gM2;
    const cplx n00 = m00 * w00 + m01 * w10, n01 = m00 * w01 + m01 * w11;
    const cplx n10 = m11 * w10, n11 = m11 * w11;
    g[m] = (std::conj(w00) * n00 + std::conj(w10) * n10).real();
    g[m + 1] = (std::conj(w01) * n00 + std::conj(w11) * n10).real();
    g[m + ldg] = (std::conj(w00) * n01 + std::conj(w10) * n11).real();
    g[m + 1 + ldg] = (std::conj(w01) * n01 + std::conj(w11) * n11).real();
    return 0;
}

}  // namespace

std::size_t lyapunovDiscreteRealWorkSize(int n, int m) {
    if (n < 1 || m < 1) return 0;
    const StepLayout at(n, m);
    return saturatedSize(static_cast<std::uint64_t>(at.total));
}

int lyapunovFactorDiscreteReal(int n, int m, const double* S, int lds, double* B, int ldb,
                               double* U, int ldu, double* work) {
    if (n < 1 || m < 1) return 0;
    const StepLayout at(n, m);
    double* stack = work + at.stack;
    double* g = work + at.g;
    double* row = work + at.row;
    double* yr = work + at.yrows;  // yr[i*k + l] = y(i,l)
    cplx* cwork = reinterpret_cast<cplx*>(work + at.cplxPart);
    const double dOne = 1.0, dMinusOne = -1.0;
    const int one = 1;
    for (int j = 0; j < n;) {
        const int p = blockOrder(n, S, lds, j), k = n - j - p, rows = m + p;
        const Index ldg = rows;
        double* b = B + static_cast<Index>(j) * ldb;
        double u[4] = {0.0, 0.0, 0.0, 0.0};
        bool zero = true;
        for (Index i = 0; i < m && zero; ++i) zero = b[i] == 0.0 && (p == 1 || b[i + ldb] == 0.0);
        if (p == 1) {
            const double s = S[j + static_cast<Index>(j) * lds], d = std::abs(s);
            if (d >= 1.0) return d == 1.0 ? 1 : 2;
            const double root = std::sqrt((1.0 - d) * (1.0 + d)), nu = dnrm2_(&m, b, &one);
            u[0] = nu / root;
            if (u[0] > 0.0) {
                toNorm(m, b, g, root, nu, dnrm2_);
                g[m] = s;
            } else {
                zero = true;
            }
        } else if (!zero) {
            if (int info = blockStep(m, S + j + static_cast<Index>(j) * lds, lds, b, ldb, u, g, ldg,
                                     cwork))
                return info;
        } else {
            // no step: the block's own eigenvalues still decide
            const double* s = S + j + static_cast<Index>(j) * lds;
            const double det = s[0] * s[1 + lds] - s[lds] * s[1];  // |lambda|^2 of the pair
            if (det >= 1.0) return det == 1.0 ? 1 : 2;
        }
        if (zero) {  // g = [0; I], u = 0
            for (Index c = 0; c < p; ++c)
                for (Index i = 0; i < rows; ++i) g[i + c * ldg] = i == m + c ? 1.0 : 0.0;
            u[0] = u[2] = u[3] = 0.0;
        }
        U[j + static_cast<Index>(j) * ldu] = u[0];
        if (p == 2) {
            U[j + static_cast<Index>(j + 1) * ldu] = u[2];
            U[(j + 1) + static_cast<Index>(j + 1) * ldu] = u[3];
        }
        if (k == 0) break;
        const int j2 = j + p;
        double* y = U + j + static_cast<Index>(j2) * ldu;  // p x k
        const double* S12 = S + j + static_cast<Index>(j2) * lds;
        const double* S22 = S + j2 + static_cast<Index>(j2) * lds;
        double* B2 = B + static_cast<Index>(j2) * ldb;
        const double* Mk = g + m;  // p x p, ld ldg
        if (zero) {
            for (Index l = 0; l < k; ++l)
                for (Index i = 0; i < p; ++i) y[i + l * ldu] = 0.0;
            std::fill(yr, yr + p * k, 0.0);
        } else {
            // y := -M^T*u*S_12 - C^T*B_2 (right-hand side), u*S_12 into the stack's last rows
            for (Index l = 0; l < k; ++l)
                for (Index i = 0; i < p; ++i) {
                    double v = 0.0;
                    for (Index q = i; q < p; ++q) v += u[i + 2 * q] * S12[q + l * lds];
                    stack[m + i + l * ldg] = v;
                }
            for (Index l = 0; l < k; ++l)
                for (Index i = 0; i < p; ++i) {
                    double v = 0.0;
                    for (Index q = 0; q < p; ++q) v += Mk[q + i * ldg] * stack[m + q + l * ldg];
                    y[i + l * ldu] = -v;
                }
            const int ildg = rows, ildu = ldu;
            dgemm_("T", "N", &p, &k, &m, &dMinusOne, g, &ildg, B2, &ldb, &dOne, y, &ildu, 1, 1);
            for (Index l = 0; l < k; ++l)
                for (Index i = 0; i < p; ++i) yr[i * k + l] = y[i + l * ldu];
            // M^T*y*S_22 - y = F, column blocks of S_22 in order: with W =
            // y(:,0:q-1)*S_22(0:q-1,q), M^T*y_q*S_qq - y_q = F_q - M^T*W
            for (int q = 0; q < k;) {
                const int r = blockOrder(k, S22, lds, q);
                double W[4] = {0.0, 0.0, 0.0, 0.0}, F[4];
                for (int c = 0; c < r; ++c)
                    for (int i = 0; i < p; ++i)
                        W[i + p * c] = dot(q, yr + i * k, S22 + static_cast<Index>(q + c) * lds);
                double K[16] = {0.0};
                for (int c = 0; c < r; ++c)
                    for (int i = 0; i < p; ++i) {
                        double v = yr[i * k + q + c];
                        for (int h = 0; h < p; ++h) v -= Mk[h + i * ldg] * W[h + p * c];
                        F[i + p * c] = v;
                    }
                // vec(M^T*Y*S_qq) = (S_qq^T (x) M^T)*vec(Y): K = S_qq^T (x) M^T - I
                for (int c = 0; c < r; ++c)
                    for (int i = 0; i < p; ++i)
                        for (int e = 0; e < r; ++e)
                            for (int h = 0; h < p; ++h)
                                K[(i + p * c) + 4 * (h + p * e)] =
                                    S22[(q + e) + static_cast<Index>(q + c) * lds] *
                                        Mk[h + i * ldg] -
                                    (i == h && c == e ? 1.0 : 0.0);
                solveSmall(p * r, K, F);
                for (int c = 0; c < r; ++c)
                    for (int i = 0; i < p; ++i) yr[i * k + q + c] = F[i + p * c];
                q += r;
            }
            for (Index l = 0; l < k; ++l)
                for (Index i = 0; i < p; ++i) y[i + l * ldu] = yr[i * k + l];
        }
        // the stack [B_2; u*S_12 + y*S_22]
        for (Index l = 0; l < k; ++l) {
            std::copy(B2 + l * ldb, B2 + l * ldb + m, stack + l * ldg);
            const Index top = std::min<Index>(k - 1, l + 1);  // S_22(h,l) = 0 below h = l + 1
            for (int i = 0; i < p; ++i) {
                const double v = zero ? 0.0 : stack[m + i + l * ldg];
                stack[m + i + l * ldg] = v + dot(top + 1, yr + i * k, S22 + l * lds);
            }
        }
        // H^T*stack, H from the QR of g; B_2 := its last m rows
        const int ildg = rows;
        for (int c = 0; c < p; ++c) {
            double* col = g + c + c * ldg;
            const int len = rows - c;
            const double tau = reflector(len, col);
            if (c + 1 < p) applyReflector(len, p - c - 1, col, tau, col + ldg, ildg, row);
            applyReflector(len, k, col, tau, stack + c, ildg, row);
        }
        for (Index l = 0; l < k; ++l)
            std::copy(stack + p + l * ldg, stack + p + m + l * ldg, B2 + l * ldb);
        j += p;
    }
    return 0;
}

}  // namespace solvers_internal
}  // namespace numroots
