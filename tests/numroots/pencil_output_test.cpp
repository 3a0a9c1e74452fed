// How the real generalized case turns the driver's (ALPHAR, ALPHAI, BETA, INFO) into zeros.
// This binary defines the real generalized eigenvalue drivers itself, so the phase gets
// scripted outputs: the pair rule whatever the signs, infinite eigenvalues, a pair that would
// start at the last position, and a driver that did not converge (the zeros it could not
// compute NaN, the others as computed).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "lapack/lapack.hpp"
#include "numroots_test_support.hpp"

namespace {

struct Script {
    std::vector<double> alphar, alphai, beta;
    int info = 0;
    int calls = 0;
    int n = 0, lda = 0, ldb = 0, lwork = 0;
};
Script g_script;

void scriptedDriver(const int* n, const int* lda, const int* ldb, double* alphar, double* alphai,
                    double* beta, const int* lwork, int* info) {
    ++g_script.calls;
    g_script.n = *n;
    g_script.lda = *lda;
    g_script.ldb = *ldb;
    g_script.lwork = *lwork;
    for (int i = 0; i < *n; ++i) {
        alphar[i] = g_script.alphar.at(i);
        alphai[i] = g_script.alphai.at(i);
        beta[i] = g_script.beta.at(i);
    }
    *info = g_script.info;
}

// The standard drivers and the complex generalized ones, scripted the same way: the values
// they return (eigenvalues, or alpha with beta = 1) and their INFO.
struct ValueScript {
    std::vector<cplx> values;
    int info = 0;
    int calls = 0;
};
ValueScript g_values;

}  // namespace

extern "C" {
void dgeev_(const char*, const char*, const int* n, double*, const int*, double* wr, double* wi,
            double*, const int*, double*, const int*, double*, const int*, int* info, flen, flen) {
    ++g_values.calls;
    for (int i = 0; i < *n; ++i) {
        wr[i] = g_values.values.at(i).real();
        wi[i] = g_values.values.at(i).imag();
    }
    *info = g_values.info;
}
void zgeev_(const char*, const char*, const int* n, cplx*, const int*, cplx* w, cplx*, const int*,
            cplx*, const int*, cplx*, const int*, double*, int* info, flen, flen) {
    ++g_values.calls;
    for (int i = 0; i < *n; ++i) w[i] = g_values.values.at(i);
    *info = g_values.info;
}
void zgegv_(const char*, const char*, const int* n, cplx*, const int*, cplx*, const int*,
            cplx* alpha, cplx* beta, cplx*, const int*, cplx*, const int*, cplx*, const int*,
            double*, int* info, flen, flen) {
    ++g_values.calls;
    for (int i = 0; i < *n; ++i) {
        alpha[i] = g_values.values.at(i);
        beta[i] = 1.0;
    }
    *info = g_values.info;
}
void zggev_(const char* a, const char* b, const int* n, cplx* A, const int* lda, cplx* B,
            const int* ldb, cplx* alpha, cplx* beta, cplx* vl, const int* ldvl, cplx* vr,
            const int* ldvr, cplx* work, const int* lwork, double* rwork, int* info, flen la,
            flen lb) {
    zgegv_(a, b, n, A, lda, B, ldb, alpha, beta, vl, ldvl, vr, ldvr, work, lwork, rwork, info, la,
           lb);
}
void dgegv_(const char*, const char*, const int* n, double*, const int* lda, double*,
            const int* ldb, double* alphar, double* alphai, double* beta, double*, const int*,
            double*, const int*, double*, const int* lwork, int* info, flen, flen) {
    scriptedDriver(n, lda, ldb, alphar, alphai, beta, lwork, info);
}
void dggev_(const char*, const char*, const int* n, double*, const int* lda, double*,
            const int* ldb, double* alphar, double* alphai, double* beta, double*, const int*,
            double*, const int*, double*, const int* lwork, int* info, flen, flen) {
    scriptedDriver(n, lda, ldb, alphar, alphai, beta, lwork, info);
}
}

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMarker = -777.0;  // in the position after the last zero

struct PencilCase {
    std::string what;
    std::vector<double> alphar, alphai, beta;
    std::vector<double> zr, zi;
    int info = 0;
};

// clang-format off
const std::vector<PencilCase> kPencilCases = {
    // what                                                 ALPHAR      ALPHAI       BETA
    //                                                      -> zr       -> zi
    {"real, then a pair with negative ALPHAI and BETA",     {1, 2, 3},  {0, -4, 4},  {1, -2, -2},
                                                            {1, -1, -1}, {0, 2, -2}},
    {"a pair with positive ALPHAI and negative BETA first", {2, 2, 5},  {3, -3, 0},  {-1, -1, 1},
                                                            {-2, -2, 5}, {3, -3, 0}},
    {"the second member of a pair is not read",             {4, 99, 1}, {2, 77, 0},  {2, 5, 1},
                                                            {2, 2, 1},   {1, -1, 0}},
    {"a pair starting at the last position",                {1, 2, 6},  {0, 0, 3},   {1, 1, 2},
                                                            {1, 2, 3},   {0, 0, 1.5}},
    {"one zero, nonzero ALPHAI",                            {4},        {-2},        {-1},
                                                            {-4},        {2}},
    {"infinite eigenvalues",                                {1, 0, -1}, {0, 0, 0},   {0, 0, 0},
                                                            {kInf, kNaN, -kInf}, {0, 0, 0}},
    // INFO = i: the iteration failed, positions i.. converged; beyond h: nothing computed
    {"not converged at the first position",                 {9, 2, 1},  {9, 3, -3},  {9, 1, 1},
                                                            {kNaN, 2, 2}, {kNaN, 3, -3}, 1},
    {"not converged at the first two positions",            {9, 9, 1},  {9, 9, 0},   {9, 9, 2},
                                                            {kNaN, kNaN, 0.5}, {kNaN, kNaN, 0}, 2},
    {"failed outside the iteration",                        {1, 2, 3},  {0, 0, 0},   {1, 1, 1},
                                                            {kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, 4},
};
// clang-format on

bool sameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(RealPencilZeros, QuotientsAndPairsFromTheDriverOutput) {
    for (const PencilCase& c : kPencilCases) {
        SCOPED_TRACE(c.what);
        const int h = static_cast<int>(c.alphar.size());
        const int ld = h + 1;
        // d = 0 takes the generalized case: b = 1, c = 1, A = -I
        std::vector<double> m(static_cast<std::size_t>(ld) * ld, 0.0);
        for (int i = 1; i <= h; ++i) {
            m[i] = 1.0;
            m[i * ld] = 1.0;
            m[i + i * ld] = -1.0;
        }
        nrtest::PhaseRun<double> r(m, 1e-9);
        r.reduced.normC = 1.0;
        g_script = Script{c.alphar, c.alphai, c.beta, c.info};

        std::vector<double> zr(h + 1, 0.0), zi(h + 1, 0.0);
        zr[h] = zi[h] = kMarker;
        const ZerosOutcome out =
            reducedSystemZeros(r.reduced, r.eblock.data(), r.work.data(),
                               static_cast<int>(r.work.size()), zr.data(), zi.data());
        EXPECT_EQ(out.driverInfo, c.info);

        ASSERT_EQ(g_script.calls, 1);
        EXPECT_EQ(g_script.n, h);
        EXPECT_EQ(g_script.lda, ld);
        EXPECT_EQ(g_script.ldb, h);
        EXPECT_GE(g_script.lwork, std::max(1, 8 * h));
        for (int i = 0; i < h; ++i) {
            EXPECT_TRUE(sameValue(zr[i], c.zr[i])) << i << ": " << zr[i];
            EXPECT_TRUE(sameValue(zi[i], c.zi[i])) << i << ": " << zi[i];
        }
        EXPECT_EQ(zr[h], kMarker) << "written past the last zero";
        EXPECT_EQ(zi[h], kMarker) << "written past the last zero";
    }
}

// A driver that did not converge: the zeros it could not compute are NaN, the converged ones
// as it returned them, on both paths and in both problems.
TEST(DriverFailure, UnconvergedZerosAreNaN) {
    const std::vector<cplx> values = {cplx(7, 1), cplx(2, 3), cplx(2, -3)};
    const int h = 3, ld = h + 1;
    for (const bool standard : {true, false}) {
        for (const bool complexPath : {false, true}) {
            for (const int info : {0, 1, 2, 4}) {
                SCOPED_TRACE(std::string(standard ? "standard" : "generalized") +
                             (complexPath ? ", complex" : ", real") + ", INFO " +
                             std::to_string(info));
                // d = 1 with b = c = 1/1000 and A = -I takes the standard problem; d = 0 the
                // generalized one
                std::vector<cplx> m(static_cast<std::size_t>(ld) * ld, 0.0);
                m[0] = standard ? 1.0 : 0.0;
                for (int i = 1; i <= h; ++i) {
                    m[i] = m[i * ld] = 1e-3;
                    m[i + i * ld] = -1.0;
                }
                g_values = ValueScript{values, info};
                if (!standard) g_values.values = {cplx(7, 0), cplx(2, 0), cplx(3, 0)};
                g_script = Script{{7, 2, 3}, {0, 0, 0}, {1, 1, 1}, info};
                std::vector<double> zr(h, 0.0), zi(h, 0.0);
                ZerosOutcome out;
                if (complexPath) {
                    nrtest::PhaseRun<cplx> r(m, 0.0);
                    r.reduced.normC = 1e-3;
                    out = reducedSystemZeros(r.reduced, r.eblock.data(), r.work.data(),
                                             static_cast<int>(r.work.size()), zr.data(), zi.data());
                } else {
                    nrtest::PhaseRun<double> r(nrtest::asPath<double>(m), 0.0);
                    r.reduced.normC = 1e-3;
                    out = reducedSystemZeros(r.reduced, r.eblock.data(), r.work.data(),
                                             static_cast<int>(r.work.size()), zr.data(), zi.data());
                }
                EXPECT_EQ(out.problem, standard ? ZeroProblem::standard : ZeroProblem::generalized);
                EXPECT_EQ(out.driverInfo, info);
                const int failed = std::min(info, h);
                for (int i = 0; i < h; ++i) {
                    if (i < failed) {
                        EXPECT_TRUE(std::isnan(zr[i]) && std::isnan(zi[i])) << i;
                        continue;
                    }
                    const cplx want = standard ? values[i] : cplx(std::vector<double>{7, 2, 3}[i]);
                    EXPECT_EQ(cplx(zr[i], zi[i]), want) << i;
                }
            }
        }
    }
}

// A failed driver on the generalized path where the series is valid (d = 1e-12 against
// c*b = 3e-6, the zero -3000001 far beyond A = -I): the positions it could not compute stay
// NaN, an ordinary value stays as it came, bit for bit, and the far value (finite but off, or
// infinite) becomes the zero of the series, on both paths.
TEST(DriverFailure, FarZeroRefinedBesideUnconvergedOnes) {
    const int h = 3, ld = h + 1;
    const double exact = -3000001.0;
    for (const bool complexPath : {false, true}) {
        for (const int info : {0, 1, 2, 4}) {
            for (const double farValue : {-2.9e6, kInf}) {
                SCOPED_TRACE(std::string(complexPath ? "complex" : "real") + ", INFO " +
                             std::to_string(info) + ", far value " + std::to_string(farValue));
                std::vector<cplx> m(static_cast<std::size_t>(ld) * ld, 0.0);
                m[0] = 1e-12;
                for (int i = 1; i <= h; ++i) {
                    m[i] = m[i * ld] = 1e-3;
                    m[i + i * ld] = -1.0;
                }
                // positions 0 and 2 ordinary, 1 far; an infinite eigenvalue has BETA = 0
                const bool inf = std::isinf(farValue);
                g_script =
                    Script{{7, inf ? 1.0 : farValue, 3}, {0, 0, 0}, {1, inf ? 0.0 : 1.0, 1}, info};
                g_values = ValueScript{{cplx(7), inf ? cplx(kInf) : cplx(farValue), cplx(3)}, info};
                std::vector<double> zr(h, 0.0), zi(h, 0.0);
                ZerosOutcome out;
                if (complexPath) {
                    nrtest::PhaseRun<cplx> r(m, 0.0);
                    r.reduced.normC = 1e-3;
                    out = reducedSystemZeros(r.reduced, r.eblock.data(), r.work.data(),
                                             static_cast<int>(r.work.size()), zr.data(), zi.data());
                } else {
                    nrtest::PhaseRun<double> r(nrtest::asPath<double>(m), 0.0);
                    r.reduced.normC = 1e-3;
                    out = reducedSystemZeros(r.reduced, r.eblock.data(), r.work.data(),
                                             static_cast<int>(r.work.size()), zr.data(), zi.data());
                }
                ASSERT_EQ(out.problem, ZeroProblem::generalized);
                EXPECT_EQ(out.driverInfo, info);
                const int failed = std::min(info, h);
                for (int i = 0; i < h; ++i) {
                    if (i < failed) {
                        EXPECT_TRUE(std::isnan(zr[i]) && std::isnan(zi[i])) << i;
                    } else if (i == 1) {
                        // (the complex path keeps a rounding residue in the imaginary part)
                        EXPECT_NEAR(zr[i], exact, 4e-16 * 3e6) << i;
                        EXPECT_LE(std::fabs(zi[i]), complexPath ? 4e-16 * 3e6 : 0.0) << i;
                    } else {
                        EXPECT_EQ(zr[i], i == 0 ? 7.0 : 3.0) << i;
                        EXPECT_EQ(zi[i], 0.0) << i;
                    }
                }
            }
        }
    }
}

}  // namespace
