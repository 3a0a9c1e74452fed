// numroots through the stand-in host, paired with its eigenvalue limit: the bare LAPACK
// eigenvalue routine on the very matrix (or pencil) that numroots ends with, built once outside
// the timed loop and copied into a work buffer inside it, as the plug-in copies M.
//
// Benchmark names: <what>/<real|complex>/<kind>/<n>, what one of
//   pair        the plug-in, called the way the host calls it (arguments M, [], 1e-8), and in
//               the same iteration its limit: xGEEV on A - b*c/d (after any deflation), or
//               xGGEV on the reduced pencil (time: the plug-in's; counters: limit_ms, ratio)
//   limit-gegv  xGEGV on the reduced pencil (the driver the plug-in calls where it exists)
//   limit-ggev3 xGGEV3 on the reduced pencil (blocked Hessenberg-triangular reduction)
//   deflate     the first phase alone (relative-degree deflation)
// and with --diagnostics
//   phases        the two computing phases in-process on preallocated buffers (no host)
//   limit-window  xGEEV on A - b*c/d in numroots's layout and with its workspace length
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <valgrind/callgrind.h>

#include "bench/bench_support.hpp"
#include "lapack/lapack.hpp"
#include "host/mex.hpp"
#include "numroots/reduction.hpp"
#include "standin/standin.hpp"
#include "tests/numroots/numroots_test_support.hpp"

namespace {

using namespace nrbench;

constexpr double kTol = 1e-8;
// numroots forms the standard problem when max|A|*1000*|d| > max|b|*max|c|: the generalized
// systems put d a long way below that bound (and above the negligible one); the benchmarks
// check in numroots's own record that it formed the problem they meant.
constexpr double kStandardRatio = 1000.0;
const int kOne = 1;

enum class Kind { Standard, Generalized, RelDeg1, RelDegHigh };

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Standard: return "standard";
        case Kind::Generalized: return "generalized";
        case Kind::RelDeg1: return "reldeg1";
        case Kind::RelDegHigh: return "reldeghigh";
    }
    return "?";
}

// Relative degree of the high-degree systems: half the states are deflated.
// Their Hessenberg A has a subdiagonal about 1 and a small upper part, so that the rounding
// errors of the hidden zero Markov parameters do not grow along the deflation.
constexpr double kHessenbergUpper = 0.1;
int highRelativeDegree(int n) { return std::max(1, n / 2); }

template <class T>
inline constexpr bool kComplex = std::is_same_v<T, cplx>;

double maxAbs(const std::vector<cplx>& x) {
    double m = 0.0;
    for (const cplx& v : x) m = std::max(m, std::abs(v));
    return m;
}

// x := H*x with H = I - 2*v*v^T/(v^T*v), applied to the n entries x[0], x[inc], ...
void reflect(const std::vector<double>& v, cplx* x, std::ptrdiff_t inc) {
    const int n = static_cast<int>(v.size());
    double vv = 0.0;
    for (double t : v) vv += t * t;
    cplx dot = 0.0;
    for (int i = 0; i < n; ++i) dot += v[i] * x[i * inc];
    const cplx f = 2.0 * dot / vv;
    for (int i = 0; i < n; ++i) x[i * inc] -= f * v[i];
}

// M = [d c; b A] ((n+1) x (n+1), column-major) of a random system of the given kind.
//   standard     A, b, c normal (A scaled by 1/sqrt(n)), d = 1: eig(A - b*c/d)
//   generalized  the same with a feedthrough just above the negligible threshold and well
//                below the standard-case threshold: the reduced pencil
//   reldeg1      d = 0, generic b and c: one deflation step
//   reldeghigh   d = 0 and c*A^k*b = 0 for k < r-1 (r = n/2), built as an upper Hessenberg A
//                with b = e1 and c(0..r-2) = 0, hidden by a random orthogonal similarity
std::vector<cplx> makeSystem(Kind kind, int n, bool complex, std::uint64_t seed) {
    Random rnd(seed);
    const double s = 1.0 / std::sqrt(complex ? 2.0 * n : 1.0 * n);
    Matrix<cplx> a(n, n);
    std::vector<cplx> b(n), c(n);
    cplx d = 0.0;
    if (kind == Kind::RelDegHigh) {
        const int r = highRelativeDegree(n);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i <= j; ++i) a(i, j) = kHessenbergUpper * s * rnd.entry(complex);
            if (j + 1 < n) a(j + 1, j) = rnd.uniform(0.9, 1.1);
        }
        b[0] = 1.0;
        for (int j = r - 1; j < n; ++j)
            c[j] = j == r - 1 ? cplx(rnd.uniform(0.5, 1.5)) : rnd.entry(complex);
        // A := H*A*H, b := H*b, c := c*H for two random reflectors H
        for (int k = 0; k < 2; ++k) {
            std::vector<double> v(n);
            for (double& t : v) t = rnd.normal();
            for (int j = 0; j < n; ++j) reflect(v, &a(0, j), 1);
            for (int i = 0; i < n; ++i) reflect(v, &a(i, 0), n);
            reflect(v, b.data(), 1);
            reflect(v, c.data(), 1);
        }
    } else {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) a(i, j) = s * rnd.entry(complex);
        for (int i = 0; i < n; ++i) b[i] = rnd.entry(complex);
        for (int j = 0; j < n; ++j) c[j] = rnd.entry(complex);
        if (kind == Kind::Standard) d = complex ? cplx(1.0, 1.0) / std::sqrt(2.0) : cplx(1.0);
        if (kind == Kind::Generalized) {
            const double na = maxAbs(a.v), nb = maxAbs(b), nc = maxAbs(c);
            const double lower = kTol * nb * nc / (na + 1.0);      // below: negligible
            const double upper = nb * nc / (kStandardRatio * na);  // above: standard case
            d = std::sqrt(lower * upper);
            if (complex) d *= cplx(0.6, 0.8);
        }
    }
    const int ld = n + 1;
    std::vector<cplx> m(static_cast<std::size_t>(ld) * ld);
    m[0] = d;
    for (int i = 0; i < n; ++i) m[1 + i] = b[i];
    for (int j = 0; j < n; ++j) m[static_cast<std::size_t>(j + 1) * ld] = c[j];
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) m[(i + 1) + static_cast<std::size_t>(j + 1) * ld] = a(i, j);
    return m;
}

// One benchmark case: the host arguments, M in the path's type, and the eigenvalue problem
// that numroots ends with (h x h, compact), with the limit's buffers.
template <class T>
struct Case {
    int n = 0;
    mxArray* args[3] = {nullptr, nullptr, nullptr};
    std::vector<T> m;
    int h = 0;
    bool generalized = false;
    std::vector<T> a, e;    // the matrix A - b*c/d, or the pencil (A', E2)
    std::vector<T> aw, ew;  // their work copies
    std::vector<T> alpha, alphai, beta, work;
    std::vector<double> rwork;
    int lworkGeev = 1, lworkGgev = 1, lworkGegv = 1, lworkGgev3 = 1;
    std::vector<cplx> zerosNumroots;  // one call of each, for the agreement check

    ~Case() {
        for (mxArray* x : args)
            if (x != nullptr) mxDestroyArray(x);
    }
};

// xGEEV / xGGEV / xGEGV on the case's matrix or pencil (work copies refreshed first), with
// the workspace length LWORK (at most cs.work's size), by default the driver's optimal one.
enum class Driver { Geev, Ggev, Gegv, Ggev3 };

template <class T>
int optimalLwork(const Case<T>& cs, Driver driver) {
    switch (driver) {
        case Driver::Geev: return cs.lworkGeev;
        case Driver::Ggev: return cs.lworkGgev;
        case Driver::Gegv: return cs.lworkGegv;
        case Driver::Ggev3: return cs.lworkGgev3;
    }
    return 1;
}

template <class T>
void runLimit(Case<T>& cs, Driver driver, int lwork) {
    const int h = cs.h;
    int info = 0;
    std::copy(cs.a.begin(), cs.a.end(), cs.aw.begin());
    if (driver != Driver::Geev) std::copy(cs.e.begin(), cs.e.end(), cs.ew.begin());
    if constexpr (kComplex<T>) {
        switch (driver) {
            case Driver::Geev:
                zgeev_("N", "N", &h, cs.aw.data(), &h, cs.alpha.data(), nullptr, &kOne, nullptr,
                       &kOne, cs.work.data(), &lwork, cs.rwork.data(), &info, 1, 1);
                break;
            case Driver::Ggev:
                zggev_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(),
                       cs.beta.data(), nullptr, &kOne, nullptr, &kOne, cs.work.data(), &lwork,
                       cs.rwork.data(), &info, 1, 1);
                break;
            case Driver::Gegv:
#ifdef NR_BENCH_HAVE_GEGV
                zgegv_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(),
                       cs.beta.data(), nullptr, &kOne, nullptr, &kOne, cs.work.data(), &lwork,
                       cs.rwork.data(), &info, 1, 1);
#endif
                break;
            case Driver::Ggev3:
#ifdef NR_BENCH_HAVE_GGEV3
                zggev3_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(),
                        cs.beta.data(), nullptr, &kOne, nullptr, &kOne, cs.work.data(), &lwork,
                        cs.rwork.data(), &info, 1, 1);
#endif
                break;
        }
    } else {
        switch (driver) {
            case Driver::Geev:
                dgeev_("N", "N", &h, cs.aw.data(), &h, cs.alpha.data(), cs.alphai.data(), nullptr,
                       &kOne, nullptr, &kOne, cs.work.data(), &lwork, &info, 1, 1);
                break;
            case Driver::Ggev:
                dggev_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(),
                       cs.alphai.data(), cs.beta.data(), nullptr, &kOne, nullptr, &kOne,
                       cs.work.data(), &lwork, &info, 1, 1);
                break;
            case Driver::Gegv:
#ifdef NR_BENCH_HAVE_GEGV
                dgegv_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(),
                       cs.alphai.data(), cs.beta.data(), nullptr, &kOne, nullptr, &kOne,
                       cs.work.data(), &lwork, &info, 1, 1);
#endif
                break;
            case Driver::Ggev3:
#ifdef NR_BENCH_HAVE_GGEV3
                dggev3_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(),
                        cs.alphai.data(), cs.beta.data(), nullptr, &kOne, nullptr, &kOne,
                        cs.work.data(), &lwork, &info, 1, 1);
#endif
                break;
        }
    }
}

template <class T>
void runLimit(Case<T>& cs, Driver driver) {
    runLimit(cs, driver, optimalLwork(cs, driver));
}

// Optimal workspace lengths of the three drivers, by workspace queries.
template <class T>
void queryWorkspace(Case<T>& cs) {
    const int h = cs.h;
    int info = 0, query = -1;
    T w = T(0.0);
    double rw[16] = {};
    auto length = [&](T x) { return std::max(1, static_cast<int>(std::real(x))); };
    if constexpr (kComplex<T>) {
        zgeev_("N", "N", &h, cs.aw.data(), &h, cs.alpha.data(), nullptr, &kOne, nullptr, &kOne, &w,
               &query, rw, &info, 1, 1);
        cs.lworkGeev = length(w);
        zggev_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(), cs.beta.data(),
               nullptr, &kOne, nullptr, &kOne, &w, &query, rw, &info, 1, 1);
        cs.lworkGgev = length(w);
#ifdef NR_BENCH_HAVE_GEGV
        zgegv_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(), cs.beta.data(),
               nullptr, &kOne, nullptr, &kOne, &w, &query, rw, &info, 1, 1);
        cs.lworkGegv = length(w);
#endif
#ifdef NR_BENCH_HAVE_GGEV3
        zggev3_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(), cs.beta.data(),
                nullptr, &kOne, nullptr, &kOne, &w, &query, rw, &info, 1, 1);
        cs.lworkGgev3 = length(w);
#endif
    } else {
        dgeev_("N", "N", &h, cs.aw.data(), &h, cs.alpha.data(), cs.alphai.data(), nullptr, &kOne,
               nullptr, &kOne, &w, &query, &info, 1, 1);
        cs.lworkGeev = length(w);
        dggev_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(), cs.alphai.data(),
               cs.beta.data(), nullptr, &kOne, nullptr, &kOne, &w, &query, &info, 1, 1);
        cs.lworkGgev = length(w);
#ifdef NR_BENCH_HAVE_GEGV
        dgegv_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(), cs.alphai.data(),
               cs.beta.data(), nullptr, &kOne, nullptr, &kOne, &w, &query, &info, 1, 1);
        cs.lworkGegv = length(w);
#endif
#ifdef NR_BENCH_HAVE_GGEV3
        dggev3_("N", "N", &h, cs.aw.data(), &h, cs.ew.data(), &h, cs.alpha.data(), cs.alphai.data(),
                cs.beta.data(), nullptr, &kOne, nullptr, &kOne, &w, &query, &info, 1, 1);
        cs.lworkGgev3 = length(w);
#endif
    }
    cs.work.assign(static_cast<std::size_t>(
                       std::max({cs.lworkGeev, cs.lworkGgev, cs.lworkGegv, cs.lworkGgev3})),
                   T(0.0));
}

// The eigenvalues of the last limit run.
template <class T>
std::vector<cplx> limitEigenvalues(const Case<T>& cs, Driver driver) {
    std::vector<cplx> z(cs.h);
    for (int i = 0; i < cs.h; ++i) {
        cplx num;
        if constexpr (kComplex<T>)
            num = cs.alpha[i];
        else
            num = cplx(cs.alpha[i], cs.alphai[i]);
        const cplx beta(std::real(cs.beta[i]), std::imag(cs.beta[i]));
        z[i] = driver == Driver::Geev ? num : num / beta;
    }
    return z;
}

// Largest distance from an eigenvalue of the limit to its nearest unused zero of numroots,
// relative to max(1, |eigenvalue|); infinite when the counts differ.
double agreement(const std::vector<cplx>& zeros, const std::vector<cplx>& eig) {
    if (zeros.size() != eig.size()) return INFINITY;
    std::vector<bool> used(zeros.size(), false);
    double worst = 0.0;
    for (const cplx& e : eig) {
        double best = INFINITY;
        std::size_t at = 0;
        for (std::size_t j = 0; j < zeros.size(); ++j) {
            if (used[j]) continue;
            const double dist = std::abs(zeros[j] - e);
            if (dist < best) best = dist, at = j;
        }
        if (!std::isfinite(best)) return INFINITY;
        used[at] = true;
        worst = std::max(worst, best / std::max(1.0, std::abs(e)));
    }
    return worst;
}

standin::MexFunction g_numroots = nullptr;

// Builds a case: host arguments, and from numroots's own phases the matrix or the pencil that
// it passes to its eigenvalue routine.
template <class T>
std::unique_ptr<Case<T>> buildCase(Kind kind, int n) {
    auto cs = std::make_unique<Case<T>>();
    cs->n = n;
    const std::uint64_t seed =
        1000003ull * n + 17ull * static_cast<int>(kind) + (kComplex<T> ? 7 : 0);
    const std::vector<cplx> m = makeSystem(kind, n, kComplex<T>, seed);
    const int ld = n + 1;

    mxArray* M = mxCreateDoubleMatrix(ld, ld, kComplex<T> ? mxCOMPLEX : mxREAL);
    for (std::size_t t = 0; t < m.size(); ++t) {
        mxGetPr(M)[t] = m[t].real();
        if constexpr (kComplex<T>) mxGetPi(M)[t] = m[t].imag();
    }
    mxArray* tol = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(tol)[0] = kTol;
    cs->args[0] = M;
    cs->args[1] = mxCreateDoubleMatrix(0, 0, mxREAL);
    cs->args[2] = tol;
    cs->m.resize(m.size());
    for (std::size_t t = 0; t < m.size(); ++t) {
        if constexpr (kComplex<T>)
            cs->m[t] = m[t];
        else
            cs->m[t] = m[t].real();
    }

    // numroots's own first phase and the forming step of its second: the matrix or pencil
    // that it hands to its eigenvalue routine, and the record of which of the two it formed.
    nrtest::PhaseRun<T> run(cs->m, kTol);
    run.deflate();
    const int h = run.h();
    cs->h = h;
    if (h > 0) {
        run.zeros(false);
        cs->generalized = run.outcome.problem == ZeroProblem::generalized;
        cs->a = run.formedA;
        // E2: the last h columns of the h x (h+1) E-block
        if (cs->generalized) cs->e = run.formedE;
        cs->aw.resize(cs->a.size());
        cs->ew.resize(cs->a.size());
        cs->alpha.resize(h);
        cs->alphai.resize(h);
        cs->beta.resize(h);
        cs->rwork.resize(static_cast<std::size_t>(8) * h);
        queryWorkspace(*cs);
    }
    return cs;
}

// Cases are built on first use and kept: building the n = 1000 ones takes a while.
template <class T>
Case<T>& getCase(Kind kind, int n) {
    static std::map<std::pair<int, int>, std::unique_ptr<Case<T>>> cache;
    auto& slot = cache[{static_cast<int>(kind), n}];
    if (!slot) slot = buildCase<T>(kind, n);
    return *slot;
}

// Minor page faults of the process so far.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

template <class T>
void labelCase(benchmark::State& state, const Case<T>& cs) {
    state.counters["h"] = cs.h;
    state.counters["generalized"] = cs.generalized ? 1 : 0;
}

// numroots and its limit in every iteration, in alternating order, so that both see the same
// machine state and neither always runs on the other's cache. The iteration time is
// numroots's; the counters give the limit's time per call, the ratio of the two totals, the
// median of the per-iteration ratios and the minor page faults per call of each.
template <class T>
void benchPair(benchmark::State& state, Kind kind) {
    using Clock = std::chrono::steady_clock;
    Case<T>& cs = getCase<T>(kind, static_cast<int>(state.range(0)));
    const std::vector<const mxArray*> args = {cs.args[0], cs.args[1], cs.args[2]};
    const Driver driver = cs.generalized ? Driver::Ggev : Driver::Geev;
    if (cs.h > 0 && cs.generalized != (kind == Kind::Generalized)) {
        state.SkipWithError("numroots formed the other eigenvalue problem");
        return;
    }
    double totalNumroots = 0.0, totalLimit = 0.0;
    long faultsNumroots = 0, faultsLimit = 0;
    std::vector<double> ratios;
    bool captured = false, failed = false;
    // seconds and page faults of one call of f
    auto timed = [](auto&& f, long& faults) {
        const long f0 = minorFaults();
        const auto t0 = Clock::now();
        f();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        faults += minorFaults() - f0;
        return std::chrono::duration<double>(t1 - t0).count();
    };
    auto callNumroots = [&] {
        standin::CallResult r = standin::call(g_numroots, 2, args);
        if (!r.ok) {
            failed = true;
            return;
        }
        benchmark::DoNotOptimize(r.outputs[0]);
        if (!captured) {
            captured = true;
            const mxArray* z = r.outputs[0];
            cs.zerosNumroots.clear();
            for (int i = 0; i < mxGetM(z); ++i)
                cs.zerosNumroots.emplace_back(mxGetPr(z)[i], mxGetPi(z) ? mxGetPi(z)[i] : 0.0);
        }
    };
    auto callLimit = [&] {
        if (cs.h > 0) runLimit(cs, driver);
    };
    bool numrootsFirst = true;
    for (auto _ : state) {
        double tn, tl;
        if (numrootsFirst) {
            tn = timed(callNumroots, faultsNumroots);
            tl = timed(callLimit, faultsLimit);
        } else {
            tl = timed(callLimit, faultsLimit);
            tn = timed(callNumroots, faultsNumroots);
        }
        numrootsFirst = !numrootsFirst;
        if (failed) {
            state.SkipWithError("numroots raised a host error");
            break;
        }
        totalNumroots += tn;
        totalLimit += tl;
        ratios.push_back(tn / tl);
        state.SetIterationTime(tn);
    }
    if (ratios.empty()) return;
    const double count = static_cast<double>(ratios.size());
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["limit_ms"] = 1e3 * totalLimit / count;
    state.counters["numroots_ms"] = 1e3 * totalNumroots / count;
    state.counters["ratio"] = totalNumroots / totalLimit;
    state.counters["ratio_med"] = ratios[ratios.size() / 2];
    state.counters["faults_numroots"] = static_cast<double>(faultsNumroots) / count;
    state.counters["faults_limit"] = static_cast<double>(faultsLimit) / count;
    if (cs.h > 0)
        state.counters["agreement"] = agreement(cs.zerosNumroots, limitEigenvalues(cs, driver));
    labelCase(state, cs);
}

// xGEGV or xGGEV3 on the reduced pencil, generalized case only.
template <class T>
void benchLimitDriver(benchmark::State& state, Kind kind, Driver driver) {
    Case<T>& cs = getCase<T>(kind, static_cast<int>(state.range(0)));
    if (!cs.generalized || cs.h == 0) {
        state.SkipWithError("numroots takes the standard case here");
        return;
    }
    for (auto _ : state) {
        runLimit(cs, driver);
        benchmark::DoNotOptimize(cs.alpha.data());
        benchmark::ClobberMemory();
    }
    labelCase(state, cs);
}

// xGEEV on A - b*c/d laid out as numroots has it: the window of an (n+1) x (n+1) buffer
// (leading dimension n+1, first entry n+2), with numroots's workspace length.
template <class T>
void benchLimitWindow(benchmark::State& state, Kind kind) {
    const int n = static_cast<int>(state.range(0));
    Case<T>& cs = getCase<T>(kind, n);
    if (cs.generalized || cs.h != n) {
        state.SkipWithError("standard case without deflation only");
        return;
    }
    const int h = n, ld = n + 1;
    std::vector<T> win(static_cast<std::size_t>(ld) * ld), work(workSize(n)), w(2 * h);
    std::vector<double> wi(h);
    int lwork = kComplex<T> ? workSize(n) - 4 * h : workSize(n);
    int info = 0;
    T* a = win.data() + ld + 1;
    for (auto _ : state) {
        for (int j = 0; j < h; ++j)
            std::copy(cs.a.begin() + static_cast<std::size_t>(j) * h,
                      cs.a.begin() + static_cast<std::size_t>(j + 1) * h,
                      a + static_cast<std::size_t>(j) * ld);
        if constexpr (kComplex<T>)
            zgeev_("N", "N", &h, a, &ld, w.data(), nullptr, &kOne, nullptr, &kOne, work.data(),
                   &lwork, reinterpret_cast<double*>(w.data() + h), &info, 1, 1);
        else
            dgeev_("N", "N", &h, a, &ld, w.data(), wi.data(), nullptr, &kOne, nullptr, &kOne,
                   work.data(), &lwork, &info, 1, 1);
        benchmark::DoNotOptimize(w.data());
        benchmark::ClobberMemory();
    }
    labelCase(state, cs);
}

// The computing phases in-process, on buffers set up as the gateway sets them up (built
// outside the timed part): the first phase alone, or both.
template <class T>
void benchPhases(benchmark::State& state, Kind kind, bool deflateOnly) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    Case<T>& cs = getCase<T>(kind, n);
    for (auto _ : state) {
        nrtest::PhaseRun<T> run(cs.m, kTol);
        run.captureFormed = false;
        const auto t0 = Clock::now();
        run.deflate();
        if (!deflateOnly) run.zeros();
        benchmark::DoNotOptimize(run.sys.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    labelCase(state, cs);
}

// Iterations: a minimum time per repetition that keeps the whole run short, and fewer
// repetitions for the largest orders.
benchmark::internal::Benchmark* configure(benchmark::internal::Benchmark* b, int n) {
    b->Arg(n)->Unit(benchmark::kMillisecond);
    b->MinTime(n <= 100 ? 0.1 : 0.05);
    b->Repetitions(n >= 1000 ? 1 : 3)->ReportAggregatesOnly(true);
    return b;
}

// With diagnostics, also the phases in-process (n <= 100) and xGEEV in numroots's window
// layout (standard case, 100 <= n <= 300).
template <class T>
void registerAll(const std::vector<int>& sizes, bool diagnostics, int gegvMax, int ggev3Max) {
    const char* path = kComplex<T> ? "complex" : "real";
    for (int n : sizes) {
        for (Kind kind : {Kind::Standard, Kind::Generalized, Kind::RelDeg1, Kind::RelDegHigh}) {
            const std::string tail = std::string(path) + "/" + kindName(kind);
            configure(benchmark::RegisterBenchmark(("pair/" + tail).c_str(), benchPair<T>, kind), n)
                ->UseManualTime();
#ifdef NR_BENCH_HAVE_GEGV
            if (kind == Kind::Generalized && n >= 100 && n <= gegvMax)
                configure(benchmark::RegisterBenchmark(("limit-gegv/" + tail).c_str(),
                                                       benchLimitDriver<T>, kind, Driver::Gegv),
                          n)
                    ->UseRealTime();
#endif
#ifdef NR_BENCH_HAVE_GGEV3
            if (kind == Kind::Generalized && n >= 100 && n <= ggev3Max)
                configure(benchmark::RegisterBenchmark(("limit-ggev3/" + tail).c_str(),
                                                       benchLimitDriver<T>, kind, Driver::Ggev3),
                          n)
                    ->UseRealTime();
#endif
            if (diagnostics && kind == Kind::Standard && n >= 100 && n <= 300)
                configure(benchmark::RegisterBenchmark(("limit-window/" + tail).c_str(),
                                                       benchLimitWindow<T>, kind),
                          n)
                    ->UseRealTime();
            if (diagnostics && n <= 100)
                configure(benchmark::RegisterBenchmark(("phases/" + tail).c_str(), benchPhases<T>,
                                                       kind, false),
                          n)
                    ->UseManualTime();
            if (kind == Kind::RelDeg1 || kind == Kind::RelDegHigh)
                configure(benchmark::RegisterBenchmark(("deflate/" + tail).c_str(), benchPhases<T>,
                                                       kind, true),
                          n)
                    ->UseManualTime();
        }
    }
}

// Instruction counts under callgrind (valgrind --tool=callgrind --instr-atstart=no): one
// warm-up of each, then one counted call of numroots and one of its limit per case, each
// dumped under its benchmark name.
template <class T>
void countInstructions(const std::vector<int>& sizes) {
    const char* path = kComplex<T> ? "complex" : "real";
    for (int n : sizes) {
        for (Kind kind : {Kind::Standard, Kind::Generalized, Kind::RelDeg1, Kind::RelDegHigh}) {
            Case<T>& cs = getCase<T>(kind, n);
            const std::vector<const mxArray*> args = {cs.args[0], cs.args[1], cs.args[2]};
            const Driver driver = cs.generalized ? Driver::Ggev : Driver::Geev;
            const std::string tail =
                std::string(path) + "/" + kindName(kind) + "/" + std::to_string(n);
            { standin::CallResult r = standin::call(g_numroots, 2, args); }
            if (cs.h > 0) runLimit(cs, driver);
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
            { standin::CallResult r = standin::call(g_numroots, 2, args); }
            CALLGRIND_STOP_INSTRUMENTATION;
            const std::string numrootsName = "numroots/" + tail, limitName = "limit/" + tail;
            CALLGRIND_DUMP_STATS_AT(numrootsName.c_str());
            if (cs.h > 0) {
                CALLGRIND_START_INSTRUMENTATION;
                runLimit(cs, driver);
                CALLGRIND_STOP_INSTRUMENTATION;
                CALLGRIND_DUMP_STATS_AT(limitName.c_str());
            }
            std::printf("%s h=%d generalized=%d\n", tail.c_str(), cs.h, cs.generalized ? 1 : 0);
        }
    }
}

// The calling thread's processor time in seconds.
double cpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double median(std::vector<double> x) {
    std::sort(x.begin(), x.end());
    const std::size_t m = x.size() / 2;
    return x.size() % 2 ? x[m] : 0.5 * (x[m - 1] + x[m]);
}

// The LWORK that numroots passes to its eigenvalue driver in a case without deflation (h = n):
// its work array of workSize(n) entries less what the phase-2 layout of
// numroots/reduced_zeros.cpp puts in front of WORK or keeps out of it.
template <class T>
int numrootsDriverLwork(const Case<T>& cs) {
    const int h = cs.h, total = workSize(cs.n);
    if (cs.generalized) return total - (kComplex<T> ? 12 * h : 3 * h);
    return kComplex<T> ? total - 4 * h : total;
}

// numroots's eigenvalue driver on the standard and the generalized cases at each order, with
// numroots's fixed LWORK and with the driver's optimal one (its LWORK = -1 query), on the
// matrix or pencil numroots forms. Rounds run both once, in alternating order; the table gives
// the median wall time of each, the ratio of the medians (fixed / optimal: above 1, the optimal
// workspace is faster), the median of the per-round ratios, and the processor-time ratio.
template <class T>
void workspaceExperiment(const std::vector<int>& sizes, int rounds) {
    using Clock = std::chrono::steady_clock;
    for (int n : sizes) {
        for (Kind kind : {Kind::Standard, Kind::Generalized}) {
            Case<T>& cs = getCase<T>(kind, n);
            if (cs.h != n || cs.generalized != (kind == Kind::Generalized)) {
                std::printf("| %s %s | %d | numroots deflated or formed the other problem |\n",
                            kComplex<T> ? "complex" : "real", kindName(kind), n);
                continue;
            }
#ifdef NR_USE_GEGV
            const Driver driver = cs.generalized ? Driver::Gegv : Driver::Geev;
#else
            const Driver driver = cs.generalized ? Driver::Ggev : Driver::Geev;
#endif
            const int fixed = numrootsDriverLwork(cs), optimal = optimalLwork(cs, driver);
            if (cs.work.size() < static_cast<std::size_t>(fixed)) cs.work.resize(fixed, T(0.0));
            std::vector<double> wall[2], cpu[2], ratios;
            for (int r = 0; r < rounds; ++r) {
                double t[2];
                for (int k = 0; k < 2; ++k) {
                    const int which = (r % 2 == 0) ? k : 1 - k;  // 0 fixed, 1 optimal
                    const double c0 = cpuNow();
                    const auto t0 = Clock::now();
                    runLimit(cs, driver, which == 0 ? fixed : optimal);
                    benchmark::DoNotOptimize(cs.alpha.data());
                    benchmark::ClobberMemory();
                    t[which] = std::chrono::duration<double>(Clock::now() - t0).count();
                    wall[which].push_back(t[which]);
                    cpu[which].push_back(cpuNow() - c0);
                }
                ratios.push_back(t[0] / t[1]);
            }
            const char* driverName = driver == Driver::Geev   ? "xGEEV"
                                     : driver == Driver::Gegv ? "xGEGV"
                                                              : "xGGEV";
            std::printf("| %s %s | %d | %s | %d | %d | %.2f ms | %.2f ms | %.3f | %.3f | %.3f |\n",
                        kComplex<T> ? "complex" : "real", kindName(kind), n, driverName, fixed,
                        optimal, 1e3 * median(wall[0]), 1e3 * median(wall[1]),
                        median(wall[0]) / median(wall[1]), median(ratios),
                        median(cpu[0]) / median(cpu[1]));
            std::fflush(stdout);
        }
    }
}

// The generalized case's driver with the pencil's A' in different memory layouts, to tell
// the layout's share of numroots's time from the rest: numroots's own call, the limit (xGGEV,
// compact), and xGEGV with A' at leading dimension n, n+1 (numroots's window and from entry
// 0), n+2, n+8 and from an odd entry. E2 stays compact, as numroots keeps it; every buffer
// starts on a page boundary, so only the leading dimension and the start offset differ.
// Rounds run the variants in turn, each once; the table gives the median and the fastest call
// in wall time, and the median in the thread's processor time (less moved by other jobs).
template <class T>
void layoutExperiment(int n, int rounds, int only) {
    Case<T>& cs = getCase<T>(Kind::Generalized, n);
    const std::vector<const mxArray*> args = {cs.args[0], cs.args[1], cs.args[2]};
    if (!cs.generalized || cs.h == 0) {
        std::printf("n = %d: numroots takes the standard case\n", n);
        return;
    }
    const int h = cs.h;
    struct Variant {
        const char* name;
        int ld;             // 0: the numroots call itself
        std::size_t start;  // entry where A' begins
        Driver driver;
    };
    const std::vector<Variant> variants = {
        {"numroots (the plug-in call)", 0, 0, Driver::Gegv},
        {"xGGEV, ld = n (the limit)", h, 0, Driver::Ggev},
        {"xGEGV, ld = n", h, 0, Driver::Gegv},
        {"xGEGV, ld = n+1 from entry n+2 (numroots's window)", h + 1, std::size_t(h) + 2,
         Driver::Gegv},
        {"xGEGV, ld = n+1 from entry 0", h + 1, 0, Driver::Gegv},
        {"xGEGV, ld = n+2", h + 2, 0, Driver::Gegv},
        {"xGEGV, ld = n+8", h + 8, 0, Driver::Gegv},
        {"xGEGV, ld = n from entry 1", h, 1, Driver::Gegv},
    };
    auto pageBuffer = [](std::size_t entries) {
        const std::size_t bytes = ((entries * sizeof(T) + 4095) / 4096) * 4096;
        return std::unique_ptr<T, void (*)(void*)>(static_cast<T*>(std::aligned_alloc(4096, bytes)),
                                                   std::free);
    };
    const std::size_t big = static_cast<std::size_t>(h + 8) * (h + 8) + 8;
    auto abuf = pageBuffer(big);
    auto ebuf = pageBuffer(static_cast<std::size_t>(h) * h);
    std::vector<double> rwork(static_cast<std::size_t>(8) * h);
    std::vector<std::vector<double>> seconds(variants.size()), cpuSeconds(variants.size());
    using Clock = std::chrono::steady_clock;
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t v = 0; v < variants.size(); ++v) {
            const Variant& var = variants[v];
            if (only >= 0 && static_cast<int>(v) != only) continue;
            double t = 0.0, c0 = 0.0;
            if (var.ld == 0) {
                c0 = cpuNow();
                const auto t0 = Clock::now();
                standin::CallResult res = standin::call(g_numroots, 2, args);
                t = std::chrono::duration<double>(Clock::now() - t0).count();
                benchmark::DoNotOptimize(res.outputs[0]);
            } else {
                T* a = abuf.get() + var.start;
                const int lda = var.ld;
                for (int j = 0; j < h; ++j)
                    std::copy(cs.a.begin() + static_cast<std::size_t>(j) * h,
                              cs.a.begin() + static_cast<std::size_t>(j + 1) * h,
                              a + static_cast<std::size_t>(j) * lda);
                std::copy(cs.e.begin(), cs.e.end(), ebuf.get());
                int info = 0;
                int lwork = var.driver == Driver::Ggev ? cs.lworkGgev : cs.lworkGegv;
                c0 = cpuNow();
                const auto t0 = Clock::now();
                if constexpr (kComplex<T>) {
                    if (var.driver == Driver::Ggev)
                        zggev_("N", "N", &h, a, &lda, ebuf.get(), &h, cs.alpha.data(),
                               cs.beta.data(), nullptr, &kOne, nullptr, &kOne, cs.work.data(),
                               &lwork, rwork.data(), &info, 1, 1);
#ifdef NR_BENCH_HAVE_GEGV
                    else
                        zgegv_("N", "N", &h, a, &lda, ebuf.get(), &h, cs.alpha.data(),
                               cs.beta.data(), nullptr, &kOne, nullptr, &kOne, cs.work.data(),
                               &lwork, rwork.data(), &info, 1, 1);
#endif
                } else {
                    if (var.driver == Driver::Ggev)
                        dggev_("N", "N", &h, a, &lda, ebuf.get(), &h, cs.alpha.data(),
                               cs.alphai.data(), cs.beta.data(), nullptr, &kOne, nullptr, &kOne,
                               cs.work.data(), &lwork, &info, 1, 1);
#ifdef NR_BENCH_HAVE_GEGV
                    else
                        dgegv_("N", "N", &h, a, &lda, ebuf.get(), &h, cs.alpha.data(),
                               cs.alphai.data(), cs.beta.data(), nullptr, &kOne, nullptr, &kOne,
                               cs.work.data(), &lwork, &info, 1, 1);
#endif
                }
                t = std::chrono::duration<double>(Clock::now() - t0).count();
                benchmark::DoNotOptimize(cs.alpha.data());
            }
            seconds[v].push_back(t);
            cpuSeconds[v].push_back(cpuNow() - c0);
        }
    }
    const std::size_t ref = seconds[2].empty() ? static_cast<std::size_t>(only) : 2;
    const double base = median(seconds[ref]), cpuBase = median(cpuSeconds[ref]);
    std::printf(
        "| %s, n = %d, %d rounds | median | fastest | median / xGEGV ld = n | "
        "processor time, median | its ratio |\n",
        kComplex<T> ? "complex" : "real", n, rounds);
    std::printf("|---|---|---|---|---|---|\n");
    for (std::size_t v = 0; v < variants.size(); ++v) {
        if (seconds[v].empty()) continue;
        const double med = median(seconds[v]), cpu = median(cpuSeconds[v]);
        std::printf("| %s | %.3f s | %.3f s | %.3f | %.3f s | %.3f |\n", variants[v].name, med,
                    *std::min_element(seconds[v].begin(), seconds[v].end()), med / base, cpu,
                    cpu / cpuBase);
    }
}

std::vector<int> parseSizes(const char* text) {
    std::vector<int> sizes;
    std::string s(text);
    std::size_t at = 0;
    while (at < s.size()) {
        std::size_t next = s.find(',', at);
        if (next == std::string::npos) next = s.size();
        sizes.push_back(std::atoi(s.substr(at, next - at).c_str()));
        at = next + 1;
    }
    return sizes;
}

}  // namespace

// Usage: numroots_bench [--sizes=2,5,20,100,300,1000] [--path=real|complex|both]
//        [--plugin=FILE] [--count] [--diagnostics] [--crossover=N] [--gegv-max=N]
//        [--ggev3-max=N] [--layout=N [--rounds=R] [--variant=V]] [--workspace [--rounds=R]]
//        [Google Benchmark options]
// --count: instruction counts instead of times (run it under callgrind).
// --layout=N [--rounds=R] [--variant=V]: the generalized case's driver at order N in several
// memory layouts (layoutExperiment), instead of the benchmarks; with --variant only layout V
// (0-based, in the table's order), e.g. under a profiler.
// --workspace [--rounds=R]: numroots's eigenvalue driver with its fixed and with the optimal
// workspace length (workspaceExperiment) at the --sizes orders (R rounds, default 3), instead
// of the benchmarks.
// --diagnostics: also the phase and layout benchmarks (phases, limit-window).
// --crossover=N: the in-process phases (deflate, phases) block the deflation from windows of
// N states on (0: never); the plug-in keeps its build's crossover.
// --gegv-max, --ggev3-max: the largest orders at which xGEGV (default 300) and xGGEV3 (default
// 1000) are timed on their own.
int main(int argc, char** argv) {
    std::vector<int> sizes = {2, 5, 20, 100, 300, 1000};
    std::string path = "both";
    std::string plugin = std::string(NR_PLUGIN_DIR) + "/numroots" + NR_PLUGIN_SUFFIX;
    bool count = false, diagnostics = false, workspace = false;
    int layoutN = 0, layoutRounds = 3, layoutOnly = -1;
    int gegvMax = 300, ggev3Max = 1000;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--sizes=", 0) == 0)
            sizes = parseSizes(argv[i] + 8);
        else if (arg.rfind("--path=", 0) == 0)
            path = arg.substr(7);
        else if (arg == "--count")
            count = true;
        else if (arg == "--diagnostics")
            diagnostics = true;
        else if (arg == "--workspace")
            workspace = true;
        else if (arg.rfind("--gegv-max=", 0) == 0)
            gegvMax = std::atoi(argv[i] + 11);
        else if (arg.rfind("--ggev3-max=", 0) == 0)
            ggev3Max = std::atoi(argv[i] + 12);
        else if (arg.rfind("--layout=", 0) == 0)
            layoutN = std::atoi(argv[i] + 9);
        else if (arg.rfind("--rounds=", 0) == 0)
            layoutRounds = std::atoi(argv[i] + 9);
        else if (arg.rfind("--variant=", 0) == 0)
            layoutOnly = std::atoi(argv[i] + 10);
        else if (arg.rfind("--plugin=", 0) == 0)
            plugin = arg.substr(9);
        else if (arg.rfind("--crossover=", 0) == 0)
            setBlockedDeflationCrossover(std::atoi(argv[i] + 12));
        else
            rest.push_back(argv[i]);
    }
    standin::Plugin numroots(plugin);
    g_numroots = numroots.function();

    if (layoutN > 0) {
        if (path != "complex") layoutExperiment<double>(layoutN, layoutRounds, layoutOnly);
        if (path != "real") layoutExperiment<cplx>(layoutN, layoutRounds, layoutOnly);
        return 0;
    }
    if (workspace) {
        std::printf(
            "| case | n | driver | LWORK fixed | LWORK optimal | fixed, median | "
            "optimal, median | ratio of medians | median ratio | processor-time ratio "
            "|\n|---|---|---|---|---|---|---|---|---|---|\n");
        if (path != "complex") workspaceExperiment<double>(sizes, layoutRounds);
        if (path != "real") workspaceExperiment<cplx>(sizes, layoutRounds);
        return 0;
    }
    if (count) {
        if (path != "complex") countInstructions<double>(sizes);
        if (path != "real") countInstructions<cplx>(sizes);
        return 0;
    }

    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 2;
    benchmark::AddCustomContext("lapack", standin::lapackDescription());
    benchmark::AddCustomContext("plugin", plugin);
    if (path != "complex") registerAll<double>(sizes, diagnostics, gegvMax, ggev3Max);
    if (path != "real") registerAll<cplx>(sizes, diagnostics, gegvMax, ggev3Max);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
