// The standard Sylvester equation op(A)*X + isgn*X*op(B) = scale*C: the recursive triangular
// solver against LAPACK's ztrsyl on the same triangles for every trans and sign, the general
// front end against SLICOT's SB04MD on real data and by residual on complex data, the
// Lyapunov solutions against SB03MD and against the factor front ends, and the statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "solvers/solvers.hpp"
#include "tests/common/kernel_fixtures.hpp"

using namespace testkit;

extern "C" void ztrsyl_(const char* trana, const char* tranb, const int* isgn, const int* m,
                        const int* n, const cplx* a, const int* lda, const cplx* b, const int* ldb,
                        cplx* c, const int* ldc, double* scale, int* info, std::size_t,
                        std::size_t);
extern "C" void dtrsyl_(const char* trana, const char* tranb, const int* isgn, const int* m,
                        const int* n, const double* a, const int* lda, const double* b,
                        const int* ldb, double* c, const int* ldc, double* scale, int* info,
                        std::size_t, std::size_t);
#if NR_HAVE_SLICOT
extern "C" void sb04md_(const int* n, const int* m, double* a, const int* lda, double* b,
                        const int* ldb, double* c, const int* ldc, double* z, const int* ldz,
                        int* iwork, double* dwork, const int* ldwork, int* info);
extern "C" void sb03md_(const char* dico, const char* job, const char* fact, const char* trana,
                        const int* n, double* a, const int* lda, double* u, const int* ldu,
                        double* c, const int* ldc, double* scale, double* sep, double* ferr,
                        double* wr, double* wi, int* iwork, double* dwork, const int* ldwork,
                        int* info, std::size_t, std::size_t, std::size_t, std::size_t);
#endif

namespace {

Mat adjoint(const Mat& M) {
    Mat H(M.cols, M.rows);
    for (int j = 0; j < M.cols; ++j)
        for (int i = 0; i < M.rows; ++i) H(j, i) = std::conj(M(i, j));
    return H;
}

Mat op(char t, const Mat& M) { return t == 'C' ? adjoint(M) : M; }

// ||op(A)*X + isgn*X*op(B) - scale*C|| / (eps*((||A|| + ||B||)*||X|| + ||C||)).
double residual(char ta, char tb, int isgn, const Mat& A, const Mat& B, const Mat& X, const Mat& C,
                double scale) {
    const Mat AX = product(op(ta, A), false, X), XB = product(X, false, op(tb, B));
    Mat r = AX;
    for (std::size_t t = 0; t < r.v.size(); ++t) r.v[t] += double(isgn) * XB.v[t] - scale * C.v[t];
    return normF(r) / (kEps * ((normF(A) + normF(B)) * normF(X) + normF(C)));
}

Mat upper(Rng& rng, int n, double diagonalShift) {
    Mat T = rng.wellConditionedTriangular(n, 0.0);
    for (int i = 0; i < n; ++i) T(i, i) += diagonalShift;
    return T;
}

struct Shape {
    int m, n;
};

class StandardTriangular : public testing::TestWithParam<std::tuple<Shape, char, char, int>> {};

// Upper triangular A and B (NaN below the diagonal, padded leading dimensions): the same X as
// ztrsyl to the accuracy of these well-conditioned operators, at the residual level of ztrsyl,
// and scale 1; nothing is written behind lwork.
TEST_P(StandardTriangular, MatchesZtrsyl) {
    const auto [shape, ta, tb, isgn] = GetParam();
    const int m = shape.m, n = shape.n;
    Rng rng(90u + 7u * m + n + (ta == 'C' ? 1u : 0u) + (tb == 'C' ? 2u : 0u) +
            (isgn > 0 ? 4u : 0u));
    Mat A = upper(rng, m, 2.0), B = upper(rng, n, isgn > 0 ? 2.0 : -4.0);
    const Mat C = rng.general(m, n);
    // padded copies, NaN below the diagonals and in the padding
    const int lda = m + 2, ldb = n + 1, ldc = m + 3;
    std::vector<cplx> a(static_cast<std::size_t>(lda) * m, kNaNc),
        b(static_cast<std::size_t>(ldb) * n, kNaNc);
    std::vector<cplx> c(static_cast<std::size_t>(ldc) * n, kNaNc);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i <= j; ++i) a[i + static_cast<std::size_t>(j) * lda] = A(i, j);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) b[i + static_cast<std::size_t>(j) * ldb] = B(i, j);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) c[i + static_cast<std::size_t>(j) * ldc] = C(i, j);
    const std::size_t size = numroots::standardSylvesterTriangularWorkSize(m, n);
    std::vector<cplx> work = poisoned(size);
    const std::vector<cplx> canaries = sentinel(8);
    work.insert(work.end(), canaries.begin(), canaries.end());
    double scale = 0.0;
    int info = -1;
    const char tas[2] = {ta, 0}, tbs[2] = {tb, 0};
    numroots::solveStandardSylvesterTriangular(ta, tb, isgn, m, n, a.data(), lda, b.data(), ldb,
                                               c.data(), ldc, &scale, work.data(), size, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(scale, 1.0);
    EXPECT_TRUE(sameBits(std::vector<cplx>(work.begin() + size, work.end()), canaries));
    Mat X(m, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) X(i, j) = c[i + static_cast<std::size_t>(j) * ldc];
    // ztrsyl on the same triangles (zeros below the diagonal), in buffers with room behind
    // them: OpenBLAS 0.3.21's zdotu kernels, which ztrsyl calls on rows, read past a row's end
    auto roomy = [](const Mat& M) {
        std::vector<cplx> v(M.v);
        v.resize(M.v.size() + 64 * static_cast<std::size_t>(M.rows) + 64, cplx(0.0, 0.0));
        return v;
    };
    const std::vector<cplx> al = roomy(A), bl = roomy(B);
    std::vector<cplx> xl = roomy(C);
    double lscale = 0.0;
    int linfo = -1;
    ztrsyl_(tas, tbs, &isgn, &m, &n, al.data(), &m, bl.data(), &n, xl.data(), &m, &lscale, &linfo,
            1, 1);
    ASSERT_EQ(linfo, 0);
    Mat Xl(m, n);
    for (std::size_t t = 0; t < Xl.v.size(); ++t) Xl.v[t] = xl[t] / lscale;
    const double ours = residual(ta, tb, isgn, A, B, X, C, 1.0);
    const double theirs = residual(ta, tb, isgn, A, B, Xl, C, 1.0);
    EXPECT_LT(ours, 10.0 * std::max(1.0, theirs)) << "ztrsyl's " << theirs;
    expectNear(X, Xl, 1e-12 * normF(Xl));
}

INSTANTIATE_TEST_SUITE_P(Shapes, StandardTriangular,
                         testing::Combine(testing::Values(Shape{1, 1}, Shape{5, 3}, Shape{3, 40},
                                                          Shape{70, 33}, Shape{100, 100}),
                                          testing::Values('N', 'C'), testing::Values('N', 'C'),
                                          testing::Values(1, -1)),
                         [](const auto& info) {
                             const Shape sh = std::get<0>(info.param);
                             return std::to_string(sh.m) + "x" + std::to_string(sh.n) + "_" +
                                    std::get<1>(info.param) + std::get<2>(info.param) +
                                    (std::get<3>(info.param) > 0 ? "_plus" : "_minus");
                         });

// Pivots zero to working precision (1 + (-1) and 1e-20 + ...) give status 1 with C unchanged;
// a solution beyond the range gives scale < 1 with the exact scaled value; invalid arguments.
TEST(StandardTriangularStatus, IsReported) {
    const Mat A = byRows(2, 2, {1.0, 0.5, 0.0, 2.0}), B = byRows(1, 1, {-1.0});
    const Mat C = byRows(2, 1, {1.0, 2.0});
    std::vector<cplx> work(numroots::standardSylvesterTriangularWorkSize(2, 1));
    Mat c = C;
    double scale = 0.0;
    int info = -1;
    numroots::solveStandardSylvesterTriangular('N', 'N', 1, 2, 1, A.data(), 2, B.data(), 1,
                                               c.data(), 2, &scale, work.data(), work.size(),
                                               &info);
    EXPECT_EQ(info, 1);
    EXPECT_TRUE(sameBits(c, C));
    // -1 + (1 + 2^-52) is 2^-52, above the margin of 16*u*(||A|| + ||B||)? no: within it
    const Mat Bn = byRows(1, 1, {-(1.0 + std::ldexp(1.0, -52))});
    numroots::solveStandardSylvesterTriangular('N', 'N', 1, 2, 1, A.data(), 2, Bn.data(), 1,
                                               c.data(), 2, &scale, work.data(), work.size(),
                                               &info);
    EXPECT_EQ(info, 1);
    // X = 1e300 / (1e-300 + 1e-300): a scale
    const Mat a1 = byRows(1, 1, {1e-300}), c1 = byRows(1, 1, {1e300});
    Mat x1 = c1;
    std::vector<cplx> w1(numroots::standardSylvesterTriangularWorkSize(1, 1));
    numroots::solveStandardSylvesterTriangular('N', 'C', 1, 1, 1, a1.data(), 1, a1.data(), 1,
                                               x1.data(), 1, &scale, w1.data(), w1.size(), &info);
    ASSERT_EQ(info, 0);
    EXPECT_LT(scale, 1.0);
    EXPECT_NEAR(std::log2(x1(0, 0).real()) - std::log2(scale), std::log2(1e300) - std::log2(2e-300),
                1e-12);
    // arguments
    struct Case {
        char ta, tb;
        int isgn, m, n, lda, ldb, ldc;
        std::size_t lwork;
        int info;
    };
    const std::size_t size = work.size();
    const Case cases[] = {
        {'T', 'N', 1, 2, 1, 2, 1, 2, size, -1},     {'N', 'x', 1, 2, 1, 2, 1, 2, size, -2},
        {'N', 'N', 0, 2, 1, 2, 1, 2, size, -3},     {'N', 'N', 1, -1, 1, 2, 1, 2, size, -4},
        {'N', 'N', 1, 2, 1, 1, 1, 2, size, -7},     {'N', 'N', 1, 2, 1, 2, 1, 1, size, -11},
        {'N', 'N', 1, 2, 1, 2, 1, 2, size - 1, -14}};
    for (const Case& k : cases) {
        c = C;
        numroots::solveStandardSylvesterTriangular(k.ta, k.tb, k.isgn, k.m, k.n, A.data(), k.lda,
                                                   B.data(), k.ldb, c.data(), k.ldc, &scale,
                                                   work.data(), k.lwork, &info);
        EXPECT_EQ(info, k.info);
        EXPECT_TRUE(sameBits(c, C));
    }
}

// A real upper quasi-triangular matrix of order n: entries above the diagonal of size 1/n,
// 1 x 1 blocks with |diagonal| in [1, 1.5] of either sign, 2 x 2 blocks [d c; -c d] (eigenvalues
// d +- i*c) starting at every row of `starts` and at random rows elsewhere; NaN below the
// subdiagonal (never read).
Mat quasiUpper(Rng& rng, int n, double shift, const std::vector<int>& starts) {
    Mat T(n, n, kNaNc);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= std::min(j + 1, n - 1); ++i)
            T(i, j) = i < j ? cplx(rng.uniform(-1.0, 1.0) / n, 0.0) : cplx(0.0, 0.0);
    auto forced = [&](int k) { return std::find(starts.begin(), starts.end(), k) != starts.end(); };
    for (int k = 0; k < n;) {
        const double d = shift + rng.uniform(1.0, 1.5) * (rng.uniform(0.0, 1.0) < 0.5 ? -1 : 1);
        const bool block =
            k + 1 < n && !forced(k + 1) && (forced(k) || rng.uniform(0.0, 1.0) < 0.4);
        if (!block) {
            T(k, k) = d;
            ++k;
            continue;
        }
        const double c = rng.uniform(0.3, 1.0);
        T(k, k) = d;
        T(k + 1, k + 1) = d;
        T(k, k + 1) = c;
        T(k + 1, k) = -c;
        k += 2;
    }
    return T;
}

// The real parts of M (leading dimension M.rows), NaN kept.
std::vector<double> realParts(const Mat& M) {
    std::vector<double> v(M.v.size());
    for (std::size_t t = 0; t < v.size(); ++t) v[t] = M.v[t].real();
    return v;
}

// M with the NaN below the subdiagonal replaced by zeros, as a dense (complex) matrix.
Mat dense(const Mat& M) {
    Mat D = M;
    for (int j = 0; j < M.cols; ++j)
        for (int i = j + 2; i < M.rows; ++i) D(i, j) = 0.0;
    return D;
}

struct QuasiCase {
    int m, n;
    std::vector<int> startsA, startsB;  // 2 x 2 blocks placed where the recursion splits
};

class StandardQuasiTriangular
    : public testing::TestWithParam<std::tuple<QuasiCase, char, char, int>> {};

// Real quasi-triangular A and B with 2 x 2 blocks on both sides of the recursion's split points
// (40 splits at 24, 100 at 48 and then 24, 33 at 16): the same X as dtrsyl and as the
// complex front end on the same data, at dtrsyl's residual level, and scale 1.
TEST_P(StandardQuasiTriangular, MatchesDtrsylAndTheComplexPath) {
    const auto [qc, ta, tb, isgn] = GetParam();
    const int m = qc.m, n = qc.n;
    Rng rng(700u + 11u * m + n + (ta == 'C' ? 1u : 0u) + (tb == 'C' ? 2u : 0u) +
            (isgn > 0 ? 4u : 0u));
    // B shifted away from -A's spectrum: pivots of modulus at least about 1
    const Mat A = quasiUpper(rng, m, 4.0, qc.startsA);
    const Mat B = quasiUpper(rng, n, isgn > 0 ? 4.0 : -4.0, qc.startsB);
    const Mat C = rng.general(m, n, false);
    const std::vector<double> a = realParts(A), b = realParts(B);
    const int ldc = m + 2;
    std::vector<double> c(static_cast<std::size_t>(ldc) * n, kNaN);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) c[i + static_cast<std::size_t>(j) * ldc] = C(i, j).real();
    const std::size_t size = numroots::standardSylvesterTriangularWorkSize(m, n);
    std::vector<double> work(size + 8, kNaN);
    work[size] = 12345.0;
    double scale = 0.0;
    int info = -1;
    numroots::solveStandardSylvesterTriangular(ta, tb, isgn, m, n, a.data(), m, b.data(), n,
                                               c.data(), ldc, &scale, work.data(), size, &info);
    ASSERT_EQ(info, 0);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(work[size], 12345.0);
    Mat X(m, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) X(i, j) = c[i + static_cast<std::size_t>(j) * ldc];
    // dtrsyl on zeros below the subdiagonal (its trans 'T' is our 'C'), padded as for ztrsyl
    const Mat Ad = dense(A), Bd = dense(B);
    std::vector<double> al = realParts(Ad), bl = realParts(Bd), xl = realParts(C);
    al.resize(al.size() + 64 * static_cast<std::size_t>(m) + 64, 0.0);
    bl.resize(bl.size() + 64 * static_cast<std::size_t>(n) + 64, 0.0);
    xl.resize(xl.size() + 64 * static_cast<std::size_t>(m) + 64, 0.0);
    const char tas[2] = {ta == 'C' ? 'T' : 'N', 0}, tbs[2] = {tb == 'C' ? 'T' : 'N', 0};
    double lscale = 0.0;
    int linfo = -1;
    dtrsyl_(tas, tbs, &isgn, &m, &n, al.data(), &m, bl.data(), &n, xl.data(), &m, &lscale, &linfo,
            1, 1);
    ASSERT_EQ(linfo, 0);
    Mat Xl(m, n);
    for (int t = 0; t < m * n; ++t) Xl.v[t] = xl[t] / lscale;
    const double ours = residual(ta, tb, isgn, Ad, Bd, X, C, 1.0);
    const double theirs = residual(ta, tb, isgn, Ad, Bd, Xl, C, 1.0);
    EXPECT_LT(ours, 10.0 * std::max(1.0, theirs)) << "dtrsyl's " << theirs;
    expectNear(X, Xl, 1e-12 * normF(Xl));
    // the complex front end on the same (complex) data
    Mat Ac = Ad, Bc = Bd, Xc = C;
    numroots::solveStandardSylvesterGeneral(ta, tb, isgn, m, n, Ac.data(), m, Bc.data(), n,
                                            Xc.data(), m, &scale, &info);
    ASSERT_EQ(info, 0);
    expectNear(X, Xc, 1e-12 * normF(Xc));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, StandardQuasiTriangular,
    testing::Combine(testing::Values(QuasiCase{1, 1, {}, {}}, QuasiCase{2, 2, {0}, {0}},
                                     QuasiCase{5, 3, {1}, {0}}, QuasiCase{3, 40, {}, {23, 38}},
                                     QuasiCase{40, 33, {23, 0}, {15, 31}},
                                     QuasiCase{100, 7, {47, 71, 98}, {5}},
                                     QuasiCase{200, 2, {95, 143}, {}}),
                     testing::Values('N', 'C'), testing::Values('N', 'C'), testing::Values(1, -1)),
    [](const auto& info) {
        const QuasiCase& qc = std::get<0>(info.param);
        return std::to_string(qc.m) + "x" + std::to_string(qc.n) + "_" + std::get<1>(info.param) +
               std::get<2>(info.param) + (std::get<3>(info.param) > 0 ? "_plus" : "_minus");
    });

// The real solver's statuses: a pair of 2 x 2 blocks with eigenvalues i and -i (+1: the pivot
// i + (-i) is zero) and 1 x 1 blocks 1 and -1 give status 1 with C unchanged; a solution
// beyond the range gives scale < 1 with the exact scaled value; a 2 x 2 block solved with a
// 2 x 2 block (the 4 x 4 system) at the edge of the range; m = 0 and n = 0; consecutive
// subdiagonal entries and the other invalid arguments.
TEST(StandardQuasiTriangularStatus, IsReported) {
    const std::vector<double> rot = {0.0, -1.0, 1.0, 0.0};  // [0 1; -1 0], column-major
    std::vector<double> C = {1.0, 2.0, 3.0, 4.0}, c = C, work(16);
    double scale = 0.0;
    int info = -1;
    numroots::solveStandardSylvesterTriangular('N', 'N', 1, 2, 2, rot.data(), 2, rot.data(), 2,
                                               c.data(), 2, &scale, work.data(), work.size(),
                                               &info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(c, C);
    numroots::solveStandardSylvesterTriangular('N', 'C', -1, 2, 2, rot.data(), 2, rot.data(), 2,
                                               c.data(), 2, &scale, work.data(), work.size(),
                                               &info);
    EXPECT_EQ(info, 1);  // i - i
    const double one = 1.0, minusOne = -1.0;
    std::vector<double> c1 = {5.0};
    numroots::solveStandardSylvesterTriangular('N', 'N', 1, 1, 1, &one, 1, &minusOne, 1, c1.data(),
                                               1, &scale, work.data(), work.size(), &info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(c1[0], 5.0);
    // X = 1e300 / 2e-300 overflows: scale
    const double tiny = 1e-300;
    c1 = {1e300};
    numroots::solveStandardSylvesterTriangular('N', 'C', 1, 1, 1, &tiny, 1, &tiny, 1, c1.data(), 1,
                                               &scale, work.data(), work.size(), &info);
    ASSERT_EQ(info, 0);
    EXPECT_LT(scale, 1.0);
    EXPECT_NEAR(std::log2(c1[0]) - std::log2(scale), std::log2(1e300) - std::log2(2e-300), 1e-12);
    // 2 x 2 with 2 x 2, [1 1; -1 1]*X + X*[2 1; -1 2] = C with C near the top of the range and
    // near its bottom: X is C's solution scaled, exactly as for C = [1 2; 3 4]
    const std::vector<double> a2 = {1.0, -1.0, 1.0, 1.0}, b2 = {2.0, -1.0, 1.0, 2.0};
    std::vector<double> x0 = {1.0, 2.0, 3.0, 4.0};
    numroots::solveStandardSylvesterTriangular('N', 'N', 1, 2, 2, a2.data(), 2, b2.data(), 2,
                                               x0.data(), 2, &scale, work.data(), work.size(),
                                               &info);
    ASSERT_EQ(info, 0);
    // residual of the 4 x 4 system
    const double r00 = a2[0] * x0[0] + a2[2] * x0[1] + x0[0] * b2[0] + x0[2] * b2[1] - 1.0;
    const double r11 = a2[1] * x0[2] + a2[3] * x0[3] + x0[1] * b2[2] + x0[3] * b2[3] - 4.0;
    EXPECT_LT(std::abs(r00) + std::abs(r11), 1e-14);
    for (int e : {1000, -1000}) {
        std::vector<double> xe = {std::ldexp(1.0, e), std::ldexp(2.0, e), std::ldexp(3.0, e),
                                  std::ldexp(4.0, e)};
        numroots::solveStandardSylvesterTriangular('N', 'N', 1, 2, 2, a2.data(), 2, b2.data(), 2,
                                                   xe.data(), 2, &scale, work.data(), work.size(),
                                                   &info);
        ASSERT_EQ(info, 0);
        EXPECT_EQ(scale, 1.0);
        for (int t = 0; t < 4; ++t) EXPECT_EQ(xe[t], std::ldexp(x0[t], e)) << e;
    }
    // arguments: a 3 x 3 A with two consecutive subdiagonal entries is not quasi-triangular
    const std::vector<double> bad = {1.0, 1.0, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    const std::vector<double> good = {1.0, 0.0, 0.0, 1.0, 2.0, 0.0, 1.0, 1.0, 3.0};
    // m = 0, n = 0: scale 1, C not read
    for (const auto& [m, n] : {std::pair<int, int>{0, 3}, {3, 0}}) {
        scale = 0.0;
        numroots::solveStandardSylvesterTriangular('N', 'C', 1, m, n, good.data(), 3, good.data(),
                                                   3, nullptr, 3, &scale, work.data(), 0, &info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(scale, 1.0);
    }
    struct Case {
        char ta, tb;
        int isgn;
        const double *a, *b;
        int ldc;
        std::size_t lwork;
        int info;
    };
    const std::size_t size = numroots::standardSylvesterTriangularWorkSize(3, 3);
    const Case cases[] = {{'T', 'N', 1, good.data(), good.data(), 3, size, -1},
                          {'N', 'N', 2, good.data(), good.data(), 3, size, -3},
                          {'N', 'N', 1, bad.data(), good.data(), 3, size, -6},
                          {'N', 'C', 1, good.data(), bad.data(), 3, size, -8},
                          {'N', 'N', 1, good.data(), good.data(), 2, size, -11},
                          {'N', 'N', 1, good.data(), good.data(), 3, size - 1, -14}};
    for (const Case& k : cases) {
        std::vector<double> c3(9, 1.0);
        const std::vector<double> c30 = c3;
        numroots::solveStandardSylvesterTriangular(k.ta, k.tb, k.isgn, 3, 3, k.a, 3, k.b, 3,
                                                   c3.data(), k.ldc, &scale, work.data(), k.lwork,
                                                   &info);
        EXPECT_EQ(info, k.info);
        EXPECT_EQ(c3, c30);
    }
}

// General A and B: real data against SB04MD (A*X + X*B = C), the real overload against the
// complex one, every trans and sign by residual on complex data; a singular operator.
TEST(StandardGeneral, MatchesSlicotAndResiduals) {
    for (const Shape sh : {Shape{1, 1}, Shape{6, 4}, Shape{40, 70}}) {
        const int m = sh.m, n = sh.n;
        Rng rng(500u + 3u * m + n);
        Mat A = rng.general(m, m, false), B = rng.general(n, n, false);
        for (int i = 0; i < m; ++i) A(i, i) += 2.0 * std::sqrt(double(m));
        for (int i = 0; i < n; ++i) B(i, i) += 2.0 * std::sqrt(double(n));
        const Mat C = rng.general(m, n, false);
        std::vector<double> a(m * m), b(n * n), c(m * n);
        for (int t = 0; t < m * m; ++t) a[t] = A.v[t].real();
        for (int t = 0; t < n * n; ++t) b[t] = B.v[t].real();
        for (int t = 0; t < m * n; ++t) c[t] = C.v[t].real();
        double scale = 0.0;
        int info = -1;
        numroots::solveStandardSylvesterGeneral('N', 'N', 1, m, n, a.data(), m, b.data(), n,
                                                c.data(), m, &scale, &info);
        ASSERT_EQ(info, numroots::kSolved);
        Mat X(m, n);
        for (int t = 0; t < m * n; ++t) X.v[t] = c[t];
        EXPECT_LT(residual('N', 'N', 1, A, B, X, C, scale), 10.0 * std::max(m, n));
        Mat Xc = C;
        numroots::solveStandardSylvesterGeneral('N', 'N', 1, m, n, A.data(), m, B.data(), n,
                                                Xc.data(), m, &scale, &info);
        ASSERT_EQ(info, numroots::kSolved);
        expectNear(X, Xc, 1e-12 * normF(Xc));
#if NR_HAVE_SLICOT
        std::vector<double> as(m * m), bs(n * n), cs(m * n), z(n * n),
            dwork(2 * m * m + 8 * m + 5 * n + m + n + 64);
        for (int t = 0; t < m * m; ++t) as[t] = A.v[t].real();
        for (int t = 0; t < n * n; ++t) bs[t] = B.v[t].real();
        for (int t = 0; t < m * n; ++t) cs[t] = C.v[t].real();
        std::vector<int> iwork(4 * m + 4);
        const int ldwork = static_cast<int>(dwork.size());
        int sinfo = -1;
        sb04md_(&m, &n, as.data(), &m, bs.data(), &n, cs.data(), &m, z.data(), &n, iwork.data(),
                dwork.data(), &ldwork, &sinfo);
        ASSERT_EQ(sinfo, 0);
        Mat Xs(m, n);
        for (int t = 0; t < m * n; ++t) Xs.v[t] = cs[t];
        expectNear(X, Xs, 1e-11 * normF(Xs));
#endif
        for (char ta : {'N', 'C'})
            for (char tb : {'N', 'C'})
                for (int isgn : {1, -1}) {
                    Mat Ac = rng.general(m, m), Bc = rng.general(n, n);
                    for (int i = 0; i < m; ++i) Ac(i, i) += 3.0 * std::sqrt(double(m));
                    for (int i = 0; i < n; ++i)
                        Bc(i, i) += (isgn > 0 ? 3.0 : -3.0) * std::sqrt(double(n));
                    const Mat Cc = rng.general(m, n);
                    Mat Y = Cc;
                    numroots::solveStandardSylvesterGeneral(
                        ta, tb, isgn, m, n, Ac.data(), m, Bc.data(), n, Y.data(), m, &scale, &info);
                    ASSERT_EQ(info, numroots::kSolved);
                    EXPECT_LT(residual(ta, tb, isgn, Ac, Bc, Y, Cc, scale), 10.0 * std::max(m, n))
                        << ta << tb << isgn;
                }
    }
    // A = B = [0 1; -1 0]: eigenvalues +-i, so i + (-i) = 0 to rounding
    const Mat R = byRows(2, 2, {0.0, 1.0, -1.0, 0.0});
    Mat C = byRows(2, 2, {1.0, 2.0, 3.0, 4.0});
    const Mat C0 = C;
    double scale = 0.0;
    int info = -1;
    numroots::solveStandardSylvesterGeneral('N', 'N', 1, 2, 2, R.data(), 2, R.data(), 2, C.data(),
                                            2, &scale, &info);
    EXPECT_EQ(info, numroots::kSingularOperator);
    EXPECT_TRUE(sameBits(C, C0));
}

// The Lyapunov solutions: Q = B^H*B gives the factor front ends' U^H*U; real data against
// SB03MD; a non-semidefinite Hermitian Q by residual, X exactly Hermitian; an unstable A is
// solved (only a singular operator is refused).
TEST(LyapunovSolution, MatchesFactorsAndSlicot) {
    for (bool discrete : {false, true})
        for (bool complex : {false, true}) {
            const int n = 12;
            Rng rng(800u + (discrete ? 1u : 0u) + (complex ? 2u : 0u));
            Mat A = rng.general(n, n, complex);
            for (cplx& x : A.v) x *= (discrete ? 0.5 : 1.0) * std::sqrt(3.0 / n);
            if (!discrete)
                for (int i = 0; i < n; ++i) A(i, i) -= 2.5;
            const Mat B = rng.general(3, n, complex);
            Mat U(n, n);
            int info = -1;
            if (discrete)
                numroots::lyapunovFactorDiscreteGeneral(n, 3, A.data(), n, B.data(), 3, U.data(), n,
                                                        &info);
            else
                numroots::lyapunovFactorContinuousGeneral(n, 3, A.data(), n, B.data(), 3, U.data(),
                                                          n, &info);
            ASSERT_EQ(info, 0);
            const Mat Xf = product(U, true, U);
            Mat X = product(B, true, B);
            double scale = 0.0;
            if (discrete)
                numroots::lyapunovSolutionDiscreteGeneral('N', n, A.data(), n, X.data(), n, &scale,
                                                          &info);
            else
                numroots::lyapunovSolutionContinuousGeneral('N', n, A.data(), n, X.data(), n,
                                                            &scale, &info);
            ASSERT_EQ(info, numroots::kSolved);
            EXPECT_EQ(scale, 1.0);
            expectNear(X, Xf, 1e-12 * normF(Xf));
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) EXPECT_EQ(X(i, j), std::conj(X(j, i)));
            // 'C' on A^H gives the same X
            const Mat AH = adjoint(A);
            Mat X2 = product(B, true, B);
            if (discrete)
                numroots::lyapunovSolutionDiscreteGeneral('C', n, AH.data(), n, X2.data(), n,
                                                          &scale, &info);
            else
                numroots::lyapunovSolutionContinuousGeneral('C', n, AH.data(), n, X2.data(), n,
                                                            &scale, &info);
            ASSERT_EQ(info, numroots::kSolved);
            expectNear(X2, Xf, 1e-12 * normF(Xf));
#if NR_HAVE_SLICOT
            if (!complex) {
                // SB03MD: A^T*X + X*A = scale*C (or A^T*X*A - X = scale*C), C = -Q
                std::vector<double> a(n * n), u(n * n), c(n * n), wr(n), wi(n),
                    dwork(4 * n * n + 16 * n);
                std::vector<int> iwork(n * n + 1);
                const Mat Q = product(B, true, B);
                for (int t = 0; t < n * n; ++t) {
                    a[t] = A.v[t].real();
                    c[t] = -Q.v[t].real();
                }
                double sscale = 0.0, sep = 0.0, ferr = 0.0;
                const int ldwork = static_cast<int>(dwork.size());
                int sinfo = -1;
                sb03md_(discrete ? "D" : "C", "X", "N", "N", &n, a.data(), &n, u.data(), &n,
                        c.data(), &n, &sscale, &sep, &ferr, wr.data(), wi.data(), iwork.data(),
                        dwork.data(), &ldwork, &sinfo, 1, 1, 1, 1);
                ASSERT_EQ(sinfo, 0);
                Mat Xs(n, n);
                for (int t = 0; t < n * n; ++t) Xs.v[t] = c[t] / sscale;
                expectNear(X, Xs, 1e-11 * normF(Xs));
                std::vector<double> ar(n * n), qr(n * n);
                for (int t = 0; t < n * n; ++t) {
                    ar[t] = A.v[t].real();
                    qr[t] = Q.v[t].real();
                }
                if (discrete)
                    numroots::lyapunovSolutionDiscreteGeneral('N', n, ar.data(), n, qr.data(), n,
                                                              &scale, &info);
                else
                    numroots::lyapunovSolutionContinuousGeneral('N', n, ar.data(), n, qr.data(), n,
                                                                &scale, &info);
                ASSERT_EQ(info, numroots::kSolved);
                for (int t = 0; t < n * n; ++t)
                    EXPECT_NEAR(qr[t], Xs.v[t].real(), 1e-11 * normF(Xs));
            }
#endif
        }
    // unstable but nonsingular, indefinite Q; then the singular A = [0 1; -1 0]
    const Mat A = byRows(2, 2, {1.0, 2.0, 0.0, -3.0});
    Mat X = byRows(2, 2, {1.0, cplx(2.0, 1.0), cplx(2.0, -1.0), -5.0});
    const Mat Q = X;
    double scale = 0.0;
    int info = -1;
    numroots::lyapunovSolutionContinuousGeneral('C', 2, A.data(), 2, X.data(), 2, &scale, &info);
    ASSERT_EQ(info, numroots::kSolved);
    Mat r = product(A, false, X);
    const Mat XAH = product(X, false, adjoint(A));
    for (std::size_t t = 0; t < r.v.size(); ++t) r.v[t] += XAH.v[t] + Q.v[t];
    EXPECT_LT(normF(r), 1e-14 * normF(X) * normF(A));
    const Mat R = byRows(2, 2, {0.0, 1.0, -1.0, 0.0});
    X = Q;
    numroots::lyapunovSolutionContinuousGeneral('N', 2, R.data(), 2, X.data(), 2, &scale, &info);
    EXPECT_EQ(info, numroots::kSingularOperator);
    EXPECT_TRUE(sameBits(X, Q));
    numroots::lyapunovSolutionDiscreteGeneral('N', 2, R.data(), 2, X.data(), 2, &scale, &info);
    EXPECT_EQ(info, numroots::kSingularOperator);
    numroots::lyapunovSolutionDiscreteGeneral('x', 2, R.data(), 2, X.data(), 2, &scale, &info);
    EXPECT_EQ(info, -1);
}

// Graded data: A = D0*A0*D0^-1 with D0 = diag(d), d from 1e-100 to 1e100, and the Q that makes
// X the same solution in those units (X = D0^-1*X0*D0^-1 for 'N', D0*X0*D0 for 'C', X0 the
// solution for A0 and Q0): balancing finds it to working accuracy, entry by entry relative to
// ||X0||, in both times, real and complex, both trans. Without balancing, ||A||_F near 1e200
// puts every pivot within rounding of zero and the equation was refused as singular.
TEST(LyapunovSolution, GradedDataInItsUnits) {
    const int n = 9;
    std::vector<double> d(n);
    for (int i = 0; i < n; ++i) d[i] = std::pow(10.0, -100.0 + 200.0 * i / (n - 1));
    for (bool discrete : {false, true})
        for (bool complex : {false, true})
            for (char trans : {'N', 'C'}) {
                Rng rng(900u + (discrete ? 1u : 0u) + (complex ? 2u : 0u) +
                        (trans == 'C' ? 4u : 0u));
                Mat A0 = rng.general(n, n, complex);
                for (cplx& x : A0.v) x *= (discrete ? 0.5 : 1.0) * std::sqrt(3.0 / n);
                if (!discrete)
                    for (int i = 0; i < n; ++i) A0(i, i) -= 2.5;
                const Mat B0 = rng.general(n, n, complex);
                const Mat Q0 = product(B0, true, B0);
                Mat X0 = Q0;
                double scale = 0.0;
                int info = -1;
                auto solve = [&](const Mat& A, Mat& X) {
                    if (complex) {
                        if (discrete)
                            numroots::lyapunovSolutionDiscreteGeneral(trans, n, A.data(), n,
                                                                      X.data(), n, &scale, &info);
                        else
                            numroots::lyapunovSolutionContinuousGeneral(trans, n, A.data(), n,
                                                                        X.data(), n, &scale, &info);
                        return;
                    }
                    std::vector<double> a = realParts(A), x = realParts(X);
                    if (discrete)
                        numroots::lyapunovSolutionDiscreteGeneral(trans, n, a.data(), n, x.data(),
                                                                  n, &scale, &info);
                    else
                        numroots::lyapunovSolutionContinuousGeneral(trans, n, a.data(), n, x.data(),
                                                                    n, &scale, &info);
                    for (std::size_t t = 0; t < x.size(); ++t) X.v[t] = x[t];
                };
                solve(A0, X0);
                ASSERT_EQ(info, numroots::kSolved);
                // X(i,j) = X0(i,j)*w(i)*w(j), w = 1/d ('N') or d ('C')
                auto w = [&](int i) { return trans == 'N' ? 1.0 / d[i] : d[i]; };
                Mat A(n, n), X(n, n);
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        A(i, j) = A0(i, j) * (d[i] / d[j]);
                        X(i, j) = Q0(i, j) * w(i) * w(j);
                    }
                solve(A, X);
                ASSERT_EQ(info, numroots::kSolved);
                EXPECT_EQ(scale, 1.0);
                double worst = 0.0;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                        worst = std::max(worst, std::abs(X(i, j) / (w(i) * w(j)) - X0(i, j)));
                EXPECT_LT(worst, 1e-11 * normF(X0)) << (discrete ? "discrete " : "continuous ")
                                                    << (complex ? "complex " : "real ") << trans;
            }
}

struct DiscreteCase {
    int n;
    std::vector<int> starts;  // 2 x 2 blocks of the Schur form placed at these rows
    bool dense;               // A = V*T*V^T with V orthogonal instead of T itself
};

class RealDiscreteSolution : public testing::TestWithParam<std::tuple<DiscreteCase, char, bool>> {};

// ||op(A)^H*X*op(A) - X + Q||_F / (eps*(||A||_F^2 + 1)*||X||_F + ||Q||_F) for 'N' (A^H*X*A)
// and 'C' (A*X*A^H).
double steinResidual(char trans, const Mat& A, const Mat& X, const Mat& Q) {
    const Mat L = trans == 'N' ? adjoint(A) : A, R = trans == 'N' ? A : adjoint(A);
    Mat r = product(product(L, false, X), false, R);
    for (std::size_t t = 0; t < r.v.size(); ++t) r.v[t] += Q.v[t] - X.v[t];
    const double a = normF(A);
    return normF(r) / (kEps * ((a * a + 1.0) * normF(X) + normF(Q)));
}

// Real A whose real Schur form has 2 x 2 blocks on both sides of the Stein solver's split
// points (n = 40 splits at 24, 100 at 48 and 24, 34 at 16; 'N' works on the reversed form, so
// the mirrored rows n-2-k are placed too): X of the real path against the complex path on the
// same data, against SLICOT's SB03MD where installed (symmetric Q), and by residual, for Q
// symmetric (X then exactly symmetric) and nonsymmetric; nothing is written behind lwork.
TEST_P(RealDiscreteSolution, MatchesTheComplexPath) {
    const auto [dc, trans, symmetric] = GetParam();
    const int n = dc.n;
    Rng rng(1300u + 7u * n + (trans == 'C' ? 1u : 0u) + (symmetric ? 2u : 0u) +
            (dc.dense ? 4u : 0u));
    // eigenvalue moduli in [0.45, 0.81]: every pivot lambda_i*lambda_j - 1 at least 0.34
    Mat A = dense(quasiUpper(rng, n, 0.0, dc.starts));
    for (cplx& x : A.v) x *= 0.45;
    if (dc.dense) {
        // V from the Q of a Gram-Schmidt on a random matrix
        Mat V = rng.general(n, n, false);
        for (int j = 0; j < n; ++j) {
            for (int p = 0; p < j; ++p) {
                double d = 0.0;
                for (int i = 0; i < n; ++i) d += V(i, p).real() * V(i, j).real();
                for (int i = 0; i < n; ++i) V(i, j) -= d * V(i, p);
            }
            double s = 0.0;
            for (int i = 0; i < n; ++i) s += std::norm(V(i, j));
            for (int i = 0; i < n; ++i) V(i, j) /= std::sqrt(s);
        }
        A = product(product(V, false, A), false, adjoint(V));
    }
    Mat Q = rng.general(n, n, false);
    if (symmetric) Q = product(Q, true, Q);
    const std::vector<double> a = realParts(A);
    std::vector<double> x = realParts(Q);
    const std::size_t size = numroots::lyapunovSolutionGeneralWorkSize(n);
    std::vector<cplx> work(size + 4, kNaNc);
    work[size] = cplx(12345.0, 0.0);
    double scale = 0.0;
    int info = -1;
    numroots::lyapunovSolutionDiscreteGeneral(trans, n, a.data(), n, x.data(), n, &scale,
                                              work.data(), size, &info);
    ASSERT_EQ(info, numroots::kSolved);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(work[size], cplx(12345.0, 0.0));
    Mat X(n, n);
    for (int t = 0; t < n * n; ++t) X.v[t] = x[t];
    if (symmetric) {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < j; ++i) EXPECT_EQ(x[i + j * n], x[j + i * n]);
    }
    EXPECT_LT(steinResidual(trans, A, X, Q), 20.0 * n);
    Mat Xc = Q;
    Mat Ac = A;
    numroots::lyapunovSolutionDiscreteGeneral(trans, n, Ac.data(), n, Xc.data(), n, &scale, &info);
    ASSERT_EQ(info, numroots::kSolved);
    expectNear(X, Xc, 1e-12 * std::max(1.0, normF(Xc)));
#if NR_HAVE_SLICOT
    // SB03MD, DICO = 'D': op(A)^T*X*op(A) - X = scale*C with C = -Q, op(A) = A ('N') or A^T;
    // it takes C symmetric (reads one triangle)
    if (!symmetric) return;
    std::vector<double> as = a, u(n * n), cs(n * n), wr(n), wi(n), dwork(4 * n * n + 16 * n);
    std::vector<int> iwork(n * n + 1);
    for (int t = 0; t < n * n; ++t) cs[t] = -Q.v[t].real();
    double sscale = 0.0, sep = 0.0, ferr = 0.0;
    const int ldwork = static_cast<int>(dwork.size());
    int sinfo = -1;
    sb03md_("D", "X", "N", trans == 'N' ? "N" : "T", &n, as.data(), &n, u.data(), &n, cs.data(), &n,
            &sscale, &sep, &ferr, wr.data(), wi.data(), iwork.data(), dwork.data(), &ldwork, &sinfo,
            1, 1, 1, 1);
    ASSERT_EQ(sinfo, 0);
    Mat Xs(n, n);
    for (int t = 0; t < n * n; ++t) Xs.v[t] = cs[t] / sscale;
    expectNear(X, Xs, 1e-12 * std::max(1.0, normF(Xs)));
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RealDiscreteSolution,
    testing::Combine(testing::Values(DiscreteCase{1, {}, false}, DiscreteCase{2, {0}, false},
                                     DiscreteCase{2, {}, true}, DiscreteCase{5, {1}, false},
                                     DiscreteCase{16, {0, 14}, false}, DiscreteCase{17, {7}, false},
                                     DiscreteCase{34, {15, 17}, false},
                                     DiscreteCase{40, {23, 15}, false},
                                     DiscreteCase{100, {47, 51, 23, 75}, false},
                                     DiscreteCase{61, {}, true}),
                     testing::Values('N', 'C'), testing::Bool()),
    [](const auto& info) {
        const DiscreteCase& dc = std::get<0>(info.param);
        return std::to_string(dc.n) + (dc.dense ? "_dense_" : "_") + std::get<1>(info.param) +
               (std::get<2>(info.param) ? "_symmetric" : "_general");
    });

// Pivots lambda_i*conj(lambda_j) - 1 within rounding of zero, decided on the real Schur
// form's blocks as on the complex form: 1 x 1 blocks 2 and 0.5*(1 + 2^-52), and 2 x 2 blocks
// with eigenvalues 2*e^(+-i*t) and 0.5*e^(+-i*t) (entries 1.2, 1.6 and 0.3, 0.4) give
// kSingularOperator with Q unchanged, as the complex path does; the second block at modulus
// 0.5*(1 - 1e-6) is solved. n = 0 writes nothing.
TEST(RealDiscreteSolutionStatus, NearlySingularPairs) {
    const double nudge = 0.5 * (1.0 + std::ldexp(1.0, -52));
    const double r = 0.5 * (1.0 - 1e-6);
    const std::vector<std::vector<double>> rows = {
        {2.0, 1.0, 0.0, nudge},
        {1.2, 1.6, 0.5, 0.25, -1.6, 1.2, 0.0, 0.5, 0.0, 0.0, 0.3, 0.4, 0.0, 0.0, -0.4, 0.3},
        {1.2, 1.6, 0.5, 0.25, -1.6, 1.2, 0.0, 0.5, 0.0, 0.0, 0.6 * r, 0.8 * r, 0.0, 0.0, -0.8 * r,
         0.6 * r}};
    for (std::size_t c = 0; c < rows.size(); ++c) {
        const int n = c == 0 ? 2 : 4;
        const bool singular = c < 2;
        Mat A(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) A(i, j) = rows[c][i * n + j];
        Rng rng(1400u + static_cast<unsigned>(c));
        const Mat B = rng.general(n, n, false);
        const Mat Q = product(B, true, B);
        for (char trans : {'N', 'C'}) {
            const std::vector<double> a = realParts(A), q = realParts(Q);
            std::vector<double> x = q;
            double scale = 0.0;
            int info = -1;
            numroots::lyapunovSolutionDiscreteGeneral(trans, n, a.data(), n, x.data(), n, &scale,
                                                      &info);
            Mat Xc = Q;
            int cinfo = -1;
            numroots::lyapunovSolutionDiscreteGeneral(trans, n, A.data(), n, Xc.data(), n, &scale,
                                                      &cinfo);
            EXPECT_EQ(info, cinfo) << c << trans;
            if (singular) {
                EXPECT_EQ(info, numroots::kSingularOperator) << c << trans;
                EXPECT_EQ(x, q);
                continue;
            }
            ASSERT_EQ(info, numroots::kSolved);
            Mat X(n, n);
            for (int t = 0; t < n * n; ++t) X.v[t] = x[t];
            EXPECT_LT(steinResidual(trans, A, X, Q), 1e6);
            expectNear(X, Xc, 1e-8 * normF(Xc));
        }
    }
    double scale = 0.0;
    int info = -1;
    double untouched = 7.0;
    const double a0 = 1.0;
    numroots::lyapunovSolutionDiscreteGeneral('N', 0, &a0, 1, &untouched, 1, &scale, &info);
    EXPECT_EQ(info, numroots::kSolved);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(untouched, 7.0);
}

// Q scaled by 2^+-600 (outside the range solved as it stands, so scaled back in by a power of
// two and out again) gives X scaled by the same power exactly, bit for bit, for both trans;
// an X beyond the range gives kSingularOperator with Q unchanged, as on the complex path.
TEST(RealDiscreteSolutionStatus, ScaledRightHandSides) {
    const int n = 40;
    Rng rng(1500u);
    Mat A = rng.general(n, n, false);
    for (cplx& x : A.v) x *= 0.5 * std::sqrt(3.0 / n);
    const Mat B = rng.general(n, n, false);
    const Mat Q0 = product(B, true, B);
    const std::vector<double> a = realParts(A), q0 = realParts(Q0);
    for (char trans : {'N', 'C'}) {
        double scale = 0.0;
        int info = -1;
        std::vector<double> x0 = q0;
        numroots::lyapunovSolutionDiscreteGeneral(trans, n, a.data(), n, x0.data(), n, &scale,
                                                  &info);
        ASSERT_EQ(info, numroots::kSolved);
        for (int e : {600, -600}) {
            std::vector<double> x = q0;
            for (double& v : x) v = std::ldexp(v, e);
            numroots::lyapunovSolutionDiscreteGeneral(trans, n, a.data(), n, x.data(), n, &scale,
                                                      &info);
            ASSERT_EQ(info, numroots::kSolved) << trans << e;
            for (std::size_t t = 0; t < x.size(); ++t)
                ASSERT_EQ(x[t], std::ldexp(x0[t], e)) << trans << e << " entry " << t;
        }
        // A = diag(0.999, 0.5), Q = diag(2^1022, 1): X(1,1) = 2^1022/(1 - 0.999^2) overflows
        const std::vector<double> a2 = {0.999, 0.0, 0.0, 0.5};
        const std::vector<double> q = {std::ldexp(1.0, 1022), 0.0, 0.0, 1.0};
        std::vector<double> x = q;
        numroots::lyapunovSolutionDiscreteGeneral(trans, 2, a2.data(), 2, x.data(), 2, &scale,
                                                  &info);
        EXPECT_EQ(info, numroots::kSingularOperator) << trans;
        EXPECT_EQ(x, q);
        std::vector<cplx> ac(a2.begin(), a2.end()), xc(q.begin(), q.end());
        numroots::lyapunovSolutionDiscreteGeneral(trans, 2, ac.data(), 2, xc.data(), 2, &scale,
                                                  &info);
        EXPECT_EQ(info, numroots::kSingularOperator) << trans;
    }
}

// ||K^-1||_1 of a small square matrix, by Gauss-Jordan elimination with partial pivoting.
double inverseOneNorm(Mat K) {
    const int k = K.rows;
    Mat inv(k, k);
    for (int i = 0; i < k; ++i) inv(i, i) = 1.0;
    for (int c = 0; c < k; ++c) {
        int p = c;
        for (int r = c + 1; r < k; ++r)
            if (std::abs(K(r, c)) > std::abs(K(p, c))) p = r;
        for (int j = 0; j < k; ++j) {
            std::swap(K(c, j), K(p, j));
            std::swap(inv(c, j), inv(p, j));
        }
        const cplx d = K(c, c);
        for (int j = 0; j < k; ++j) K(c, j) /= d, inv(c, j) /= d;
        for (int r = 0; r < k; ++r)
            if (r != c) {
                const cplx f = K(r, c);
                for (int j = 0; j < k; ++j) K(r, j) -= f * K(c, j), inv(r, j) -= f * inv(c, j);
            }
    }
    double best = 0.0;
    for (int j = 0; j < k; ++j) {
        double col = 0.0;
        for (int i = 0; i < k; ++i) col += std::abs(inv(i, j));
        best = std::max(best, col);
    }
    return best;
}

// The condition estimates of both Sylvester front ends beside ||L||*||L^-1||_1 from the
// Kronecker matrix of the operator on the data (vec(op(A)*X + isgn*X*op(B)) = (I (x) op(A) +
// isgn*op(B)^T (x) I) vec(X), vec(A*X*B^H + s*X) = (conj(B) (x) A + s*I) vec(X)): within a
// factor 10 on random data, real and complex, every trans; a nearly singular operator (an
// eigenvalue pair 1e-9 from cancelling) flagged above 1e8; C the same bits as without the
// estimate; invalid work numbered after cond.
TEST(ConditionEstimate, MatchesTheKroneckerOperator) {
    const int m = 4, n = 3;
    auto kron = [&](const Mat& A, const Mat& B, bool standard, char ta, char tb, int sg) {
        Mat K(m * n, m * n);
        const Mat oA = op(ta, A), oB = op(tb, B);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i)
                for (int l = 0; l < n; ++l)
                    for (int k = 0; k < m; ++k) {
                        // row (i, j), column (k, l)
                        cplx v = 0.0;
                        if (standard) {
                            if (l == j) v += oA(i, k);
                            if (k == i) v += double(sg) * oB(l, j);
                        } else {
                            v = std::conj(B(j, l)) * A(i, k);
                            if (k == i && l == j) v += double(sg);
                        }
                        K(i + j * m, k + l * m) = v;
                    }
        return K;
    };
    for (bool complex : {false, true})
        for (bool nearlySingular : {false, true})
            for (char ta : {'N', 'C'})
                for (char tb : {'N', 'C'}) {
                    Rng rng(1000u + (complex ? 1u : 0u) + (nearlySingular ? 2u : 0u) +
                            (ta == 'C' ? 4u : 0u) + (tb == 'C' ? 8u : 0u));
                    Mat A = rng.general(m, m, complex), B = rng.general(n, n, complex);
                    if (nearlySingular) {
                        // A = V*diag(1, ...)*V^-1-like: upper triangular A0 conjugated by a
                        // well-conditioned V; B's eigenvalue -1 + 1e-9 (standard) or 1 + 1e-9
                        // against A's 1 with s = -1 (A*X*B^H - X)
                        Mat A0 = rng.general(m, m, complex), B0 = rng.general(n, n, complex);
                        for (int j = 0; j < m; ++j)
                            for (int i = j + 1; i < m; ++i) A0(i, j) = 0.0;
                        for (int j = 0; j < n; ++j)
                            for (int i = j + 1; i < n; ++i) B0(i, j) = 0.0;
                        A0(0, 0) = 1.0;
                        B0(0, 0) = -1.0 + 1e-9;
                        for (int i = 1; i < m; ++i) A0(i, i) += 3.0;
                        for (int i = 1; i < n; ++i) B0(i, i) += 3.0;
                        A = A0;
                        B = B0;
                    } else {
                        for (int i = 0; i < m; ++i) A(i, i) += 3.0;
                        for (int i = 0; i < n; ++i) B(i, i) += 3.0;
                    }
                    const Mat C = rng.general(m, n, complex);
                    // standard equation, isgn = +1
                    const double exact =
                        (normF(A) + normF(B)) * inverseOneNorm(kron(A, B, true, ta, tb, 1));
                    double scale = 0.0, cond = -1.0;
                    int info = -1;
                    Mat X = C, Xplain = C;
                    std::vector<double> a = realParts(A), b = realParts(B), x = realParts(C),
                                        xplain = x;
                    if (complex) {
                        numroots::solveStandardSylvesterGeneral(ta, tb, 1, m, n, A.data(), m,
                                                                B.data(), n, X.data(), m, &scale,
                                                                &cond, &info);
                        ASSERT_EQ(info, 0);
                        numroots::solveStandardSylvesterGeneral(ta, tb, 1, m, n, A.data(), m,
                                                                B.data(), n, Xplain.data(), m,
                                                                &scale, &info);
                        EXPECT_TRUE(sameBits(X, Xplain));
                    } else {
                        numroots::solveStandardSylvesterGeneral(ta, tb, 1, m, n, a.data(), m,
                                                                b.data(), n, x.data(), m, &scale,
                                                                &cond, &info);
                        ASSERT_EQ(info, 0);
                        numroots::solveStandardSylvesterGeneral(ta, tb, 1, m, n, a.data(), m,
                                                                b.data(), n, xplain.data(), m,
                                                                &scale, &info);
                        EXPECT_EQ(x, xplain);
                    }
                    EXPECT_GT(cond, exact / 10.0) << complex << nearlySingular << ta << tb;
                    EXPECT_LT(cond, exact * 10.0) << complex << nearlySingular << ta << tb;
                    if (nearlySingular) {
                        EXPECT_GT(cond, 1e8);
                    }
                    if (ta != 'N' || tb != 'N') continue;
                    // A*X*B^H + s*X = C, s = +1 (the nearly singular case: 1*conj(-1 + 1e-9)
                    // + 1)
                    const double exactG = (normF(A) * normF(B) + 1.0) *
                                          inverseOneNorm(kron(A, B, false, 'N', 'N', 1));
                    cond = -1.0;
                    X = C;
                    if (complex) {
                        numroots::solveSylvesterGeneral(m, n, 1, A.data(), m, B.data(), n, X.data(),
                                                        m, &cond, &info);
                    } else {
                        x = realParts(C);
                        numroots::solveSylvesterGeneral(m, n, 1, a.data(), m, b.data(), n, x.data(),
                                                        m, &cond, &info);
                    }
                    ASSERT_EQ(info, 0);
                    EXPECT_GT(cond, exactG / 10.0) << complex << nearlySingular;
                    EXPECT_LT(cond, exactG * 10.0) << complex << nearlySingular;
                    if (nearlySingular) {
                        EXPECT_GT(cond, 1e8);
                    }
                }
    // argument numbering of the extended forms: work and lwork after cond
    const Mat A = byRows(1, 1, {2.0});
    Mat X = byRows(1, 1, {1.0});
    double scale = 0.0, cond = 0.0;
    int info = 0;
    numroots::solveStandardSylvesterGeneral('N', 'N', 1, 1, 1, A.data(), 1, A.data(), 1, X.data(),
                                            1, &scale, &cond, nullptr, 0, &info);
    EXPECT_EQ(info, -15);
    numroots::solveSylvesterGeneral(1, 1, 1, A.data(), 1, A.data(), 1, X.data(), 1, &cond, nullptr,
                                    0, &info);
    EXPECT_EQ(info, -12);
}

}  // namespace
