// Relative-degree deflation: while the feedthrough is negligible, one Householder step turns b
// into pivot*e1, and the system with one state fewer, whose polynomial is P(s)/pivot, is the
// window one place further down the diagonal.
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "lapack/lapack.hpp"
#include "numroots/blocks.hpp"
#include "numroots/phase_one.hpp"
#include "support/complex_ops.hpp"

using numroots::detail::isZeroBlock;

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// A pivot no larger than kPivotRounding units of rounding is indistinguishable from zero. One
// unit is eps*sqrt(h)*||A||_F for every reflector step so far: A := H^H*A*H leaves errors of
// that order in A, and so in every later b (b and A as given count as exact). On structurally
// zero systems (uncontrollable and unobservable parts mixed by random orthogonal and unitary
// similarities, up to 10 states) the leftover b reached 76 units; where the mixing similarity
// is a far from orthogonal integer shear (A strongly non-normal), the reflectors' errors are
// magnified and it reached 2176 units. The pivots of weakly but truly controllable systems
// (coupling 1e-10) started at 1.6e4 units. The threshold lies between, with margins of 1.9
// and 4, and, being relative to ||A||, does not change when A, b or c are scaled.
constexpr double kPivotRounding = 4096.0;

// A feedthrough formed by the steps is rounding noise when it is no larger than the rounding
// level of the current c, relC*||(d, c)||: each reflector step rotates c with an error of
// kFeedRounding*eps*sqrt(h) of its norm, and the errors the steps before left in A (and so in
// b) turn the reflector of b, and with it c, by errorOfA/|pivot|. Such a d stands for a
// Markov parameter the data make zero (a chain of structural zeros behind a change of
// coordinates): it is deflated like a zero one, whatever tol is. The rule looks at the final
// feedthrough only; a true one, even 1e-10 of ||c|| (a sampling interval of 1e-5), lies far
// above it.
constexpr double kFeedRounding = 32.0;

// The reflector steps multiply and sum entries of A and b, and of c; where the largest of them
// lies beyond 2^kDeflateExp, or a nonzero one below 2^-kDeflateExp, they are first scaled by
// powers of two, which is exact: A by 2^eA, b by 2^eb and c by 2^ec, each to a largest entry
// of about 1. With d = 0 this multiplies the leading coefficient of P(s) by
// 2^(eb + ec + eA*(r - 1)) after r steps and the zeros by 2^eA; the tolerance test (|d|
// against tol*normC) and the rounding-level rule (pivots against ||A||) do not change.
constexpr int kDeflateExp = 1000;

struct DeflationScale {
    int eA = 0, eb = 0, ec = 0;
};

// -e for a block whose largest entry is about 2^e, e beyond the deflation's range; else 0.
int deflationExponent(int e) { return e > kDeflateExp || e < -kDeflateExp ? -e : 0; }

// The norm is out of the deflation's range, or not finite (a complex magnitude beyond the
// largest double).
bool outOfDeflationRange(double x) {
    return x != 0.0 && !(x >= std::ldexp(1.0, -kDeflateExp) && x <= std::ldexp(1.0, kDeflateExp));
}

// Scales A, b and c of the window into the deflation's range where one of them lies beyond
// it; *normC is then measured afresh.
template <class T>
DeflationScale scaleForDeflation(const Window<T>& w, const FirstNorms& norms, double maxA,
                                 double* normC, double* rwork) {
    DeflationScale ds;
    const int h = w.h, ld = w.ld;
    if (!outOfDeflationRange(maxA) && !outOfDeflationRange(norms.normB) &&
        !outOfDeflationRange(norms.normC))
        return ds;
    ds.eA = deflationExponent(blockExponent(maxA, h, h, w.A(), ld));
    ds.eb = deflationExponent(blockExponent(norms.normB, h, 1, w.b(), ld));
    ds.ec = deflationExponent(blockExponent(norms.normC, 1, h, w.c(), ld));
    scaleBlockByPow2(h, h, w.A(), ld, ds.eA);
    scaleVectorByPow2(h, w.b(), 1, ds.eb);
    if (ds.ec != 0) {
        scaleVectorByPow2(h, w.c(), ld, ds.ec);
        *normC = la::lange("M", 1, h, w.c(), ld, rwork);
    }
    return ds;
}

// |d| < tol*normC, the loop test, without underflow in the threshold.
bool feedthroughIsNegligible(double absD, double tol, double normC) {
    return greater(ranged(tol) * ranged(normC), ranged(absD));
}

// Sum of (|x|/s)^2 over n entries from x with increment inc, s > 0.
template <class T>
double scaledSquares(int n, const T* x, std::ptrdiff_t inc, double s) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const T& y = x[i * inc];
        if constexpr (kIsComplexPath<T>) {
            const double re = y.real() / s, im = y.imag() / s;
            sum += re * re + im * im;
        } else {
            const double a = y / s;
            sum += a * a;
        }
    }
    return sum;
}

// Frobenius norm of the h x h block at a (leading dimension ld), without overflow or underflow
// in the squares.
template <class T>
double frobeniusNorm(int h, const T* a, int ld) {
    const double big = largestPartOfBlock(h, h, a, ld);
    if (big == 0.0) return 0.0;
    double sum = 0.0;
    for (int j = 0; j < h; ++j)
        sum += scaledSquares(h, a + static_cast<std::ptrdiff_t>(j) * ld, 1, big);
    return big * std::sqrt(sum);
}

// Where b(0) is zero and b has a nonzero entry, the first of them, b(j), is brought to the
// front by swapping states 0 and j: an exact similarity (rows and columns 0 and j of A, entries
// 0 and j of b and c). The reflector that follows then mixes only the states that b reaches:
// b = b(j)*e_j (companion forms, chains, a force on one mass) deflates by the shortcut with
// the exact pivot b(j), and the states that b does not drive keep c and A as they are. With
// b(0) nonzero nothing moves.
template <class T>
void frontStateOfB(const Window<T>& w) {
    const int h = w.h, ld = w.ld;
    T* b = w.b();
    if (!isZeroEntry(b[0])) return;
    int j = 1;
    while (j < h && isZeroEntry(b[j])) ++j;
    if (j >= h) return;
    T* a = w.A();
    const auto at = [a, ld](int r, int c) -> T& {
        return a[r + static_cast<std::ptrdiff_t>(c) * ld];
    };
    std::swap(b[0], b[j]);
    std::swap(w.c()[0], w.c()[static_cast<std::ptrdiff_t>(j) * ld]);
    for (int k = 0; k < h; ++k) std::swap(at(0, k), at(j, k));  // rows
    for (int k = 0; k < h; ++k) std::swap(at(k, 0), at(k, j));  // columns
}

// The n entries from x (increment inc) are all zero, in both parts on the complex path.
template <class T>
bool isZeroVector(int n, const T* x, int inc) {
    if constexpr (kIsComplexPath<T>)
        return isZeroBlock(2, n, reinterpret_cast<const double*>(x), 2 * inc);
    else
        return isZeroBlock(1, n, x, inc);
}

// |d| <= relC*||(d, c)||_2 for the h entries of c from c (increment ld): d is rounding noise.
template <class T>
bool isRoundingNoise(double absD, double relC, int h, const T* c, int ld) {
    if (relC == 0.0) return false;
    const double big = std::max(absD, largestPartOfBlock(1, h, c, ld));
    if (!(big > 0.0) || !std::isfinite(big)) return false;
    const double q = absD / big;
    const double norm = big * std::sqrt(q * q + scaledSquares(h, c, ld, big));
    return absD <= relC * norm;
}

}  // namespace

template <class T>
Deflation<T> deflateStates(const Window<T>& given, const FirstNorms& norms, double maxA, double tol,
                           T* work) {
    Deflation<T> r;
    r.window = given;
    r.normC = norms.normC;
    double* rwork = reinterpret_cast<double*>(work);
    const DeflationScale ds = scaleForDeflation(given, norms, maxA, &r.normC, rwork);
    r.zeroExp = ds.eA;

    Window<T>& w = r.window;
    const int ld = w.ld;
    // Bound on the rounding error that the reflector steps so far have left in A, and so in
    // every later b; 0 while b and A are the given data.
    double roundingOfA = 0.0;
    // ||A||_F of the current window from the first reflector step on (-1 before): the
    // reflectors keep it, and each step removes the first row and column, so it is updated
    // from those 2h - 1 entries instead of a pass over A.
    double frobA = -1.0;
    // The rounding error the steps left in A as it is expected (not bounded, as above), and the
    // relative rounding level of c.
    double errorOfA = 0.0, relC = 0.0;
    *w.d() = T(0.0);
    while (w.h > 0) {
        const int h = w.h;
        const T d = *w.d();
        if (isZeroEntry(d)) {
            // d and c both zero: no input reaches the output
            if (isZeroVector(h, w.c(), ld)) {
                r.zeroTransfer = true;
                break;
            }
        } else if (!feedthroughIsNegligible(magnitude(d), tol, r.normC) &&
                   !isRoundingNoise(magnitude(d), relC, h, w.c(), ld)) {
            break;
        }

        frontStateOfB(w);
        T pivot = *w.b();
        if (!isZeroVector(h - 1, w.b() + 1, 1)) {
            T tau = T(0.0);
            // H^H*b = beta*e1: beta in b(0), v(1..h-1) in b(1..h-1)
            la::larfg(h, w.b(), w.b() + 1, 1, &tau);
            pivot = *w.b();
            if (!(magnitude(pivot) > roundingOfA)) {
                r.zeroTransfer = true;
                break;
            }
            *w.b() = T(1.0);  // b := v
            if (frobA < 0.0) frobA = frobeniusNorm(h, w.A(), ld);
            relC += kFeedRounding * kEps * std::sqrt(static_cast<double>(h + 1)) +
                    errorOfA / magnitude(pivot);
            roundingOfA += kPivotRounding * kEps * std::sqrt(static_cast<double>(h)) * frobA;
            errorOfA += kFeedRounding * kEps * std::sqrt(static_cast<double>(h)) * frobA;
            if constexpr (kIsComplexPath<T>) {
                // [c; A] := [c; A]*H
                la::larfx("R", h + 1, h, w.b(), tau, w.c(), ld, work);
                // A := H^H*A
                la::larfx("L", h, h, w.b(), std::conj(tau), w.A(), ld, work);
            } else {
                // A := H*A
                la::larfx("L", h, h, w.b(), tau, w.A(), ld, work);
                // [c; A] := [c; A]*H
                la::larfx("R", h + 1, h, w.b(), tau, w.c(), ld, work);
            }
        } else if (!(magnitude(pivot) > roundingOfA)) {
            // b = 0, or at the rounding level: the transfer function is zero
            r.zeroTransfer = true;
            break;
        } else {
            relC += errorOfA / magnitude(pivot);
        }
        r.gain.multiply(pivot);
        if (frobA > 0.0) {
            // ||A(1:, 1:)||_F^2 = ||A||_F^2 - ||A(0, :)||^2 - ||A(1:, 0)||^2, scaled by ||A||_F
            const double removed =
                scaledSquares(h, w.A(), ld, frobA) + scaledSquares(h - 1, w.A() + 1, 1, frobA);
            frobA *= std::sqrt(std::max(0.0, 1.0 - removed));
        }
        // A(0, :) := c
        la::copy(h, w.c(), ld, w.A(), ld);
        w.origin += ld + 1;
        w.h = h - 1;
    }
    // The leading coefficient of the scaled system is 2^(eb + ec + eA*(steps - 1)) times that
    // of the given one.
    const long steps = given.h - w.h;
    r.gain.e -= ds.eb + ds.ec + static_cast<long>(ds.eA) * (steps - 1);
    return r;
}

template Deflation<double> deflateStates(const Window<double>&, const FirstNorms&, double, double,
                                         double*);
template Deflation<cplx> deflateStates(const Window<cplx>&, const FirstNorms&, double, double,
                                       cplx*);
