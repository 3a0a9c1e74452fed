// The range arithmetic of numroots: products, quotients, sums and comparisons of quantities
// that may leave the range of doubles, and the gain accumulated as mantissa and exponent.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <random>

#include "numroots/blocks.hpp"
#include "numroots/wide.hpp"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ProductCase {
    std::string what;
    std::vector<double> factors, divisors;
    double log2Expected;  // log2 of the exact result
    bool plainHolds;      // the plain form stays in the normal range throughout
};

// clang-format off
const std::vector<ProductCase> kProducts = {
    {"ordinary",                  {3.0, 0.5},          {},           std::log2(1.5),            true},
    {"overflow",                  {1e300, 1e300},      {},           2 * std::log2(1e300),      false},
    {"underflow",                 {1e-300, 1e-300},    {},           -2 * std::log2(1e300),     false},
    {"overflow then back",        {1e300, 1e300},      {1e300},      std::log2(1e300),          false},
    {"subnormal factor",          {4.9e-324, 2.0},     {},           std::log2(4.9e-324) + 1.0, false},
    {"largest double",            {DBL_MAX, 1.0},      {},           std::log2(DBL_MAX),        true},
    {"quotient below normal",     {DBL_MIN},           {4.0},        std::log2(DBL_MIN) - 2.0,  false},
};
// clang-format on

TEST(RangedValue, ProductsAndQuotientsKeepTheirExponent) {
    for (const ProductCase& c : kProducts) {
        SCOPED_TRACE(c.what);
        RangedValue v = ranged(c.factors.at(0));
        for (std::size_t i = 1; i < c.factors.size(); ++i) v = v * ranged(c.factors[i]);
        for (double q : c.divisors) v = v / ranged(q);
        EXPECT_EQ(v.plainHolds, c.plainHolds);
        EXPECT_NEAR(log2Of(exactOf(v)), c.log2Expected, 1e-9);
        if (c.plainHolds) {
            EXPECT_NEAR(std::log2(v.plain), c.log2Expected, 1e-9);
        }
    }
}

struct CompareCase {
    std::string what;
    RangedValue a, b;
    bool greater;
};

TEST(RangedValue, ComparisonsDecideBeyondTheRange) {
    const RangedValue huge = ranged(1e300) * ranged(1e300);    // 1e600
    const RangedValue huger = ranged(1e300) * ranged(1e301);   // 1e601
    const RangedValue tiny = ranged(1e-300) * ranged(1e-300);  // 1e-600
    const RangedValue zero = ranged(0.0) * ranged(1e300);      // exactly 0, plain
    const RangedValue nan = ranged(kNaN);
    // clang-format off
    const std::vector<CompareCase> cases = {
        {"plain, ordinary",         ranged(2.0), ranged(1.0),              true},
        {"plain, equal",            ranged(1.0), ranged(1.0),              false},
        {"beyond the top",          huger,       huge,                     true},
        {"beyond the top, reversed", huge,       huger,                    false},
        {"double against 1e600",    ranged(DBL_MAX), huge,                 false},
        {"1e-600 against zero",     tiny,        zero,                     true},
        {"zero against 1e-600",     zero,        tiny,                     false},
        {"1e-600 against DBL_MIN",  tiny,        ranged(DBL_MIN),          false},
        {"NaN left",                nan,         ranged(1.0),              false},
        {"NaN right",               ranged(1.0), nan,                      false},
        {"infinity",                ranged(kInf), huge,                    true},
    };
    // clang-format on
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(greater(c.a, c.b), c.greater);
    }
}

TEST(Wide, SumsOfNonNegativeTerms) {
    const Wide big = wide(1e300) * wide(1e300);  // 1e600
    EXPECT_NEAR(log2Of(big + big), log2Of(big) + 1.0, 1e-12);
    EXPECT_EQ(log2Of(big + wide(1.0)), log2Of(big)) << "a term below the rounding vanishes";
    EXPECT_EQ(log2Of(wide(0.0) + big), log2Of(big));
    EXPECT_NEAR(log2Of(wide(3.0) + wide(5.0)), 3.0, 0.0);
}

// The gain is the plain product wherever that stays finite and normal, bit for bit, and is
// carried with its exponent apart only beyond.
TEST(WideGain, PlainWhereInRangeExponentApartBeyond) {
    WideGain g;
    g.multiply(3.0);  // real path: the real part only
    g.multiply(cplx(0.0, 2.0));
    g.multiply(cplx(0.1, 0.0));
    EXPECT_EQ(g.e, 0);
    EXPECT_EQ(g.value(), cplx(0.0, (3.0 * 2.0) * 0.1));
    WideGain r;
    r.g = cplx(2.0, 5.0);
    r.multiply(4.0);
    EXPECT_EQ(r.value(), cplx(8.0, 5.0)) << "the real path leaves the imaginary part alone";

    WideGain big;  // 1e200 * 1e200 * 1e-300 = 1e100, never through Inf
    big.multiply(1e200);
    big.multiply(1e200);
    big.multiply(1e-300);
    EXPECT_NEAR(big.value().real() / 1e100, 1.0, 1e-14);
    EXPECT_EQ(big.value().imag(), 0.0);

    WideGain small;  // a subnormal feedthrough beside a large one keeps its bits
    small.multiply(cplx(-4.9e-324, -1e300));
    EXPECT_EQ(small.value(), cplx(-4.9e-324, -1e300));

    WideGain over, under;
    for (int i = 0; i < 4; ++i) over.multiply(1e100);
    over.multiply(1e100);
    EXPECT_TRUE(std::isinf(over.value().real())) << "beyond the largest double: Inf";
    for (int i = 0; i < 5; ++i) under.multiply(1e-100);
    EXPECT_EQ(under.value().real(), 0.0) << "below the smallest subnormal: 0";
    EXPECT_GT(under.e, -2000);
}

TEST(InNormalRange, ZeroIsNormalOnlyWithAZeroFactor) {
    EXPECT_TRUE(inNormalRange(0.0, true));
    EXPECT_FALSE(inNormalRange(0.0, false));
    EXPECT_FALSE(inNormalRange(DBL_MIN / 2, false));
    EXPECT_TRUE(inNormalRange(DBL_MIN, false));
    EXPECT_FALSE(inNormalRange(kInf, false));
    EXPECT_TRUE(inNormalRange(kNaN, false)) << "a NaN decides by itself";
}

// The complex max-abs norm takes the modulus of the entries near the largest squared modulus
// only; it must give the value of the modulus of every entry, bit for bit, at every scale and
// where many entries nearly tie (moduli one unit of rounding apart).
struct NormCase {
    std::string what;
    double scale;          // entries of about this size
    bool ties;             // every entry of the same modulus up to a few units of rounding
    double planted = 0.0;  // where nonzero, this value is put into one entry's real part
};

double bitsAbove(double x, int k) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    bits += static_cast<std::uint64_t>(k);
    std::memcpy(&x, &bits, sizeof bits);
    return x;
}

TEST(MaxMagnitude, ComplexBlocksGiveTheModulusOfEveryEntry) {
    // clang-format off
    const std::vector<NormCase> cases = {
        {"ordinary",                     1.0,        false},
        {"near ties",                    1.0,        true},
        {"large, squares in range",      0x1p440,    false},
        {"large, near ties",             0x1p440,    true},
        {"beyond the squares' range",    0x1p480,    false},
        {"small, squares in range",      0x1p-440,   false},
        {"below the squares' range",     0x1p-480,   false},
        {"squares subnormal, near ties", 0x1p-530,   true},
        {"subnormal parts",              0x1p-1060,  false},
        {"an infinite entry",            1.0,        false, kInf},
        {"a NaN entry",                  1.0,        false, kNaN},
        {"an entry beyond the squares",  1.0,        false, 0x1p600},
    };
    // clang-format on
    std::mt19937_64 rng(20270101);
    std::normal_distribution<double> normal;
    for (const NormCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (int trial = 0; trial < 50; ++trial) {
            // blocks below and above the size from which only the near entries are measured
            const int m = 1 + trial % 7, n = 1 + trial % 5 + 4 * (trial % 2), lda = m + 2;
            std::vector<cplx> a(static_cast<std::size_t>(lda) * n, cplx(kNaN, kNaN));
            const cplx base(0.6 * c.scale, 0.8 * c.scale);
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < m; ++i) {
                    cplx& x = a[i + static_cast<std::size_t>(j) * lda];
                    if (c.ties)
                        x = cplx(bitsAbove(base.real(), static_cast<int>(rng() % 5)),
                                 bitsAbove(base.imag(), static_cast<int>(rng() % 5)));
                    else
                        x = cplx(c.scale * normal(rng), c.scale * normal(rng));
                }
            if (c.planted != 0.0 || std::isnan(c.planted))
                a[(trial % m) + static_cast<std::size_t>(trial % n) * lda].real(c.planted);
            const double fast = maxMagnitude(m, n, a.data(), lda);
            const double all = maxMagnitudeOfAll(m, n, a.data(), lda);
            if (std::isnan(all))
                EXPECT_TRUE(std::isnan(fast));
            else
                EXPECT_EQ(fast, all);
        }
    }
    EXPECT_EQ(maxMagnitude(0, 3, static_cast<const cplx*>(nullptr), 1), 0.0) << "empty block";
    const std::vector<cplx> zero(6, cplx(0.0, -0.0));
    EXPECT_EQ(maxMagnitude(2, 3, zero.data(), 2), 0.0) << "zero block";
}

// The finiteness scan a column at a time: an infinite or NaN entry anywhere, in either part, and
// only inside the block (the rows between columns are not read).
TEST(IsFiniteBlock, FindsEveryEntryThatIsNotFinite) {
    const int m = 3, n = 4, lda = 5;
    for (double bad : {kInf, -kInf, kNaN}) {
        for (int part = 0; part < 2; ++part) {
            for (int at = 0; at < m * n; ++at) {
                std::vector<cplx> a(static_cast<std::size_t>(lda) * n, cplx(kInf, kNaN));
                std::vector<double> r(static_cast<std::size_t>(lda) * n, kNaN);
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < m; ++i) {
                        a[i + static_cast<std::size_t>(j) * lda] = cplx(1e308, -1e-308);
                        r[i + static_cast<std::size_t>(j) * lda] = -1e308;
                    }
                EXPECT_TRUE(isFiniteBlock(m, n, a.data(), lda));
                EXPECT_TRUE(isFiniteBlock(m, n, r.data(), lda));
                cplx& x = a[at % m + static_cast<std::size_t>(at / m) * lda];
                if (part == 0)
                    x.real(bad);
                else
                    x.imag(bad);
                r[at % m + static_cast<std::size_t>(at / m) * lda] = bad;
                EXPECT_FALSE(isFiniteBlock(m, n, a.data(), lda)) << bad << " at " << at;
                EXPECT_FALSE(isFiniteBlock(m, n, r.data(), lda)) << bad << " at " << at;
            }
        }
    }
}

}  // namespace
