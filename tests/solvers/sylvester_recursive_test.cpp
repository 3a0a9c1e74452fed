// The recursive blocked Sylvester solver against the kernel it is built on: residuals over a
// table of shapes (both sides of the crossover, with leading dimensions larger than the row
// counts), the kernel's status for zero pivots anywhere in the order of its steps, and the
// argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "solvers/internal.hpp"
#include "solvers/solvers.hpp"
#include "tests/common/kernel_fixtures.hpp"

using namespace testkit;
using namespace numroots;

namespace {

// A*X*B^H + s*X - C, A and B by their upper triangles.
Mat residual(int s, const Mat& A, const Mat& B, const Mat& X, const Mat& C) {
    const int m = X.rows, n = X.cols;
    Mat ax(m, n);
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < m; ++k) {
            const cplx xkj = X(k, j);
            for (int i = 0; i <= k; ++i) ax(i, j) += A(i, k) * xkj;
        }
    Mat r(m, n);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j <= k; ++j) {
            const cplx bjk = std::conj(B(j, k));
            for (int i = 0; i < m; ++i) r(i, j) += ax(i, k) * bjk;
        }
    for (std::size_t t = 0; t < r.v.size(); ++t) r.v[t] += double(s) * X.v[t] - C.v[t];
    return r;
}

// ||residual|| / (eps*(||A|| ||X|| ||B|| + |s| ||X||)).
double scaledResidual(int s, const Mat& A, const Mat& B, const Mat& X, const Mat& C) {
    const double nx = normF(X);
    return normF(residual(s, A, B, X, C)) /
           ((upperNormF(A) * nx * upperNormF(B) + std::abs(s) * nx) * kEps);
}

// The kernel on copies.
Mat kernelSolve(int s, const Mat& A, const Mat& B, const Mat& C, int* info) {
    Mat X = C;
    std::vector<cplx> work(sylvesterWorkSize(C.rows, C.cols));
    solveTriangularSylvester(C.rows, C.cols, s, A.data(), B.data(), X.data(), work.data(), info);
    return X;
}

// M stored with leading dimension M.rows + pad, NaN in the padding.
struct Padded {
    int ld;
    std::vector<cplx> v;
    Padded(const Mat& M, int pad) : ld(std::max(1, M.rows + pad)) {
        v.assign(static_cast<std::size_t>(ld) * std::max(M.cols, 1), kNaNc);
        for (int j = 0; j < M.cols; ++j)
            for (int i = 0; i < M.rows; ++i) v[i + static_cast<std::size_t>(j) * ld] = M(i, j);
    }
    Mat unpad(int r, int c) const {
        Mat M(r, c);
        for (int j = 0; j < c; ++j)
            for (int i = 0; i < r; ++i) M(i, j) = v[i + static_cast<std::size_t>(j) * ld];
        return M;
    }
};

// The recursive solver with padded A, B and C and a NaN workspace of exactly the
// documented size, with canaries behind lwork that must stay as they were; `crossover` 0
// means the library's own.
Mat recursiveSolve(int s, const Mat& A, const Mat& B, const Mat& C, int* info, int crossover = 0) {
    const int m = C.rows, n = C.cols;
    Padded a(A, 3), b(B, 1), c(C, 2);
    const std::size_t size =
        crossover ? numroots::solvers_internal::sylvesterRecursiveWorkSize(m, n, crossover)
                  : numroots::sylvesterRecursiveWorkSize(m, n);
    std::vector<cplx> work = poisoned(size);
    const std::vector<cplx> canaries = sentinel(16);
    work.insert(work.end(), canaries.begin(), canaries.end());
    *info = -99;
    if (crossover)
        numroots::solvers_internal::solveTriangularSylvesterRecursive(
            m, n, s, a.v.data(), a.ld, b.v.data(), b.ld, c.v.data(), c.ld, work.data(), size,
            crossover, info);
    else
        numroots::solveTriangularSylvesterRecursive(m, n, s, a.v.data(), a.ld, b.v.data(), b.ld,
                                                    c.v.data(), c.ld, work.data(), size, info);
    EXPECT_TRUE(sameBits(std::vector<cplx>(work.begin() + size, work.end()), canaries))
        << "written behind lwork";
    // the padding of C is never written
    for (int j = 0; j < n; ++j)
        for (int i = m; i < c.ld; ++i)
            EXPECT_TRUE(std::isnan(c.v[i + static_cast<std::size_t>(j) * c.ld].real()));
    return c.unpad(m, n);
}

struct Shape {
    int m, n;
};
void PrintTo(const Shape& sh, std::ostream* os) { *os << sh.m << "x" << sh.n; }

class RecursiveResidual : public testing::TestWithParam<std::tuple<Shape, int>> {};

// Random well-conditioned triangular A, B (NaN below the diagonals) and complex C: the
// recursive solver's backward error stays at the kernel's level, and the two solutions agree
// to the accuracy that level allows for these well-conditioned operators.
TEST_P(RecursiveResidual, MatchesKernel) {
    const auto [shape, s] = GetParam();
    const int m = shape.m, n = shape.n;
    Rng rng(4000u + 101u * m + 7u * n + static_cast<unsigned>(s + 10));
    const Mat A = rng.wellConditionedTriangular(m, kNaNc);
    const Mat B = rng.wellConditionedTriangular(n, kNaNc);
    const Mat C = rng.general(m, n);
    int kernelInfo = -1, info = -1;
    const Mat Xk = kernelSolve(s, A, B, C, &kernelInfo);
    const Mat X = recursiveSolve(s, A, B, C, &info);
    ASSERT_EQ(kernelInfo, 0);
    ASSERT_EQ(info, 0);
    const double rk = scaledResidual(s, A, B, Xk, C), r = scaledResidual(s, A, B, X, C);
    EXPECT_LT(r, 10.0) << "kernel's: " << rk;
    EXPECT_LT(r, 4.0 * std::max(rk, 1.0)) << "kernel's: " << rk;
    Mat d = X;
    for (std::size_t t = 0; t < d.v.size(); ++t) d.v[t] -= Xk.v[t];
    EXPECT_LT(normF(d) / normF(Xk), 100.0 * kEps * std::max(m, n));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RecursiveResidual,
    testing::Combine(testing::Values(Shape{1, 1}, Shape{1, 70}, Shape{70, 1}, Shape{32, 32},
                                     Shape{33, 32}, Shape{31, 64}, Shape{100, 37}, Shape{37, 100},
                                     Shape{129, 128}, Shape{250, 3}, Shape{160, 200},
                                     Shape{300, 40}, Shape{40, 300}),
                     testing::Values(0, 3, -2)),
    [](const auto& info) {
        const Shape sh = std::get<0>(info.param);
        const int s = std::get<1>(info.param);
        return std::to_string(sh.m) + "x" + std::to_string(sh.n) + "_s" +
               (s < 0 ? "m" + std::to_string(-s) : std::to_string(s));
    });

// Small crossovers make deep recursions on small problems: every split path, each down to
// 1 x 1 kernel calls.
TEST(RecursiveCrossover, AnyCrossoverSolves) {
    Rng rng(91);
    const Mat A = rng.wellConditionedTriangular(45, kNaNc);
    const Mat B = rng.wellConditionedTriangular(29, kNaNc);
    const Mat C = rng.general(45, 29);
    for (int crossover : {1, 2, 5, 8, 16, 64}) {
        int info = -1;
        const Mat X = recursiveSolve(-1, A, B, C, &info, crossover);
        EXPECT_EQ(info, 0) << crossover;
        EXPECT_LT(scaledResidual(-1, A, B, X, C), 10.0) << crossover;
    }
}

// Zero pivots A(i,i)*conj(B(j,j)) + s = 0 ((1+i)*(1-i) - 2, s = -2) at the listed 1-based
// pairs: the recursive solver reports exactly the kernel's status, and leaves C unchanged.
struct ZeroPivots {
    int m, n;
    std::vector<std::pair<int, int>> pairs;
};
void PrintTo(const ZeroPivots& c, std::ostream* os) {
    *os << c.m << "x" << c.n << " with " << c.pairs.size() << " zero pivots";
}

class RecursiveZeroPivots : public testing::TestWithParam<ZeroPivots> {};

TEST_P(RecursiveZeroPivots, ReportKernelStatus) {
    const ZeroPivots c = GetParam();
    Rng rng(700u + 13u * c.m + c.n);
    Mat A = rng.wellConditionedTriangular(c.m, kNaNc);
    Mat B = rng.wellConditionedTriangular(c.n, kNaNc);
    for (const auto& [i, j] : c.pairs) {
        A(i - 1, i - 1) = cplx(1, 1);
        B(j - 1, j - 1) = cplx(1, 1);
    }
    const Mat C = rng.general(c.m, c.n);
    int kernelInfo = -1, info = -1;
    kernelSolve(-2, A, B, C, &kernelInfo);
    const Mat X = recursiveSolve(-2, A, B, C, &info);
    ASSERT_NE(kernelInfo, 0);
    EXPECT_EQ(info, kernelInfo);
    EXPECT_TRUE(sameBits(X, C));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecursiveZeroPivots,
    testing::Values(ZeroPivots{1, 1, {{1, 1}}}, ZeroPivots{4, 4, {{4, 4}}},
                    ZeroPivots{1, 5, {{1, 5}}}, ZeroPivots{6, 1, {{6, 1}}},
                    ZeroPivots{4, 3, {{2, 3}}}, ZeroPivots{3, 4, {{3, 2}}},
                    ZeroPivots{5, 3, {{2, 1}}}, ZeroPivots{2, 5, {{1, 3}}},
                    ZeroPivots{80, 60, {{40, 7}}}, ZeroPivots{60, 80, {{7, 40}}},
                    ZeroPivots{80, 60, {{10, 50}, {70, 3}}}, ZeroPivots{70, 70, {{1, 1}}},
                    ZeroPivots{70, 70, {{35, 35}, {69, 2}}}, ZeroPivots{90, 40, {{90, 1}}},
                    ZeroPivots{40, 90, {{1, 90}}}, ZeroPivots{100, 100, {{100, 100}}}));

// A pivot that the kernel's order of operations leaves nonzero but that rounds to zero inside
// a block: a(25,25) = b(25,25) = 1 + 2^-30 i with s = -1. On the whole problem the pair is a
// corner, whose pivot (1*1 - 1) + 2^-60 the scan finds nonzero (the kernel solves it); the
// recursion puts it first in the 16 x 16 block of rows and columns 25..40, where it enters a
// triangular system as -1 + (1 + 2^-60), which rounds to zero: status max(m,n) + 1. With
// b(5,5) instead the pair is never a corner and both report the kernel's status.
TEST(RecursiveFallbackStatus, IsMaxPlusOne) {
    Rng rng(25);
    const int m = 40, n = 40;
    Mat A = rng.wellConditionedTriangular(m, kNaNc), B = rng.wellConditionedTriangular(n, kNaNc);
    const cplx near(1.0, std::ldexp(1.0, -30));
    A(24, 24) = near;
    B(24, 24) = near;
    const Mat C = rng.general(m, n);
    int kernelInfo = -1, info = -1;
    kernelSolve(-1, A, B, C, &kernelInfo);
    recursiveSolve(-1, A, B, C, &info);
    EXPECT_EQ(kernelInfo, 0);
    EXPECT_EQ(info, std::max(m, n) + 1);
    B(24, 24) = B(4, 4);
    B(4, 4) = near;
    kernelSolve(-1, A, B, C, &kernelInfo);
    const Mat X = recursiveSolve(-1, A, B, C, &info);
    EXPECT_NE(kernelInfo, 0);
    EXPECT_EQ(info, kernelInfo);
    EXPECT_TRUE(sameBits(X, C));
}

// Arguments are checked in order and reported as -position; nothing else is written. Empty
// shapes are solved (status 0) without touching any buffer.
TEST(RecursiveArguments, AreChecked) {
    Rng rng(3);
    const Mat A = rng.wellConditionedTriangular(4, 0.0), B = rng.wellConditionedTriangular(3, 0.0);
    const Mat C0 = rng.general(4, 3);
    const std::size_t size = numroots::sylvesterRecursiveWorkSize(4, 3);
    std::vector<cplx> work(size);
    struct Case {
        int m, n, lda, ldb, ldc;
        std::size_t lwork;
        int info;
    };
    const Case cases[] = {{-1, 3, 4, 3, 4, size, -1}, {4, -1, 4, 3, 4, size, -2},
                          {4, 3, 3, 3, 4, size, -5},  {4, 3, 4, 2, 4, size, -7},
                          {4, 3, 4, 3, 3, size, -9},  {4, 3, 4, 3, 4, size - 1, -11},
                          {0, 3, 1, 3, 1, 0, 0},      {4, 0, 4, 1, 4, 0, 0}};
    for (const Case& c : cases) {
        Mat C = C0;
        int info = 77;
        numroots::solveTriangularSylvesterRecursive(c.m, c.n, 1, A.data(), c.lda, B.data(), c.ldb,
                                                    C.data(), c.ldc, work.data(), c.lwork, &info);
        EXPECT_EQ(info, c.info) << c.m << "x" << c.n;
        EXPECT_TRUE(sameBits(C, C0));
    }
    numroots::solveTriangularSylvesterRecursive(4, 3, 1, A.data(), 4, B.data(), 3, nullptr, 4,
                                                nullptr);  // a null info: nothing happens
}

}  // namespace
