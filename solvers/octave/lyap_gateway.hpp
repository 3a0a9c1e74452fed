// The Octave functions zlyap and zdlyap: the solution X of the Lyapunov and Sylvester equations
// of the control package's lyap and dlyap, with their argument orders, for real and complex
// data, through the full-matrix front ends. Checks, then the host's data as buffers, the
// solve, the result.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "mex.h"
#include "solvers/octave/lyapchol_gateway.hpp"
#include "solvers/solvers.hpp"

namespace lyap_gateway {

enum class Time { continuous, discrete };

using lyapchol_gateway::allFinite;
using lyapchol_gateway::entries;
using lyapchol_gateway::isFullDouble;
using numroots::cplx;

inline double conjugate(double x) { return x; }
inline cplx conjugate(const cplx& x) { return std::conj(x); }

// lyap (A, Q): A*X + X*A' + Q = 0;  dlyap (A, Q): A*X*A' - X + Q = 0. X holds Q on entry.
template <class T>
int lyapunov(Time time, int n, const T* A, T* X) {
    const int ld = n > 0 ? n : 1;
    double scale = 1.0;
    int info = 0;
    if (time == Time::continuous)
        numroots::lyapunovSolutionContinuousGeneral('C', n, A, ld, X, ld, &scale, &info);
    else
        numroots::lyapunovSolutionDiscreteGeneral('C', n, A, ld, X, ld, &scale, &info);
    return info == numroots::kSolved && scale < 1.0 ? numroots::kFactorOverflow : info;
}

// lyap (A, B, C): A*X + X*B + C = 0;  dlyap (A, B, C): A*X*B - X + C = 0. X holds -C on entry.
template <class T>
int sylvester(Time time, int m, int n, const T* A, const T* B, T* X) {
    const int lda = m > 0 ? m : 1, ldb = n > 0 ? n : 1;
    int info = 0;
    if (time == Time::continuous) {
        double scale = 1.0;
        numroots::solveStandardSylvesterGeneral('N', 'N', 1, m, n, A, lda, B, ldb, X, lda, &scale,
                                                &info);
        return info == numroots::kSolved && scale < 1.0 ? numroots::kFactorOverflow : info;
    }
    // A*X*(B^H)^H + (-1)*X = -C
    std::vector<T> BH(static_cast<std::size_t>(n) * n);
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
            BH[j + i * n] = conjugate(B[i + j * n]);
    numroots::solveSylvesterGeneral(m, n, -1, A, lda, BH.data(), ldb, X, lda, &info);
    return info;
}

// X (m x n) into a new host array; the work buffers are released before the caller raises
// any error. b is null for the Lyapunov form.
template <class T>
int solution(Time time, const mxArray* a, const mxArray* b, const mxArray* c, mxArray** result) {
    const int m = static_cast<int>(mxGetM(a));
    const int n = b ? static_cast<int>(mxGetM(b)) : m;
    const std::vector<T> A = entries<T>(a);
    std::vector<T> X = entries<T>(c);
    int info = 0;
    if (b == nullptr) {
        info = lyapunov(time, m, A.data(), X.data());
    } else {
        const std::vector<T> B = entries<T>(b);
        for (T& x : X) x = -x;
        info = sylvester(time, m, n, A.data(), B.data(), X.data());
    }
    if (info != numroots::kSolved) return info;
    const bool complex = sizeof(T) == sizeof(cplx);
    *result = mxCreateDoubleMatrix(m, n, complex ? mxCOMPLEX : mxREAL);
    double* re = mxGetPr(*result);
    double* im = complex ? mxGetPi(*result) : nullptr;
    for (std::size_t t = 0; t < X.size(); ++t) {
        const cplx v(X[t]);
        re[t] = v.real();
        if (im) im[t] = v.imag();
    }
    return info;
}

inline const char* statusMessage(Time time, bool lyapunovForm, int info) {
    switch (info) {
        case numroots::kSingularOperator:
            if (lyapunovForm)
                return time == Time::continuous
                           ? "The equation has no unique solution: A and -A' have an eigenvalue "
                             "in common (to working precision)."
                           : "The equation has no unique solution: eigenvalues p, q of A with "
                             "p*conj(q) = 1 (to working precision).";
            return time == Time::continuous
                       ? "The equation has no unique solution: A and -B have an eigenvalue in "
                         "common (to working precision)."
                       : "The equation has no unique solution: eigenvalues p of A and q of B "
                         "with p*q = 1 (to working precision).";
        case numroots::kSchurNotConverged: return "The Schur factorization did not converge.";
        case numroots::kOutOfMemory: return "Out of memory.";
        case numroots::kFactorOverflow:
            return "The solution X is not representable in double precision.";
        default: return "Internal error: invalid arguments to the solver.";
    }
}

inline bool square(const mxArray* a) {
    return mxGetNumberOfDimensions(a) == 2 && mxGetM(a) == mxGetN(a);
}

inline void run(Time time, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs == 4)
        mexErrMsgTxt(time == Time::continuous
                         ? "the generalized equation (argument E) is not supported; for real data "
                           "use lyap (A, B, [], E) of the control package"
                         : "the generalized equation (argument E) is not supported; for real data "
                           "use dlyap (A, B, [], E) of the control package");
    if (nrhs != 2 && nrhs != 3) mexErrMsgTxt("Two or three inputs required: A, Q or A, B, C.");
    if (nlhs > 1) mexErrMsgTxt("Too many outputs requested.");
    for (int k = 0; k < nrhs; ++k)
        if (!isFullDouble(prhs[k]))
            mexErrMsgTxt(k == 0      ? "A must be a full numeric matrix of doubles."
                         : nrhs == 2 ? "Q must be a full numeric matrix of doubles."
                         : k == 1    ? "B must be a full numeric matrix of doubles."
                                     : "C must be a full numeric matrix of doubles.");
    const mxArray* a = prhs[0];
    const mxArray* b = nrhs == 3 ? prhs[1] : nullptr;
    const mxArray* c = prhs[nrhs - 1];
    if (!square(a)) mexErrMsgTxt("A must be square.");
    if (b == nullptr) {
        if (!square(c) || mxGetM(c) != mxGetM(a))
            mexErrMsgTxt("Q must be square, of the size of A.");
    } else {
        if (!square(b)) mexErrMsgTxt("B must be square.");
        if (mxGetNumberOfDimensions(c) != 2 || mxGetM(c) != mxGetM(a) || mxGetN(c) != mxGetM(b))
            mexErrMsgTxt("C must have the rows of A and the columns of B.");
    }
    for (int k = 0; k < nrhs; ++k)
        if (!allFinite(prhs[k])) mexErrMsgTxt("The arguments must have finite entries.");
    const std::size_t m = mxGetM(a), n = b ? mxGetM(b) : m;
    if (m > 40000 || n > 40000 || m * n > 400000000) mexErrMsgTxt("The arguments are too large.");

    bool complex = false;
    for (int k = 0; k < nrhs; ++k) complex = complex || mxIsComplex(prhs[k]);
    mxArray* x = nullptr;
    const int info =
        complex ? solution<cplx>(time, a, b, c, &x) : solution<double>(time, a, b, c, &x);
    if (info != numroots::kSolved) mexErrMsgTxt(statusMessage(time, b == nullptr, info));
    plhs[0] = x;
}

}  // namespace lyap_gateway
