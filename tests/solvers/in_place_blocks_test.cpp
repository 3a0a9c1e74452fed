// The recursive solvers and the kernels' leading-dimension forms on blocks of larger matrices:
// each operand sits inside a bigger buffer full of sentinels, so any write outside its block
// (or a read of a neighbour, which would spoil the result) shows. The results must be those
// of the same call on contiguous copies, bit for bit: the leading dimension changes where
// entries live, never the arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "kernels/kernels.hpp"
#include "kernels/kernels_internal.hpp"
#include "solvers/internal.hpp"
#include "solvers/solvers.hpp"
#include "tests/common/kernel_fixtures.hpp"

using namespace testkit;
using numroots::cplx;
namespace si = numroots::solvers_internal;
namespace ki = numroots::kernels_internal;

namespace {

// An r x c block at rows r0.., columns c0.. of a buffer with leading dimension ld = r0 + r +
// 3 and c0 + c + 2 columns, every entry outside the block a sentinel.
struct Embedded {
    int r, c, r0, c0, ld;
    std::vector<cplx> v, before;
    Embedded(const Mat& M, int rowOffset, int colOffset)
        : r(M.rows), c(M.cols), r0(rowOffset), c0(colOffset), ld(rowOffset + M.rows + 3) {
        v = sentinel(static_cast<std::size_t>(ld) * (c0 + c + 2));
        for (int j = 0; j < c; ++j)
            for (int i = 0; i < r; ++i) at(i, j) = M(i, j);
        before = v;
    }
    cplx& at(int i, int j) { return v[(r0 + i) + static_cast<std::size_t>(c0 + j) * ld]; }
    cplx* block() { return &at(0, 0); }
    Mat extract() {
        Mat M(r, c);
        for (int j = 0; j < c; ++j)
            for (int i = 0; i < r; ++i) M(i, j) = at(i, j);
        return M;
    }
    // Every entry outside the block, and inside it those that `mayChange(i, j)` does not
    // admit, as before the call.
    template <class MayChange>
    bool untouchedOutside(MayChange mayChange) const {
        for (std::size_t t = 0; t < v.size(); ++t) {
            const int i = static_cast<int>(t % ld) - r0, j = static_cast<int>(t / ld) - c0;
            const bool inside = i >= 0 && i < r && j >= 0 && j < c;
            if (inside && mayChange(i, j)) continue;
            if (!sameBits(v[t], before[t])) return false;
        }
        return true;
    }
    bool untouched() const {
        return untouchedOutside([](int, int) { return false; });
    }
};

auto anywhere = [](int, int) { return true; };
auto upperTriangle = [](int i, int j) { return i <= j; };

// A workspace of exactly `size` NaN entries with canaries behind it.
struct Workspace {
    std::size_t size;
    std::vector<cplx> v;
    explicit Workspace(std::size_t count) : size(count), v(poisoned(count)) {
        const std::vector<cplx> canaries = sentinel(16);
        v.insert(v.end(), canaries.begin(), canaries.end());
    }
    bool canariesIntact() const {
        return sameBits(std::vector<cplx>(v.begin() + size, v.end()), sentinel(16));
    }
};

// ---- the recursive Sylvester solver ----------------------------------------------------

struct SylvesterCase {
    int m, n, s, crossover;
};
void PrintTo(const SylvesterCase& c, std::ostream* os) {
    *os << c.m << "x" << c.n << " s" << c.s << " crossover " << c.crossover;
}

// The solver on (A, B, C) with the given leading dimensions; returns the status.
int sylvesterRecursive(const SylvesterCase& c, const cplx* A, int lda, const cplx* B, int ldb,
                       cplx* C, int ldc) {
    Workspace work(si::sylvesterRecursiveWorkSize(c.m, c.n, c.crossover));
    int info = -99;
    si::solveTriangularSylvesterRecursive(c.m, c.n, c.s, A, lda, B, ldb, C, ldc, work.v.data(),
                                          work.size, c.crossover, &info);
    EXPECT_TRUE(work.canariesIntact()) << "written behind lwork";
    return info;
}

class SylvesterInPlace : public testing::TestWithParam<SylvesterCase> {};

TEST_P(SylvesterInPlace, MatchesContiguousCall) {
    const SylvesterCase c = GetParam();
    Rng rng(5100u + 31u * c.m + c.n);
    const Mat A = rng.wellConditionedTriangular(c.m, kNaNc);
    const Mat B = rng.wellConditionedTriangular(c.n, kNaNc);
    const Mat C = rng.general(c.m, c.n);
    Mat X = C;
    const int contiguousInfo = sylvesterRecursive(c, A.data(), c.m, B.data(), c.n, X.data(), c.m);
    ASSERT_EQ(contiguousInfo, 0);

    Embedded a(A, 5, 2), b(B, 1, 3), x(C, 4, 1);
    EXPECT_EQ(sylvesterRecursive(c, a.block(), a.ld, b.block(), b.ld, x.block(), x.ld), 0);
    EXPECT_TRUE(sameBits(x.extract(), X));
    EXPECT_TRUE(x.untouchedOutside(anywhere));
    EXPECT_TRUE(a.untouched());
    EXPECT_TRUE(b.untouched());
}

INSTANTIATE_TEST_SUITE_P(Cases, SylvesterInPlace,
                         testing::Values(SylvesterCase{5, 3, 1, 32}, SylvesterCase{32, 32, -2, 32},
                                         SylvesterCase{40, 90, 3, 32},
                                         SylvesterCase{100, 37, 0, 32},
                                         SylvesterCase{33, 31, -1, 3},
                                         SylvesterCase{45, 29, 2, 8}));

// The statuses in place: a zero pivot found by the scan leaves the whole buffer as it was; a
// pivot that rounds to zero only inside a block (a(25,25) = b(25,25) = 1 + 2^-30 i, s = -1,
// see the recursive solver's test) stops the kernel inside that block, and nothing outside C's
// block is written.
TEST(SylvesterInPlaceStatus, WritesNothingOutside) {
    Rng rng(25);
    const SylvesterCase c{40, 40, -1, 32};
    Mat A = rng.wellConditionedTriangular(c.m, kNaNc),
        B = rng.wellConditionedTriangular(c.n, kNaNc);
    const cplx near(1.0, std::ldexp(1.0, -30));
    A(24, 24) = near;
    B(24, 24) = near;
    const Mat C = rng.general(c.m, c.n);
    {
        Embedded a(A, 2, 2), b(B, 3, 1), x(C, 1, 4);
        EXPECT_EQ(sylvesterRecursive(c, a.block(), a.ld, b.block(), b.ld, x.block(), x.ld),
                  std::max(c.m, c.n) + 1);
        EXPECT_TRUE(x.untouchedOutside(anywhere));
    }
    A(24, 24) = cplx(1.0, 1.0);
    B(24, 24) = cplx(1.0, 1.0);  // (1+i)*(1-i) - 2 = 0 with s = -2
    Embedded a(A, 2, 2), b(B, 3, 1), x(C, 1, 4);
    const SylvesterCase zero{40, 40, -2, 32};
    EXPECT_GT(sylvesterRecursive(zero, a.block(), a.ld, b.block(), b.ld, x.block(), x.ld), 0);
    EXPECT_TRUE(x.untouched());
}

// ---- the recursive Lyapunov solvers ----------------------------------------------------

struct LyapunovCase {
    Kind kind;
    int n, m, crossover;
    int zeroColumns;  // leading columns of B set to zero (the continuous fallback)
};
void PrintTo(const LyapunovCase& c, std::ostream* os) {
    PrintTo(c.kind, os);
    *os << " n" << c.n << " m" << c.m << " crossover " << c.crossover << " zero columns "
        << c.zeroColumns;
}

int lyapunovRecursive(const LyapunovCase& c, const cplx* A, int lda, cplx* B, int ldb, cplx* U,
                      int ldu) {
    const bool continuous = c.kind == Kind::continuous;
    Workspace work(continuous ? si::lyapunovContinuousRecursiveWorkSize(c.n, c.m, c.crossover)
                              : si::lyapunovDiscreteRecursiveWorkSize(c.n, c.m, c.crossover));
    int info = -99;
    if (continuous)
        si::lyapunovFactorContinuousRecursive(c.n, c.m, A, lda, B, ldb, U, ldu, work.v.data(),
                                              work.size, c.crossover, &info);
    else
        si::lyapunovFactorDiscreteRecursive(c.n, c.m, A, lda, B, ldb, U, ldu, work.v.data(),
                                            work.size, c.crossover, &info);
    EXPECT_TRUE(work.canariesIntact()) << "written behind lwork";
    return info;
}

class LyapunovInPlace : public testing::TestWithParam<LyapunovCase> {};

// A with NaN below its diagonal (never to be used), U full of NaN before the call: U's upper
// triangle is the contiguous call's, its strictly lower part and everything around it stay.
TEST_P(LyapunovInPlace, MatchesContiguousCall) {
    const LyapunovCase c = GetParam();
    Rng rng(5200u + 17u * c.n + c.m);
    Mat A = rng.stableTriangular(c.kind, c.n, true);
    for (int j = 0; j < c.n; ++j)
        for (int i = j + 1; i < c.n; ++i) A(i, j) = kNaNc;
    Mat B = rng.general(c.m, c.n);
    for (int j = 0; j < c.zeroColumns; ++j)
        for (int i = 0; i < c.m; ++i) B(i, j) = 0.0;
    Mat b = B, U(c.n, c.n, kNaNc);
    ASSERT_EQ(lyapunovRecursive(c, A.data(), c.n, b.data(), c.m, U.data(), c.n), 0);

    Embedded a(A, 3, 1), bb(B, 2, 2), u(Mat(c.n, c.n, kNaNc), 1, 3);
    EXPECT_EQ(lyapunovRecursive(c, a.block(), a.ld, bb.block(), bb.ld, u.block(), u.ld), 0);
    const Mat Ub = u.extract();
    for (int j = 0; j < c.n; ++j)
        for (int i = 0; i <= j; ++i) EXPECT_TRUE(sameBits(Ub(i, j), U(i, j))) << i << "," << j;
    EXPECT_TRUE(u.untouchedOutside(upperTriangle));
    EXPECT_TRUE(bb.untouchedOutside(anywhere));  // B's block is scratch
    EXPECT_TRUE(a.untouched());
}

INSTANTIATE_TEST_SUITE_P(Cases, LyapunovInPlace,
                         testing::Values(LyapunovCase{Kind::continuous, 10, 3, 32, 0},
                                         LyapunovCase{Kind::continuous, 100, 100, 32, 0},
                                         LyapunovCase{Kind::continuous, 70, 3, 32, 0},
                                         LyapunovCase{Kind::continuous, 41, 5, 3, 0},
                                         LyapunovCase{Kind::continuous, 130, 3, 32, 6},
                                         LyapunovCase{Kind::discrete, 20, 4, 32, 0},
                                         LyapunovCase{Kind::discrete, 100, 100, 32, 0},
                                         LyapunovCase{Kind::discrete, 70, 3, 32, 0},
                                         LyapunovCase{Kind::discrete, 40, 90, 32, 0},
                                         LyapunovCase{Kind::discrete, 41, 5, 3, 0}));

// ---- the kernels' leading-dimension forms ----------------------------------------------

// Each kernel on blocks of larger buffers against its public form on contiguous copies: the
// same statuses and outputs bit for bit, the scratch outputs included, nothing written
// outside the outputs' blocks.
TEST(KernelLeadingDimensions, MatchPublicForms) {
    Rng rng(5300);
    for (int n : {1, 7, 24}) {
        for (int m : {1, 3, 30}) {
            // the triangular Sylvester kernel, m x n, A and B with NaN below the diagonal
            {
                const Mat A = rng.wellConditionedTriangular(m, kNaNc);
                const Mat B = rng.wellConditionedTriangular(n, kNaNc);
                const Mat C = rng.general(m, n);
                Mat X = C;
                std::vector<cplx> work(numroots::sylvesterWorkSize(m, n));
                int info = -1, infoLd = -1;
                numroots::solveTriangularSylvester(m, n, 2, A.data(), B.data(), X.data(),
                                                   work.data(), &info);
                Embedded a(A, 2, 1), b(B, 1, 2), x(C, 3, 1);
                ki::solveTriangularSylvester(m, n, 2, a.block(), a.ld, b.block(), b.ld, x.block(),
                                             x.ld, work.data(), &infoLd);
                EXPECT_EQ(infoLd, info);
                EXPECT_TRUE(sameBits(x.extract(), X)) << m << "x" << n;
                EXPECT_TRUE(x.untouchedOutside(anywhere));
                EXPECT_TRUE(a.untouched() && b.untouched());
            }
            // the Lyapunov kernels, order n with m rows (the discrete A zero below the
            // diagonal, as that kernel needs)
            for (Kind kind : {Kind::continuous, Kind::discrete}) {
                const Mat A = rng.stableTriangular(kind, n, true);
                const Mat B = rng.general(m, n);
                Mat b = B, U(n, n);
                const bool continuous = kind == Kind::continuous;
                std::vector<cplx> work(continuous ? numroots::lyapunovContinuousWorkSize(n)
                                                  : numroots::lyapunovDiscreteWorkSize(n));
                int info = -1, infoLd = -1;
                Embedded a(A, 1, 2), bb(B, 2, 1), u(Mat(n, n), 3, 2);
                if (continuous) {
                    numroots::lyapunovFactorContinuous(n, m, A.data(), b.data(), U.data(),
                                                       work.data(), &info);
                    ki::lyapunovFactorContinuous(n, m, a.block(), a.ld, bb.block(), bb.ld,
                                                 u.block(), u.ld, work.data(), &infoLd);
                } else {
                    numroots::lyapunovFactorDiscrete(n, m, A.data(), b.data(), U.data(),
                                                     work.data(), &info);
                    ki::lyapunovFactorDiscrete(n, m, a.block(), a.ld, bb.block(), bb.ld, u.block(),
                                               u.ld, work.data(), &infoLd);
                }
                EXPECT_EQ(infoLd, info);
                EXPECT_TRUE(sameBits(u.extract(), U)) << n << " " << m;
                EXPECT_TRUE(sameBits(bb.extract(), b)) << n << " " << m;
                EXPECT_TRUE(u.untouchedOutside(anywhere) && bb.untouchedOutside(anywhere));
                EXPECT_TRUE(a.untouched());
            }
            // the congruence, both flags (X n x m for "C", m x n otherwise)
            for (const char* trans : {"C", "N"}) {
                const bool conjugate = std::strcmp(trans, "C") == 0;
                const Mat X = conjugate ? rng.general(n, m) : rng.general(m, n);
                const Mat H = rng.general(n, n);
                Mat h = H, R(m, m);
                std::vector<cplx> work(numroots::congruenceWorkSize(m, n));
                numroots::hermitianCongruence(trans, m, n, X.data(), h.data(), R.data(),
                                              work.data());
                const std::vector<cplx> contiguousWork = work;
                Embedded x(X, 2, 2), hh(H, 1, 1), r(Mat(m, m), 2, 3);
                ki::hermitianCongruence(trans, m, n, x.block(), x.ld, hh.block(), hh.ld, r.block(),
                                        r.ld, work.data());
                EXPECT_TRUE(sameBits(r.extract(), R)) << trans << " " << m << " " << n;
                EXPECT_TRUE(sameBits(hh.extract(), h));
                EXPECT_TRUE(sameBits(work, contiguousWork));
                EXPECT_TRUE(r.untouchedOutside(anywhere) && hh.untouchedOutside(anywhere));
                EXPECT_TRUE(x.untouched());
            }
        }
    }
}

}  // namespace
