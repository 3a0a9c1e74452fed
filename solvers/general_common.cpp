// Steps shared by the full-matrix front ends.
#include "solvers/general_common.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "solvers/internal.hpp"
#include "lapack/lapack.hpp"

namespace numroots {
namespace solvers_internal {
namespace {

const cplx kOne(1.0, 0.0);
const cplx kZero(0.0, 0.0);

// Workspace length that LAPACK reports in its first entry for a query, at least `least`.
std::size_t queried(double reported, std::size_t least) {
    return std::max(least, static_cast<std::size_t>(reported));
}

}  // namespace

bool allFinite(int r, int c, const double* a, int ld) {
    for (Index j = 0; j < c; ++j)
        for (Index i = 0; i < r; ++i)
            if (!std::isfinite(a[i + j * ld])) return false;
    return true;
}

bool allFinite(int r, int c, const cplx* a, int ld) {
    for (Index j = 0; j < c; ++j)
        for (Index i = 0; i < r; ++i) {
            const cplx& x = a[i + j * ld];
            if (!std::isfinite(x.real()) || !std::isfinite(x.imag())) return false;
        }
    return true;
}

void toComplex(int r, int c, const double* src, int lds, cplx* dst) {
    for (Index j = 0; j < c; ++j)
        for (Index i = 0; i < r; ++i) dst[i + j * r] = cplx(src[i + j * lds], 0.0);
}

void toComplex(int r, int c, const cplx* src, int lds, cplx* dst) {
    copyBlock(r, c, src, lds, dst, r);
}

void fromComplex(int r, int c, const cplx* src, double* dst, int ldd) {
    for (Index j = 0; j < c; ++j)
        for (Index i = 0; i < r; ++i) dst[i + j * ldd] = src[i + j * r].real();
}

void fromComplex(int r, int c, const cplx* src, cplx* dst, int ldd) {
    copyBlock(r, c, src, r, dst, ldd);
}

double upperFrobeniusNorm(int n, const cplx* T, std::ptrdiff_t ldt) {
    double big = 0.0;
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i <= j; ++i)
            big = std::max({big, std::abs(T[i + j * ldt].real()), std::abs(T[i + j * ldt].imag())});
    if (big == 0.0 || !std::isfinite(big)) return big;
    // scaled by a power of two near 1/big, exactly
    const int e = std::max(-std::ilogb(big), -1000);  // 2^e is a normal double
    const double f = std::ldexp(1.0, e);
    double sum = 0.0;
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i <= j; ++i) {
            const double re = T[i + j * ldt].real() * f, im = T[i + j * ldt].imag() * f;
            sum += re * re + im * im;
        }
    return std::ldexp(std::sqrt(sum), -e);
}

int stabilityStatus(Region region, int n, const cplx* T, std::ptrdiff_t ldt, bool firstInOrder) {
    const double u = std::ldexp(1.0, -53);
    const double norm = upperFrobeniusNorm(n, T, ldt);
    const double margin =
        kBoundaryMargin * u * (region == Region::continuous ? norm : std::max(1.0, norm));
    bool boundary = false;
    for (Index i = 0; i < n; ++i) {
        const cplx z = T[i + i * ldt];
        // the signed distance into the unstable side
        const double v = region == Region::continuous ? z.real() : std::abs(z) - 1.0;
        if (v > margin) return 2;
        if (v >= -margin) {
            if (firstInOrder) return 1;
            boundary = true;
        }
    }
    return boundary ? 1 : 0;
}

bool ordersFit(int r, int c) {
    const std::uint64_t big = static_cast<std::uint64_t>(std::max(r, c));
    return big * big <= static_cast<std::uint64_t>(INT_MAX) / 4;
}

namespace {

// zgees's work (queried) and rwork (n doubles, counted as n complex entries).
std::size_t complexSchurWorkSize(int n) {
    int sdim = 0, info = 0, lwork = -1;
    cplx dummy(0.0, 0.0), query(0.0, 0.0);
    double rdummy = 0.0;
    zgees_("V", "N", nullptr, &n, &dummy, &n, &sdim, &dummy, &dummy, &n, &query, &lwork, &rdummy,
           nullptr, &info, 1, 1);
    return queried(query.real(), 2 * static_cast<std::size_t>(n)) + static_cast<std::size_t>(n);
}

// dgees's S and Q (n*n doubles each), wr and wi (n each), then its work (queried), all in
// doubles; the count returned is in complex entries.
std::size_t realSchurWorkDoubles(int n, int* lwork) {
    int sdim = 0, info = 0, query = -1;
    double dummy = 0.0, reported = 0.0;
    dgees_("V", "N", nullptr, &n, &dummy, &n, &sdim, &dummy, &dummy, &dummy, &n, &reported, &query,
           nullptr, &info, 1, 1);
    *lwork = static_cast<int>(queried(reported, 3 * static_cast<std::size_t>(n)));
    return 2 * static_cast<std::size_t>(n) * n + 2 * static_cast<std::size_t>(n) +
           static_cast<std::size_t>(*lwork);
}

void zeroBelowDiagonal(int n, cplx* T) {
    for (Index j = 0; j < n; ++j)
        for (Index i = j + 1; i < n; ++i) T[i + j * n] = kZero;
}

}  // namespace

SchurPairLayout::SchurPairLayout(int m, int n, std::size_t solverSize) {
    const std::size_t mm = static_cast<std::size_t>(m) * m;
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    const std::size_t mn = static_cast<std::size_t>(m) * n;
    s = 0;
    q = s + mm;
    t = q + mm;
    z = t + nn;
    wa = z + nn;
    wb = wa + m;
    x = wb + n;
    y = x + mn;
    solver = y + mn;
    total = solver + std::max({solverSize, schurWorkSize(m), schurWorkSize(n)});
}

std::size_t schurWorkSize(int n) {
    if (n < 1) return 0;
    int lwork = 0;
    const std::size_t realDoubles = realSchurWorkDoubles(n, &lwork);
    return std::max(complexSchurWorkSize(n), (realDoubles + 1) / 2);
}

std::size_t realSchurFormWorkDoubles(int n) {
    if (n < 1) return 0;
    int lwork = 0;
    realSchurWorkDoubles(n, &lwork);
    return static_cast<std::size_t>(lwork);
}

bool realSchurForm(int n, const double* A, int lda, double* S, double* Q, double* wr, double* wi,
                   double* work) {
    int lwork = static_cast<int>(realSchurFormWorkDoubles(n));
    for (Index j = 0; j < n; ++j) std::copy(A + j * lda, A + j * lda + n, S + j * n);
    int sdim = 0, info = 0;
    dgees_("V", "N", nullptr, &n, S, &n, &sdim, wr, wi, Q, &n, work, &lwork, nullptr, &info, 1, 1);
    if (info != 0) return false;
    for (Index j = 0; j < n; ++j)
        for (Index i = j + 2; i < n; ++i) S[i + j * n] = 0.0;
    return true;
}

bool complexSchur(int n, const cplx* A, int lda, cplx* T, cplx* Z, cplx* w, cplx* work) {
    toComplex(n, n, A, lda, T);
    int lwork = static_cast<int>(complexSchurWorkSize(n) - static_cast<std::size_t>(n));
    double* rwork = reinterpret_cast<double*>(work + lwork);
    int sdim = 0, info = 0;
    zgees_("V", "N", nullptr, &n, T, &n, &sdim, w, Z, &n, work, &lwork, rwork, nullptr, &info, 1,
           1);
    if (info != 0) return false;
    zeroBelowDiagonal(n, T);
    return true;
}

bool realSchurRotated(int n, const double* A, int lda, cplx* T, double* Q, cplx* cs, cplx* sn,
                      cplx* w, cplx* work, double* realForm) {
    int lwork = 0;
    realSchurWorkDoubles(n, &lwork);
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    double* S = reinterpret_cast<double*>(work);
    double* Qw = S + nn;
    double* wr = Qw + nn;
    double* wi = wr + n;
    double* dwork = wi + n;
    for (Index j = 0; j < n; ++j) std::copy(A + j * lda, A + j * lda + n, S + j * n);
    int sdim = 0, info = 0;
    dgees_("V", "N", nullptr, &n, S, &n, &sdim, wr, wi, Qw, &n, dwork, &lwork, nullptr, &info, 1,
           1);
    if (info != 0) return false;
    std::copy(Qw, Qw + nn, Q);
    if (realForm != nullptr) std::copy(S, S + nn, realForm);
    // S is quasi-triangular: 2 x 2 blocks on the diagonal for complex pairs
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < n; ++i) T[i + j * n] = i <= j + 1 ? cplx(S[i + j * n], 0.0) : kZero;
    // Each 2 x 2 block [a b; c d] (rows and columns k-1, k) is made triangular by the unitary
    // G = [conj(cs) sn; -conj(sn) cs] with (cs, sn) = (mu, c)/|(mu, c)|, mu = lambda - d for an
    // eigenvalue lambda of the block: T := G*T*G^H on rows and columns k-1, k.
    for (Index k = n - 1; k >= 1; --k) {
        cs[k] = cplx(kNoRotation, 0.0);
        sn[k] = kZero;
        const cplx c = T[k + (k - 1) * n];
        if (c == kZero) continue;
        const cplx a = T[(k - 1) + (k - 1) * n], b = T[(k - 1) + k * n], d = T[k + k * n];
        const cplx half = 0.5 * (a - d);
        const cplx lambda = 0.5 * (a + d) + std::sqrt(half * half + b * c);
        const cplx mu = lambda - d;
        const double r = std::hypot(std::abs(mu), std::abs(c));
        cs[k] = mu / r;
        sn[k] = c / r;
        for (Index j = k - 1; j < n; ++j) {  // rows k-1, k := G*rows
            const cplx x = T[(k - 1) + j * n], y = T[k + j * n];
            T[(k - 1) + j * n] = std::conj(cs[k]) * x + sn[k] * y;
            T[k + j * n] = -std::conj(sn[k]) * x + cs[k] * y;
        }
        rotateColumnsByAdjoint(k + 1, n, T, n, k, cs[k], sn[k]);
        T[k + (k - 1) * n] = kZero;
    }
    for (Index i = 0; i < n; ++i) w[i] = T[i + i * n];
    return true;
}

void rotateColumnsByAdjoint(int rows, int cols, cplx* M, Index ld, Index k, const cplx& cs,
                            const cplx& sn) {
    (void)cols;
    for (Index i = 0; i < rows; ++i) {
        const cplx x = M[i + (k - 1) * ld], y = M[i + k * ld];
        M[i + (k - 1) * ld] = cs * x + std::conj(sn) * y;
        M[i + k * ld] = -sn * x + std::conj(cs) * y;
    }
}

void rotateColumns(int rows, cplx* M, Index ld, Index k, const cplx& cs, const cplx& sn) {
    for (Index i = 0; i < rows; ++i) {
        const cplx x = M[i + (k - 1) * ld], y = M[i + k * ld];
        M[i + (k - 1) * ld] = std::conj(cs) * x - std::conj(sn) * y;
        M[i + k * ld] = sn * x + cs * y;
    }
}

bool complexSchur(int n, const double* A, int lda, cplx* T, cplx* Z, cplx* w, cplx* work) {
    // Q in the back half of Z's 2n^2 doubles; the rotations' scalars at the start of work,
    // which the real Schur reduction no longer needs once they are written
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    double* Q = reinterpret_cast<double*>(Z) + nn;
    cplx* cs = work;
    cplx* sn = work + n;
    if (!realSchurRotated(n, A, lda, T, Q, cs, sn, w, work)) return false;
    // Z := Q, then Z := Z*G^H for each rotation in the order of the reduction; Q is read
    // from the back half of Z's space while Z fills the front (entry t of Z covers doubles 2t
    // and 2t+1, Q(t) lies at nn + t >= 2t + 1 until it is read)
    for (std::size_t t = 0; t < nn; ++t) Z[t] = cplx(Q[t], 0.0);
    for (Index k = n - 1; k >= 1; --k)
        if (isRotation(cs[k])) rotateColumnsByAdjoint(n, n, Z, n, k, cs[k], sn[k]);
    return true;
}

void multiply(const char* opA, const char* opB, int rows, int cols, int k, const cplx* A,
              const cplx* B, cplx* C) {
    const int lda = std::max(1, opA[0] == 'N' ? rows : k);
    const int ldb = std::max(1, opB[0] == 'N' ? k : cols);
    const int ldc = std::max(1, rows);
    zgemm_(opA, opB, &rows, &cols, &k, &kOne, A, &lda, B, &ldb, &kZero, C, &ldc, 1, 1);
}

std::size_t qrWorkSize(int r, int c) {
    if (r < 1 || c < 1) return 0;
    int info = 0, lwork = -1;
    cplx dummy(0.0, 0.0), query(0.0, 0.0);
    zgeqrf_(&r, &c, &dummy, &r, &dummy, &query, &lwork, &info);
    // tau (c entries), then zgeqrf's own work
    return static_cast<std::size_t>(c) + queried(query.real(), static_cast<std::size_t>(c));
}

void triangularFactor(int r, int c, cplx* M, cplx* R, cplx* work) {
    int lwork = static_cast<int>(qrWorkSize(r, c) - static_cast<std::size_t>(c));
    int info = 0;
    zgeqrf_(&r, &c, M, &r, work, work + c, &lwork, &info);
    for (Index j = 0; j < c; ++j)
        for (Index i = 0; i < c; ++i) R[i + j * c] = i <= j ? M[i + j * r] : kZero;
}

std::size_t upperFactorWorkSize(int n) {
    if (n < 1) return 0;
    // real: [Re M; Im M] (2n x n doubles = n*n complex entries), tau and work (doubles,
    // counted as complex entries); complex: qrWorkSize(n, n)
    int info = 0, lwork = -1, rows = 2 * n;
    double dummy = 0.0, query = 0.0;
    dgeqrf_(&rows, &n, &dummy, &rows, &dummy, &query, &lwork, &info);
    const std::size_t real = static_cast<std::size_t>(n) * n + static_cast<std::size_t>(n) +
                             queried(query, static_cast<std::size_t>(n));
    return std::max(real, qrWorkSize(n, n));
}

void upperFactor(int n, cplx* M, cplx* U, int ldu, cplx* work) {
    int lwork = static_cast<int>(qrWorkSize(n, n) - static_cast<std::size_t>(n));
    int info = 0;
    zgeqrf_(&n, &n, M, &n, work, work + n, &lwork, &info);
    // U := R with row i scaled by the sign of the real r(i,i)
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < n; ++i) U[i + j * ldu] = kZero;
    for (Index i = 0; i < n; ++i) {
        const double sign = M[i + i * n].real() < 0.0 ? -1.0 : 1.0;
        U[i + i * ldu] = cplx(sign * M[i + i * n].real(), 0.0);
        for (Index j = i + 1; j < n; ++j) U[i + j * ldu] = sign * M[i + j * n];
    }
}

void upperFactor(int n, cplx* M, double* U, int ldu, cplx* work) {
    const int rows = 2 * n;
    double* S = reinterpret_cast<double*>(work);
    double* tau = S + static_cast<std::size_t>(rows) * n;
    double* qrWork = tau + n;
    // what is left of the workspace after S and tau, in doubles
    int lwork = static_cast<int>(2 * upperFactorWorkSize(n) - static_cast<std::size_t>(rows) * n -
                                 static_cast<std::size_t>(n));
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < n; ++i) {
            S[i + j * rows] = M[i + j * n].real();
            S[n + i + j * rows] = M[i + j * n].imag();
        }
    int info = 0;
    dgeqrf_(&rows, &n, S, &rows, tau, qrWork, &lwork, &info);
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < n; ++i) U[i + j * ldu] = 0.0;
    for (Index i = 0; i < n; ++i) {
        const double sign = S[i + i * rows] < 0.0 ? -1.0 : 1.0;
        for (Index j = i; j < n; ++j) U[i + j * ldu] = sign * S[i + j * rows];
    }
}

std::size_t realQrWorkSize(int r, int c) {
    if (r < 1 || c < 1) return 0;
    int info = 0, lwork = -1;
    double dummy = 0.0, query = 0.0;
    dgeqrf_(&r, &c, &dummy, &r, &dummy, &query, &lwork, &info);
    // tau (c doubles), then dgeqrf's own work, counted in complex entries
    return (static_cast<std::size_t>(c) + queried(query, static_cast<std::size_t>(c)) + 1) / 2;
}

void realTriangle(int r, int c, double* M, cplx* work) {
    double* tau = reinterpret_cast<double*>(work);
    int lwork = static_cast<int>(2 * realQrWorkSize(r, c) - static_cast<std::size_t>(c));
    int info = 0;
    dgeqrf_(&r, &c, M, &r, tau, tau + c, &lwork, &info);
    for (Index j = 0; j < c; ++j)
        for (Index i = j + 1; i < r; ++i) M[i + j * r] = 0.0;
}

void upperFactor(int n, double* M, double* U, int ldu, cplx* work) {
    realTriangle(n, n, M, work);
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < n; ++i) U[i + j * ldu] = 0.0;
    for (Index i = 0; i < n; ++i) {
        const double sign = M[i + i * n] < 0.0 ? -1.0 : 1.0;
        for (Index j = i; j < n; ++j) U[i + j * ldu] = sign * M[i + j * n];
    }
}

}  // namespace solvers_internal
}  // namespace numroots
