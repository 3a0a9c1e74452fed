// The real recursive solver of the continuous-time factor on real Schur forms, and the real
// front end through it: residuals, the factor against the complex path and against SLICOT's
// SB03OU / SB03OD on quasi-triangular forms whose 2 x 2 blocks sit where the recursion splits,
// with pairs of tiny imaginary part, repeated eigenvalues, graded data, orders around the
// crossover and right-hand factors of 1, fewer, more and no rows; the same for the real
// discrete-time solver and front end against the complex path and SB03OD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "solvers/internal.hpp"
#include "solvers/solvers.hpp"
#include "tests/common/kernel_fixtures.hpp"

using namespace testkit;
using namespace numroots;

#if NR_HAVE_SLICOT
extern "C" void sb03ou_(const int* discr, const int* ltrans, const int* n, const int* m,
                        const double* a, const int* lda, double* b, const int* ldb, double* tau,
                        double* u, const int* ldu, double* scale, double* dwork, const int* ldwork,
                        int* info);
extern "C" void sb03od_(const char* dico, const char* fact, const char* trans, const int* n,
                        const int* m, double* a, const int* lda, double* q, const int* ldq,
                        double* b, const int* ldb, double* scale, double* wr, double* wi,
                        double* dwork, const int* ldwork, int* info, std::size_t, std::size_t,
                        std::size_t);
#endif

namespace {

namespace si = numroots::solvers_internal;

// A real quasi-triangular S of order n: 2 x 2 blocks [re b; c re] (b*c = -im^2) starting at the
// given rows, 1 x 1 blocks elsewhere, entries above the blocks in [-s, s], s = 1/sqrt(n).
struct Form {
    const char* name;
    int n, m, crossover;
    std::vector<int> pairs;  // first rows of the 2 x 2 blocks
    double im;               // imaginary part of every pair (tiny for nearly real pairs)
    bool repeated;           // one eigenvalue for every 1 x 1 block, one pair for every 2 x 2
    double grading;          // S := D^-1*S*D, B := B*D, D = diag(grading^j)
};
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

Mat quasiTriangular(Rng& rng, const Form& f) {
    const int n = f.n;
    Mat S(n, n);
    const double s = 1.0 / std::sqrt(static_cast<double>(n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < j; ++i) S(i, j) = rng.entry(false, s);
    std::vector<bool> inPair(n, false);
    for (int p : f.pairs) {
        const double re = f.repeated ? -0.7 : rng.uniform(-2.0, -0.2);
        // b*c = -im^2 with |b| = 1 unless the pair is nearly real: then b = 1, c = -im^2
        const double b = f.im < 1e-3 ? 1.0 : rng.uniform(0.5, 2.0);
        S(p, p) = re;
        S(p + 1, p + 1) = re;
        S(p, p + 1) = b;
        S(p + 1, p) = -f.im * f.im / b;
        inPair[p] = inPair[p + 1] = true;
    }
    for (int j = 0; j < n; ++j)
        if (!inPair[j]) S(j, j) = f.repeated ? -1.0 : rng.uniform(-2.0, -0.1);
    if (f.grading != 1.0)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) S(i, j) *= std::pow(f.grading, j - i);
    return S;
}

std::vector<double> realParts(const Mat& M, int ld) {
    std::vector<double> v(static_cast<std::size_t>(ld) * M.cols, kNaN);
    for (int j = 0; j < M.cols; ++j)
        for (int i = 0; i < M.rows; ++i) v[i + static_cast<std::size_t>(j) * ld] = M(i, j).real();
    return v;
}

// The real solver on padded copies (NaN in the padding, below S's first subdiagonal and in U)
// with a NaN workspace of exactly the documented size and canaries behind it.
Mat realFactor(const Mat& S, const Mat& B, int crossover, int* info) {
    const int n = S.rows, m = B.rows, lds = n + 2, ldb = m + 1, ldu = n + 3;
    Mat Sn = S;
    for (int j = 0; j < n; ++j)
        for (int i = j + 2; i < n; ++i) Sn(i, j) = kNaNc;
    const std::vector<double> s = realParts(Sn, lds);
    std::vector<double> b = realParts(B, ldb), u(static_cast<std::size_t>(ldu) * n, kNaN);
    const std::size_t size = si::lyapunovContinuousRealWorkSize(n, m, crossover);
    std::vector<double> work(size + 8, kNaN);
    for (std::size_t t = size; t < work.size(); ++t) work[t] = 1234.5;
    *info = si::lyapunovFactorContinuousReal(n, m, s.data(), lds, b.data(), ldb, u.data(), ldu,
                                             work.data(), crossover);
    for (std::size_t t = size; t < work.size(); ++t) EXPECT_EQ(work[t], 1234.5);
    Mat U(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = u[i + static_cast<std::size_t>(j) * ldu];
            if (i > j)
                EXPECT_TRUE(std::isnan(x)) << "below the diagonal written at " << i << "," << j;
            else
                U(i, j) = x;
        }
    return U;
}

bool nonnegativeDiagonal(const Mat& U) {
    for (int i = 0; i < U.rows; ++i)
        if (!(U(i, i).real() >= 0.0)) return false;
    return true;
}

// The front end's condition estimate of the operator on S (real overload, trans 'N').
double conditionOf(const Mat& S, const Mat& B) {
    const int n = S.rows, m = B.rows;
    const std::vector<double> s = realParts(S, n), b = realParts(B, std::max(1, m));
    std::vector<double> u(static_cast<std::size_t>(n) * n);
    double scale = 0.0, cond = 0.0;
    int info = -1;
    lyapunovFactorContinuousGeneral('N', n, m, s.data(), n, b.data(), std::max(1, m), u.data(), n,
                                    &scale, &cond, &info);
    EXPECT_EQ(info, kSolved);
    return cond;
}

// The complex path: the complex front end on the same real data.
Mat complexFront(const Mat& A, const Mat& B, int* info) {
    const int n = A.rows, m = B.rows;
    Mat a = A, b = B, U(n, n);
    lyapunovFactorContinuousGeneral(n, m, a.data(), n, b.data(), std::max(1, m), U.data(), n, info);
    return U;
}

// |U - V| / |V| (Frobenius) after both have had their rows signed to a nonnegative diagonal.
double relativeDistance(Mat U, Mat V) {
    for (Mat* M : {&U, &V})
        for (int i = 0; i < M->rows; ++i)
            if ((*M)(i, i).real() < 0.0)
                for (int j = i; j < M->cols; ++j) (*M)(i, j) = -(*M)(i, j);
    Mat d = U;
    for (std::size_t t = 0; t < d.v.size(); ++t) d.v[t] -= V.v[t];
    return normF(d) / std::max(normF(V), 1e-300);
}

// kappa_F(U) = ||U||_F*||U^-1||_F of an upper triangular U (infinite when U is singular).
double factorCondition(const Mat& U) {
    const int n = U.rows;
    Mat inv(n, n);
    for (int j = 0; j < n; ++j) {
        if (U(j, j) == cplx(0.0, 0.0)) return INFINITY;
        for (int i = j; i >= 0; --i) {
            cplx s = i == j ? cplx(1.0, 0.0) : cplx(0.0, 0.0);
            for (int k = i + 1; k <= j; ++k) s -= U(i, k) * inv(k, j);
            inv(i, j) = s / U(i, i);
        }
    }
    return normF(U) * normF(inv);
}

// U against a reference factor V of the same equation (A, B). X = U^T*U is as well determined
// as the operator allows: within 10*eps*cond*(r_U + r_V + 1) of V's (r the scaled residuals,
// the backward errors in units of eps); U itself only to that times kappa(X) = kappa_F(U)^2
// (the first-order sensitivity of a Cholesky factor), so a factor of few rows, whose trailing
// rows are tiny, is judged by X.
void expectAgreement(const Mat& A, const Mat& B, const Mat& U, const Mat& V, double cond,
                     const char* peer, Kind kind = Kind::continuous) {
    const double rU = scaledResidual(kind, A, B, U);
    const double rV = scaledResidual(kind, A, B, V);
    const double tolX = 10.0 * kEps * std::max(1.0, cond) * (rU + rV + 1.0);
    const double kappa = factorCondition(U);
    EXPECT_LT(relativeDistance(product(U, true, U), product(V, true, V)), tolX)
        << peer << ": cond " << cond << ", residuals " << rU << ", " << rV;
    if (kind == Kind::discrete) return;  // discrete factors of few rows: X alone
    EXPECT_LT(relativeDistance(U, V), std::max(tolX * kappa * kappa, 1e-15))
        << peer << ": cond " << cond << ", kappa(U) " << kappa;
}

#if NR_HAVE_SLICOT
// SB03OU on S and B (SB03OT after the QR of B): U with S^T*X + X*S = -scale^2*B^T*B, scaled back.
Mat sb03ouFactor(const Mat& S, const Mat& B) {
    const int n = S.rows, m = B.rows, ldb = std::max(n, m), discr = 0, ltrans = 0;
    const std::vector<double> s = realParts(S, n);
    std::vector<double> b(static_cast<std::size_t>(ldb) * n, 0.0), tau(std::min(m, n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) b[i + static_cast<std::size_t>(j) * ldb] = B(i, j).real();
    std::vector<double> u(static_cast<std::size_t>(n) * n, 0.0), dwork(std::max(1, 4 * n));
    const int ldwork = static_cast<int>(dwork.size());
    double scale = 0.0;
    int info = -1;
    sb03ou_(&discr, &ltrans, &n, &m, s.data(), &n, b.data(), &ldb, tau.data(), u.data(), &n, &scale,
            dwork.data(), &ldwork, &info);
    EXPECT_EQ(info, 0);
    Mat U(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) U(i, j) = u[i + static_cast<std::size_t>(j) * n] / scale;
    return U;
}
#endif

// Pairs every third row from `first` on, and the 2 x 2 blocks across the recursion's splits
// of 17 (at 8, crossover 4: then 4 and 12), of 65 (at 32; then 16 and 48) and of 33 (at 16).
std::vector<int> everyThird(int n, int first) {
    std::vector<int> p;
    for (int r = first; r + 1 < n; r += 3) p.push_back(r);
    return p;
}

const std::vector<Form> kForms = {
    {"n2_pair_m1", 2, 1, 32, {0}, 1.0, false, 1.0},
    {"n17_c4_across_splits_m1", 17, 1, 4, {3, 7, 11, 15}, 0.8, false, 1.0},
    {"n17_c4_every_third_m3", 17, 3, 4, everyThird(17, 0), 1.3, false, 1.0},
    {"n17_c1_all_pairs_m2", 17, 2, 1, {0, 2, 4, 6, 8, 10, 12, 14}, 0.5, false, 1.0},
    {"n31_m1", 31, 1, 32, everyThird(31, 1), 1.0, false, 1.0},
    {"n32_last_pair_m4", 32, 4, 32, {30}, 1.0, false, 1.0},
    {"n33_across_split_m1", 33, 1, 32, {15, 31}, 0.9, false, 1.0},
    {"n65_across_splits_m1", 65, 1, 32, {15, 31, 47, 63}, 1.1, false, 1.0},
    {"n65_every_third_m7", 65, 7, 32, everyThird(65, 2), 1.0, false, 1.0},
    {"n65_m80", 65, 80, 32, everyThird(65, 0), 0.7, false, 1.0},
    {"n40_tiny_imaginary_m1", 40, 1, 8, {7, 15, 23, 31}, 1e-7, false, 1.0},
    {"n40_tiny_imaginary_m5", 40, 5, 8, everyThird(40, 0), 1e-6, false, 1.0},
    {"n40_repeated_m1", 40, 1, 8, everyThird(40, 0), 2.0, true, 1.0},
    {"n40_repeated_m40", 40, 40, 8, {7, 15, 23, 31}, 2.0, true, 1.0},
    {"n30_graded_m2", 30, 2, 8, {7, 15, 22}, 1.0, false, 1.5},
};

class RealSchurFactor : public testing::TestWithParam<Form> {};

// On the Schur form: the residual at rounding level, U upper triangular with nonnegative
// diagonal, and the same U as the complex path and as SB03OU within a bound tied to the
// condition estimate.
TEST_P(RealSchurFactor, MatchesComplexPathAndSlicot) {
    const Form& f = GetParam();
    Rng rng(4000u + 13u * f.n + f.m);
    const Mat S = quasiTriangular(rng, f);
    Mat B = rng.general(f.m, f.n, false);
    if (f.grading != 1.0)
        for (int j = 0; j < f.n; ++j)
            for (int i = 0; i < f.m; ++i) B(i, j) *= std::pow(f.grading, j);
    int info = -1;
    const Mat U = realFactor(S, B, f.crossover, &info);
    ASSERT_EQ(info, 0);
    EXPECT_TRUE(nonnegativeDiagonal(U));
    EXPECT_LT(scaledResidual(Kind::continuous, S, B, U), 30.0 * f.n);
    const double cond = conditionOf(S, B);
    int complexInfo = -1;
    const Mat Uc = complexFront(S, B, &complexInfo);
    ASSERT_EQ(complexInfo, kSolved);
    expectAgreement(S, B, U, Uc, cond, "complex path");
#if NR_HAVE_SLICOT
    expectAgreement(S, B, U, sb03ouFactor(S, B), cond, "SB03OU");
#endif
}

INSTANTIATE_TEST_SUITE_P(Forms, RealSchurFactor, testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of B whose entries in the first block's columns are subnormal: u(0,0) (and u(1,1) of
// a leading 2 x 2 block) is subnormal and its reciprocal overflows. A 1 x 1 step and both
// columns of a 2 x 2 step then take their direction from the columns scaled by 2^600; before,
// they gave NaN. Finite U, the residual, and X = U^T*U against SB03OU (U's tiny rows themselves
// have little relative precision).
struct TinyLead {
    const char* name;
    int n, crossover;
    std::vector<int> pairs;
    double b0, b1;  // B(0,0), B(0,1)
};
void PrintTo(const TinyLead& c, std::ostream* os) { *os << c.name; }

class RealSchurTinyLead : public testing::TestWithParam<TinyLead> {};

TEST_P(RealSchurTinyLead, StaysFinite) {
    const TinyLead& c = GetParam();
    Rng rng(500u + c.n);
    const Form f{c.name, c.n, 1, c.crossover, c.pairs, 0.9, false, 1.0};
    const Mat S = quasiTriangular(rng, f);
    Mat B = rng.general(1, c.n, false);
    B(0, 0) = c.b0;
    B(0, 1) = c.b1;
    int info = -1;
    const Mat U = realFactor(S, B, c.crossover, &info);
    ASSERT_EQ(info, 0);
    for (int j = 0; j < c.n; ++j)
        for (int i = 0; i <= j; ++i) ASSERT_TRUE(std::isfinite(U(i, j).real())) << i << "," << j;
    EXPECT_TRUE(nonnegativeDiagonal(U));
    EXPECT_LT(U(0, 0).real(), 1e-300);
    EXPECT_LT(scaledResidual(Kind::continuous, S, B, U), 30.0 * c.n);
#if NR_HAVE_SLICOT
    const Mat V = sb03ouFactor(S, B);
    EXPECT_LT(relativeDistance(product(U, true, U), product(V, true, V)), 1e-12);
#endif
}

INSTANTIATE_TEST_SUITE_P(Cases, RealSchurTinyLead,
                         testing::Values(TinyLead{"n2_one_by_one", 2, 32, {}, 1e-310, 0.7},
                                         TinyLead{"n2_one_by_one_smallest", 2, 32, {}, 5e-324, 0.7},
                                         TinyLead{"n2_pair", 2, 32, {0}, 1e-310, 2e-310},
                                         TinyLead{"n2_pair_smallest", 2, 32, {0}, 5e-324, 1e-323},
                                         TinyLead{"n9_pair_c1", 9, 1, {0, 4}, 3e-309, -1e-309},
                                         TinyLead{"n40_c8", 40, 8, {2, 7, 15}, 5e-324, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The coupling equation alone: M^T*Y + Y*S = F with 2 x 2 blocks of any form on both sides
// (M's not in LAPACK's standard form), every split of the recursion across block ends: the
// residual against a direct product.
TEST(RealQuasiSylvester, SolvesAcrossBlockEnds) {
    Rng rng(77);
    for (int crossover : {1, 2, 5, 32})
        for (const int k : {1, 2, 9, 20})
            for (const int l : {1, 3, 17}) {
                Form fm{"M", k, 1, 1, everyThird(k, 0), 0.9, false, 1.0};
                Form fs{"S", l, 1, 1, everyThird(l, 1), 1.2, false, 1.0};
                Mat M = quasiTriangular(rng, fm);
                const Mat S = quasiTriangular(rng, fs);
                for (int p : fm.pairs) M(p, p) -= 0.3, M(p + 1, p + 1) += 0.2;  // unequal diagonal
                const Mat F = rng.general(k, l, false);
                std::vector<double> m = realParts(M, k), s = realParts(S, l), y = realParts(F, k);
                si::solveTransposedQuasiSylvester(k, l, m.data(), k, s.data(), l, y.data(), k,
                                                  crossover);
                Mat Y(k, l);
                for (int j = 0; j < l; ++j)
                    for (int i = 0; i < k; ++i) Y(i, j) = y[i + static_cast<std::size_t>(j) * k];
                const Mat MtY = product(M, true, Y), YS = product(Y, false, S);
                Mat r = F;
                for (std::size_t t = 0; t < r.v.size(); ++t) r.v[t] -= MtY.v[t] + YS.v[t];
                EXPECT_LT(normF(r), 100.0 * kEps * (normF(M) + normF(S)) * normF(Y))
                    << "k " << k << " l " << l << " crossover " << crossover;
            }
}

// The real front end on general A = Q*S*Q^T (S as above, Q orthogonal from a QR): against the
// complex overload and SB03OD, for m = 0, 1, n/10, n + 3, trans 'N' and 'C'.
Mat orthogonal(Rng& rng, int n) {
    Mat Q = rng.general(n, n, false);
    for (int j = 0; j < n; ++j) {  // Gram-Schmidt, twice
        for (int pass = 0; pass < 2; ++pass)
            for (int p = 0; p < j; ++p) {
                cplx d(0.0, 0.0);
                for (int i = 0; i < n; ++i) d += Q(i, p) * Q(i, j);
                for (int i = 0; i < n; ++i) Q(i, j) -= d * Q(i, p);
            }
        double s = 0.0;
        for (int i = 0; i < n; ++i) s += std::norm(Q(i, j));
        for (int i = 0; i < n; ++i) Q(i, j) /= std::sqrt(s);
    }
    return Q;
}

TEST(RealFrontEnd, MatchesComplexPathAndSlicot) {
    Rng rng(31);
    const int n = 70;
    const Form f{"front", n, 1, 32, everyThird(n, 0), 1e-5, false, 1.0};
    const Mat S = quasiTriangular(rng, f), Q = orthogonal(rng, n);
    Mat Qt(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) Qt(i, j) = Q(j, i);
    const Mat QSQ = product(product(Q, false, S), false, Qt);
    for (const int m : {0, 1, n / 10, n + 3})
        for (const char trans : {'N', 'C'}) {
            const int rows = trans == 'N' ? m : n, cols = trans == 'N' ? n : m;
            const Mat B = rng.general(rows, cols, false);
            // the 'N' equation of the same data: op(A) and op(B)
            Mat opA(n, n), opB(m, n);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) opA(i, j) = trans == 'N' ? QSQ(i, j) : QSQ(j, i);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < m; ++i) opB(i, j) = trans == 'N' ? B(i, j) : B(j, i);
            const std::vector<double> a = realParts(QSQ, n), b = realParts(B, std::max(1, rows));
            std::vector<double> u(static_cast<std::size_t>(n) * n, kNaN);
            double scale = 0.0, cond = 0.0;
            int info = -1;
            lyapunovFactorContinuousGeneral(trans, n, m, a.data(), n, b.data(), std::max(1, rows),
                                            u.data(), n, &scale, &cond, &info);
            ASSERT_EQ(info, kSolved);
            EXPECT_EQ(scale, 1.0);
            Mat U(n, n);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    U(i, j) = u[i + static_cast<std::size_t>(j) * n];
                    if (i > j) {
                        EXPECT_EQ(U(i, j), cplx(0.0, 0.0));
                    }
                }
            EXPECT_TRUE(nonnegativeDiagonal(U));
            if (m == 0) {
                EXPECT_EQ(normF(U), 0.0);
                continue;
            }
            EXPECT_LT(scaledResidual(Kind::continuous, opA, opB, U), 30.0 * n) << m << trans;
            int complexInfo = -1;
            expectAgreement(opA, opB, U, complexFront(opA, opB, &complexInfo), cond, "complex");
            EXPECT_EQ(complexInfo, kSolved);
#if NR_HAVE_SLICOT
            const int ldb = std::max(n, m);
            std::vector<double> ap = realParts(opA, n), q(static_cast<std::size_t>(n) * n),
                                bp(static_cast<std::size_t>(ldb) * n, 0.0), wr(n), wi(n);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < m; ++i)
                    bp[i + static_cast<std::size_t>(j) * ldb] = opB(i, j).real();
            const int ldwork = 4 * n + std::min(m, n) + 64 * n + n * n;
            std::vector<double> dwork(ldwork);
            double peerScale = 0.0;
            int peerInfo = -1;
            sb03od_("C", "N", "N", &n, &m, ap.data(), &n, q.data(), &n, bp.data(), &ldb, &peerScale,
                    wr.data(), wi.data(), dwork.data(), &ldwork, &peerInfo, 1, 1, 1);
            ASSERT_EQ(peerInfo, 0);
            Mat P(n, n);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i <= j; ++i)
                    P(i, j) = bp[i + static_cast<std::size_t>(j) * ldb] / peerScale;
            expectAgreement(opA, opB, U, P, cond, "SB03OD");
#endif
        }
}

// ---------------------------------------------------------------------------------------
// Discrete time: S^T*X*S - X + B^T*B = 0.

// A real quasi-triangular S of order n with every eigenvalue inside the unit circle: 2 x 2
// blocks [re b; c re] (b*c = -im^2) at the given rows, 1 x 1 blocks elsewhere, entries above
// the blocks in [-s, s], s = 1/sqrt(n). With `rim`, every eigenvalue has modulus 0.999.
struct DiscreteForm {
    const char* name;
    int n, m;
    std::vector<int> pairs;
    double im;      // imaginary part of every pair (tiny for nearly real pairs); ignored by rim
    bool repeated;  // one eigenvalue for every 1 x 1 block, one pair for every 2 x 2
    bool rim;       // moduli 0.999
};
void PrintTo(const DiscreteForm& f, std::ostream* os) { *os << f.name; }

Mat discreteQuasiTriangular(Rng& rng, const DiscreteForm& f) {
    const int n = f.n;
    Mat S(n, n);
    const double s = 1.0 / std::sqrt(static_cast<double>(n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < j; ++i) S(i, j) = rng.entry(false, s);
    std::vector<bool> inPair(n, false);
    for (int p : f.pairs) {
        double re = f.repeated ? 0.3 : rng.uniform(-0.6, 0.6), im = f.im;
        if (f.rim) {
            const double theta = f.repeated ? 1.0 : rng.uniform(0.1, 3.0);
            re = 0.999 * std::cos(theta), im = 0.999 * std::sin(theta);
        }
        const double b = im < 1e-3 ? 1.0 : rng.uniform(0.5, 2.0);
        S(p, p) = re;
        S(p + 1, p + 1) = re;
        S(p, p + 1) = b;
        S(p + 1, p) = -im * im / b;
        inPair[p] = inPair[p + 1] = true;
    }
    for (int j = 0; j < n; ++j)
        if (!inPair[j]) {
            const double r = f.rim ? 0.999 : rng.uniform(0.0, 0.9);
            S(j, j) = f.repeated ? -0.5 : (rng.uniform(0.0, 1.0) < 0.5 ? -r : r);
        }
    return S;
}

// The real discrete solver on padded copies, as realFactor.
Mat realDiscreteFactor(const Mat& S, const Mat& B, int* info) {
    const int n = S.rows, m = B.rows, lds = n + 2, ldb = m + 1, ldu = n + 3;
    Mat Sn = S;
    for (int j = 0; j < n; ++j)
        for (int i = j + 2; i < n; ++i) Sn(i, j) = kNaNc;
    const std::vector<double> s = realParts(Sn, lds);
    std::vector<double> b = realParts(B, ldb), u(static_cast<std::size_t>(ldu) * n, kNaN);
    const std::size_t size = si::lyapunovDiscreteRealWorkSize(n, m);
    std::vector<double> work(size + 8, kNaN);
    for (std::size_t t = size; t < work.size(); ++t) work[t] = 1234.5;
    *info = si::lyapunovFactorDiscreteReal(n, m, s.data(), lds, b.data(), ldb, u.data(), ldu,
                                           work.data());
    for (std::size_t t = size; t < work.size(); ++t) EXPECT_EQ(work[t], 1234.5);
    Mat U(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = u[i + static_cast<std::size_t>(j) * ldu];
            if (i > j)
                EXPECT_TRUE(std::isnan(x)) << "below the diagonal written at " << i << "," << j;
            else
                U(i, j) = x;
        }
    return U;
}

// The real discrete front end (trans 'N') on real A, B: U, with its scale and cond.
Mat realDiscreteFront(const Mat& A, const Mat& B, char trans, double* scale, double* cond,
                      int* info) {
    const int n = A.rows, rows = B.rows, cols = B.cols, m = trans == 'N' ? rows : cols;
    const std::vector<double> a = realParts(A, n), b = realParts(B, std::max(1, rows));
    std::vector<double> u(static_cast<std::size_t>(n) * n, kNaN);
    lyapunovFactorDiscreteGeneral(trans, n, m, a.data(), n, b.data(), std::max(1, rows), u.data(),
                                  n, scale, cond, info);
    Mat U(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) U(i, j) = u[i + static_cast<std::size_t>(j) * n];
    return U;
}

Mat complexDiscreteFront(const Mat& A, const Mat& B, int* info) {
    const int n = A.rows, m = B.rows;
    Mat a = A, b = B, U(n, n);
    lyapunovFactorDiscreteGeneral(n, m, a.data(), n, b.data(), std::max(1, m), U.data(), n, info);
    return U;
}

#if NR_HAVE_SLICOT
// SB03OD (DICO = 'D', FACT = 'N', TRANS = 'N') on A and B, scaled back.
Mat sb03odDiscrete(const Mat& A, const Mat& B) {
    const int n = A.rows, m = B.rows, ldb = std::max(n, m);
    std::vector<double> ap = realParts(A, n), q(static_cast<std::size_t>(n) * n),
                        bp(static_cast<std::size_t>(ldb) * n, 0.0), wr(n), wi(n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) bp[i + static_cast<std::size_t>(j) * ldb] = B(i, j).real();
    const int ldwork = 4 * n + std::min(m, n) + 64 * n + n * n;
    std::vector<double> dwork(ldwork);
    double scale = 0.0;
    int info = -1;
    sb03od_("D", "N", "N", &n, &m, ap.data(), &n, q.data(), &n, bp.data(), &ldb, &scale, wr.data(),
            wi.data(), dwork.data(), &ldwork, &info, 1, 1, 1);
    EXPECT_EQ(info, 0);
    Mat P(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) P(i, j) = bp[i + static_cast<std::size_t>(j) * ldb] / scale;
    return P;
}
#endif

const std::vector<DiscreteForm> kDiscreteForms = {
    {"n1_m1", 1, 1, {}, 0.0, false, false},
    {"n2_pair_m1", 2, 1, {0}, 0.5, false, false},
    {"n2_pair_m3", 2, 3, {0}, 0.5, false, false},
    {"n17_across_splits_m1", 17, 1, {3, 7, 11, 15}, 0.6, false, false},
    {"n17_all_pairs_m2", 17, 2, {0, 2, 4, 6, 8, 10, 12, 14}, 0.4, false, false},
    {"n16_m1", 16, 1, everyThird(16, 1), 0.5, false, false},
    {"n16_m16", 16, 16, everyThird(16, 0), 0.5, false, false},
    {"n33_across_split_m1", 33, 1, {15, 31}, 0.5, false, false},
    {"n40_every_third_m4", 40, 4, everyThird(40, 2), 0.5, false, false},
    {"n40_m50", 40, 50, everyThird(40, 0), 0.3, false, false},
    {"n40_tiny_imaginary_m1", 40, 1, {7, 15, 23, 31}, 1e-7, false, false},
    {"n40_tiny_imaginary_m5", 40, 5, everyThird(40, 0), 1e-6, false, false},
    {"n40_rim_m1", 40, 1, everyThird(40, 0), 0.0, false, true},
    {"n40_rim_m6", 40, 6, {7, 15, 23, 31}, 0.0, false, true},
    {"n40_repeated_m1", 40, 1, everyThird(40, 0), 0.6, true, false},
    {"n40_repeated_m40", 40, 40, {7, 15, 23, 31}, 0.6, true, false},
};

class RealSchurDiscreteFactor : public testing::TestWithParam<DiscreteForm> {};

// On the Schur form: the residual at rounding level, U upper triangular with nonnegative
// diagonal, and the same X = U^T*U as the complex path and as SB03OD within a bound tied to
// the condition estimate.
TEST_P(RealSchurDiscreteFactor, MatchesComplexPathAndSlicot) {
    const DiscreteForm& f = GetParam();
    Rng rng(5000u + 13u * f.n + f.m);
    const Mat S = discreteQuasiTriangular(rng, f);
    const Mat B = rng.general(f.m, f.n, false);
    int info = -1;
    const Mat U = realDiscreteFactor(S, B, &info);
    ASSERT_EQ(info, 0);
    EXPECT_TRUE(nonnegativeDiagonal(U));
    EXPECT_LT(scaledResidual(Kind::discrete, S, B, U), 30.0 * f.n);
    double scale = 0.0, cond = 0.0;
    int frontInfo = -1;
    realDiscreteFront(S, B, 'N', &scale, &cond, &frontInfo);
    ASSERT_EQ(frontInfo, kSolved);
    int complexInfo = -1;
    const Mat Uc = complexDiscreteFront(S, B, &complexInfo);
    ASSERT_EQ(complexInfo, kSolved);
    expectAgreement(S, B, U, Uc, cond, "complex path", Kind::discrete);
#if NR_HAVE_SLICOT
    expectAgreement(S, B, U, sb03odDiscrete(S, B), cond, "SB03OD", Kind::discrete);
#endif
}

INSTANTIATE_TEST_SUITE_P(Forms, RealSchurDiscreteFactor, testing::ValuesIn(kDiscreteForms),
                         [](const auto& info) { return std::string(info.param.name); });

// A one-row B on a larger form: the factor's trailing rows decay far below the leading ones
// (and underflow to zero), finite throughout, with the residual at rounding level; a zero B
// gives a zero U; an eigenvalue on or outside the circle is reported.
TEST(RealSchurDiscreteFactor, OneRowDecaysWithoutNaN) {
    Rng rng(99);
    const int n = 300;
    DiscreteForm f{"decay", n, 1, everyThird(n, 0), 0.2, false, false};
    Mat S = discreteQuasiTriangular(rng, f);
    for (int j = 0; j < n; ++j)  // small eigenvalues and a small coupling: fast decay
        for (int i = 0; i <= j; ++i)
            S(i, j) *= i == j || (i + 1 == j && S(j, i) != 0.0) ? 0.1 : 0.2;
    const Mat B = rng.general(1, n, false);
    int info = -1;
    const Mat U = realDiscreteFactor(S, B, &info);
    ASSERT_EQ(info, 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) ASSERT_TRUE(std::isfinite(U(i, j).real())) << i << "," << j;
    EXPECT_EQ(U(n - 1, n - 1).real(), 0.0);
    EXPECT_GT(U(0, 0).real(), 0.0);
    EXPECT_LT(scaledResidual(Kind::discrete, S, B, U), 30.0 * n);
    double scale = 0.0, cond = 0.0;
    int frontInfo = -1;
    const Mat V = realDiscreteFront(S, B, 'N', &scale, &cond, &frontInfo);
    EXPECT_EQ(frontInfo, kSolved);
    EXPECT_LT(scaledResidual(Kind::discrete, S, B, V), 30.0 * n);

    const Mat Z = realDiscreteFactor(S, Mat(1, n), &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(normF(Z), 0.0);
    for (const double edge : {1.0, -1.0, 1.5}) {
        Mat T = S;
        T(0, 0) = edge;
        if (T(1, 0) != 0.0) T(1, 0) = 0.0;
        realDiscreteFactor(T, B, &info);
        EXPECT_EQ(info, std::abs(edge) == 1.0 ? 1 : 2) << edge;
    }
}

// The real discrete front end on general A = Q*S*Q^T: against the complex overload and
// SB03OD, for m = 0, 1, n/10, n + 3, trans 'N' and 'C'.
TEST(RealDiscreteFrontEnd, MatchesComplexPathAndSlicot) {
    Rng rng(41);
    const int n = 70;
    const DiscreteForm f{"front", n, 1, everyThird(n, 0), 1e-5, false, false};
    const Mat S = discreteQuasiTriangular(rng, f), Q = orthogonal(rng, n);
    Mat Qt(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) Qt(i, j) = Q(j, i);
    const Mat QSQ = product(product(Q, false, S), false, Qt);
    for (const int m : {0, 1, n / 10, n + 3})
        for (const char trans : {'N', 'C'}) {
            const int rows = trans == 'N' ? m : n, cols = trans == 'N' ? n : m;
            const Mat B = rng.general(rows, cols, false);
            Mat opA(n, n), opB(m, n);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) opA(i, j) = trans == 'N' ? QSQ(i, j) : QSQ(j, i);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < m; ++i) opB(i, j) = trans == 'N' ? B(i, j) : B(j, i);
            double scale = 0.0, cond = 0.0;
            int info = -1;
            const Mat U = realDiscreteFront(QSQ, B, trans, &scale, &cond, &info);
            ASSERT_EQ(info, kSolved);
            EXPECT_EQ(scale, 1.0);
            EXPECT_GT(cond, 0.0);
            for (int j = 0; j < n; ++j)
                for (int i = j + 1; i < n; ++i) EXPECT_EQ(U(i, j), cplx(0.0, 0.0));
            EXPECT_TRUE(nonnegativeDiagonal(U));
            if (m == 0) {
                EXPECT_EQ(normF(U), 0.0);
                continue;
            }
            EXPECT_LT(scaledResidual(Kind::discrete, opA, opB, U), 30.0 * n) << m << trans;
            int complexInfo = -1;
            expectAgreement(opA, opB, U, complexDiscreteFront(opA, opB, &complexInfo), cond,
                            "complex", Kind::discrete);
            EXPECT_EQ(complexInfo, kSolved);
#if NR_HAVE_SLICOT
            expectAgreement(opA, opB, U, sb03odDiscrete(opA, opB), cond, "SB03OD", Kind::discrete);
#endif
        }
}

}  // namespace
