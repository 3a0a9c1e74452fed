// The blocked deflation (reflector steps gathered in blocks and applied with Level-3 products)
// against the one-step form on the same systems: the same number of steps, and the window and
// the gain within a small multiple of the steps' rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numroots_test_support.hpp"

namespace {

using nrtest::PhaseRun;

constexpr double kEps = std::numeric_limits<double>::epsilon();

// Sets the crossover for one scope and restores the build's.
struct CrossoverScope {
    explicit CrossoverScope(int h) { setBlockedDeflationCrossover(h); }
    ~CrossoverScope() { setBlockedDeflationCrossover(-1); }
};

// M = [0 c; b A] of relative degree r: an upper Hessenberg A (subdiagonal about 1, the upper
// part small), b = e1 and c(0..r-2) = 0, hidden by a random orthogonal or unitary similarity.
// With `shortcuts`, the similarity leaves the first r states alone, so that b stays e1 and c's
// first entries zero: the first steps take b as it is. With skip >= 0 the chain jumps a state
// there (A(skip+2, skip) = 1, A(skip+1, skip) = 0): the step after it finds b(0) = 0 and swaps
// a state to the front.
std::vector<cplx> relativeDegreeSystem(int n, int r, bool complexData, bool shortcuts, int skip,
                                       unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> g;
    std::uniform_real_distribution<double> u(0.9, 1.1);
    auto entry = [&] { return cplx(g(rng), complexData ? g(rng) : 0.0); };
    const double s = 0.1 / std::sqrt(static_cast<double>(n));
    std::vector<cplx> a(static_cast<std::size_t>(n) * n, 0.0), b(n, 0.0), c(n, 0.0);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i <= j; ++i) a[i + j * n] = s * entry();
        if (j + 1 < n) a[(j + 1) + j * n] = u(rng);
    }
    if (skip >= 0) {
        a[(skip + 1) + skip * n] = 0.0;
        a[(skip + 2) + skip * n] = 1.0;
    }
    b[0] = 1.0;
    for (int j = r - 1; j < n; ++j) c[j] = entry();
    const int off = shortcuts ? r : 0;  // states off.. are mixed
    const int k = n - off;
    std::vector<cplx> q = nrtest::randomUnitary(k, complexData, rng);
    auto Q = [&](int i, int j) -> cplx {
        if (i < off || j < off) return i == j ? 1.0 : 0.0;
        return q[(i - off) + static_cast<std::size_t>(j - off) * k];
    };
    std::vector<cplx> aq(a.size(), 0.0), a2(a.size(), 0.0), b2(n, 0.0), c2(n, 0.0);
    for (int j = 0; j < n; ++j)
        for (int l = 0; l < n; ++l) {
            const cplx qlj = Q(l, j);
            if (qlj != 0.0)
                for (int i = 0; i < n; ++i) aq[i + j * n] += a[i + l * n] * qlj;
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (int l = 0; l < n; ++l) a2[i + j * n] += std::conj(Q(l, i)) * aq[l + j * n];
    for (int i = 0; i < n; ++i)
        for (int l = 0; l < n; ++l) b2[i] += std::conj(Q(l, i)) * b[l];
    for (int j = 0; j < n; ++j)
        for (int l = 0; l < n; ++l) c2[j] += c[l] * Q(l, j);
    const int ld = n + 1;
    std::vector<cplx> m(static_cast<std::size_t>(ld) * ld, 0.0);
    for (int i = 0; i < n; ++i) m[1 + i] = b2[i];
    for (int j = 0; j < n; ++j) m[static_cast<std::size_t>(j + 1) * ld] = c2[j];
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            m[(i + 1) + static_cast<std::size_t>(j + 1) * ld] = a2[i + j * n];
    return m;
}

template <class T>
double largest(const std::vector<T>& x) {
    double big = 0.0;
    for (const T& v : x) big = std::max(big, std::abs(v));
    return big;
}

// The window (d, b, c, A) of the first phase, (h+1) x (h+1).
template <class T>
std::vector<T> windowOf(const PhaseRun<T>& r) {
    const Window<T>& w = r.reduced.window;
    std::vector<T> out;
    for (int j = 0; j <= w.h; ++j)
        for (int i = 0; i <= w.h; ++i)
            out.push_back(w.d()[i + static_cast<std::ptrdiff_t>(j) * w.ld]);
    return out;
}

template <class T>
void compareForms(const std::vector<cplx>& m, int crossover, double tol) {
    PhaseRun<T> one(nrtest::asPath<T>(m), tol);
    {
        CrossoverScope scope(0);
        one.deflate();
    }
    CrossoverScope scope(crossover);
    PhaseRun<T> blocked(nrtest::asPath<T>(m), tol);
    blocked.deflate();
    const int n = one.n;
    ASSERT_EQ(blocked.h(), one.h()) << "the same number of steps";
    ASSERT_EQ(blocked.reduced.zeroExp, one.reduced.zeroExp);
    // the steps' rounding: eps*sqrt(h)*||M|| per reflector step
    const double unit = kEps * std::sqrt(static_cast<double>(n)) * (n - one.h()) *
                        std::max(1.0, largest(nrtest::asPath<T>(m)));
    const std::vector<T> w1 = windowOf(one), w2 = windowOf(blocked);
    double diff = 0.0;
    for (std::size_t i = 0; i < w1.size(); ++i) diff = std::max(diff, std::abs(w1[i] - w2[i]));
    EXPECT_LE(diff, 4.0 * unit) << "window differs by " << diff / unit << " units";
    EXPECT_LE(std::abs(blocked.gain() - one.gain()), 4.0 * unit * std::abs(one.gain()));
}

// Relative degrees below, at and across the block size, real and complex, with blocks for
// every window (crossover 1) and with the one-step form taking over part way (crossover 40).
TEST(BlockedDeflation, AgreesWithTheOneStepForm) {
    struct Shape {
        int n, r;
        bool shortcuts;
        int skip;
    };
    const std::vector<Shape> shapes = {
        {5, 3, false, -1},   {40, 1, false, -1},  {40, 2, false, -1},  {70, 31, false, -1},
        {70, 33, false, -1}, {75, 35, false, -1}, {90, 60, false, -1}, {50, 20, true, -1},
        {70, 40, true, -1},  {50, 20, true, 1},   {70, 40, true, 36}};
    unsigned seed = 11;
    for (const Shape& sh : shapes)
        for (int crossover : {1, 40})
            for (bool complexData : {false, true}) {
                SCOPED_TRACE("n " + std::to_string(sh.n) + ", r " + std::to_string(sh.r) +
                             (sh.shortcuts ? ", shortcut steps" : "") +
                             (sh.skip >= 0 ? ", a state swap" : "") + ", crossover " +
                             std::to_string(crossover) + (complexData ? ", complex" : ", real"));
                const std::vector<cplx> m =
                    relativeDegreeSystem(sh.n, sh.r, complexData, sh.shortcuts, sh.skip, ++seed);
                if (!complexData) compareForms<double>(m, crossover, 1e-8);
                compareForms<cplx>(m, crossover, 1e-8);
            }
}

// The blocked form with the work array of the gateway's size, and the crossover's effects on
// that size.
TEST(BlockedDeflation, WorkSizeFollowsTheCrossover) {
    CrossoverScope scope(0);
    const int base = workSize(100);
    EXPECT_FALSE(deflationIsBlocked(100));
    EXPECT_EQ(blockedDeflationWork(100), 0);
    setBlockedDeflationCrossover(50);
    EXPECT_FALSE(deflationIsBlocked(49));
    EXPECT_TRUE(deflationIsBlocked(100));
    EXPECT_EQ(workSize(100), base + blockedDeflationWork(100));
    EXPECT_GT(blockedDeflationWork(100), 0);
    EXPECT_FALSE(deflationIsBlocked(kBlockedDeflationMaxOrder + 1));
}

}  // namespace
