// Cholesky factors of Lyapunov solutions for a general A: complex Schur form, the recursive
// solver on the transformed equation, and the factor rotated back and re-triangularised.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>
#include <cstddef>
#include <exception>
#include <vector>

#include "lapack/lapack.hpp"
#include "solvers/general_common.hpp"
#include "solvers/internal.hpp"
#include "solvers/solvers.hpp"

namespace numroots {
namespace solvers_internal {
namespace {

enum class Time { continuous, discrete };

// Data whose largest entry lies within 2^+-kOrdinaryExponent of 1 is solved as it stands; the
// power-of-two scalings of A and B below start only outside that range, where products of
// norms inside the solvers could leave the double range.
constexpr int kOrdinaryExponent = 256;

// The condition estimate's workspace (conditionEstimate below): R and x, and in discrete time
// the recursive Sylvester solver's.
std::size_t conditionWorkSize(Time time, int n) {
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    return 2 * nn + (time == Time::discrete ? numroots::sylvesterRecursiveWorkSize(n, n) : 0);
}

// Where each piece of the workspace starts (complex entries): the recursive solver's
// workspace at `solver`, the condition estimate's at `estimate` (over the right-hand
// factor's pieces, free by then). The real path (real data, either time) keeps its real Schur
// form S and its factor U_s (n x n doubles each) in V's space (`s`, `us`), B*Q (m x n
// doubles) in Bc's second half, its real solver's doubles at `solver` and the real product
// U_s*Q^T (n x n doubles) in T's space once the condition estimate has read T.
struct LyapunovLayout {
    std::size_t t, z, v, a, s, us, w, exponents, rotations, bc, bz, solver, estimate, lapack, total;
    LyapunovLayout(Time time, int n, int m) {
        const std::size_t nn = static_cast<std::size_t>(n) * n;
        const std::size_t mn = static_cast<std::size_t>(m) * n;
        std::size_t kernelSize =
            time == Time::continuous
                ? numroots::lyapunovContinuousRecursiveWorkSize(n, std::min(m, n))
                : numroots::lyapunovDiscreteRecursiveWorkSize(n, std::min(m, n));
        // the real solver's doubles, as complex entries
        const std::size_t realSize =
            time == Time::continuous
                ? lyapunovContinuousRealWorkSize(n, std::min(m, n), kLyapunovRealCrossover)
                : lyapunovDiscreteRealWorkSize(n, std::min(m, n));
        kernelSize = std::max(kernelSize, realSize / 2 + 1);
        std::size_t lapackSize = std::max(schurWorkSize(n), upperFactorWorkSize(n));
        if (m > n) lapackSize = std::max({lapackSize, qrWorkSize(m, n), realQrWorkSize(m, n)});
        t = 0;
        z = t + nn;
        v = z + nn;
        a = v;  // the prepared A lives in V until the Schur form is found
        s = v;
        us = v + (nn + 1) / 2;
        w = v + nn;
        exponents = w + n;          // n ints in n entries
        rotations = exponents + n;  // the real Schur form's rotations: cs, sn (n each)
        bc = rotations + 2 * static_cast<std::size_t>(n);
        bz = bc + std::max(mn, nn);
        solver = bz + mn;
        // once the factor is found, the condition estimate's workspace from bc on
        estimate = bc;
        lapack = std::max(solver + kernelSize, estimate + conditionWorkSize(time, n));
        total = lapack + lapackSize;
    }
};

std::size_t lyapunovWorkSize(Time time, int n, int m) {
    if (n < 1 || m < 0 || !ordersFit(n, m)) return 0;
    return LyapunovLayout(time, n, m).total;
}

// ---------------------------------------------------------------------------------------
// Exact scalings: every factor is a power of two, applied with ldexp.

double scaled(double x, int e) { return std::ldexp(x, e); }
cplx scaled(const cplx& x, int e) { return cplx(std::ldexp(x.real(), e), std::ldexp(x.imag(), e)); }
double adjointEntry(double x) { return x; }
cplx adjointEntry(const cplx& x) { return std::conj(x); }

// The data of the equation as the solver takes it: A^H*X + X*A + B^H*B = 0 (or its discrete
// form) with op(A), op(B) of the caller's trans, balanced and scaled.
//   A_s = 2^-(2*alpha) * D^-1*op(A)*D,   B_s = 2^-beta * op(B)*D,   D = diag(2^k),
// so that the factor of the caller's equation is U = 2^(beta - alpha) * U_s * D^-1 (alpha = 0
// in discrete time, where A cannot be scaled).
struct Prepared {
    bool copied = false;  // A_s is the copy in the workspace (else the caller's A as it is)
    int alpha = 0, beta = 0;
};

template <class T>
Prepared prepare(Time time, bool adjoint, int n, int m, const T* A, int lda, const T* B, int ldb,
                 T* As, cplx* Bc, int* k) {
    Prepared p;
    // op(A) into As when it is not A itself
    const T* opA = A;
    Index ldOpA = lda;
    if (adjoint) {
        for (Index j = 0; j < n; ++j)
            for (Index i = 0; i < n; ++i) As[i + j * n] = adjointEntry(A[j + i * lda]);
        opA = As;
        ldOpA = n;
        p.copied = true;
    }
    const bool balance = balancingExponents(n, opA, ldOpA, k);
    // the largest entry of the balanced A: max of ilogb(a(i,j)) + k(j) - k(i)
    int topA = INT_MIN;
    if (balance) {
        for (Index j = 0; j < n; ++j)
            for (Index i = 0; i < n; ++i) {
                const double x = largestPart(opA[i + j * ldOpA]);
                if (x != 0.0) topA = std::max(topA, std::ilogb(x) + k[j] - k[i]);
            }
    } else {
        topA = largestExponent(n, n, opA, ldOpA, static_cast<const int*>(nullptr));
    }
    if (time == Time::continuous && topA != INT_MIN &&
        (topA > kOrdinaryExponent || topA < -kOrdinaryExponent))
        p.alpha = topA / 2;
    if (balance || p.alpha != 0) {
        for (Index j = 0; j < n; ++j)
            for (Index i = 0; i < n; ++i)
                As[i + j * n] = scaled(opA[i + j * ldOpA], k[j] - k[i] - 2 * p.alpha);
        p.copied = true;
    }
    // B_c = op(B), m x n, then its columns scaled by D and 2^-beta
    if (m > 0) {
        if (adjoint)
            for (Index j = 0; j < n; ++j)
                for (Index i = 0; i < m; ++i) Bc[i + j * m] = cplx(adjointEntry(B[j + i * ldb]));
        else
            toComplex(m, n, B, ldb, Bc);
        const int topB = largestExponent(m, n, Bc, m, k);
        if (topB != INT_MIN && (topB > kOrdinaryExponent || topB < -kOrdinaryExponent))
            p.beta = topB;
        if (balance || p.beta != 0)
            for (Index j = 0; j < n; ++j)
                for (Index i = 0; i < m; ++i) Bc[i + j * m] = scaled(Bc[i + j * m], k[j] - p.beta);
    }
    return p;
}

// ---------------------------------------------------------------------------------------
// cond = ||L||*||L^-1||_1 for L(X) = T^H*X + X*T or T^H*X*T - X on the Schur form T (order n,
// ld n), ||L|| taken as 2*||T||_F or ||T||_F^2 + 1. work holds conditionWorkSize(time, n)
// entries.
double conditionEstimate(Time time, int n, const cplx* T, cplx* work) {
    const Index nn = static_cast<Index>(n) * n;
    cplx* R = work;  // J*T^H*J, upper triangular (J the reversal)
    cplx* x = R + nn;
    cplx* sylvesterWork = x + nn;
    for (Index j = 0; j < n; ++j)
        for (Index i = 0; i < n; ++i)
            R[i + j * n] = i <= j ? std::conj(T[(n - 1 - j) + (n - 1 - i) * n]) : cplx(0.0, 0.0);
    // X := J*X*J: the entries in reverse order
    auto flip = [&](cplx* X) { std::reverse(X, X + nn); };
    const std::size_t sylvesterSize = numroots::sylvesterRecursiveWorkSize(n, n);
    int info = 0;
    auto solve = [&](cplx* X, bool adjoint) {
        if (time == Time::continuous) {
            // L: T^H*X + X*T = F;  L^H: T*X + X*T^H = F, i.e. R^H*(JXJ) + (JXJ)*R = JFJ
            if (!adjoint) {
                solveAdjointSylvester(n, n, T, n, T, n, X, n, kLyapunovCrossover);
            } else {
                flip(X);
                solveAdjointSylvester(n, n, R, n, R, n, X, n, kLyapunovCrossover);
                flip(X);
            }
        } else {
            // L: T^H*X*T - X = F, i.e. R*(JXJ)*R^H - JXJ = JFJ;  L^H: T*X*T^H - X = F
            if (!adjoint) {
                flip(X);
                numroots::solveTriangularSylvesterRecursive(n, n, -1, R, n, R, n, X, n,
                                                            sylvesterWork, sylvesterSize, &info);
                flip(X);
            } else {
                numroots::solveTriangularSylvesterRecursive(n, n, -1, T, n, T, n, X, n,
                                                            sylvesterWork, sylvesterSize, &info);
            }
        }
    };
    const double inverse = inverseNormEstimate(nn, x, solve);
    const double norm = upperFrobeniusNorm(n, T, n);
    return (time == Time::continuous ? 2.0 * norm : norm * norm + 1.0) * inverse;
}

// A bound on the exponent that column j of the factor reaches: |U_s(i,j)| <= ||M(:,j)|| <=
// sqrt(2n)*max of the parts of M(:,j), so ilogb of that maximum plus 1 + ceil(log2(sqrt(2n))),
// with the column's shift. INT_MIN for a zero column.
template <class T>
int columnExponent(int n, const T* M, Index j, int shift) {
    double big = 0.0;
    for (Index i = 0; i < n; ++i) big = std::max(big, largestPart(M[i + j * n]));
    if (big == 0.0) return INT_MIN;
    return std::ilogb(big) + 1 + static_cast<int>(std::ceil(0.5 * std::log2(2.0 * n))) + shift;
}

// The real Schur path of real data (Z = Q*G^H, Q real, G the rotations of realSchurRotated).
bool realSchur(int n, const double* A, int lda, cplx* T, double* Q, cplx* cs, cplx* sn, cplx* w,
               cplx* work, double* S) {
    return realSchurRotated(n, A, lda, T, Q, cs, sn, w, work, S);
}
bool realSchur(int, const cplx*, int, cplx*, double*, cplx*, cplx*, cplx*, cplx*, double*) {
    return false;
}

// The equation of real data in real arithmetic: B*Q, reduced to its QR triangle when m > n,
// and the real solver of its time on the real Schur form S for U_s (at `us`). Returns the
// solver's status (0, or 1 / 2, not reached after the front end's test).
int realSolve(Time time, const LyapunovLayout& at, int n, int m, const double* Q, cplx* work) {
    const Index nn = static_cast<Index>(n) * n, mn = static_cast<Index>(m) * n;
    const double* S = reinterpret_cast<const double*>(work + at.s);
    double* Us = reinterpret_cast<double*>(work + at.us);
    std::fill(Us, Us + nn, 0.0);
    const double one = 1.0, zero = 0.0;
    if (m > 0) {
        cplx* Bc = work + at.bc;
        double* Bre = reinterpret_cast<double*>(Bc);  // the real parts in place (forward is safe)
        for (Index t = 0; t < mn; ++t) Bre[t] = Bc[t].real();
        double* BQ = Bre + mn;  // Bc's space holds at least 2*m*n doubles
        // BQ = B_s*Q
        dgemm_("N", "N", &m, &n, &n, &one, Bre, &m, Q, &n, &zero, BQ, &m, 1, 1);
        // (B*Q)^T*(B*Q) = R^T*R: the solver then works on n rows instead of m
        if (m > n) realTriangle(m, n, BQ, work + at.lapack);
        const int rows = std::min(m, n);
        double* solverWork = reinterpret_cast<double*>(work + at.solver);
        return time == Time::continuous
                   ? lyapunovFactorContinuousReal(n, rows, S, n, BQ, m, Us, n, solverWork,
                                                  kLyapunovRealCrossover)
                   : lyapunovFactorDiscreteReal(n, rows, S, n, BQ, m, Us, n, solverWork);
    }
    return 0;
}

bool finite(double x) { return std::isfinite(x); }
bool finite(const cplx& x) { return std::isfinite(x.real()) && std::isfinite(x.imag()); }

// U := the upper triangular factor of M^H*M (n x n, ld n, destroyed) times 2^(beta - alpha)
// D^-1, with its scale: the last phase of both paths. Column j of U = 2^(beta-alpha) U_s D^-1
// reaches the exponent of column j of M with its shift; a power of two scale <= 1 keeps the
// largest below the overflow threshold. Returns kSolved or kFactorOverflow (U untouched).
template <class Mt, class Out>
int finishFactor(int n, Mt* M, const Prepared& p, const int* k, Out* U, int ldu, double* scale,
                 cplx* lapackWork) {
    int top = INT_MIN;
    for (Index j = 0; j < n; ++j) {
        for (Index i = 0; i < n; ++i)
            if (!finite(M[i + j * n])) return kFactorOverflow;
        top = std::max(top, columnExponent(n, M, j, p.beta - p.alpha - k[j]));
    }
    const int down = top > std::numeric_limits<double>::max_exponent - 1
                         ? top - (std::numeric_limits<double>::max_exponent - 1)
                         : 0;
    if (down > 0 && (scale == nullptr || down > 1074)) return kFactorOverflow;
    upperFactor(n, M, U, ldu, lapackWork);
    if (down > 0 || p.beta != 0 || p.alpha != 0 || p.copied)  // else U is U_s, bit for bit
        for (Index j = 0; j < n; ++j) {
            const int e = p.beta - p.alpha - k[j] - down;
            if (e != 0)
                for (Index i = 0; i <= j; ++i) U[i + j * ldu] = scaled(U[i + j * ldu], e);
        }
    if (scale) *scale = std::ldexp(1.0, -down);
    return kSolved;
}
// A real M gives a real U only; the complex overloads never take the real path.
int finishFactor(int, double*, const Prepared&, const int*, cplx*, int, double*, cplx*) {
    return kFactorOverflow;
}

// The argument positions (1-based) of the extended form; the short form has no trans, scale
// and cond, so its positions are these less one, and work and lwork at 9 and 10.
struct Positions {
    int n, m, A, lda, B, ldb, U, ldu, work, lwork;
};
constexpr Positions kExtended{2, 3, 4, 5, 6, 7, 8, 9, 12, 13};
constexpr Positions kShort{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

template <class In, class Out>
void lyapunovGeneral(Time time, const Positions& at_, char trans, int n, int m, const In* A,
                     int lda, const In* B, int ldb, Out* U, int ldu, double* scale, double* cond,
                     cplx* work, std::size_t lwork, int* info) {
    if (info == nullptr) return;
    const bool adjoint = trans == 'C' || trans == 'c';
    const int bRows = adjoint ? n : m;
    *info = firstInvalid({{1, trans != 'N' && trans != 'n' && !adjoint},
                          {at_.n, n < 0 || (n > 0 && !ordersFit(n, std::max(m, 0)))},
                          {at_.m, m < 0},
                          {at_.A, n > 0 && A == nullptr},
                          {at_.lda, lda < std::max(1, n)},
                          {at_.B, m > 0 && n > 0 && B == nullptr},
                          {at_.ldb, ldb < std::max(1, bRows)},
                          {at_.U, n > 0 && U == nullptr},
                          {at_.ldu, ldu < std::max(1, n)},
                          {at_.work, lwork > 0 && work == nullptr},
                          {at_.lwork, lwork < lyapunovWorkSize(time, n, m)}});
    if (*info != 0) return;
    *info = kSolved;
    if (scale) *scale = 1.0;
    if (cond) *cond = 0.0;
    if (n == 0) return;
    if (!allFinite(n, n, A, lda) ||
        (adjoint ? !allFinite(n, m, B, ldb) : !allFinite(m, n, B, ldb))) {
        *info = kNotFinite;
        return;
    }

    const LyapunovLayout at(time, n, m);
    cplx* T = work + at.t;
    cplx* Z = work + at.z;
    cplx* V = work + at.v;
    cplx* w = work + at.w;
    cplx* Bc = work + at.bc;
    cplx* Bz = work + at.bz;
    cplx* lapackWork = work + at.lapack;
    In* As = reinterpret_cast<In*>(work + at.a);
    int* k = reinterpret_cast<int*>(work + at.exponents);  // the balancing exponents
    const Prepared p = prepare(time, adjoint, n, m, A, lda, B, ldb, As, Bc, k);

    // A_s = Z*T*Z^H; for real data Z = Q*G^H with Q real (in Z's space) and G the product of
    // the rotations that make the real Schur form triangular, never formed
    constexpr bool real = std::is_same<In, double>::value;
    double* Q = reinterpret_cast<double*>(Z);
    cplx* cs = work + at.rotations;
    cplx* sn = cs + n;
    const In* Ause = p.copied ? As : A;
    const int ldAuse = p.copied ? n : lda;
    // real data is solved in real arithmetic on the real Schur form S
    double* S = real ? reinterpret_cast<double*>(work + at.s) : nullptr;
    const bool converged = real ? realSchur(n, Ause, ldAuse, T, Q, cs, sn, w, lapackWork, S)
                                : complexSchur(n, Ause, ldAuse, T, Z, w, lapackWork);
    if (!converged) {
        *info = kSchurNotConverged;
        return;
    }
    const Region region = time == Time::continuous ? Region::continuous : Region::discrete;
    if ((*info = stabilityStatus(region, n, T, n, false)) != kSolved) return;

    if (real) {
        // S^T*Y + Y*S + (B_s*Q)^T*(B_s*Q) = 0 (or S^T*Y*S - Y + ... = 0) for
        // Y = Q^T*X_s*Q = U_s^T*U_s
        if (const int solverInfo = realSolve(time, at, n, m, Q, work)) {  // not reached
            *info = solverInfo == 1 ? kBoundaryEigenvalue : kUnstableEigenvalue;
            return;
        }
        if (cond) *cond = conditionEstimate(time, n, T, work + at.estimate);
        // X_s = (U_s*Q^T)^T*(U_s*Q^T): the product in T's space, which the estimate has read
        double* M = reinterpret_cast<double*>(T);
        const double* Us = reinterpret_cast<const double*>(work + at.us);
        // M = Q^T, then M := U_s*M (U_s upper triangular)
        constexpr Index tile = 32;  // the transpose by tiles, which stay in cache
        for (Index jj = 0; jj < n; jj += tile)
            for (Index ii = 0; ii < n; ii += tile)
                for (Index j = jj; j < std::min<Index>(jj + tile, n); ++j)
                    for (Index i = ii; i < std::min<Index>(ii + tile, n); ++i)
                        M[i + j * n] = Q[j + i * n];
        const double one = 1.0;
        dtrmm_("L", "U", "N", "N", &n, &n, &one, Us, &n, M, &n, 1, 1, 1, 1);
        *info = finishFactor(n, M, p, k, U, ldu, scale, lapackWork);
        return;
    }

    // The transformed equation for Y = Z^H*X*Z = V^H*V, right-hand factor B_s*Z.
    std::fill(V, V + static_cast<std::size_t>(n) * n, cplx(0.0, 0.0));
    int kernelInfo = 0;
    if (m > 0) {
        multiply("N", "N", m, n, n, Bc, Z, Bz);
        int rows = m;
        cplx* factor = Bz;
        if (m > n) {
            // (B*Z)^H*(B*Z) = R^H*R: the solver then works on n rows instead of m
            triangularFactor(m, n, Bz, Bc, lapackWork);
            rows = n;
            factor = Bc;
        }
        if (time == Time::continuous)
            numroots::lyapunovFactorContinuousRecursive(
                n, rows, T, n, factor, rows, V, n, work + at.solver,
                numroots::lyapunovContinuousRecursiveWorkSize(n, rows), &kernelInfo);
        else
            numroots::lyapunovFactorDiscreteRecursive(
                n, rows, T, n, factor, rows, V, n, work + at.solver,
                numroots::lyapunovDiscreteRecursiveWorkSize(n, rows), &kernelInfo);
    }
    if (kernelInfo != 0) {  // the same test on the same diagonal: not reached
        *info = kernelInfo == 1 ? kBoundaryEigenvalue : kUnstableEigenvalue;
        return;
    }
    if (cond) *cond = conditionEstimate(time, n, T, work + at.estimate);

    // X_s = (V*Z^H)^H*(V*Z^H); V*Z^H = Q*U_s
    multiply("N", "C", n, n, n, V, Z, T);
    *info = finishFactor(n, T, p, k, U, ldu, scale, lapackWork);
}

template <class In, class Out>
void lyapunovGeneralAllocating(Time time, const Positions& at, char trans, int n, int m,
                               const In* A, int lda, const In* B, int ldb, Out* U, int ldu,
                               double* scale, double* cond, int* info) {
    if (info == nullptr) return;
    std::vector<cplx> work;
    try {
        work.resize(lyapunovWorkSize(time, n, m));
    } catch (const std::exception&) {
        *info = kOutOfMemory;
        return;
    }
    lyapunovGeneral(time, at, trans, n, m, A, lda, B, ldb, U, ldu, scale, cond, work.data(),
                    work.size(), info);
}

}  // namespace
}  // namespace solvers_internal

using solvers_internal::kExtended;
using solvers_internal::kShort;
using solvers_internal::Time;

std::size_t lyapunovFactorContinuousGeneralWorkSize(int n, int m) {
    return solvers_internal::lyapunovWorkSize(Time::continuous, n, m);
}
std::size_t lyapunovFactorDiscreteGeneralWorkSize(int n, int m) {
    return solvers_internal::lyapunovWorkSize(Time::discrete, n, m);
}

void lyapunovFactorContinuousGeneral(int n, int m, const cplx* A, int lda, const cplx* B, int ldb,
                                     cplx* U, int ldu, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::lyapunovGeneral(Time::continuous, kShort, 'N', n, m, A, lda, B, ldb, U, ldu,
                                      nullptr, nullptr, work, lwork, info);
}
void lyapunovFactorContinuousGeneral(int n, int m, const cplx* A, int lda, const cplx* B, int ldb,
                                     cplx* U, int ldu, int* info) {
    solvers_internal::lyapunovGeneralAllocating(Time::continuous, kShort, 'N', n, m, A, lda, B, ldb,
                                                U, ldu, nullptr, nullptr, info);
}
void lyapunovFactorContinuousGeneral(char trans, int n, int m, const cplx* A, int lda,
                                     const cplx* B, int ldb, cplx* U, int ldu, double* scale,
                                     double* cond, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::lyapunovGeneral(Time::continuous, kExtended, trans, n, m, A, lda, B, ldb, U,
                                      ldu, scale, cond, work, lwork, info);
}
void lyapunovFactorContinuousGeneral(char trans, int n, int m, const cplx* A, int lda,
                                     const cplx* B, int ldb, cplx* U, int ldu, double* scale,
                                     double* cond, int* info) {
    solvers_internal::lyapunovGeneralAllocating(Time::continuous, kExtended, trans, n, m, A, lda, B,
                                                ldb, U, ldu, scale, cond, info);
}

void lyapunovFactorContinuousGeneral(int n, int m, const double* A, int lda, const double* B,
                                     int ldb, double* U, int ldu, cplx* work, std::size_t lwork,
                                     int* info) {
    solvers_internal::lyapunovGeneral(Time::continuous, kShort, 'N', n, m, A, lda, B, ldb, U, ldu,
                                      nullptr, nullptr, work, lwork, info);
}
void lyapunovFactorContinuousGeneral(int n, int m, const double* A, int lda, const double* B,
                                     int ldb, double* U, int ldu, int* info) {
    solvers_internal::lyapunovGeneralAllocating(Time::continuous, kShort, 'N', n, m, A, lda, B, ldb,
                                                U, ldu, nullptr, nullptr, info);
}
void lyapunovFactorContinuousGeneral(char trans, int n, int m, const double* A, int lda,
                                     const double* B, int ldb, double* U, int ldu, double* scale,
                                     double* cond, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::lyapunovGeneral(Time::continuous, kExtended, trans, n, m, A, lda, B, ldb, U,
                                      ldu, scale, cond, work, lwork, info);
}
void lyapunovFactorContinuousGeneral(char trans, int n, int m, const double* A, int lda,
                                     const double* B, int ldb, double* U, int ldu, double* scale,
                                     double* cond, int* info) {
    solvers_internal::lyapunovGeneralAllocating(Time::continuous, kExtended, trans, n, m, A, lda, B,
                                                ldb, U, ldu, scale, cond, info);
}

void lyapunovFactorDiscreteGeneral(int n, int m, const cplx* A, int lda, const cplx* B, int ldb,
                                   cplx* U, int ldu, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::lyapunovGeneral(Time::discrete, kShort, 'N', n, m, A, lda, B, ldb, U, ldu,
                                      nullptr, nullptr, work, lwork, info);
}
void lyapunovFactorDiscreteGeneral(int n, int m, const cplx* A, int lda, const cplx* B, int ldb,
                                   cplx* U, int ldu, int* info) {
    solvers_internal::lyapunovGeneralAllocating(Time::discrete, kShort, 'N', n, m, A, lda, B, ldb,
                                                U, ldu, nullptr, nullptr, info);
}
void lyapunovFactorDiscreteGeneral(char trans, int n, int m, const cplx* A, int lda, const cplx* B,
                                   int ldb, cplx* U, int ldu, double* scale, double* cond,
                                   cplx* work, std::size_t lwork, int* info) {
    solvers_internal::lyapunovGeneral(Time::discrete, kExtended, trans, n, m, A, lda, B, ldb, U,
                                      ldu, scale, cond, work, lwork, info);
}
void lyapunovFactorDiscreteGeneral(char trans, int n, int m, const cplx* A, int lda, const cplx* B,
                                   int ldb, cplx* U, int ldu, double* scale, double* cond,
                                   int* info) {
    solvers_internal::lyapunovGeneralAllocating(Time::discrete, kExtended, trans, n, m, A, lda, B,
                                                ldb, U, ldu, scale, cond, info);
}

void lyapunovFactorDiscreteGeneral(int n, int m, const double* A, int lda, const double* B, int ldb,
                                   double* U, int ldu, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::lyapunovGeneral(Time::discrete, kShort, 'N', n, m, A, lda, B, ldb, U, ldu,
                                      nullptr, nullptr, work, lwork, info);
}
void lyapunovFactorDiscreteGeneral(int n, int m, const double* A, int lda, const double* B, int ldb,
                                   double* U, int ldu, int* info) {
    solvers_internal::lyapunovGeneralAllocating(Time::discrete, kShort, 'N', n, m, A, lda, B, ldb,
                                                U, ldu, nullptr, nullptr, info);
}
void lyapunovFactorDiscreteGeneral(char trans, int n, int m, const double* A, int lda,
                                   const double* B, int ldb, double* U, int ldu, double* scale,
                                   double* cond, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::lyapunovGeneral(Time::discrete, kExtended, trans, n, m, A, lda, B, ldb, U,
                                      ldu, scale, cond, work, lwork, info);
}
void lyapunovFactorDiscreteGeneral(char trans, int n, int m, const double* A, int lda,
                                   const double* B, int ldb, double* U, int ldu, double* scale,
                                   double* cond, int* info) {
    solvers_internal::lyapunovGeneralAllocating(Time::discrete, kExtended, trans, n, m, A, lda, B,
                                                ldb, U, ldu, scale, cond, info);
}

}  // namespace numroots
