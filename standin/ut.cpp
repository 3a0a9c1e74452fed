// The stand-in host's utility library.
#include <cmath>
#include <limits>

#include "host/mex.hpp"

extern "C" {

double utPythag(double a, double b) { return std::hypot(a, b); }

bool utIsInf(double x) { return std::isinf(x); }

int utImax(int a, int b) { return a > b ? a : b; }

// (ar + i*ai) / (br + i*bi) by Smith's method with scaling. A zero divisor gives the IEEE
// quotients of each part: (ar/0, ai/0), so Inf for a nonzero part and NaN for 0/0.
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
