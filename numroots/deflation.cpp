// Relative-degree deflation: while the feedthrough is negligible, one Householder step turns b
// into pivot*e1, and the system with one state fewer, whose polynomial is P(s)/pivot, is the
// window one place further down the diagonal.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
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
                                 double* normC) {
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
        *normC = maxMagnitude(1, h, w.c(), ld);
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

// The loop test at the top of a step on the window's d and c (h entries from c, increment inc):
// true where the deflation ends, with *zeroTransfer set where no input reaches the output.
template <class T>
bool deflationEnds(const T& d, const T* c, int inc, int h, double tol, double normC, double relC,
                   bool* zeroTransfer) {
    if (isZeroEntry(d)) {
        // d and c both zero: no input reaches the output
        if (isZeroVector(h, c, inc)) {
            *zeroTransfer = true;
            return true;
        }
        return false;
    }
    return !feedthroughIsNegligible(magnitude(d), tol, normC) &&
           !isRoundingNoise(magnitude(d), relC, h, c, inc);
}

// What the rounding-level rules carry from step to step.
struct StepRounding {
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

    // A reflector step on a window of order h with the pivot beta.
    void reflectorStep(int h, double absPivot) {
        relC += kFeedRounding * kEps * std::sqrt(static_cast<double>(h + 1)) + errorOfA / absPivot;
        roundingOfA += kPivotRounding * kEps * std::sqrt(static_cast<double>(h)) * frobA;
        errorOfA += kFeedRounding * kEps * std::sqrt(static_cast<double>(h)) * frobA;
    }
    // The window's first row (h entries from row, increment inc) and the column below it (h - 1
    // entries from col) leave ||A||_F.
    template <class T>
    void removeFirstRowAndColumn(int h, const T* row, std::ptrdiff_t inc, const T* col) {
        if (frobA > 0.0) {
            // ||A(1:, 1:)||_F^2 = ||A||_F^2 - ||A(0, :)||^2 - ||A(1:, 0)||^2, scaled by ||A||_F
            const double removed =
                scaledSquares(h, row, inc, frobA) + scaledSquares(h - 1, col, 1, frobA);
            frobA *= std::sqrt(std::max(0.0, 1.0 - removed));
        }
    }
};

// The blocked steps: the reflectors of up to kPanel steps are gathered as Q = H0*H1*... =
// I - V*T*V^H (V unit lower trapezoidal, T upper triangular) with Y = A0*V*T, A0 being the
// window's A when the block starts. A step forms only what its reflector and tests need: the
// next b, column i of Q^H*A0*Q below row i, from A0, Y, V and T in Level-2 products, and c,
// kept as a vector (c := c*H). The tests that read ||A||_F (the pivot against the rounding of
// the steps before, and the rounding level of c) are taken once the block's reflectors are
// known: the first row of each step's window, row i of Q^H*A0*Q, comes from Z = A0^H*V (one
// Level-3 product), and the block ends before a step whose feedthrough the tolerance alone does
// not deflate, which the next block then tests with the rounding level known. The window,
// Q^H*A0*Q = A0 - Y*V^H - V*T^H*(Z^H - V^H*Y*V^H), is formed once per block with Level-3
// products. The reflectors, pivots and tests are those of the one-step form; the values agree
// with its values up to rounding.
constexpr int kPanel = 32;

std::atomic<int> crossoverOverride{-1};

#ifndef NR_DEFLATION_CROSSOVER
#define NR_DEFLATION_CROSSOVER 0
#endif

int crossover() {
    const int o = crossoverOverride.load(std::memory_order_relaxed);
    return o >= 0 ? o : NR_DEFLATION_CROSSOVER;
}

// Entries of the blocked steps' workspace for a window of order h0: V, Y, Z, G and the next
// b of each step (h0 x kPanel each), T and S (kPanel x kPanel), four vectors of h0 and three of
// kPanel.
std::int64_t panelWorkEntries(std::int64_t h0) {
    return 5 * h0 * kPanel + 2 * kPanel * kPanel + 4 * h0 + 3 * kPanel;
}

template <class T>
struct PanelWork {
    int h0 = 0;
    T *V, *Y, *Z, *G, *B, *Tm, *S, *c, *b, *x, *u, *t, *pivots;
    bool reflector[kPanel] = {};  // step i formed a reflector (else b was taken as it is)
    explicit PanelWork(int n, T* work) : h0(n) {
        const std::ptrdiff_t big = static_cast<std::ptrdiff_t>(n) * kPanel;
        V = work;
        Y = V + big;
        Z = Y + big;
        G = Z + big;
        B = G + big;
        Tm = B + big;
        S = Tm + kPanel * kPanel;
        c = S + kPanel * kPanel;
        b = c + n;
        x = b + n;
        u = x + n;
        t = u + n;
        pivots = t + 2 * kPanel;
    }
};

template <class T>
T conjOf(const T& x) {
    if constexpr (kIsComplexPath<T>)
        return std::conj(x);
    else
        return x;
}

// x := Q^H*x for the first k reflectors (x: h0 entries), Q^H = I - V*T^H*V^H; t: k entries.
template <class T>
void applyQH(const PanelWork<T>& p, int k, T* x, T* t) {
    la::gemv("C", p.h0, k, T(1.0), p.V, p.h0, x, 1, T(0.0), t, 1);
    la::trmv("U", "C", "N", k, p.Tm, kPanel, t, 1);
    la::gemv("N", p.h0, k, T(-1.0), p.V, p.h0, t, 1, T(1.0), x, 1);
}

// conj(V(i, 0:i)) into vrow.
template <class T>
void conjRowOfV(const PanelWork<T>& p, int i, T* vrow) {
    for (int j = 0; j <= i; ++j) vrow[j] = conjOf(p.V[i + static_cast<std::ptrdiff_t>(j) * p.h0]);
}

// Column i of Q^H*A0*Q for the first k = i + 1 reflectors into p.x (h0 entries).
template <class T>
void columnOfStep(const PanelWork<T>& p, const T* a0, int ld, int i) {
    const int h0 = p.h0, k = i + 1;
    T* vrow = p.t;
    // x = (A0*Q)(:, i) = A0(:, i) - Y*V(i, :)^H, then x := Q^H*x
    la::copy(h0, a0 + static_cast<std::ptrdiff_t>(i) * ld, 1, p.x, 1);
    conjRowOfV(p, i, vrow);
    la::gemv("N", h0, k, T(-1.0), p.Y, h0, vrow, 1, T(1.0), p.x, 1);
    applyQH(p, k, p.x, p.t + kPanel);
}

// Row i of Q^H*A0*Q for the first k = i + 1 reflectors, conjugated, into p.u (h0 entries):
// u = (Q^H*A0)(i, :)^H = A0(i, :)^H - Z*T*V(i, :)^H, then u := Q^H*u.
template <class T>
void rowOfStep(const PanelWork<T>& p, const T* a0, int ld, int i) {
    const int h0 = p.h0, k = i + 1;
    T* vrow = p.t;
    conjRowOfV(p, i, vrow);
    for (int j = 0; j < h0; ++j) p.u[j] = conjOf(a0[i + static_cast<std::ptrdiff_t>(j) * ld]);
    la::trmv("U", "N", "N", k, p.Tm, kPanel, vrow, 1);
    la::gemv("N", h0, k, T(-1.0), p.Z, h0, vrow, 1, T(1.0), p.u, 1);
    applyQH(p, k, p.u, p.t + kPanel);
}

// The window after k blocked steps: A(k:, k:) of Q^H*A0*Q, the next b (p.b from entry k), and
// d and c (p.c from entry k - 1) in the row above; the origin moves k places down.
template <class T>
void finishPanel(Window<T>& w, const PanelWork<T>& p, int k) {
    if (k == 0) return;
    const int h0 = p.h0, ld = w.ld, m = h0 - k;
    T* a0 = w.A();
    if (m > 0) {
        T* a = a0 + k + static_cast<std::ptrdiff_t>(k) * ld;
        const int ldg = m;
        // S = V^H*Y; G = (Z(k:, :) - V(k:, :)*S^H)*T
        la::gemm("C", "N", k, k, h0, T(1.0), p.V, h0, p.Y, h0, T(0.0), p.S, kPanel);
        for (int j = 0; j < k; ++j)
            la::copy(m, p.Z + k + static_cast<std::ptrdiff_t>(j) * h0, 1,
                     p.G + static_cast<std::ptrdiff_t>(j) * ldg, 1);
        la::gemm("N", "C", m, k, k, T(-1.0), p.V + k, h0, p.S, kPanel, T(1.0), p.G, ldg);
        la::trmm("R", "U", "N", "N", m, k, T(1.0), p.Tm, kPanel, p.G, ldg);
        // A := A - Y*V^H - V*G^H
        la::gemm("N", "C", m, m, k, T(-1.0), p.Y + k, h0, p.V + k, h0, T(1.0), a, ld);
        la::gemm("N", "C", m, m, k, T(-1.0), p.V + k, h0, p.G, ldg, T(1.0), a, ld);
        // b of the new window: column k - 1, below row k - 1
        la::copy(m, p.b + k, 1, a0 + k + static_cast<std::ptrdiff_t>(k - 1) * ld, 1);
    }
    // d and c of the new window: row k - 1 from column k - 1
    la::copy(m + 1, p.c + k - 1, 1, a0 + (k - 1) + static_cast<std::ptrdiff_t>(k - 1) * ld, ld);
    w.origin += k * (ld + 1);
    w.h = m;
}

// The reflectors of up to kPanel steps on the window, with the tests that do not read ||A||_F;
// returns the number of steps k, *ends where the deflation ends at step k (a zero transfer
// function).
template <class T>
int reflectorsOfPanel(Deflation<T>& r, double tol, PanelWork<T>& p, const T* a0, int ld,
                      bool* ends) {
    const int h0 = p.h0;
    for (std::ptrdiff_t e = 0; e < static_cast<std::ptrdiff_t>(h0) * kPanel; ++e) p.V[e] = T(0.0);
    for (int i = 0;; ++i) {
        const int h = h0 - i;
        T* b = p.b + i;
        if (i > 0) {
            const T& d = p.c[i - 1];
            if (isZeroEntry(d)) {
                if (isZeroVector(h, p.c + i, 1)) {
                    r.zeroTransfer = true;
                    *ends = true;
                    return i;
                }
            } else if (!feedthroughIsNegligible(magnitude(d), tol, r.normC)) {
                return i;  // the next block tests it, with the rounding level of c known
            }
            // b(0) = 0 with a nonzero below: the state swap of the next block takes this step
            if (isZeroEntry(b[0]) && !isZeroVector(h - 1, b + 1, 1)) return i;
        }
        const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(i) * h0;
        T* v = p.V + i + col;
        T* tcol = p.Tm + static_cast<std::ptrdiff_t>(i) * kPanel;
        T* y = p.Y + col;
        for (int j = 0; j < i; ++j) tcol[j] = T(0.0);
        if (!isZeroVector(h - 1, b + 1, 1)) {
            T tau = T(0.0);
            la::larfg(h, b, b + 1, 1, &tau);
            p.pivots[i] = b[0];
            p.reflector[i] = true;
            b[0] = T(1.0);
            la::copy(h, b, 1, v, 1);
            // c := c*H = c - tau*(c*v)*v^H
            T cv = T(0.0);
            for (int j = 0; j < h; ++j) cv += p.c[i + j] * v[j];
            cv *= tau;
            for (int j = 0; j < h; ++j) p.c[i + j] -= cv * conjOf(v[j]);
            // T(0:i-1, i) = -tau*T*V^H*v, T(i, i) = tau; Y(:, i) = tau*(A0*v - Y*V^H*v)
            la::gemv("N", h0, h, T(1.0), a0 + static_cast<std::ptrdiff_t>(i) * ld, ld, v, 1, T(0.0),
                     y, 1);
            if (i > 0) {
                la::gemv("C", h, i, T(1.0), p.V + i, h0, v, 1, T(0.0), tcol, 1);
                la::gemv("N", h0, i, T(-1.0), p.Y, h0, tcol, 1, T(1.0), y, 1);
                la::trmv("U", "N", "N", i, p.Tm, kPanel, tcol, 1);
                la::scale(i, -tau, tcol, 1);
            }
            la::scale(h0, tau, y, 1);
            tcol[i] = tau;
        } else {
            p.pivots[i] = b[0];
            p.reflector[i] = false;
            v[0] = T(1.0);  // H = I: T and Y keep zero columns
            tcol[i] = T(0.0);
            for (int j = 0; j < h0; ++j) y[j] = T(0.0);
        }
        // the next b: column i of Q^H*A0*Q below row i
        columnOfStep(p, a0, ld, i);
        la::copy(h - 1, p.x + i + 1, 1, p.b + i + 1, 1);
        la::copy(h - 1, p.x + i + 1, 1, p.B + col, 1);
        if (i + 1 == kPanel || h == 1) return i + 1;
    }
}

// Up to kPanel steps of the deflation on the window, blocked; true where the deflation ends.
template <class T>
bool blockedSteps(Deflation<T>& r, double tol, StepRounding& s, T* work) {
    Window<T>& w = r.window;
    const int h0 = w.h, ld = w.ld;
    if (deflationEnds(*w.d(), w.c(), ld, h0, tol, r.normC, s.relC, &r.zeroTransfer)) return true;
    frontStateOfB(w);
    PanelWork<T> p(h0, work);
    const T* a0 = w.A();
    la::copy(h0, w.c(), ld, p.c, 1);
    la::copy(h0, w.b(), 1, p.b, 1);
    bool ends = false;
    int k = reflectorsOfPanel(r, tol, p, a0, ld, &ends);
    // Z = A0^H*V
    if (k > 0) la::gemm("C", "N", h0, k, h0, T(1.0), a0, ld, p.V, h0, T(0.0), p.Z, h0);
    // the tests and the rounding levels of the steps, in their order
    for (int i = 0; i < k; ++i) {
        const int h = h0 - i;
        const T pivot = p.pivots[i];
        if (!(magnitude(pivot) > s.roundingOfA)) {
            r.zeroTransfer = true;
            return true;
        }
        if (p.reflector[i]) {
            if (s.frobA < 0.0)  // no reflector before: A0(i:, i:) is the window
                s.frobA = frobeniusNorm(h, a0 + i + static_cast<std::ptrdiff_t>(i) * ld, ld);
            s.reflectorStep(h, magnitude(pivot));
        } else {
            s.relC += s.errorOfA / magnitude(pivot);
        }
        r.gain.multiply(pivot);
        if (s.frobA > 0.0) {
            rowOfStep(p, a0, ld, i);
            s.removeFirstRowAndColumn(h, p.u + i, 1, p.B + static_cast<std::ptrdiff_t>(i) * h0);
        }
    }
    finishPanel(w, p, k);
    return ends;
}

}  // namespace

int blockedDeflationCrossover() { return crossover(); }

void setBlockedDeflationCrossover(int h) { crossoverOverride.store(h < 0 ? -1 : h); }

bool deflationIsBlocked(int n) {
    const int x = crossover();
    return x > 0 && n >= x && n <= kBlockedDeflationMaxOrder;
}

int blockedDeflationWork(int n) {
    return deflationIsBlocked(n) ? static_cast<int>(panelWorkEntries(n)) : 0;
}

template <class T>
Deflation<T> deflateStates(const Window<T>& given, const FirstNorms& norms, double maxA, double tol,
                           T* work) {
    Deflation<T> r;
    r.window = given;
    r.normC = norms.normC;
    const DeflationScale ds = scaleForDeflation(given, norms, maxA, &r.normC);
    r.zeroExp = ds.eA;

    Window<T>& w = r.window;
    const int ld = w.ld;
    const bool blocked = deflationIsBlocked(given.h);
    const int blockFrom = crossover();
    StepRounding s;
    *w.d() = T(0.0);
    while (w.h > 0) {
        if (blocked && w.h >= blockFrom) {
            if (blockedSteps(r, tol, s, work)) break;
            continue;
        }
        const int h = w.h;
        if (deflationEnds(*w.d(), w.c(), ld, h, tol, r.normC, s.relC, &r.zeroTransfer)) break;

        frontStateOfB(w);
        T pivot = *w.b();
        if (!isZeroVector(h - 1, w.b() + 1, 1)) {
            T tau = T(0.0);
            // H^H*b = beta*e1: beta in b(0), v(1..h-1) in b(1..h-1)
            la::larfg(h, w.b(), w.b() + 1, 1, &tau);
            pivot = *w.b();
            if (!(magnitude(pivot) > s.roundingOfA)) {
                r.zeroTransfer = true;
                break;
            }
            *w.b() = T(1.0);  // b := v
            if (s.frobA < 0.0) s.frobA = frobeniusNorm(h, w.A(), ld);
            s.reflectorStep(h, magnitude(pivot));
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
        } else if (!(magnitude(pivot) > s.roundingOfA)) {
            // b = 0, or at the rounding level: the transfer function is zero
            r.zeroTransfer = true;
            break;
        } else {
            s.relC += s.errorOfA / magnitude(pivot);
        }
        r.gain.multiply(pivot);
        s.removeFirstRowAndColumn(h, w.A(), ld, w.A() + 1);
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
