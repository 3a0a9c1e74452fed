// The stored table of ordinary systems: about 200 random systems, real and complex, over every
// route through the two phases (scaled border with the standard or the generalized problem,
// deflation by reflector and by shortcut, several relative degrees, no states), recorded as
// exact hexadecimal doubles. The test runs them again and asks for every bit of every zero and
// of the gain: changes at the numerical edges must leave ordinary results untouched.
//
// Only meaningful where the table was recorded: the native build with the reference BLAS and
// the older generalized drivers (tests/numroots/CMakeLists.txt registers it only there).
//
// Regenerate (only on purpose, with the code whose results are to become the reference):
//   NR_REGENERATE_TABLE=/path/to/ordinary_systems.txt <build>/numroots_ordinary_table_test
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numroots/phase_one.hpp"
#include "numroots_test_support.hpp"

namespace {

using nrtest::PhaseRun;

const char* const kTablePath = NR_SOURCE_DIR "/tests/numroots/ordinary_systems.txt";

// Zeros beyond kFarZero*||A||_inf of the given system are the far zeros that the generalized
// problem refines (from 16*||A||_inf of its window on); the record holds their unrefined
// values, so they may move by up to kFarZeroChange relative.
constexpr double kFarZero = 8.0;
constexpr double kFarZeroChange = 1e-6;
// Results of a system whose state units are balanced first are compared within this
// (relative to max(1, |value|)).
constexpr double kBalancedChange = 1e-9;

// ||A||_inf of the system with column-major data m ((n+1)^2 entries).
double infNormOfA(const std::vector<cplx>& m) {
    const int ld = static_cast<int>(std::lround(std::sqrt(static_cast<double>(m.size()))));
    double big = 0.0;
    for (int i = 1; i < ld; ++i) {
        double row = 0.0;
        for (int j = 1; j < ld; ++j) row += std::abs(m[i + static_cast<std::size_t>(j) * ld]);
        big = std::max(big, row);
    }
    return big;
}

struct Recorded {
    std::string what;
    bool complexPath = false;
    double tol = 0.0;
    std::vector<cplx> m;  // column-major (n+1)^2
    std::vector<cplx> zeros;
    cplx gain;
    nrtest::Case problem = nrtest::Case::none;  // computed, not stored
};

// ---- the systems -----------------------------------------------------------------------

struct Generator {
    std::mt19937 rng{20261223u};
    std::normal_distribution<double> g{0.0, 1.0};
    bool complexData = false;

    cplx entry(double s = 1.0) { return s * cplx(g(rng), complexData ? g(rng) : 0.0); }
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    double pick(const std::vector<double>& v) {
        return v[static_cast<std::size_t>(uniform(0, static_cast<int>(v.size()) - 1))];
    }

    // Random [d c; b A] with the given feedthrough and border magnitudes.
    std::vector<cplx> bordered(int n, cplx d, double bScale, double cScale, double aScale) {
        const int ld = n + 1;
        std::vector<cplx> m(static_cast<std::size_t>(ld) * ld);
        m[0] = d;
        for (int i = 1; i < ld; ++i) {
            m[i] = entry(bScale);
            m[static_cast<std::size_t>(i) * ld] = entry(cScale);
            for (int j = 1; j < ld; ++j) m[i + static_cast<std::size_t>(j) * ld] = entry(aScale);
        }
        return m;
    }
};

// Relative degree r by structure, with exact zeros: A upper Hessenberg, b = beta*e1 and
// c(0..r-2) = 0, so c*A^k*b = 0 for k < r-1 and every step takes the shortcut.
std::vector<cplx> hessenbergSystem(Generator& gen, int n, int r) {
    const int ld = n + 1;
    std::vector<cplx> m(static_cast<std::size_t>(ld) * ld, cplx(0.0));
    m[1] = gen.entry() + 2.0;
    for (int j = 0; j < n; ++j) {
        if (j >= r - 1) m[static_cast<std::size_t>(j + 1) * ld] = gen.entry();
        for (int i = 0; i <= std::min(j + 1, n - 1); ++i)
            m[(i + 1) + static_cast<std::size_t>(j + 1) * ld] = gen.entry();
    }
    return m;
}

std::vector<Recorded> ordinarySystems() {
    Generator gen;
    std::vector<Recorded> out;
    auto add = [&](const std::string& what, double tol, std::vector<cplx> m) {
        Recorded r;
        r.what = what;
        r.complexPath = gen.complexData;
        r.tol = tol;
        r.m = std::move(m);
        out.push_back(std::move(r));
    };
    for (bool complexData : {false, true}) {
        gen.complexData = complexData;
        // significant feedthrough of the size of the rest: scaled, standard problem
        for (int k = 0; k < 24; ++k) {
            const int n = gen.uniform(1, 7);
            const cplx d = gen.entry() + (gen.uniform(0, 1) ? 1.5 : -1.5);
            add("scaled-standard", gen.pick({0.0, 1e-12, 1e-6, 1e-3, 0.1}),
                gen.bordered(n, d, gen.pick({0.5, 1.0, 3.0}), gen.pick({0.5, 1.0, 3.0}),
                             gen.pick({0.1, 1.0, 10.0})));
        }
        // small but significant feedthrough: scaled, generalized problem
        for (int k = 0; k < 16; ++k) {
            const int n = gen.uniform(1, 6);
            const cplx d = gen.entry(gen.pick({1e-3, 1e-4, 1e-5}));
            add("scaled-generalized", gen.pick({0.0, 1e-12, 1e-10}),
                gen.bordered(n, d, 10.0, 10.0, gen.pick({0.1, 1.0})));
        }
        // zero feedthrough, dense b: deflation by reflector
        for (int k = 0; k < 20; ++k) {
            const int n = gen.uniform(1, 7);
            add("deflation-reflector", gen.pick({1e-9, 1e-3, 0.3, 0.9}),
                gen.bordered(n, cplx(0.0), 1.0, gen.pick({0.3, 1.0, 5.0}), 1.0));
        }
        // negligible feedthrough, dense b
        for (int k = 0; k < 10; ++k) {
            const int n = gen.uniform(2, 7);
            add("negligible-feedthrough", 0.5,
                gen.bordered(n, gen.entry(1e-4), 1.0, 1.0, gen.pick({0.5, 2.0})));
        }
        // exact relative degree r through shortcut steps
        for (int k = 0; k < 22; ++k) {
            const int n = gen.uniform(2, 8);
            const int r = gen.uniform(1, n);
            add("shortcut-degree-" + std::to_string(r), gen.pick({1e-9, 1e-4, 0.2}),
                hessenbergSystem(gen, n, r));
        }
        // no states
        for (int k = 0; k < 3; ++k) add("no-states", gen.pick({0.0, 0.5, 1.0}), {gen.entry()});
        add("no-states-zero", 0.5, {cplx(0.0)});
    }
    return out;
}

template <class T>
void runThroughThePhases(Recorded& r) {
    PhaseRun<T> run(nrtest::asPath<T>(r.m), r.tol);
    run.run();
    r.zeros = run.zeroList();
    r.gain = run.gain();
    r.problem = nrtest::caseTaken(run);
}

void compute(Recorded& r) {
    if (r.complexPath)
        runThroughThePhases<cplx>(r);
    else
        runThroughThePhases<double>(r);
}

// Whether the first phase balances the system's state units (then its results are those of a
// similar system, equal to the record up to rounding, not bit for bit).
template <class T>
bool balancedOnPath(const Recorded& r) {
    std::vector<T> m = nrtest::asPath<T>(r.m);
    const int ld = static_cast<int>(std::lround(std::sqrt(static_cast<double>(m.size()))));
    if (ld < 2) return false;
    std::vector<int> e(static_cast<std::size_t>(ld));
    std::vector<double> scratch(4 * static_cast<std::size_t>(ld));
    return balanceSystem(m.data(), ld - 1, e.data(), scratch.data());
}

bool isBalanced(const Recorded& r) {
    return r.complexPath ? balancedOnPath<cplx>(r) : balancedOnPath<double>(r);
}

// ---- the file --------------------------------------------------------------------------
//
// One system in four lines:
//   sys <what> <R|C> <n> <tol>
//   m <re> [<im>] ...      (column-major, imaginary parts on complex systems only)
//   z <h> <re> <im> ...
//   k <re> <im>

std::string hex(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", x);
    return buf;
}

void write(std::ostream& os, const std::vector<Recorded>& table) {
    os << "# numroots: zeros and gain of ordinary systems, exact doubles (%a); see\n"
          "# ordinary_table_test.cpp for the layout and how it is regenerated.\n";
    for (const Recorded& r : table) {
        const int ld = static_cast<int>(std::lround(std::sqrt(static_cast<double>(r.m.size()))));
        os << "sys " << r.what << ' ' << (r.complexPath ? 'C' : 'R') << ' ' << ld - 1 << ' '
           << hex(r.tol) << "\nm";
        for (const cplx& x : r.m) {
            os << ' ' << hex(x.real());
            if (r.complexPath) os << ' ' << hex(x.imag());
        }
        os << "\nz " << r.zeros.size();
        for (const cplx& z : r.zeros) os << ' ' << hex(z.real()) << ' ' << hex(z.imag());
        os << "\nk " << hex(r.gain.real()) << ' ' << hex(r.gain.imag()) << '\n';
    }
}

double readDouble(std::istream& is) {
    std::string word;
    is >> word;
    return std::strtod(word.c_str(), nullptr);
}

std::vector<Recorded> read(std::istream& is) {
    std::vector<Recorded> table;
    std::string line;
    while (std::getline(is, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream head(line);
        std::string tag, kind, tolText;
        int n = 0;
        Recorded r;
        head >> tag >> r.what >> kind >> n >> tolText;
        r.complexPath = kind == "C";
        r.tol = std::strtod(tolText.c_str(), nullptr);
        std::getline(is, line);
        std::istringstream ms(line);
        ms >> tag;
        for (int i = 0; i < (n + 1) * (n + 1); ++i) {
            const double re = readDouble(ms);
            const double im = r.complexPath ? readDouble(ms) : 0.0;
            r.m.emplace_back(re, im);
        }
        std::getline(is, line);
        std::istringstream zs(line);
        std::size_t h = 0;
        zs >> tag >> h;
        for (std::size_t i = 0; i < h; ++i) {
            const double re = readDouble(zs);
            r.zeros.emplace_back(re, readDouble(zs));
        }
        std::getline(is, line);
        std::istringstream ks(line);
        ks >> tag;
        const double gr = readDouble(ks);
        r.gain = cplx(gr, readDouble(ks));
        table.push_back(std::move(r));
    }
    return table;
}

std::uint64_t bits(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

bool sameBits(cplx a, cplx b) {
    return bits(a.real()) == bits(b.real()) && bits(a.imag()) == bits(b.imag());
}

TEST(OrdinarySystems, ReproduceTheStoredTableBitForBit) {
    if (const char* target = std::getenv("NR_REGENERATE_TABLE")) {
        std::vector<Recorded> table = ordinarySystems();
        int counts[4] = {0, 0, 0, 0};
        for (Recorded& r : table) {
            compute(r);
            ++counts[static_cast<int>(r.problem)];
        }
        std::printf("%zu systems: %d standard, %d generalized, %d without zeros\n", table.size(),
                    counts[0], counts[1], counts[2]);
        std::ofstream os(target);
        write(os, table);
        ASSERT_TRUE(os.good()) << target;
        GTEST_SKIP() << "table written to " << target;
    }
    std::ifstream is(kTablePath);
    ASSERT_TRUE(is.good()) << kTablePath;
    const std::vector<Recorded> stored = read(is);
    ASSERT_GE(stored.size(), 150u);
    int index = 0, zeros = 0, farZeros = 0, farChanged = 0, balanced = 0;
    for (const Recorded& want : stored) {
        SCOPED_TRACE("system " + std::to_string(index++) + " (" + want.what + ")");
        Recorded got = want;
        compute(got);
        ASSERT_EQ(got.zeros.size(), want.zeros.size());
        if (isBalanced(want)) {
            // balanced first: the same answer up to rounding
            ++balanced;
            for (std::size_t i = 0; i < want.zeros.size(); ++i)
                EXPECT_LE(std::abs(got.zeros[i] - want.zeros[i]),
                          kBalancedChange * std::max(1.0, std::abs(want.zeros[i])))
                    << "zero " << i;
            EXPECT_LE(std::abs(got.gain - want.gain), kBalancedChange * std::abs(want.gain));
            continue;
        }
        const double far = kFarZero * infNormOfA(want.m);
        for (std::size_t i = 0; i < want.zeros.size(); ++i) {
            ++zeros;
            // A zero far beyond A is refined: it may move within the record's error.
            if (std::abs(want.zeros[i]) >= far && std::abs(want.zeros[i]) > 0.0) {
                ++farZeros;
                farChanged += !sameBits(got.zeros[i], want.zeros[i]);
                EXPECT_LE(std::abs(got.zeros[i] - want.zeros[i]),
                          kFarZeroChange * std::abs(want.zeros[i]))
                    << "far zero " << i;
                continue;
            }
            EXPECT_TRUE(sameBits(got.zeros[i], want.zeros[i]))
                << "zero " << i << ": " << hex(got.zeros[i].real()) << ' '
                << hex(got.zeros[i].imag()) << " recorded " << hex(want.zeros[i].real()) << ' '
                << hex(want.zeros[i].imag());
        }
        EXPECT_TRUE(sameBits(got.gain, want.gain))
            << "gain " << hex(got.gain.real()) << ' ' << hex(got.gain.imag()) << " recorded "
            << hex(want.gain.real()) << ' ' << hex(want.gain.imag());
    }
    std::printf(
        "%d systems, %d of them balanced first (to rounding); in the others %d zeros: %d "
        "far beyond A (%d of them refined to other bits), the rest and every gain bit for "
        "bit\n",
        index, balanced, zeros, farZeros, farChanged);
}

// The table exercises what it claims: every route, with the numbers of zeros it implies.
TEST(OrdinarySystems, StoredTableCoversEveryRoute) {
    std::ifstream is(kTablePath);
    ASSERT_TRUE(is.good()) << kTablePath;
    const std::vector<Recorded> stored = read(is);
    int scaled = 0, deflatedAll = 0, deflatedSome = 0, noStates = 0, complexSystems = 0;
    for (const Recorded& r : stored) {
        const int ld = static_cast<int>(std::lround(std::sqrt(static_cast<double>(r.m.size()))));
        const int n = ld - 1;
        const int h = static_cast<int>(r.zeros.size());
        complexSystems += r.complexPath;
        if (n == 0)
            ++noStates;
        else if (h == n)
            ++scaled;
        else if (h == 0)
            ++deflatedAll;
        else
            ++deflatedSome;
    }
    EXPECT_GE(scaled, 60);
    EXPECT_GE(deflatedSome, 40);
    EXPECT_GE(deflatedAll, 5);
    EXPECT_GE(noStates, 6);
    EXPECT_GE(complexSystems, 90);
}

}  // namespace
