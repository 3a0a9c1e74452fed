// The host operations GNU Octave's MEX interface lacks: mxFreeImagIfZero and the utility
// operations. Built into the Octave plug-ins only; the stand-in host has its own.
//
// Also the column count, for every plug-in object linked with -Wl,--wrap=mxGetN: Octave 7
// keeps a dimensions block for an argument whose column count is asked before its data, and
// loses that block when the data of a complex argument is first read in separate parts.
#include <cmath>
#include <cstddef>

#include "host/mex.hpp"

extern "C" {

std::size_t __real_mxGetN(const mxArray* a);

// Columns of a (the product of all dimensions after the first), as numel / rows, which Octave
// answers without allocating. For an array without rows Octave counts, after the imaginary
// part of a complex one has been read.
std::size_t __wrap_mxGetN(const mxArray* a) {
    const std::size_t m = mxGetM(a);
    if (m > 0) return mxGetNumberOfElements(a) / m;
    if (mxIsComplex(a) && !mxIsSparse(a)) (void)mxGetPi(a);
    return __real_mxGetN(a);
}

// Drops the imaginary part of a when every imaginary entry is zero (+0.0 or -0.0; a NaN is
// nonzero): a is real to Octave once its imaginary block is detached, and the block, which
// detaching alone would strand, goes back with mxFree.
void mxFreeImagIfZero(mxArray* a) {
    double* pi = mxGetPi(a);
    if (pi == nullptr) return;
    const std::size_t count = mxGetNumberOfElements(a);
    for (std::size_t t = 0; t < count; ++t)
        if (pi[t] != 0.0) return;
    mxSetPi(a, nullptr);
    mxFree(pi);
}

// sqrt(a^2 + b^2) without overflow or underflow in the squares.
double utPythag(double a, double b) { return std::hypot(a, b); }

// True for +Inf and -Inf.
bool utIsInf(double x) { return std::isinf(x); }

int utImax(int a, int b) { return a > b ? a : b; }

// (re + i*im) := (ar + i*ai) / (br + i*bi) by Smith's method with scaling. A zero divisor gives
// the IEEE quotients of each part: (ar/0, ai/0), so Inf for a nonzero part and NaN for 0/0.
void utComplexScalarRdivide(double* re, double* im, double ar, double ai, double br,
                            double bi) {
    if (bi == 0.0) {
        *re = ar / br;
        *im = ai / br;
        return;
    }
    if (br == 0.0) {
        *re = ai / bi;
        *im = -ar / bi;
        return;
    }
    if (std::fabs(br) >= std::fabs(bi)) {
        const double r = bi / br;
        const double den = br + bi * r;
        *re = (ar + ai * r) / den;
        *im = (ai - ar * r) / den;
    } else {
        const double r = br / bi;
        const double den = bi + br * r;
        *re = (ar * r + ai) / den;
        *im = (ai * r - ar) / den;
    }
}

}  // extern "C"
