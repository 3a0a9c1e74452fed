// Triangular Sylvester-type solver A*X*B^H + s*X = C: residuals over a table of shapes and
// shifts, the status codes of zero pivots, and the immediate return for empty shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>

#include "kernels/kernels.hpp"
#include "tests/sylvester/test_matrices.hpp"

namespace {

std::size_t workSize(int m, int n) {
    const std::size_t big = std::max(m, n);
    return big * big + n;
}

// Frobenius norm of the upper triangle of an n x n matrix.
double upperNorm(const CMatrix& a, int n) {
    double s = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) s += std::norm(a[i + j * n]);
    return std::sqrt(s);
}

// A*X*B^H + s*X - C with A, B read by their upper triangles only.
CMatrix residual(int m, int n, int s, const CMatrix& A, const CMatrix& B, const CMatrix& X,
                 const CMatrix& C) {
    CMatrix ax(X.size());
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
            cplx v = 0;
            for (int k = i; k < m; ++k) v += A[i + k * m] * X[k + j * m];
            ax[i + j * m] = v;
        }
    CMatrix r(X.size());
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
            cplx v = 0;
            for (int k = j; k < n; ++k) v += ax[i + k * m] * std::conj(B[j + k * n]);
            r[i + j * m] = v + double(s) * X[i + j * m] - C[i + j * m];
        }
    return r;
}

struct Shape {
    int m, n;
};
void PrintTo(const Shape& sh, std::ostream* os) {
    *os << sh.m << "x" << sh.n;
}

class SylvesterResidual : public testing::TestWithParam<std::tuple<Shape, int>> {};

// Random well-conditioned triangular A and B with NaN below their diagonals and a work buffer
// of exactly the documented size full of NaN: any read of those values would spoil X.
TEST_P(SylvesterResidual, ReproducesRightHandSide) {
    const auto [shape, s] = GetParam();
    const int m = shape.m, n = shape.n;
    RandomMatrices rnd(1000u + 97u * m + 13u * n + static_cast<unsigned>(s + 50));
    const CMatrix A = rnd.upperTriangular(m, kNaNc);
    const CMatrix B = rnd.upperTriangular(n, kNaNc);
    const CMatrix C = rnd.general(m, n);
    CMatrix X = C;
    CMatrix work(workSize(m, n), kNaNc);
    int info = -99;

    solveTriangularSylvester(m, n, s, A.data(), B.data(), X.data(), work.data(), &info);

    ASSERT_EQ(info, 0);
    const double nx = frobenius(X);
    const double scale =
        (upperNorm(A, m) * nx * upperNorm(B, n) + std::abs(s) * nx) * 2.220446049250313e-16;
    const double ratio = frobenius(residual(m, n, s, A, B, X, C)) / scale;
    EXPECT_LT(ratio, 10.0) << m << "x" << n << " s=" << s;
}

INSTANTIATE_TEST_SUITE_P(Shapes, SylvesterResidual,
                         testing::Combine(testing::Values(Shape{1, 1}, Shape{1, 6}, Shape{7, 1},
                                                          Shape{4, 2}, Shape{2, 4}, Shape{5, 5},
                                                          Shape{17, 9}, Shape{13, 28},
                                                          Shape{40, 30}),
                                          testing::Values(0, 4, -5)),
                         [](const auto& info) {
                             const Shape sh = std::get<0>(info.param);
                             const int s = std::get<1>(info.param);
                             return std::to_string(sh.m) + "x" + std::to_string(sh.n) + "_s" +
                                    (s < 0 ? "m" + std::to_string(-s) : std::to_string(s));
                         });

// Exactly one zero pivot A(i,i)*conj(B(j,j)) + s (1-based): (1+i)*(1-i) - 2 = 0.
struct ZeroPivot {
    int m, n, i, j;
    int info;        // expected status
    bool untouched;  // the failing system is the first one met: C keeps every bit
};
void PrintTo(const ZeroPivot& c, std::ostream* os) {
    *os << c.m << "x" << c.n << " pivot (" << c.i << "," << c.j << ")";
}

class SylvesterZeroPivot : public testing::TestWithParam<ZeroPivot> {};

TEST_P(SylvesterZeroPivot, ReportsStatus) {
    const ZeroPivot c = GetParam();
    const int s = -2;
    RandomMatrices rnd(77u + 31u * c.m + c.n);
    CMatrix A = rnd.upperTriangular(c.m, kNaNc);
    CMatrix B = rnd.upperTriangular(c.n, kNaNc);
    A[(c.i - 1) * (c.m + 1)] = cplx(1, 1);
    B[(c.j - 1) * (c.n + 1)] = cplx(1, 1);
    const CMatrix C = rnd.general(c.m, c.n);
    CMatrix X = C;
    CMatrix work(workSize(c.m, c.n), kNaNc);
    int info = -99;

    solveTriangularSylvester(c.m, c.n, s, A.data(), B.data(), X.data(), work.data(), &info);

    EXPECT_EQ(info, c.info);
    if (c.untouched) {
        EXPECT_TRUE(sameBits(X, C));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SylvesterZeroPivot,
    testing::Values(ZeroPivot{1, 1, 1, 1, 1, true},     // the single entry
                    ZeroPivot{4, 4, 4, 4, 1, true},     // first corner
                    ZeroPivot{1, 5, 1, 5, 5, true},     // whole row: last diagonal entry
                    ZeroPivot{6, 1, 6, 1, 6, true},     // whole column: last diagonal entry
                    ZeroPivot{4, 3, 2, 3, 2, false},    // column system of the first step
                    ZeroPivot{3, 4, 3, 2, 2, false},    // row system of the first step
                    ZeroPivot{4, 3, 3, 2, 1, false},    // corner of the second step
                    ZeroPivot{5, 3, 2, 1, 2, false},    // final column
                    ZeroPivot{2, 5, 1, 3, 3, false}));  // final row

// Empty and negative shapes return at once: no buffer is touched, info included.
TEST(SylvesterEmpty, TouchesNothing) {
    const Shape shapes[] = {{0, 3}, {3, 0}, {0, 0}, {-1, 2}, {2, -1}, {-3, -3}};
    RandomMatrices rnd(5);
    for (const Shape sh : shapes) {
        const CMatrix A0 = rnd.general(4, 4), B0 = rnd.general(4, 4);
        const CMatrix C0 = rnd.general(4, 4), W0 = rnd.general(4, 4);
        CMatrix A = A0, B = B0, C = C0, W = W0;
        int info = 12345;
        solveTriangularSylvester(sh.m, sh.n, 3, A.data(), B.data(), C.data(), W.data(), &info);
        EXPECT_EQ(info, 12345) << sh.m << "x" << sh.n;
        EXPECT_TRUE(sameBits(A, A0) && sameBits(B, B0) && sameBits(C, C0) && sameBits(W, W0))
            << sh.m << "x" << sh.n;
    }
}

}  // namespace
