// numroots at the numerical edges: exact zero feedthroughs at tol 0, transfer functions that
// are zero only up to rounding, data near the ends of the double range. Each case has a known
// answer; the results must be that answer, not merely well formed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "known_systems_table.hpp"
#include "numroots_test_support.hpp"

namespace {

using nrtest::KnownSystem;
using nrtest::PhaseRun;

const double kInf = std::numeric_limits<double>::infinity();

// Column-major data of a square matrix written row by row.
std::vector<cplx> rows(int ld, const std::vector<double>& rowMajor) {
    std::vector<cplx> m(rowMajor.size());
    for (int i = 0; i < ld; ++i)
        for (int j = 0; j < ld; ++j) m[i + j * ld] = rowMajor[i * ld + j];
    return m;
}

struct EdgeCase {
    std::string what;
    int ld;
    std::vector<double> m;  // row by row
    double tol;
    std::vector<double> zeros;  // real zeros, in any order
    double gain;
    double zeroBound;          // relative error allowed for each zero
    double gainBound = 4e-16;  // relative error allowed for the gain
};

// clang-format off
const std::vector<EdgeCase> kEdgeCases = {
    // An exactly zero d is negligible whatever tol is.
    {"1/(s+1), tol 0", 2, {0, 1, 1, -1}, 0.0, {}, 1.0, 0},
    {"1/s^2, tol 0", 3, {0, 1, 0, 0, 0, 1, 1, 0, 0}, 0.0, {}, 1.0, 0},
    // c*(sI - A)^-1*b = 0: after the first step b is zero up to rounding.
    {"zero transfer function", 4, {0, 1, 0, 0, 0, -1, 0, 0, 1, 0, -2, 0, 1, 0, 0, -2}, 1e-10, {},
     0.0, 0},
    // scale^2 would overflow
    {"d = 1, A = 1.35e154", 2, {1, 0, 0, 1.35e154}, 0.0, {1.35e154}, 1.0, 4e-16},
    {"d = b = c = 1, A = 1e200", 2, {1, 1, 1, 1e200}, 0.0, {1e200 - 1}, 1.0, 4e-16},
    // normB*normC overflows. The zero lies far beyond A: the generalized problem forms it by
    // cancellation (1.6e-8 relative), the refinement on the series gives it to rounding.
    {"d = 1e300, b = c = 1e155", 2, {1e300, 1e155, 1e155, 1}, 0.0, {1 - 1e10}, 1e300, 4e-16},
    // Zeros far beyond A, to rounding: one from an infinite eigenvalue, one from a NaN, one
    // beside two ordinary zeros (exact values from the polynomial at 60 digits).
    {"[0.001 100; 100 -1]", 2, {0.001, 100, 100, -1}, 1e-8, {-10000000.99999999979183318}, 0.001,
     4e-16, 4e-16},
    {"[1e-17 1; 1 0]", 2, {1e-17, 1, 1, 0}, 0.0, {-99999999999999992.84575759}, 1e-17, 4e-16,
     4e-16},
    {"[1 1e200; 1e100 1]", 2, {1, 1e200, 1e100, 1}, 0.0, {-9.999999999999999856360133e+299}, 1.0,
     4e-16, 4e-16},
    {"d = 1e-12 against c*b = 3", 4, {1e-12, 1, 1, 1, 1, -1, 0, 0, 1, 0, -2, 0, 1, 0, 0, -3}, 0.0,
     {-3000000000002.0000603, -2.5773502691895146534, -1.4226497308102631244}, 1e-12, 1e-13, 4e-16},
    // A = diag(-1, -2, -3), b = c = (1, 1, 1) in the units diag(1, 2^30, 2^-30): balanced first,
    // the zeros of 3s^2 + 12s + 11 and the gain 3 at tol 0 and tol 1e-8.
    {"units 2^+-30, tol 0", 4, {0, 1, 1073741824, 9.313225746154785e-10, 1, -1, 0, 0,
     9.313225746154785e-10, 0, -2, 0, 1073741824, 0, 0, -3}, 0.0,
     {-2.5773502691896257645, -1.4226497308103742355}, 3.0, 1e-15, 4e-16},
    {"units 2^+-30, tol 1e-8", 4, {0, 1, 1073741824, 9.313225746154785e-10, 1, -1, 0, 0,
     9.313225746154785e-10, 0, -2, 0, 1073741824, 0, 0, -3}, 1e-8,
     {-2.5773502691896257645, -1.4226497308103742355}, 3.0, 1e-15, 4e-16},
    // A companion form with b = e3: c*b = 0 and c*A*b = c(2) = 1e-16 beside c(0) = -1.9. The
    // deflation swaps the driven state to the front exactly, so the small Markov parameter is
    // an entry of c, not the rounding of a reflector that mixes c(0) in (which made it 0 and
    // deflated once more: gain 1.9e-16, one zero).
    {"companion, c*A*b = 1e-16 beside c(0) = -1.9, tol 0", 4, {0, -1.9, -1, 1e-16, 0, 0, 1, 0, 0,
     0, 0, 1, 1, -1, -2, -3}, 0.0, {-1.8999999999999996, 1.0000000000000001899e16}, 1e-16,
     1e-13},
    // tol*normB*normC overflows: a significant d must not be thrown away
    {"d = 1e305, b = c = 1e155, tol 0.5", 2, {1e305, 1e155, 1e155, 1e10}, 0.5, {9999900000.0},
     1e305, 1e-15},
    // the gain 1e-400 is below the smallest subnormal: 0, and the zero is still returned
    {"gain below the doubles", 3, {0, 1e-200, 0, 1e-200, 1, 0, 0, 0, 5}, 1e-3, {5.0}, 0.0, 0},
    // the zero 1 - 1e900 lies beyond the doubles; the gain is exact
    {"zero beyond the doubles", 2, {1e-300, 1e300, 1e300, 1}, 0.0, {-kInf}, 1e-300, 0},
    // tiny but normal data: the border is not pushed into the subnormal range
    {"d = 1e-300, A = 1e-300", 2, {1e-300, 0, 0, 1e-300}, 0.0, {1e-300}, 1e-300, 4e-16},
    // the ordinary scale 1e450 overflows; its power of two keeps the border normal
    {"d = b = c = 1e-300, A = 1e300", 2, {1e-300, 1e-300, 1e-300, 1e300}, 0.0, {1e300}, 1e-300,
     4e-16},
    {"1e-160*(s + 2)/(s + 1)", 2, {1e-160, 1e-80, 1e-80, -1}, 0.0, {-2.0}, 1e-160, 4e-16},
    // b*c/d underflows in the ordinary forming of A - b*c/d (and c in the border scaling),
    // though it is a fifth of the zero
    {"b*c/d = 7.6e-211 against A = 3.8e-210", 2,
     {2.2471164185778949e+307, 3.8021831325903196e-211, -4.4942328371557898e+307,
      3.8021831325903196e-210}, 0.0, {4.5626197591083836e-210}, 2.2471164185778949e+307, 4e-16},
    // A - b*c/d overflows in the ordinary forming, not the zero 2.28e306
    {"A - b*c/d near the largest double", 2,
     {2.8480945388892178e-306, -6.6752215755216041e-308, 6.7413492557336847e+307,
      7.0222388080559215e+305}, 0.0, {2.2822276126181745e+306}, 2.8480945388892178e-306, 4e-16},
    // relative degree 2 with b = 1e308 and A = 1e-98: the reflectors and pivots at both ends
    {"deflation across the range", 3,
     {0, 1.4932217896051502e-300, -7.466108948025751e-301, 5.6177910464447372e+307,
      -2.560291756472296e-98, 1.280145878236148e-98, 1.1235582092889474e+308,
      -5.0748640172933009e-98, 2.560291756472296e-98}, 7.1195361362408481e-10, {},
     -5 * std::ldexp(1.0, -307), 0, 1e-14},
    // c*(sI - A)^-1*b = 0 exactly, hidden by integer shears, so that A is far from normal
    {"zero transfer function, non-normal A", 6,
     {0, 2, 7.5, 2, 6, 10, -4.5, 60.5, 219.5, 65.75, 190.25, 271.5, 22, -35, -508, -158, -535,
      -577, -4.5, -69.5, -42.5, -15.25, 9.25, -71.5, -9.5, 64.5, 321, 99.25, 301.75, 382.5, -9,
      -11, 152, 48.5, 179.5, 162}, 0.0023084538549457737, {}, 0.0, 0},
};
// clang-format on

template <class T>
void checkEdge(const EdgeCase& c) {
    PhaseRun<T> r(nrtest::asPath<T>(rows(c.ld, c.m)), c.tol);
    r.run();
    ASSERT_EQ(r.zr.size(), c.zeros.size());
    std::vector<bool> used(c.zeros.size(), false);
    for (double want : c.zeros) {
        bool found = false;
        for (std::size_t i = 0; i < r.zr.size() && !found; ++i) {
            if (used[i]) continue;
            // an infinite zero: its imaginary part is whatever the division by 0 gives
            const double err = std::fabs(r.zr[i] - want);
            const bool close = std::isinf(want)
                                   ? r.zr[i] == want
                                   : r.zi[i] == 0.0 && err <= c.zeroBound * std::fabs(want);
            if (close) used[i] = found = true;
        }
        EXPECT_TRUE(found) << "zero " << want << " not among the computed ones (first "
                           << (r.zr.empty() ? 0.0 : r.zr[0]) << ")";
    }
    EXPECT_EQ(r.gain().imag(), 0.0);
    EXPECT_LE(std::fabs(r.gain().real() - c.gain), c.gainBound * std::fabs(c.gain))
        << r.gain().real();
}

TEST(EdgeValues, KnownAnswersOnBothPaths) {
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("real path");
            checkEdge<double>(c);
        }
        SCOPED_TRACE("complex path");
        checkEdge<cplx>(c);
    }
}

// ---- transfer functions that are zero, or nearly so, by structure ----------------------

// [d c; b A] with A = Q^H*[A1 A12; 0 A2]*Q, b = Q^H*[b1; eps*b2], c = [0 c2]*Q, d = 0: the
// states of A1 are unobservable, those of A2 reached only through eps*b2, so the transfer
// function is eps*c2*(sI - A2)^-1*b2 (identically zero for eps = 0). (A2, b2, c2) realises
// `part`, and A1 is a random matrix shifted by -3: for eps != 0 the zeros are part.zeros and
// the n1 eigenvalues of A1 (decoupling zeros), the gain eps*part.gain.
std::vector<cplx> hiddenPart(const KnownSystem& part, int n1, double eps, bool complexData,
                             unsigned seed) {
    const int n2 = static_cast<int>(part.poles.size());
    const int n = n1 + n2;
    const int ld = n + 1;
    const std::vector<cplx> m2 = nrtest::realise(part, complexData, {}, seed);
    const int ld2 = n2 + 1;
    std::mt19937 rng(seed + 1000u);
    std::normal_distribution<double> g;
    auto entry = [&] { return cplx(g(rng), complexData ? g(rng) : 0.0); };

    std::vector<cplx> A0(static_cast<std::size_t>(n) * n, 0.0), b0(n, 0.0), c0(n, 0.0);
    for (int i = 0; i < n1; ++i) {
        b0[i] = entry();
        for (int j = 0; j < n; ++j) A0[i + j * n] = entry();  // A1 and A12
        A0[i + i * n] -= 3.0;
    }
    for (int i = 0; i < n2; ++i) {
        b0[n1 + i] = eps * m2[1 + i];
        c0[n1 + i] = m2[(1 + i) * ld2];
        for (int j = 0; j < n2; ++j) A0[(n1 + i) + (n1 + j) * n] = m2[(1 + i) + (1 + j) * ld2];
    }
    const std::vector<cplx> Q = nrtest::randomUnitary(n, complexData, rng);
    auto q = [&](int i, int j) { return Q[i + j * n]; };
    std::vector<cplx> M(static_cast<std::size_t>(ld) * ld, 0.0);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) {
            M[1 + i] += std::conj(q(k, i)) * b0[k];
            M[(1 + i) * ld] += c0[k] * q(k, i);
        }
        for (int j = 0; j < n; ++j) {
            cplx s = 0.0;
            for (int k = 0; k < n; ++k)
                for (int l = 0; l < n; ++l) s += std::conj(q(k, i)) * A0[k + l * n] * q(l, j);
            M[(1 + i) + (1 + j) * ld] = s;
        }
    }
    return M;
}

// Parts that the hidden states surround: relative degree 1 and 2, real and complex zeros.
const std::vector<KnownSystem> kParts = {
    {{-1.0}, {-2.0, -3.0}, 2.0},
    {{-0.5, -4.0}, {-1.0, -2.0, -3.0}, -1.5},
    {{1.0}, {-1.0, -2.0, -5.0}, 3.0},
    {{-1.0 + cplx(0, 2), -1.0 - cplx(0, 2)}, {-1.0, -3.0, -4.0}, 0.5},
};

template <class T>
void checkStructurallyZero(bool complexData, double tol) {
    int count = 0;
    for (const KnownSystem& part : kParts)
        for (int n1 = 1; n1 <= 5; ++n1)
            for (unsigned seed = 1; seed <= 6; ++seed) {
                SCOPED_TRACE("n1 " + std::to_string(n1) + ", seed " + std::to_string(seed));
                PhaseRun<T> r(nrtest::asPath<T>(hiddenPart(part, n1, 0.0, complexData, seed)), tol);
                r.run();
                EXPECT_EQ(r.h(), 0);
                EXPECT_EQ(r.gain(), cplx(0.0));
                ++count;
            }
    EXPECT_EQ(count, 120);
}

TEST(EdgeValues, StructurallyZeroTransferFunctionsGiveGainZero) {
    for (double tol : {1e-10, 1e-6, 0.5}) {
        SCOPED_TRACE(tol);
        checkStructurallyZero<double>(false, tol);
        checkStructurallyZero<cplx>(true, tol);
    }
}

// The same systems with the hidden part reached weakly but truly (eps from 1e-6 down to
// 1e-10), and their duals, observed weakly: all n1 + (zeros of the part) zeros come back,
// the part's among them, and the gain eps*part.gain, so the rounding-level rule has not
// fired.
// dual: the transposed system matrix [d b^T; c^T A^T], with the same transfer function, whose
// hidden part is weakly observable instead.
template <class T>
void checkWeaklyControllable(bool complexData, double eps, double zeroBound, bool dual) {
    for (const KnownSystem& part : kParts)
        for (int n1 : {1, 3, 5})
            for (unsigned seed = 1; seed <= 3; ++seed) {
                SCOPED_TRACE("n1 " + std::to_string(n1) + ", seed " + std::to_string(seed) +
                             (dual ? ", dual" : ""));
                std::vector<cplx> m = hiddenPart(part, n1, eps, complexData, seed);
                if (dual) {
                    const int ld = n1 + static_cast<int>(part.poles.size()) + 1;
                    for (int j = 0; j < ld; ++j)
                        for (int i = 0; i < j; ++i) std::swap(m[i + j * ld], m[j + i * ld]);
                }
                PhaseRun<T> r(nrtest::asPath<T>(m), 1e-14);
                r.run();
                // the part's zeros among them, each matched to the nearest computed one
                ASSERT_EQ(r.zr.size(), part.zeros.size() + static_cast<std::size_t>(n1));
                for (const cplx& z : part.zeros) {
                    double nearest = kInf;
                    for (const cplx& w : r.zeroList()) nearest = std::min(nearest, std::abs(w - z));
                    EXPECT_LE(nearest, zeroBound * (1.0 + std::abs(z))) << z;
                }
                // the gain's error, about 1e-15 absolute, relative to eps
                EXPECT_LE(std::abs(r.gain() - eps * part.gain),
                          std::max(1e-6, 1e-14 / eps) * std::abs(eps * part.gain));
            }
}

TEST(EdgeValues, WeaklyControllableSystemsKeepTheirZeros) {
    for (double eps : {1e-6, 1e-8, 1e-10}) {
        SCOPED_TRACE(eps);
        // the zeros carry errors of up to about 1e-15/eps, times their condition
        const double bound = 1e-11 / eps;
        for (bool dual : {false, true}) {
            checkWeaklyControllable<double>(false, eps, bound, dual);
            checkWeaklyControllable<cplx>(true, eps, bound, dual);
        }
    }
}

// ---- scale invariance: the known systems, slow and scaled by powers of two -------------

// A := alpha*A, b := alpha*beta*b, c := beta*c, d := beta^2*d turns G(s) into
// beta^2*G(s/alpha): the zeros scale by alpha, the gain by beta^2*alpha^(relative degree).
// Slow systems (alpha = 2^-20, |A| ~ 1e-6) and borders scaled by up to 2^+-500 (d by up to
// 2^+-1000). b and c keep their balance: the generalized problem loses accuracy when they
// lose it (the reflector's cancellation grows with |c|/|d|), also in the normal range.
TEST(EdgeValues, KnownSystemsScaledKeepTheirZeros) {
    struct Scaling {
        int a, b;  // exponents of two of alpha and beta
    };
    const std::vector<Scaling> kScalings = {{-20, 0},   {0, 330},   {0, -330}, {-20, 300},
                                            {20, -300}, {0, 500},   {0, -500}, {-20, -500},
                                            {0, 170},   {-20, 170}, {0, -170}};
    int runs = 0;
    for (const nrtest::KnownCase& c : nrtest::kKnownCases) {
        if (!c.scaleExp.empty()) continue;
        const int n = static_cast<int>(c.sys.poles.size());
        const int degree = n - static_cast<int>(c.sys.zeros.size());
        for (const Scaling& s : kScalings) {
            SCOPED_TRACE(c.what + ", 2^" + std::to_string(s.a) + " 2^" + std::to_string(s.b));
            std::vector<cplx> m = nrtest::systemMatrix(c, 3u);
            const int ld = n + 1;
            const double alpha = std::ldexp(1.0, s.a);
            for (int i = 1; i < ld; ++i) {
                m[i] *= std::ldexp(alpha, s.b);
                m[static_cast<std::size_t>(i) * ld] *= std::ldexp(1.0, s.b);
                for (int j = 1; j < ld; ++j) m[i + static_cast<std::size_t>(j) * ld] *= alpha;
            }
            m[0] *= std::ldexp(1.0, 2 * s.b);
            const cplx gain = c.sys.gain * std::ldexp(1.0, 2 * s.b) * std::pow(alpha, degree);
            PhaseRun<cplx> r(m, nrtest::kKnownTol);
            r.run();
            ASSERT_EQ(r.zr.size(), c.sys.zeros.size());
            std::vector<cplx> unscaled = r.zeroList();
            for (cplx& z : unscaled) z /= alpha;
            EXPECT_LE(nrtest::worstZeroError(unscaled, c.sys.zeros), nrtest::kZeroBound);
            EXPECT_LE(std::abs(r.gain() - gain), nrtest::kGainBound * std::abs(gain));
            ++runs;
        }
    }
    EXPECT_GE(runs, 100);
}

}  // namespace

// The border scale may push no nonzero entry of d, b or c out of the normal range: a c whose
// smallest entry would become subnormal under the ordinary scale factor takes the power of
// two instead (the check reads c with its stride, not the entries below it). d = 1e40 against
// b = (1e10, 1) and c = (1, 1e-300): the ordinary factor 2e-20 would leave c(1) at 2e-320.
// (A(1, 1) = -1e-280, beyond 2^-900, keeps the balancing of the units out of it.)
TEST(EdgeValues, BorderScalingKeepsEveryEntryNormal) {
    const std::vector<cplx> m = rows(3, {1e40, 1, 1e-300, 1e10, -1, 0, 1, 0, -1e-280});
    for (const bool complexPath : {false, true}) {
        SCOPED_TRACE(complexPath ? "complex path" : "real path");
        const auto check = [](const auto& r) {
            const int ld = r.reduced.window.ld, h = r.h();
            ASSERT_EQ(h, 2);
            const auto* d = r.reduced.window.d();
            for (int i = 0; i <= h; ++i) {
                // column 0 (d, b) and row 0 (d, c) of the window
                const double x = std::abs(d[i]), y = std::abs(d[i * ld]);
                EXPECT_TRUE(x == 0.0 || x >= std::numeric_limits<double>::min()) << i << ": " << x;
                EXPECT_TRUE(y == 0.0 || y >= std::numeric_limits<double>::min()) << i << ": " << y;
            }
        };
        if (complexPath) {
            PhaseRun<cplx> r(m, 0.0);
            r.deflate();
            check(r);
        } else {
            PhaseRun<double> r(nrtest::asPath<double>(m), 0.0);
            r.deflate();
            check(r);
        }
    }
}

// The rounding-level rule follows ||A||_F of the window that is left: where A's weight sits in
// the first row and column of the staircase, the first step removes it, and a later pivot far
// below the first ||A||_F but far above the rounding of what is left is a true pivot. The same
// system with that pivot exactly zero has a zero transfer function. Staircase form (b = e1,
// A upper Hessenberg with the pivots on its subdiagonal, c = e4: relative degree 4) hidden by
// an orthogonal similarity, so that every step forms a reflector.
TEST(EdgeValues, RoundingLevelFollowsTheShrinkingA) {
    const int n = 5, ld = n + 1;
    const double heavy = 1e6;
    const std::vector<double> pivots = {1.0, 1.0, 6.5e-6,
                                        1.0};  // b(0), then A(1,0), A(2,1), A(3,2)
    for (const double third : {pivots[2], 0.0}) {
        SCOPED_TRACE(third == 0.0 ? "third pivot zero" : "third pivot 6.5e-6");
        // A in staircase coordinates
        std::vector<double> a(n * n, 0.0);
        for (int j = 0; j < n; ++j) a[0 + j * n] = heavy;  // the heavy first row
        for (int i = 1; i < n; ++i)
            for (int j = i; j < n; ++j) a[i + j * n] = 0.25 * (i + j) - 1.0;
        a[1 + 0 * n] = pivots[1];
        a[2 + 1 * n] = third;
        a[3 + 2 * n] = pivots[3];
        a[4 + 3 * n] = 0.5;
        std::vector<double> b(n, 0.0), c(n, 0.0);
        b[0] = pivots[0];
        c[3] = 1.0;
        c[4] = 0.5;
        // Q = I - 2*v*v^T/(v^T*v), v = (1, 1, 1, 1, 1): b := Q*b, c := c*Q, A := Q*A*Q
        const auto reflect = [n](std::vector<double>& x, int stride, int count, int step) {
            for (int k = 0; k < count; ++k) {
                double s = 0.0;
                for (int i = 0; i < n; ++i) s += x[k * step + i * stride];
                for (int i = 0; i < n; ++i) x[k * step + i * stride] -= 2.0 * s / n;
            }
        };
        reflect(b, 1, 1, 0);
        reflect(c, 1, 1, 0);
        reflect(a, 1, n, n);  // columns: Q*A
        reflect(a, n, n, 1);  // rows: (Q*A)*Q
        std::vector<cplx> m(static_cast<std::size_t>(ld) * ld, 0.0);
        for (int i = 0; i < n; ++i) {
            m[1 + i] = b[i];
            m[(1 + i) * ld] = c[i];
            for (int j = 0; j < n; ++j) m[(1 + i) + (1 + j) * ld] = a[i + j * n];
        }
        PhaseRun<double> r(nrtest::asPath<double>(m), 1e-4);
        r.run();
        if (third == 0.0) {
            EXPECT_EQ(r.gain(), cplx(0.0)) << "a zero transfer function";
            EXPECT_EQ(r.h(), 0);
        } else {
            // leading coefficient: the product of the pivots and c(3)
            const double gain = pivots[0] * pivots[1] * pivots[2] * pivots[3];  // c(3) = 1
            EXPECT_EQ(r.h(), n - 4);
            EXPECT_LE(std::abs(std::abs(r.gain()) - std::abs(gain)), 1e-3 * std::abs(gain))
                << r.gain();
        }
    }
}
