// The host's utility operations (complex magnitude and division, infinity test, integer
// maximum): the stand-in host's libut and the Octave plug-ins both build this file.
#include <cmath>

#include "host/utility.hpp"

extern "C" {

// sqrt(a^2 + b^2) without overflow or underflow in the squares.
double utPythag(double a, double b) { return std::hypot(a, b); }

// True for +Inf and -Inf.
bool utIsInf(double x) { return std::isinf(x); }

int utImax(int a, int b) { return a > b ? a : b; }

// (re + i*im) := (ar + i*ai) / (br + i*bi) by Smith's method with scaling. A zero divisor gives
// the IEEE quotients of each part: (ar/0, ai/0), so Inf for a nonzero part and NaN for 0/0.
void utComplexScalarRdivide(double* re, double* im, double ar, double ai, double br, double bi) {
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
