// numroots::systemZeros (numroots/zeros.hpp): its statuses, and the same bits whichever way
// the data come (copied or in place, any leading dimension or increment, the workspace or the
// allocating form).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "numroots/zeros.hpp"

namespace {

using numroots::cplx;

template <class T>
struct System {
    int n = 0;
    std::vector<T> A, b, c;
    T d{};
};

template <class T>
T draw(std::mt19937& gen) {
    std::normal_distribution<double> g;
    if constexpr (std::is_same_v<T, double>)
        return g(gen);
    else
        return T(g(gen), g(gen));
}

template <class T>
System<T> randomSystem(int n, unsigned seed, bool feedthrough) {
    std::mt19937 gen(seed);
    System<T> s;
    s.n = n;
    for (int t = 0; t < n * n; ++t) s.A.push_back(draw<T>(gen));
    for (int t = 0; t < n; ++t) s.b.push_back(draw<T>(gen));
    for (int t = 0; t < n; ++t) s.c.push_back(draw<T>(gen));
    s.d = feedthrough ? draw<T>(gen) : T(0.0);
    return s;
}

struct Result {
    std::vector<cplx> z;
    int nz = -1;
    cplx gain;
    int info = -99;
};

template <class T>
Result run(const System<T>& s, double tol = 1e-8) {
    Result r;
    r.z.assign(s.n > 0 ? s.n : 1, cplx(-7.0, -7.0));
    std::vector<T> work(numroots::systemZerosWorkSize(s.n));
    numroots::systemZeros(s.n, s.A.data(), s.n > 0 ? s.n : 1, s.b.data(), 1, s.c.data(), 1, s.d,
                          tol, r.z.data(), &r.nz, &r.gain, work.data(), work.size(), &r.info);
    r.z.resize(r.nz < 0 ? 0 : r.nz);
    return r;
}

bool sameBits(const Result& x, const Result& y) {
    return x.nz == y.nz && x.info == y.info && std::memcmp(&x.gain, &y.gain, sizeof(cplx)) == 0 &&
           std::memcmp(x.z.data(), y.z.data(), x.z.size() * sizeof(cplx)) == 0;
}

template <class T>
class SystemZeros : public ::testing::Test {};
using Scalars = ::testing::Types<double, cplx>;
TYPED_TEST_SUITE(SystemZeros, Scalars);

TYPED_TEST(SystemZeros, ArgumentStatuses) {
    using T = TypeParam;
    const System<T> s = randomSystem<T>(3, 1, true);
    std::vector<T> work(numroots::systemZerosWorkSize(3));
    cplx z[3], gain;
    int nz = 0;
    auto status = [&](int n, const T* A, int lda, const T* b, int incb, const T* c, int incc,
                      double tol, cplx* zz, int* nzp, cplx* g, T* w, std::size_t lw) {
        int info = 12345;
        numroots::systemZeros(n, A, lda, b, incb, c, incc, s.d, tol, zz, nzp, g, w, lw, &info);
        return info;
    };
    const T *A = s.A.data(), *b = s.b.data(), *c = s.c.data();
    T* w = work.data();
    const std::size_t lw = work.size();
    EXPECT_EQ(status(-1, A, 3, b, 1, c, 1, 0.5, z, &nz, &gain, w, lw), -1);
    EXPECT_EQ(status(50000, A, 50000, b, 1, c, 1, 0.5, z, &nz, &gain, w, lw), -1);
    EXPECT_EQ(status(3, nullptr, 3, b, 1, c, 1, 0.5, z, &nz, &gain, w, lw), -2);
    EXPECT_EQ(status(3, A, 2, b, 1, c, 1, 0.5, z, &nz, &gain, w, lw), -3);
    EXPECT_EQ(status(3, A, 3, nullptr, 1, c, 1, 0.5, z, &nz, &gain, w, lw), -4);
    EXPECT_EQ(status(3, A, 3, b, 0, c, 1, 0.5, z, &nz, &gain, w, lw), -5);
    EXPECT_EQ(status(3, A, 3, b, 1, nullptr, 1, 0.5, z, &nz, &gain, w, lw), -6);
    EXPECT_EQ(status(3, A, 3, b, 1, c, 0, 0.5, z, &nz, &gain, w, lw), -7);
    EXPECT_EQ(status(3, A, 3, b, 1, c, 1, -0.1, z, &nz, &gain, w, lw), -9);
    EXPECT_EQ(status(3, A, 3, b, 1, c, 1, 1.5, z, &nz, &gain, w, lw), -9);
    EXPECT_EQ(status(3, A, 3, b, 1, c, 1, std::nan(""), z, &nz, &gain, w, lw), -9);
    EXPECT_EQ(status(3, A, 3, b, 1, c, 1, 0.5, nullptr, &nz, &gain, w, lw), -10);
    EXPECT_EQ(status(3, A, 3, b, 1, c, 1, 0.5, z, nullptr, &gain, w, lw), -11);
    EXPECT_EQ(status(3, A, 3, b, 1, c, 1, 0.5, z, &nz, nullptr, w, lw), -12);
    EXPECT_EQ(status(3, A, 3, b, 1, c, 1, 0.5, z, &nz, &gain, nullptr, lw), -13);
    EXPECT_EQ(status(3, A, 3, b, 1, c, 1, 0.5, z, &nz, &gain, w, lw - 1), -14);
    EXPECT_EQ(status(3, A, 3, b, 1, c, 1, 0.5, z, &nz, &gain, w, lw), 0);
    EXPECT_EQ(numroots::systemZerosWorkSize(-1), 0u);
    // a null info: nothing happens
    numroots::systemZeros(3, A, 3, b, 1, c, 1, s.d, 0.5, z, &nz, &gain, w, lw, nullptr);
}

TYPED_TEST(SystemZeros, NotFiniteDataAreRefused) {
    using T = TypeParam;
    const double bad[] = {std::numeric_limits<double>::infinity(), std::nan("")};
    for (double v : bad) {
        for (int where = 0; where < 4; ++where) {
            System<T> s = randomSystem<T>(3, 2, true);
            if (where == 0) s.A[4] = T(v);
            if (where == 1) s.b[2] = T(v);
            if (where == 2) s.c[0] = T(v);
            if (where == 3) s.d = T(v);
            const Result r = run(s);
            EXPECT_EQ(r.info, numroots::kZerosNotFinite) << where;
            EXPECT_EQ(r.nz, -1) << "nothing else written";
        }
    }
}

TYPED_TEST(SystemZeros, NoStatesGivesTheFeedthrough) {
    using T = TypeParam;
    System<T> s;
    s.d = T(2.5);
    const Result r = run(s);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.nz, 0);
    EXPECT_EQ(r.gain, cplx(2.5));
}

TYPED_TEST(SystemZeros, SameBitsWhicheverWayTheDataCome) {
    using T = TypeParam;
    for (int n : {1, 2, 5, 12}) {
        for (bool feedthrough : {false, true}) {
            const System<T> s = randomSystem<T>(n, 10 + n, feedthrough);
            const Result ref = run(s);
            ASSERT_EQ(ref.info, 0);
            ASSERT_EQ(ref.nz, feedthrough ? n : n - 1);

            // a larger leading dimension, negative and non-unit increments
            const int lda = n + 3;
            std::vector<T> A(static_cast<std::size_t>(lda) * n, T(99.0));
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) A[i + j * lda] = s.A[i + j * n];
            std::vector<T> b(2 * n, T(-5.0)), c(3 * n, T(-5.0));
            for (int t = 0; t < n; ++t) {
                b[(n - 1 - t) * 2] = s.b[t];  // incb = -2: from the far end
                c[t * 3] = s.c[t];
            }
            Result r;
            r.z.resize(n);
            numroots::systemZeros(n, A.data(), lda, b.data(), -2, c.data(), 3, s.d, 1e-8,
                                  r.z.data(), &r.nz, &r.gain, &r.info);
            r.z.resize(r.nz < 0 ? 0 : r.nz);
            EXPECT_TRUE(sameBits(ref, r)) << n;

            // in place: [d c; b A] as the first (n+1)^2 entries of the workspace
            const int ld = n + 1;
            std::vector<T> work(numroots::systemZerosWorkSize(n), T(3.0));
            work[0] = s.d;
            for (int t = 0; t < n; ++t) {
                work[1 + t] = s.b[t];
                work[(t + 1) * ld] = s.c[t];
            }
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) work[(j + 1) * ld + 1 + i] = s.A[i + j * n];
            Result p;
            p.z.resize(n);
            numroots::systemZeros(n, work.data() + ld + 1, ld, work.data() + 1, 1, work.data() + ld,
                                  ld, work[0], 1e-8, p.z.data(), &p.nz, &p.gain, work.data(),
                                  work.size(), &p.info);
            p.z.resize(p.nz < 0 ? 0 : p.nz);
            EXPECT_TRUE(sameBits(ref, p)) << n;
        }
    }
}

TEST(SystemZerosValues, KnownSystem) {
    // (2s + 3)/((s + 1)(s + 2))
    const double A[4] = {-1, 0, 0, -2}, bc[2] = {1, 1};
    cplx z[2], gain;
    int nz = 0, info = -1;
    numroots::systemZeros(2, A, 2, bc, 1, bc, 1, 0.0, 1e-8, z, &nz, &gain, &info);
    EXPECT_EQ(info, 0);
    ASSERT_EQ(nz, 1);
    EXPECT_NEAR(z[0].real(), -1.5, 1e-15);
    EXPECT_EQ(z[0].imag(), 0.0);
    EXPECT_EQ(gain, cplx(2.0));
}

}  // namespace
