// The recursive blocked continuous Lyapunov solver against the kernel it is built on: the
// factor over a table of orders and row counts (both sides of the crossover, leading
// dimensions larger than the row counts), the kernel's fallback for a zero diagonal entry,
// and the kernel's statuses for diagonal entries off the open left half-plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "solvers/solvers.hpp"
#include "tests/common/kernel_fixtures.hpp"
#include "tests/solvers/lyapunov_recursive_support.hpp"

using namespace testkit;
using namespace numroots;
using namespace lyapunov_recursive_support;

namespace {

class LyapunovRecursive : public testing::TestWithParam<std::tuple<Shape, bool>> {};

// The residual stays at the kernel's level and the solutions X = U^H*U agree. (The factors
// themselves agree only as far as X determines them: with few rows in B, X has tiny
// eigenvalues, and the trailing entries of U are then fixed by the data to fewer digits.)
TEST_P(LyapunovRecursive, MatchesKernel) {
    const auto [shape, complex] = GetParam();
    Rng rng(2000u + 17u * shape.n + shape.m + (complex ? 1u : 0u));
    const Mat A = rng.stableTriangular(Kind::continuous, shape.n, complex);
    const Mat B = rng.general(shape.m, shape.n, complex);
    int kernelInfo = -1, info = -1;
    const Mat Uk = kernelFactor(Kind::continuous, A, B, &kernelInfo);
    const Mat U = recursiveFactor(Kind::continuous, A, B, &info);
    ASSERT_EQ(kernelInfo, 0);
    ASSERT_EQ(info, 0);
    EXPECT_TRUE(upperWithRealDiagonal(U));
    const double rk = scaledResidual(Kind::continuous, A, B, Uk);
    const double r = scaledResidual(Kind::continuous, A, B, U);
    EXPECT_LT(r, std::max(4.0 * rk, 10.0)) << "kernel's " << rk;
    EXPECT_LT(relativeDistance(gram(U), gram(Uk)), 1e-12 * shape.n);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LyapunovRecursive,
                         testing::Combine(testing::Values(Shape{1, 1}, Shape{10, 3}, Shape{64, 64},
                                                          Shape{65, 2}, Shape{100, 100},
                                                          Shape{150, 7}, Shape{257, 40},
                                                          Shape{90, 200}),
                                          testing::Bool()),
                         [](const auto& info) {
                             const Shape sh = std::get<0>(info.param);
                             return "n" + std::to_string(sh.n) + "_m" + std::to_string(sh.m) +
                                    (std::get<1>(info.param) ? "_complex" : "_real");
                         });

// Small crossovers: deep recursions, down to 1 x 1 kernel calls.
TEST(LyapunovRecursiveCrossover, AnyCrossoverSolves) {
    Rng rng(44);
    const Mat A = rng.stableTriangular(Kind::continuous, 41, true);
    const Mat B = rng.general(5, 41);
    int kernelInfo = -1;
    const Mat Uk = kernelFactor(Kind::continuous, A, B, &kernelInfo);
    for (int crossover : {1, 2, 3, 8, 40}) {
        int info = -1;
        const Mat U = recursiveFactor(Kind::continuous, A, B, &info, crossover);
        EXPECT_EQ(info, 0) << crossover;
        EXPECT_LT(relativeDistance(gram(U), gram(Uk)), 1e-12 * 41) << crossover;
    }
}

// A zero leading column of B gives u(1,1) = 0, which the kernel skips: the leading block's
// factor is singular, and the block goes to the kernel whole; so does a zero column at the
// start of the trailing block.
TEST(LyapunovRecursiveZeroColumn, FallsBackToKernel) {
    for (int zeroColumn : {0, 5, 48, 70}) {
        Rng rng(45u + zeroColumn);
        const Mat A = rng.stableTriangular(Kind::continuous, 130, true);
        Mat B = rng.general(3, 130);
        for (int j = 0; j <= zeroColumn; ++j) B(0, j) = B(1, j) = B(2, j) = 0.0;
        int kernelInfo = -1, info = -1;
        const Mat Uk = kernelFactor(Kind::continuous, A, B, &kernelInfo);
        const Mat U = recursiveFactor(Kind::continuous, A, B, &info);
        ASSERT_EQ(kernelInfo, 0);
        ASSERT_EQ(info, 0);
        EXPECT_LT(relativeDistance(gram(U), gram(Uk)), 1e-12 * 130);
        EXPECT_LT(scaledResidual(Kind::continuous, A, B, U), 10.0);
    }
}

// One row of B with a first column deep in the subnormal range: u(1,1) is subnormal and its
// reciprocal overflows (NaN and a wrong status before the fix). With small crossovers the
// column meets the leaves and the splits as well as the kernel.
TEST(LyapunovRecursiveTinyColumn, MatchesKernel) {
    for (double tiny : {1e-310, 5e-324}) {
        Rng rng(48u);
        const Mat A = rng.stableTriangular(Kind::continuous, 41, true);
        Mat B = rng.general(1, 41, true);
        B(0, 0) = tiny;
        int kernelInfo = -1;
        const Mat Uk = kernelFactor(Kind::continuous, A, B, &kernelInfo);
        ASSERT_EQ(kernelInfo, 0);
        EXPECT_LT(scaledResidual(Kind::continuous, A, B, Uk), 10.0) << tiny;
        for (int crossover : {0, 1, 3, 8}) {
            int info = -1;
            const Mat U = recursiveFactor(Kind::continuous, A, B, &info, crossover);
            ASSERT_EQ(info, 0) << tiny << " " << crossover;
            EXPECT_LT(relativeDistance(gram(U), gram(Uk)), 1e-12 * 41) << tiny << " " << crossover;
            EXPECT_LT(scaledResidual(Kind::continuous, A, B, U), 10.0) << tiny << " " << crossover;
        }
    }
}

// Diagonal entries of A with Re = 0 (status 1) or Re > 0 (status 2) anywhere: the kernel's
// status, the first failing entry in order 1..n deciding.
struct BadDiagonal {
    int n;
    std::vector<std::pair<int, double>> entries;  // (0-based position, real part)
};
void PrintTo(const BadDiagonal& c, std::ostream* os) {
    *os << "n" << c.n << " with " << c.entries.size() << " bad entries";
}

class LyapunovRecursiveStatus : public testing::TestWithParam<BadDiagonal> {};

TEST_P(LyapunovRecursiveStatus, IsTheKernels) {
    const BadDiagonal c = GetParam();
    Rng rng(46u + c.n);
    Mat A = rng.stableTriangular(Kind::continuous, c.n, true);
    for (const auto& [i, re] : c.entries) A(i, i) = cplx(re, 0.5);
    const Mat B = rng.general(4, c.n);
    int kernelInfo = -1, info = -1;
    kernelFactor(Kind::continuous, A, B, &kernelInfo);
    recursiveFactor(Kind::continuous, A, B, &info);
    ASSERT_NE(kernelInfo, 0);
    EXPECT_EQ(info, kernelInfo);
}

INSTANTIATE_TEST_SUITE_P(Cases, LyapunovRecursiveStatus,
                         testing::Values(BadDiagonal{10, {{3, 0.0}}}, BadDiagonal{10, {{9, 1.0}}},
                                         BadDiagonal{200, {{0, -0.0}}},
                                         BadDiagonal{200, {{150, 0.5}}},
                                         BadDiagonal{200, {{70, 0.0}, {150, 2.0}}},
                                         BadDiagonal{200, {{30, 3.0}, {120, 0.0}}},
                                         BadDiagonal{200, {{199, 0.0}}}));

// Arguments as -position; m = 0 and n = 0 return status 0 at once.
TEST(LyapunovRecursiveArguments, AreChecked) { expectArgumentsChecked(Kind::continuous, 47); }

}  // namespace
