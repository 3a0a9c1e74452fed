// Zeros far beyond A, to the accuracy their data allow. Where |d| is small against c*b, the
// generalized problem carries the zeros near the roots of d + c*b/s + c*A*b/s^2 + ... in pencil
// entries of size |d|/|(d, c)| formed by cancellation, and the eigenvalue driver returns them
// with large relative errors, as infinite eigenvalues, or, where several lie close together,
// as values of the wrong sign. For |s| far beyond ||A|| the transfer function is a fast series,
// G(s) = d + sum_k c*A^k*b / s^(k+1); in u = ||A||/s its truncation is a small polynomial whose
// small roots are those far zeros, clusters included.
#pragma once

#include <array>

#include "numroots/reduction.hpp"

// The series of the window's transfer function, scaled: G(s)*sigma = sd + (1/s)*sum_k
// mu[k]*(alpha/s)^k with mu[k] = sigma*c*(A/alpha)^k*b, alpha = ||A||_inf, sigma the power of
// two that brings c*b to about 1. Valid only where every term is finite and sd and mu[0] are
// normal.
struct FarZeroSeries {
    static constexpr int kTerms = 16;
    std::array<cplx, kTerms> mu{};
    cplx sd{0.0, 0.0};
    double alpha = 0.0;
    int lead = 0;              // the first k with mu[k] nonzero
    bool beyondRange = false;  // sd underflowed: the far zeros lie beyond the largest double
    bool valid = false;
};

// A zero is far beyond A, and refined, when |z| >= kFarZeroRatio*||A||_inf of the window.
inline constexpr double kFarZeroRatio = 16.0;

// From the window before the zero problem is formed: its A, and its border, or where raw is
// not null the border given there (d, b(0..h-1), c(0..h-1) contiguous, b to be taken times
// 2^rawBExp): the border before the first phase scaled it, whose rounding by the scale factor
// would move a cluster of far zeros by far more than that rounding. scratch: 3h entries of the
// path's type.
FarZeroSeries farZeroSeries(const Window<double>& w, const double* raw, int rawBExp,
                            double* scratch);
FarZeroSeries farZeroSeries(const Window<cplx>& w, const cplx* raw, int rawBExp, cplx* scratch);

// Refines the zeros from position `first` on (the driver computed those) that lie far beyond
// A, or that the driver returned infinite or undefined. First from the series polynomial: its
// small roots, all found together, replace those zeros where they are as many
// (refineFarZerosFromSeries); otherwise each finite far zero is refined from the driver's value
// (refineFarZerosFromDriver). The other zeros are left as they are, bit for bit. On the real
// path (realPairs) real zeros stay real and complex ones come in exact conjugate pairs, the
// member with the positive imaginary part first. scratch: h complex entries.
void refineFarZeros(const FarZeroSeries& series, int first, int h, bool realPairs, double* zr,
                    double* zi, cplx* scratch);

// The two strategies on their own. From the series: true where it replaced the far zeros.
bool refineFarZerosFromSeries(const FarZeroSeries& series, int first, int h, bool realPairs,
                              double* zr, double* zi);
// From the driver's values, each deflated against those refined before it (done: h entries).
void refineFarZerosFromDriver(const FarZeroSeries& series, int first, int h, bool realPairs,
                              double* zr, double* zi, cplx* done);
