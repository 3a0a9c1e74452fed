// The Octave functions zlyapchol and zdlyapchol: the argument order, equation and triangle of
// the control package's lyapchol and dlyapchol, for real and complex data, through the
// full-matrix front ends. Checks, then the host's data as buffers, the solve by the extended
// front ends with trans = 'C' (their A*X + X*A^H + scale^2*B*B^H = 0 is lyapchol's), the
// results U and scale, and a warning when the condition estimate exceeds 1/eps.
#pragma once

#include <complex>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "mex.h"
#include "solvers/solvers.hpp"

namespace lyapchol_gateway {

enum class Time { continuous, discrete };

using numroots::cplx;

inline bool isFullDouble(const mxArray* a) { return mxIsDouble(a) && !mxIsSparse(a); }

inline bool allFinite(const mxArray* a) {
    const std::size_t count = mxGetNumberOfElements(a);
    const double* re = mxGetPr(a);
    const double* im = mxIsComplex(a) ? mxGetPi(a) : nullptr;
    for (std::size_t t = 0; t < count; ++t)
        if (!mxIsFinite(re[t]) || (im && !mxIsFinite(im[t]))) return false;
    return true;
}

// An r x c host array as one buffer of T (leading dimension r): the real parts as they are
// for double, interleaved with the imaginary parts (zero when there are none) for cplx.
template <class T>
std::vector<T> entries(const mxArray* a);

template <>
inline std::vector<double> entries<double>(const mxArray* a) {
    const double* re = mxGetPr(a);
    return std::vector<double>(re, re + mxGetNumberOfElements(a));
}

template <>
inline std::vector<cplx> entries<cplx>(const mxArray* a) {
    const std::size_t count = mxGetNumberOfElements(a);
    const double* re = mxGetPr(a);
    const double* im = mxIsComplex(a) ? mxGetPi(a) : nullptr;
    std::vector<cplx> h(count);
    for (std::size_t t = 0; t < count; ++t) h[t] = cplx(re[t], im ? im[t] : 0.0);
    return h;
}

// The extended front end with trans = 'C': A*X + X*A^H + scale^2*B*B^H = 0 (or its discrete
// form) on A and B as the host holds them, B n x m.
template <class T>
void solve(Time time, int n, int m, const T* A, const T* B, T* U, double* scale, double* cond,
           int* info) {
    const int ld = n > 0 ? n : 1;
    if (time == Time::continuous)
        numroots::lyapunovFactorContinuousGeneral('C', n, m, A, ld, B, ld, U, ld, scale, cond,
                                                  info);
    else
        numroots::lyapunovFactorDiscreteGeneral('C', n, m, A, ld, B, ld, U, ld, scale, cond, info);
}

// U (n x n) into a new host array, with the scale and the condition estimate; the work
// buffers are released before the caller raises any error.
template <class T>
int factor(Time time, const mxArray* a, const mxArray* b, mxArray** result, double* scale,
           double* cond) {
    const int n = static_cast<int>(mxGetM(a)), m = static_cast<int>(mxGetN(b));
    const std::vector<T> A = entries<T>(a), B = entries<T>(b);
    std::vector<T> U(static_cast<std::size_t>(n) * n);
    int info = 0;
    solve(time, n, m, A.data(), B.data(), U.data(), scale, cond, &info);  // cond may be null
    if (info != numroots::kSolved) return info;
    const bool complex = sizeof(T) == sizeof(cplx);
    *result = mxCreateDoubleMatrix(n, n, complex ? mxCOMPLEX : mxREAL);
    double* re = mxGetPr(*result);
    double* im = complex ? mxGetPi(*result) : nullptr;
    for (std::size_t t = 0; t < U.size(); ++t) {
        const cplx v(U[t]);
        re[t] = v.real();
        if (im) im[t] = v.imag();
    }
    return info;
}

// The message for a status of the front ends other than kSolved.
inline const char* statusMessage(Time time, int info) {
    switch (info) {
        case numroots::kBoundaryEigenvalue:
        case numroots::kUnstableEigenvalue:
            return time == Time::continuous
                       ? "A must be stable: every eigenvalue needs a negative real part (an "
                         "eigenvalue within rounding of the imaginary axis counts as on it)."
                       : "A must be stable: every eigenvalue needs a modulus below 1 (an "
                         "eigenvalue within rounding of the unit circle counts as on it).";
        case numroots::kSchurNotConverged: return "The Schur factorization of A did not converge.";
        case numroots::kOutOfMemory: return "Out of memory.";
        case numroots::kFactorOverflow:
            return "The factor U is not representable in double precision.";
        default: return "Internal error: invalid arguments to the solver.";
    }
}

// Whether the warning with this id is on (warning ("query", id) in the host).
inline bool warningEnabled(const char* id) {
    mxArray* args[2] = {mxCreateString("query"), mxCreateString(id)};
    mxArray* state = nullptr;
    bool on = true;
    if (mexCallMATLAB(1, &state, 2, args, "warning") == 0 && state != nullptr) {
        const mxArray* field = mxIsStruct(state) ? mxGetField(state, 0, "state") : nullptr;
        char text[8] = {0};
        if (field && mxIsChar(field) && mxGetString(field, text, sizeof text) == 0)
            on = std::string(text) != "off";
        mxDestroyArray(state);
    }
    mxDestroyArray(args[0]);
    mxDestroyArray(args[1]);
    return on;
}

constexpr const char* kIllConditioned = "numroots:illConditioned";

inline void run(Time time, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs == 3)
        mexErrMsgTxt(time == Time::continuous
                         ? "the generalized equation A*U'*U*E' + E*U'*U*A' + B*B' = 0 (argument E) "
                           "is not supported; for real data use lyapchol (A, B, E) of the "
                           "control package"
                         : "the generalized equation A*U'*U*A' - E*U'*U*E' + B*B' = 0 (argument "
                           "E) is not supported; for real data use dlyapchol (A, B, E) of the "
                           "control package");
    if (nrhs != 2) mexErrMsgTxt("Two inputs required: A and B.");
    if (nlhs > 3) mexErrMsgTxt("Too many outputs requested.");
    const mxArray* a = prhs[0];
    const mxArray* b = prhs[1];
    if (!isFullDouble(a)) mexErrMsgTxt("A must be a full numeric matrix of doubles.");
    if (!isFullDouble(b)) mexErrMsgTxt("B must be a full numeric matrix of doubles.");
    if (mxGetNumberOfDimensions(a) != 2 || mxGetM(a) != mxGetN(a))
        mexErrMsgTxt("A must be square.");
    if (mxGetNumberOfDimensions(b) != 2 || mxGetM(b) != mxGetM(a))
        mexErrMsgTxt("B must have as many rows as A.");
    if (!allFinite(a) || !allFinite(b)) mexErrMsgTxt("A and B must have finite entries.");
    const std::size_t n = mxGetM(a), m = mxGetN(b);
    if (n > 40000 || m > 40000 || n * m > 400000000) mexErrMsgTxt("A and B are too large.");

    mxArray* u = nullptr;
    double scale = 1.0, cond = 0.0;
    // the estimate costs about as much again as the factor: only for the third output or
    // the warning
    const bool estimate = nlhs > 2 || warningEnabled(kIllConditioned);
    double* condOut = estimate ? &cond : nullptr;
    const int info = mxIsComplex(a) || mxIsComplex(b)
                         ? factor<cplx>(time, a, b, &u, &scale, condOut)
                         : factor<double>(time, a, b, &u, &scale, condOut);
    if (info != numroots::kSolved) mexErrMsgTxt(statusMessage(time, info));
    if (scale < 1.0 && nlhs < 2) {
        mxDestroyArray(u);
        mexErrMsgTxt(time == Time::continuous
                         ? "The factor U overflows; [U, scale] = zlyapchol (A, B) returns "
                           "scale*U, the factor for scale^2*B*B'."
                         : "The factor U overflows; [U, scale] = zdlyapchol (A, B) returns "
                           "scale*U, the factor for scale^2*B*B'.");
    }
    // cond estimates ||L||*||L^-1|| of the Lyapunov operator: beyond 1/eps, U may have no
    // correct digit
    if (cond > 1.0 / std::numeric_limits<double>::epsilon())
        mexWarnMsgIdAndTxt(kIllConditioned,
                           "the equation is ill-conditioned (condition estimate %.2g, above "
                           "1/eps): U may have no correct digit.",
                           cond);
    plhs[0] = u;
    if (nlhs > 1) plhs[1] = mxCreateDoubleScalar(scale);
    if (nlhs > 2) plhs[2] = mxCreateDoubleScalar(cond);
}

}  // namespace lyapchol_gateway
