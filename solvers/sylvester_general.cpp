// The Sylvester-type equation A*X*B^H + s*X = C for general A and B: both reduced to complex
// Schur form, the triangular equation solved by the recursive solver, the solution rotated back.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <vector>

#include "solvers/general_common.hpp"
#include "solvers/internal.hpp"
#include "solvers/solvers.hpp"

namespace numroots {
namespace solvers_internal {
namespace {

// Where each piece of the workspace starts (complex entries).
struct SylvesterLayout : SchurPairLayout {
    SylvesterLayout(int m, int n)
        : SchurPairLayout(m, n, numroots::sylvesterRecursiveWorkSize(m, n)) {}
};

std::size_t sylvesterWork(int m, int n) {
    if (m < 1 || n < 1 || !ordersFit(m, n)) return 0;
    return SylvesterLayout(m, n).total;
}

// True when some pivot S(i,i)*conj(T(j,j)) + s of the Schur forms S (m x m) and T (n x n),
// both ld their order, is zero to working precision: |pivot| <= 16*u*(||S||_F*||T||_F + |s|).
bool nearlySingular(int m, int n, int s, const cplx* S, const cplx* T) {
    const double u = std::ldexp(1.0, -53);
    const double normS = upperFrobeniusNorm(m, S, m), normT = upperFrobeniusNorm(n, T, n);
    const double level = kBoundaryMargin * u * (normS * normT + std::abs(double(s)));
    for (Index j = 0; j < n; ++j) {
        const cplx b = std::conj(T[j + j * n]);
        for (Index i = 0; i < m; ++i)
            if (std::abs(S[i + i * m] * b + double(s)) <= level) return true;
    }
    return false;
}

// cond = ||L||*||L^-1||_1 for L(Y) = S*Y*T^H + s*Y on the Schur forms (||L|| taken as
// ||S||_F*||T||_F + |s|), ||L^-1||_1 estimated with solves of L and of L^H(Y) = S^H*Y*T + s*Y,
// the latter as R_S*(JYJ)*R_T^H + s*(JYJ) = JFJ with R = J*M^H*J (J the reversal). RS (m x m),
// RT (n x n) and x (m x n) are scratch; work holds sylvesterRecursiveWorkSize(m, n) entries.
double sylvesterCondition(int m, int n, int s, const cplx* S, const cplx* T, cplx* RS, cplx* RT,
                          cplx* x, cplx* work) {
    auto flipped = [](int k, const cplx* M, cplx* R) {
        for (Index j = 0; j < k; ++j)
            for (Index i = 0; i < k; ++i)
                R[i + j * k] =
                    i <= j ? std::conj(M[(k - 1 - j) + (k - 1 - i) * k]) : cplx(0.0, 0.0);
    };
    flipped(m, S, RS);
    flipped(n, T, RT);
    const Index count = static_cast<Index>(m) * n;
    const std::size_t size = numroots::sylvesterRecursiveWorkSize(m, n);
    auto solve = [&](cplx* v, bool adjoint) {
        int status = 0;
        // J_m*V*J_n: the entries in reverse order
        if (adjoint) std::reverse(v, v + count);
        numroots::solveTriangularSylvesterRecursive(m, n, s, adjoint ? RS : S, m, adjoint ? RT : T,
                                                    n, v, m, work, size, &status);
        if (adjoint) std::reverse(v, v + count);
        if (status != 0)
            std::fill(v, v + count, cplx(std::numeric_limits<double>::infinity(), 0.0));
    };
    const double norm = upperFrobeniusNorm(m, S, m) * upperFrobeniusNorm(n, T, n) +
                        std::abs(static_cast<double>(s));
    return norm * inverseNormEstimate(count, x, solve);
}

template <class T>
void sylvesterGeneral(int m, int n, int s, const T* A, int lda, const T* B, int ldb, T* C, int ldc,
                      double* cond, bool extended, cplx* work, std::size_t lwork, int* info) {
    if (info == nullptr) return;
    *info = m > 0 && n > 0 && !ordersFit(m, n)
                ? -1
                : sylvesterArgumentStatus(m, n, A, lda, B, ldb, C, ldc, work, lwork,
                                          sylvesterWork(m, n));
    // the extended form numbers cond 10, work 11 and lwork 12
    if (extended && *info <= -10) *info -= 1;
    if (*info != 0) return;
    *info = kSolved;
    if (cond != nullptr) *cond = 0.0;
    if (m == 0 || n == 0) return;
    if (!allFinite(m, m, A, lda) || !allFinite(n, n, B, ldb) || !allFinite(m, n, C, ldc)) {
        *info = kNotFinite;
        return;
    }

    const SylvesterLayout at(m, n);
    cplx* S = work + at.s;
    cplx* Q = work + at.q;
    cplx* Tb = work + at.t;
    cplx* Z = work + at.z;
    cplx* X = work + at.x;
    cplx* Y = work + at.y;
    cplx* solverWork = work + at.solver;

    // A = Q*S*Q^H, B = Z*T*Z^H
    if (!complexSchur(m, A, lda, S, Q, work + at.wa, solverWork) ||
        !complexSchur(n, B, ldb, Tb, Z, work + at.wb, solverWork)) {
        *info = kSchurNotConverged;
        return;
    }

    // every pivot S(i,i)*conj(T(j,j)) + s away from zero by more than rounding
    if (nearlySingular(m, n, s, S, Tb)) {
        *info = kSingularOperator;
        return;
    }

    // S*Y*T^H + s*Y = Q^H*C*Z
    toComplex(m, n, C, ldc, X);
    multiply("C", "N", m, n, m, Q, X, Y);
    multiply("N", "N", m, n, n, Y, Z, X);
    int solverInfo = 0;
    numroots::solveTriangularSylvesterRecursive(m, n, s, S, m, Tb, n, X, m, solverWork,
                                                numroots::sylvesterRecursiveWorkSize(m, n),
                                                &solverInfo);
    if (solverInfo != 0) {
        *info = kSingularOperator;
        return;
    }

    // X := Q*Y*Z^H
    multiply("N", "N", m, n, m, Q, X, Y);
    multiply("N", "C", m, n, n, Y, Z, X);
    fromComplex(m, n, X, C, ldc);
    // Q, Z and X are free again
    if (cond != nullptr) *cond = sylvesterCondition(m, n, s, S, Tb, Q, Z, X, solverWork);
}

template <class T>
void sylvesterGeneralAllocating(int m, int n, int s, const T* A, int lda, const T* B, int ldb, T* C,
                                int ldc, double* cond, int* info) {
    if (info == nullptr) return;
    std::vector<cplx> work;
    try {
        work.resize(sylvesterWork(m, n));
    } catch (const std::exception&) {
        *info = kOutOfMemory;
        return;
    }
    sylvesterGeneral(m, n, s, A, lda, B, ldb, C, ldc, cond, false, work.data(), work.size(), info);
}

}  // namespace
}  // namespace solvers_internal

std::size_t sylvesterGeneralWorkSize(int m, int n) { return solvers_internal::sylvesterWork(m, n); }

void solveSylvesterGeneral(int m, int n, int s, const cplx* A, int lda, const cplx* B, int ldb,
                           cplx* C, int ldc, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::sylvesterGeneral(m, n, s, A, lda, B, ldb, C, ldc, nullptr, false, work, lwork,
                                       info);
}
void solveSylvesterGeneral(int m, int n, int s, const double* A, int lda, const double* B, int ldb,
                           double* C, int ldc, cplx* work, std::size_t lwork, int* info) {
    solvers_internal::sylvesterGeneral(m, n, s, A, lda, B, ldb, C, ldc, nullptr, false, work, lwork,
                                       info);
}
void solveSylvesterGeneral(int m, int n, int s, const cplx* A, int lda, const cplx* B, int ldb,
                           cplx* C, int ldc, int* info) {
    solvers_internal::sylvesterGeneralAllocating(m, n, s, A, lda, B, ldb, C, ldc, nullptr, info);
}
void solveSylvesterGeneral(int m, int n, int s, const double* A, int lda, const double* B, int ldb,
                           double* C, int ldc, int* info) {
    solvers_internal::sylvesterGeneralAllocating(m, n, s, A, lda, B, ldb, C, ldc, nullptr, info);
}
void solveSylvesterGeneral(int m, int n, int s, const cplx* A, int lda, const cplx* B, int ldb,
                           cplx* C, int ldc, double* cond, cplx* work, std::size_t lwork,
                           int* info) {
    solvers_internal::sylvesterGeneral(m, n, s, A, lda, B, ldb, C, ldc, cond, true, work, lwork,
                                       info);
}
void solveSylvesterGeneral(int m, int n, int s, const double* A, int lda, const double* B, int ldb,
                           double* C, int ldc, double* cond, cplx* work, std::size_t lwork,
                           int* info) {
    solvers_internal::sylvesterGeneral(m, n, s, A, lda, B, ldb, C, ldc, cond, true, work, lwork,
                                       info);
}
void solveSylvesterGeneral(int m, int n, int s, const cplx* A, int lda, const cplx* B, int ldb,
                           cplx* C, int ldc, double* cond, int* info) {
    solvers_internal::sylvesterGeneralAllocating(m, n, s, A, lda, B, ldb, C, ldc, cond, info);
}
void solveSylvesterGeneral(int m, int n, int s, const double* A, int lda, const double* B, int ldb,
                           double* C, int ldc, double* cond, int* info) {
    solvers_internal::sylvesterGeneralAllocating(m, n, s, A, lda, B, ldb, C, ldc, cond, info);
}

}  // namespace numroots
