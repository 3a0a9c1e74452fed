// The two ways through the first phase of numroots: scaling the border of a system whose
// feedthrough is significant, and relative-degree deflation while it is negligible. Each
// works in place on the window and returns what it found; deflate.cpp measures the system,
// chooses between them and finishes the gain.
#pragma once

#include "numroots/reduction.hpp"
#include "numroots/wide.hpp"

// The exact power-of-two similarity M := D^-1*M*D, D = diag(2^e0, ..., 2^en), that balances
// the rows and columns of the bordered matrix m ((n+1) x (n+1), leading dimension n+1), e0 = 0.
// Applied only where the exponents spread widely and every entry stays normal; returns whether
// it was, with the exponents in e (n+1 entries; all 0 when not). scratch: 4(n+1) doubles.
template <class T>
bool balanceSystem(T* m, int n, int* e, double* scratch);

// The norms the first phase measures: normA = max|A| + 1, normB = max|b|, normC = max|c|.
struct FirstNorms {
    double normA = 0.0, normB = 0.0, normC = 0.0;
};

// After the border of the window was scaled by s (d by s^2, b and c by s): the gain 1/s^2 and
// max|c| of the scaled border.
struct BorderScaling {
    WideGain gain;
    double normC = 0.0;
};

// (d; b) := s*(d; b), (d, c) := s*(d, c) with s = normA/sqrt(normB*normC + |d|), or, where that
// s, its square or the scaled border would leave the normal range, the power of two nearest
// to it that keeps the border in range. A is left alone.
template <class T>
BorderScaling scaleBorder(const Window<T>& w, const FirstNorms& norms, double absD);

// After the deflation: the window left, the product of the pivots (the leading coefficient of
// P(s) divided by the final feedthrough), max|c| as the tolerance test used it, the exponent by
// which the window's zeros exceed the given system's, and whether the transfer function was
// found to be zero (a pivot zero or at the rounding level of the steps that formed it).
template <class T>
struct Deflation {
    Window<T> window;
    WideGain gain;
    double normC = 0.0;
    int zeroExp = 0;
    bool zeroTransfer = false;
};

// Relative-degree deflation of the window: d := 0, then one state removed at a time while d
// is zero or |d| < tol*normC. maxA = max|A| of the window. work: at least h entries, also
// the norm routine's workspace.
template <class T>
Deflation<T> deflateStates(const Window<T>& w, const FirstNorms& norms, double maxA, double tol,
                           T* work);
