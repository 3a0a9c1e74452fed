// The Level-3 solvers and the full-matrix front ends beside the kernels and their peers, all
// inputs built outside the timed loop (consumed inputs copied back inside it, for every
// implementation alike).
//
// Benchmark names: solvers/<operation>/<implementation>/<n>
//   sylvester        A*X*B^H + X = C on complex Schur forms (n x n): the kernel, the recursive
//                    solver (crossover 32, and "recursive-cK" for other crossovers K), LAPACK's
//                    ztrsyl / ztrsyl3 on A*X + X*B^H = C; counter rel_res = scaled residual
//                    ||A*X*B^H + X - C|| / (eps*(||A|| ||X|| ||B|| + ||X||)) where it is ours
//   standard         A*X + X*B^H = C on the same Schur forms: solveStandardSylvesterTriangular
//                    (to set beside ztrsyl / ztrsyl3 above)
//   standard-real    A*X + X*B = C on real Schur forms (quasi-triangular, n x n): the real
//                    solveStandardSylvesterTriangular, LAPACK's dtrsyl / dtrsyl3; counter
//                    rel_res = ||A*X + X*B - scale*C|| / (eps*((||A|| + ||B||)*||X|| + ||C||))
//   standard-real-full  A*X + X*B = C from real general A and B: the front end ("ours", real
//                    arithmetic), the same data through the complex overload ("complex", the
//                    earlier path), the two real Schur reductions alone ("dgees-pair"), and
//                    the front end with the condition estimate ("ours-cond"; counter cond)
//   lyap-cont        the continuous equation on a complex Schur form T with B*Z (n x n): the
//                    kernel, the recursive solver (crossover 32, "recursive-cK" for others);
//                    counter trace = ||U||_F^2
//   lyap-cont-full,  the full problem from a real general A and B (n x n): our front end
//   lyap-disc-full   against SLICOT's SB03OD with FACT = 'N' (real Schur form, Hammarling, in
//                    real arithmetic); counter trace = trace(X) = ||U||_F^2. The "-b1" and
//                    "-b10pct" variants take the first row, resp. the first n/10 rows, of B
//   lyap-cont-real   (-b1, -b10pct) the real continuous solver on the real Schur form S of
//                    the continuous case's A and B*Q (crossover 16, "recursive-cK" for
//                    others) against SLICOT's SB03OU (QR of B*Q, then SB03OT)
//   sylvester-full   A*X*B^H + X = C from complex general A, B (our front end only)
//   dlyap-real-full  X of A^T*X*A - X + Q = 0 from a real general A and symmetric Q: the front
//                    end ("ours", real arithmetic), the same data through the complex overload
//                    ("complex", the earlier path), dgees of A alone; counter rel_res
//   lyap-cont-part   the parts of the continuous case: zgees (ours) and dgees (SB03OD's) on
//                    the same A, and the kernel on the complex Schur form
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "bench/sylvester_cases.hpp"
#include "solvers/internal.hpp"
#include "solvers/solvers.hpp"

namespace {

using namespace nrbench;
using namespace numroots;

constexpr double kEps = 2.220446049250313e-16;

// ---------------------------------------------------------------------------------------------
// Triangular Sylvester, on the cases of sylvester_cases.hpp.

double frobenius(const cplx* x, std::size_t count) {
    double s = 0.0;
    for (std::size_t t = 0; t < count; ++t) s += std::norm(x[t]);
    return std::sqrt(s);
}

// ||A*X*B^H + X - C|| / (eps*(||A|| ||X|| ||B|| + ||X||)), by two products.
double sylvesterResidual(const SylvesterCase& c, const std::vector<cplx>& x) {
    const int n = c.n;
    const cplx one(1.0, 0.0), zero(0.0, 0.0), minusOne(-1.0, 0.0);
    std::vector<cplx> ax(x.size()), r(c.c.v);
    zgemm_("N", "N", &n, &n, &n, &one, c.a.data(), &n, x.data(), &n, &zero, ax.data(), &n, 1, 1);
    zgemm_("N", "C", &n, &n, &n, &one, ax.data(), &n, c.b.data(), &n, &minusOne, r.data(), &n, 1,
           1);
    for (std::size_t t = 0; t < r.size(); ++t) r[t] += x[t];
    const std::size_t nn = x.size();
    const double nx = frobenius(x.data(), nn);
    return frobenius(r.data(), nn) /
           (kEps * (frobenius(c.a.data(), nn) * nx * frobenius(c.b.data(), nn) + nx));
}

void benchSylvesterKernel(benchmark::State& state) {
    SylvesterCase& c = sylvesterCase(static_cast<int>(state.range(0)));
    const int n = c.n;
    std::vector<cplx> x(c.c.v.size()), work(sylvesterWorkSize(n, n));
    int info = 0;
    for (auto _ : state) {
        std::copy(c.c.v.begin(), c.c.v.end(), x.begin());
        solveTriangularSylvester(n, n, 1, c.a.data(), c.b.data(), x.data(), work.data(), &info);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("kernel status nonzero");
    state.counters["rel_res"] = sylvesterResidual(c, x);
}

void benchSylvesterRecursive(benchmark::State& state, int crossover) {
    SylvesterCase& c = sylvesterCase(static_cast<int>(state.range(0)));
    const int n = c.n;
    std::vector<cplx> x(c.c.v.size());
    std::vector<cplx> work(numroots::solvers_internal::sylvesterRecursiveWorkSize(n, n, crossover));
    int info = 0;
    for (auto _ : state) {
        std::copy(c.c.v.begin(), c.c.v.end(), x.begin());
        numroots::solvers_internal::solveTriangularSylvesterRecursive(
            n, n, 1, c.a.data(), n, c.b.data(), n, x.data(), n, work.data(), work.size(), crossover,
            &info);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("solver status nonzero");
    state.counters["rel_res"] = sylvesterResidual(c, x);
}

// The standard Sylvester solver on the equation ztrsyl and ztrsyl3 time: A*X + X*B^H = C.
void benchStandardSylvester(benchmark::State& state) {
    SylvesterCase& c = sylvesterCase(static_cast<int>(state.range(0)));
    const int n = c.n;
    std::vector<cplx> x(c.c.v.size());
    std::vector<cplx> work(numroots::standardSylvesterTriangularWorkSize(n, n));
    double scale = 0.0;
    int info = 0;
    for (auto _ : state) {
        std::copy(c.c.v.begin(), c.c.v.end(), x.begin());
        numroots::solveStandardSylvesterTriangular('N', 'C', 1, n, n, c.a.data(), n, c.b.data(), n,
                                                   x.data(), n, &scale, work.data(), work.size(),
                                                   &info);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("solver status nonzero");
}

// ---------------------------------------------------------------------------------------------
// The standard equation A*X + X*B = C on real data.

// A and B real Schur forms of shifted random matrices (complex pairs, so 2 x 2 blocks), C
// random; the general A and B they came from.
struct RealStandardCase {
    int n = 0;
    Matrix<double> a, b, s, t, c;
};

RealStandardCase& realStandardCase(int n) {
    static std::map<int, std::unique_ptr<RealStandardCase>> cache;
    auto& slot = cache[n];
    if (slot) return *slot;
    slot = std::make_unique<RealStandardCase>();
    RealStandardCase& c = *slot;
    Random rnd(7919ull * n);
    c.n = n;
    const double sc = 1.0 / std::sqrt(2.0 * n);
    c.a = Matrix<double>(n, n);
    c.b = Matrix<double>(n, n);
    for (double& v : c.a.v) v = sc * rnd.normal();
    for (double& v : c.b.v) v = sc * rnd.normal();
    for (int i = 0; i < n; ++i) c.a(i, i) += 3.0, c.b(i, i) += 3.0;
    Matrix<double> q;
    realSchur(c.a, c.s, q);
    realSchur(c.b, c.t, q);
    c.c = Matrix<double>(n, n);
    for (double& v : c.c.v) v = rnd.normal();
    return c;
}

double realResidual(const Matrix<double>& a, const Matrix<double>& b, const Matrix<double>& c,
                    const std::vector<double>& x, double scale) {
    const int n = a.rows;
    std::vector<double> r(c.v);
    for (double& v : r) v *= -scale;
    la::gemm("N", "N", n, n, n, 1.0, a.data(), n, x.data(), n, 1.0, r.data(), n);
    la::gemm("N", "N", n, n, n, 1.0, x.data(), n, b.data(), n, 1.0, r.data(), n);
    auto norm = [](const std::vector<double>& v) {
        double s = 0.0;
        for (double e : v) s += e * e;
        return std::sqrt(s);
    };
    return norm(r) / (kEps * ((norm(a.v) + norm(b.v)) * norm(x) + norm(c.v)));
}

void benchStandardReal(benchmark::State& state) {
    RealStandardCase& c = realStandardCase(static_cast<int>(state.range(0)));
    const int n = c.n;
    std::vector<double> x(c.c.v.size());
    std::vector<double> work(numroots::standardSylvesterTriangularWorkSize(n, n));
    double scale = 0.0;
    int info = 0;
    for (auto _ : state) {
        std::copy(c.c.v.begin(), c.c.v.end(), x.begin());
        numroots::solveStandardSylvesterTriangular('N', 'N', 1, n, n, c.s.data(), n, c.t.data(), n,
                                                   x.data(), n, &scale, work.data(), work.size(),
                                                   &info);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("solver status nonzero");
    state.counters["rel_res"] = realResidual(c.s, c.t, c.c, x, scale);
}

void benchStandardRealTrsyl(benchmark::State& state, bool blocked) {
    RealStandardCase& c = realStandardCase(static_cast<int>(state.range(0)));
    const int n = c.n, isgn = 1;
    std::vector<double> x(c.c.v.size());
    double scale = 0.0;
    int info = 0;
    std::vector<double> swork;
    std::vector<int> iwork;
    int ldswork = 2, liwork = 1;
#ifdef NR_BENCH_HAVE_ZTRSYL3
    if (blocked) {
        double query[2] = {0.0, 0.0};
        int iquery = 0, lq = -1;
        dtrsyl3_("N", "N", &isgn, &n, &n, c.s.data(), &n, c.t.data(), &n, x.data(), &n, &scale,
                 &iquery, &lq, query, &lq, &info, 1, 1);
        liwork = std::max(1, iquery);
        ldswork = std::max(2, static_cast<int>(query[0]));
        swork.assign(static_cast<std::size_t>(ldswork) * std::max(2, static_cast<int>(query[1])),
                     0.0);
        iwork.assign(liwork, 0);
    }
#else
    if (blocked) {
        state.SkipWithError("this LAPACK has no dtrsyl3");
        return;
    }
#endif
    for (auto _ : state) {
        std::copy(c.c.v.begin(), c.c.v.end(), x.begin());
        if (blocked) {
#ifdef NR_BENCH_HAVE_ZTRSYL3
            dtrsyl3_("N", "N", &isgn, &n, &n, c.s.data(), &n, c.t.data(), &n, x.data(), &n, &scale,
                     iwork.data(), &liwork, swork.data(), &ldswork, &info, 1, 1);
#endif
        } else {
            dtrsyl_("N", "N", &isgn, &n, &n, c.s.data(), &n, c.t.data(), &n, x.data(), &n, &scale,
                    &info, 1, 1);
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("LAPACK status nonzero");
    state.counters["rel_res"] = realResidual(c.s, c.t, c.c, x, scale);
}

// 0: the front end on real data; 1: the same data through the complex overload; 2: the two
// real Schur reductions alone; 3: the front end with the condition estimate.
void benchStandardRealFull(benchmark::State& state, int variant) {
    RealStandardCase& c = realStandardCase(static_cast<int>(state.range(0)));
    const int n = c.n;
    std::vector<double> x(c.c.v.size());
    Matrix<cplx> ac(n, n), bc(n, n), xc(n, n);
    for (std::size_t k = 0; k < ac.v.size(); ++k) ac.v[k] = c.a.v[k], bc.v[k] = c.b.v[k];
    std::vector<cplx> work(variant == 2 ? 0 : numroots::standardSylvesterGeneralWorkSize(n, n));
    double cond = 0.0;
    Matrix<double> s, q;
    double scale = 0.0;
    int info = 0;
    for (auto _ : state) {
        if (variant == 0 || variant == 3) {
            std::copy(c.c.v.begin(), c.c.v.end(), x.begin());
            numroots::solveStandardSylvesterGeneral(
                'N', 'N', 1, n, n, c.a.data(), n, c.b.data(), n, x.data(), n, &scale,
                variant == 3 ? &cond : nullptr, work.data(), work.size(), &info);
            benchmark::DoNotOptimize(x.data());
        } else if (variant == 1) {
            for (std::size_t k = 0; k < xc.v.size(); ++k) xc.v[k] = c.c.v[k];
            numroots::solveStandardSylvesterGeneral('N', 'N', 1, n, n, ac.data(), n, bc.data(), n,
                                                    xc.data(), n, &scale, work.data(), work.size(),
                                                    &info);
            benchmark::DoNotOptimize(xc.data());
        } else {
            realSchur(c.a, s, q);
            realSchur(c.b, s, q);
        }
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("front end status nonzero");
    if (variant == 0) state.counters["rel_res"] = realResidual(c.a, c.b, c.c, x, scale);
    if (variant == 3) state.counters["cond"] = cond;
}

// ---------------------------------------------------------------------------------------------
// Lyapunov from the general real matrices: A stable (continuous) or convergent (discrete).

struct LyapunovCase {
    int n = 0;
    Matrix<double> a, b;
};

LyapunovCase& lyapunovCase(bool discrete, int n) {
    static std::map<std::pair<bool, int>, std::unique_ptr<LyapunovCase>> cache;
    auto& slot = cache[{discrete, n}];
    if (slot) return *slot;
    slot = std::make_unique<LyapunovCase>();
    LyapunovCase& c = *slot;
    Random rnd(7919ull * n + (discrete ? 1 : 0));
    c.n = n;
    c.a = Matrix<double>(n, n);
    const double s = 1.0 / std::sqrt(static_cast<double>(n));
    for (double& x : c.a.v) x = s * rnd.normal();
    for (int i = 0; i < n; ++i) {
        if (discrete)
            for (int j = 0; j < n; ++j) c.a(i, j) *= 0.6;
        else
            c.a(i, i) -= 1.5;
    }
    c.b = Matrix<double>(n, n);
    for (double& x : c.b.v) x = rnd.normal();
    return c;
}

// The rows of B a full-problem benchmark takes: all n, one, or n/10 (the first rows of the
// case's B).
enum class Rows { all, one, tenth };
int rowCount(Rows rows, int n) {
    return rows == Rows::all ? n : rows == Rows::one ? 1 : std::max(1, n / 10);
}
std::string rowsSuffix(Rows rows) {
    return rows == Rows::all ? "" : rows == Rows::one ? "-b1" : "-b10pct";
}
// The first m rows of the case's B (m x n, ld m).
std::vector<double> firstRows(const LyapunovCase& c, int m) {
    std::vector<double> b(static_cast<std::size_t>(m) * c.n);
    for (int j = 0; j < c.n; ++j)
        for (int i = 0; i < m; ++i) b[i + static_cast<std::size_t>(j) * m] = c.b(i, j);
    return b;
}

void benchLyapunovFront(benchmark::State& state, bool discrete, Rows rows) {
    LyapunovCase& c = lyapunovCase(discrete, static_cast<int>(state.range(0)));
    const int n = c.n, m = rowCount(rows, n);
    const std::vector<double> b = firstRows(c, m);
    std::vector<double> u(static_cast<std::size_t>(n) * n);
    const std::size_t size = discrete ? numroots::lyapunovFactorDiscreteGeneralWorkSize(n, m)
                                      : numroots::lyapunovFactorContinuousGeneralWorkSize(n, m);
    std::vector<cplx> work(size);
    int info = 0;
    for (auto _ : state) {
        if (discrete)
            numroots::lyapunovFactorDiscreteGeneral(n, m, c.a.data(), n, b.data(), m, u.data(), n,
                                                    work.data(), work.size(), &info);
        else
            numroots::lyapunovFactorContinuousGeneral(n, m, c.a.data(), n, b.data(), m, u.data(), n,
                                                      work.data(), work.size(), &info);
        benchmark::DoNotOptimize(u.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError(("front end status " + std::to_string(info)).c_str());
    double t = 0.0;
    for (double x : u) t += x * x;
    state.counters["trace"] = t;
}

#ifdef NR_BENCH_HAVE_SLICOT
// SB03OD with FACT = 'N': its own real Schur factorisation, then the solver (TRANS = 'N':
// A^T*X + X*A = -B^T*B for the continuous case, as ours).
void benchLyapunovSb03odFull(benchmark::State& state, bool discrete, Rows rows) {
    LyapunovCase& c = lyapunovCase(discrete, static_cast<int>(state.range(0)));
    const int n = c.n, m = rowCount(rows, n), ldb = std::max(n, m);
    // B in the leading m rows of an ldb x n array (SB03OD returns U there)
    const std::vector<double> b0 = firstRows(c, m);
    std::vector<double> a(c.a.v.size()), q(c.a.v.size()), wr(n), wi(n);
    std::vector<double> b(static_cast<std::size_t>(ldb) * n);
    const int ldwork = 4 * n + 64 * n + n * n;
    std::vector<double> dwork(ldwork);
    double scale = 0.0;
    int info = 0;
    const char* dico = discrete ? "D" : "C";
    for (auto _ : state) {
        std::copy(c.a.v.begin(), c.a.v.end(), a.begin());
        for (int j = 0; j < n; ++j)
            std::copy(b0.begin() + static_cast<std::ptrdiff_t>(j) * m,
                      b0.begin() + static_cast<std::ptrdiff_t>(j + 1) * m,
                      b.begin() + static_cast<std::ptrdiff_t>(j) * ldb);
        sb03od_(dico, "N", "N", &n, &m, a.data(), &n, q.data(), &n, b.data(), &ldb, &scale,
                wr.data(), wi.data(), dwork.data(), &ldwork, &info, 1, 1, 1);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("SB03OD info nonzero");
    state.counters["trace"] = upperTrace(n, b.data(), ldb, scale);
}
#endif

// The discrete Lyapunov solution X of A^T*X*A - X + Q = 0 from the discrete case's real A and
// Q = B + B^T: the front end ("ours", real arithmetic), the same data through the complex
// overload ("complex", the complex Schur form and the complex recursive solver), and dgees
// of A alone; counter rel_res = ||A^T*X*A - X + Q|| / (eps*((||A||^2 + 1)*||X|| + ||Q||)).
void benchDlyapRealFull(benchmark::State& state, int variant) {
    LyapunovCase& c = lyapunovCase(true, static_cast<int>(state.range(0)));
    const int n = c.n;
    std::vector<double> q(c.b.v.size()), x(q.size());
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) q[i + j * n] = c.b(i, j) + c.b(j, i);
    Matrix<cplx> ac(n, n), xc(n, n);
    for (std::size_t k = 0; k < ac.v.size(); ++k) ac.v[k] = c.a.v[k];
    std::vector<cplx> work(variant == 2 ? 0 : numroots::lyapunovSolutionGeneralWorkSize(n));
    Matrix<double> s, z;
    double scale = 0.0;
    int info = 0;
    for (auto _ : state) {
        if (variant == 0) {
            std::copy(q.begin(), q.end(), x.begin());
            numroots::lyapunovSolutionDiscreteGeneral('N', n, c.a.data(), n, x.data(), n, &scale,
                                                      work.data(), work.size(), &info);
            benchmark::DoNotOptimize(x.data());
        } else if (variant == 1) {
            for (std::size_t k = 0; k < xc.v.size(); ++k) xc.v[k] = q[k];
            numroots::lyapunovSolutionDiscreteGeneral('N', n, ac.data(), n, xc.data(), n, &scale,
                                                      work.data(), work.size(), &info);
            benchmark::DoNotOptimize(xc.data());
        } else {
            realSchur(c.a, s, z);
        }
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("front end status nonzero");
    if (variant != 0) return;
    // r = A^T*(X*A) - X + Q
    std::vector<double> xa(x.size()), r(q);
    for (std::size_t k = 0; k < r.size(); ++k) r[k] -= x[k];
    la::gemm("N", "N", n, n, n, 1.0, x.data(), n, c.a.data(), n, 0.0, xa.data(), n);
    la::gemm("T", "N", n, n, n, 1.0, c.a.data(), n, xa.data(), n, 1.0, r.data(), n);
    auto norm = [](const std::vector<double>& v) {
        double t = 0.0;
        for (double e : v) t += e * e;
        return std::sqrt(t);
    };
    const double na = norm(c.a.v);
    state.counters["rel_res"] = norm(r) / (kEps * ((na * na + 1.0) * norm(x) + norm(q)));
}

// The parts of the continuous front end's time: the complex Schur reduction of the same A
// (zgees, what the front end calls), the real one (dgees, what SB03OD calls), and the kernel
// on the complex Schur form with B*Z.
void benchSchur(benchmark::State& state, bool complex) {
    LyapunovCase& c = lyapunovCase(false, static_cast<int>(state.range(0)));
    const int n = c.n;
    Matrix<cplx> t, z;
    Matrix<double> s, q;
    for (auto _ : state) {
        if (complex) {
            Matrix<cplx> a(n, n);
            for (std::size_t k = 0; k < a.v.size(); ++k) a.v[k] = c.a.v[k];
            complexSchur(a, t, z);
        } else {
            realSchur(c.a, s, q);
        }
        benchmark::ClobberMemory();
    }
}

void benchLyapunovKernelPart(benchmark::State& state) {
    LyapunovCase& c = lyapunovCase(false, static_cast<int>(state.range(0)));
    const int n = c.n;
    Matrix<cplx> a(n, n), t, z, b(n, n);
    for (std::size_t k = 0; k < a.v.size(); ++k) a.v[k] = c.a.v[k], b.v[k] = c.b.v[k];
    complexSchur(a, t, z);
    Matrix<cplx> bz(n, n);
    const cplx one(1.0, 0.0), zero(0.0, 0.0);
    zgemm_("N", "N", &n, &n, &n, &one, b.data(), &n, z.data(), &n, &zero, bz.data(), &n, 1, 1);
    std::vector<cplx> bw(bz.v.size()), u(bz.v.size()), work(lyapunovContinuousWorkSize(n));
    int info = 0;
    for (auto _ : state) {
        std::copy(bz.v.begin(), bz.v.end(), bw.begin());
        std::fill(u.begin(), u.end(), zero);
        lyapunovFactorContinuous(n, n, t.data(), bw.data(), u.data(), work.data(), &info);
        benchmark::DoNotOptimize(u.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("kernel status nonzero");
}

// A Lyapunov kernel and its recursive solver on the same complex Schur form and B*Z.
struct LyapunovSchurCase {
    int n = 0;
    Matrix<cplx> t, bz;
};

LyapunovSchurCase& lyapunovSchurCase(bool discrete, int n) {
    static std::map<std::pair<bool, int>, std::unique_ptr<LyapunovSchurCase>> cache;
    auto& slot = cache[{discrete, n}];
    if (slot) return *slot;
    slot = std::make_unique<LyapunovSchurCase>();
    LyapunovCase& c = lyapunovCase(discrete, n);
    Matrix<cplx> a(n, n), z, b(n, n);
    for (std::size_t k = 0; k < a.v.size(); ++k) a.v[k] = c.a.v[k], b.v[k] = c.b.v[k];
    complexSchur(a, slot->t, z);
    for (int j = 0; j < n; ++j)  // the discrete kernel reads below the diagonal
        for (int i = j + 1; i < n; ++i) slot->t(i, j) = cplx(0.0, 0.0);
    slot->bz = Matrix<cplx>(n, n);
    const cplx one(1.0, 0.0), zero(0.0, 0.0);
    zgemm_("N", "N", &n, &n, &n, &one, b.data(), &n, z.data(), &n, &zero, slot->bz.data(), &n, 1,
           1);
    slot->n = n;
    return *slot;
}

// crossover 0: the kernel.
void benchLyapunovTriangular(benchmark::State& state, bool discrete, int crossover) {
    namespace si = numroots::solvers_internal;
    LyapunovSchurCase& c = lyapunovSchurCase(discrete, static_cast<int>(state.range(0)));
    const int n = c.n;
    std::vector<cplx> bw(c.bz.v.size()), u(c.bz.v.size());
    std::vector<cplx> work(
        discrete ? (crossover ? si::lyapunovDiscreteRecursiveWorkSize(n, n, crossover)
                              : lyapunovDiscreteWorkSize(n))
                 : (crossover ? si::lyapunovContinuousRecursiveWorkSize(n, n, crossover)
                              : lyapunovContinuousWorkSize(n)));
    int info = 0;
    for (auto _ : state) {
        std::copy(c.bz.v.begin(), c.bz.v.end(), bw.begin());
        std::fill(u.begin(), u.end(), cplx(0.0, 0.0));
        if (discrete && crossover)
            si::lyapunovFactorDiscreteRecursive(n, n, c.t.data(), n, bw.data(), n, u.data(), n,
                                                work.data(), work.size(), crossover, &info);
        else if (discrete)
            lyapunovFactorDiscrete(n, n, c.t.data(), bw.data(), u.data(), work.data(), &info);
        else if (crossover)
            si::lyapunovFactorContinuousRecursive(n, n, c.t.data(), n, bw.data(), n, u.data(), n,
                                                  work.data(), work.size(), crossover, &info);
        else
            lyapunovFactorContinuous(n, n, c.t.data(), bw.data(), u.data(), work.data(), &info);
        benchmark::DoNotOptimize(u.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("status nonzero");
    double t = 0.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) t += std::norm(u[i + static_cast<std::size_t>(j) * n]);
    state.counters["trace"] = t;
}

// The real solver on the real Schur form S of the continuous case and B*Q (B's first rows),
// against SLICOT's SB03OU (the QR of B*Q, then SB03OT's real Hammarling on S).
struct RealSchurCase {
    Matrix<double> s, bq;
};

RealSchurCase& realSchurCase(int n, Rows rows) {
    static std::map<std::pair<int, int>, std::unique_ptr<RealSchurCase>> cache;
    auto& slot = cache[{n, static_cast<int>(rows)}];
    if (slot) return *slot;
    slot = std::make_unique<RealSchurCase>();
    LyapunovCase& c = lyapunovCase(false, n);
    const int m = rowCount(rows, n);
    Matrix<double> q;
    realSchur(c.a, slot->s, q);
    const std::vector<double> b = firstRows(c, m);
    slot->bq = Matrix<double>(m, n);
    const double one = 1.0, zero = 0.0;
    dgemm_("N", "N", &m, &n, &n, &one, b.data(), &m, q.data(), &n, &zero, slot->bq.data(), &m, 1,
           1);
    return *slot;
}

// crossover 0: SB03OU.
void benchLyapunovReal(benchmark::State& state, Rows rows, int crossover) {
    namespace si = numroots::solvers_internal;
    const int n = static_cast<int>(state.range(0)), m = rowCount(rows, n);
    RealSchurCase& c = realSchurCase(n, rows);
    const int ldb = std::max(n, m);
    std::vector<double> b(static_cast<std::size_t>(ldb) * n), u(static_cast<std::size_t>(n) * n);
    std::vector<double> work(crossover ? si::lyapunovContinuousRealWorkSize(n, m, crossover)
                                       : std::max(1, 4 * n)),
        tau(std::min(n, m));
    int info = 0;
    for (auto _ : state) {
        for (int j = 0; j < n; ++j)
            std::copy(c.bq.v.begin() + static_cast<std::ptrdiff_t>(j) * m,
                      c.bq.v.begin() + static_cast<std::ptrdiff_t>(j + 1) * m,
                      b.begin() + static_cast<std::ptrdiff_t>(j) * ldb);
        std::fill(u.begin(), u.end(), 0.0);
        if (crossover) {
            info = si::lyapunovFactorContinuousReal(n, m, c.s.data(), n, b.data(), ldb, u.data(), n,
                                                    work.data(), crossover);
        } else {
#ifdef NR_BENCH_HAVE_SLICOT
            const int discr = 0, ltrans = 0, ldwork = static_cast<int>(work.size());
            double scale = 0.0;
            sb03ou_(&discr, &ltrans, &n, &m, c.s.data(), &n, b.data(), &ldb, tau.data(), u.data(),
                    &n, &scale, work.data(), &ldwork, &info);
#endif
        }
        benchmark::DoNotOptimize(u.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError("status nonzero");
    double t = 0.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i)
            t += u[i + static_cast<std::size_t>(j) * n] * u[i + static_cast<std::size_t>(j) * n];
    state.counters["trace"] = t;
}

void benchSylvesterFront(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Random rnd(31337ull * n);
    Matrix<cplx> a(n, n), b(n, n), c(n, n), x(n, n);
    const double s = 1.0 / std::sqrt(2.0 * n);
    for (cplx& v : a.v) v = s * rnd.entry(true);
    for (cplx& v : b.v) v = s * rnd.entry(true);
    for (int i = 0; i < n; ++i) a(i, i) += 3.0, b(i, i) += 3.0;
    for (cplx& v : c.v) v = rnd.entry(true);
    std::vector<cplx> work(numroots::sylvesterGeneralWorkSize(n, n));
    int info = 0;
    for (auto _ : state) {
        x.v = c.v;
        numroots::solveSylvesterGeneral(n, n, 1, a.data(), n, b.data(), n, x.data(), n, work.data(),
                                        work.size(), &info);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    if (info != 0) state.SkipWithError(("front end status " + std::to_string(info)).c_str());
}

void configure(benchmark::internal::Benchmark* b, int n) {
    b->Arg(n)->UseRealTime()->Unit(benchmark::kMillisecond);
    b->MinTime(0.1)->Repetitions(n >= 500 ? 1 : 3)->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    for (int n : {50, 100, 200, 500, 1000}) {
        configure(benchmark::RegisterBenchmark("solvers/sylvester/kernel", benchSylvesterKernel),
                  n);
        configure(
            benchmark::RegisterBenchmark("solvers/sylvester/recursive", benchSylvesterRecursive,
                                         numroots::kSylvesterCrossover),
            n);
        for (int k : {8, 16, 64, 128})
            configure(benchmark::RegisterBenchmark(
                          ("solvers/sylvester/recursive-c" + std::to_string(k)).c_str(),
                          benchSylvesterRecursive, k),
                      n);
        configure(
            benchmark::RegisterBenchmark("solvers/sylvester/ztrsyl", benchSylvesterTrsyl, false),
            n);
        configure(
            benchmark::RegisterBenchmark("solvers/sylvester/ztrsyl3", benchSylvesterTrsyl, true),
            n);
        configure(
            benchmark::RegisterBenchmark("solvers/standard/recursive", benchStandardSylvester), n);
        configure(
            benchmark::RegisterBenchmark("solvers/standard-real/recursive", benchStandardReal), n);
        configure(benchmark::RegisterBenchmark("solvers/standard-real/dtrsyl",
                                               benchStandardRealTrsyl, false),
                  n);
        configure(benchmark::RegisterBenchmark("solvers/standard-real/dtrsyl3",
                                               benchStandardRealTrsyl, true),
                  n);
    }
    for (bool discrete : {false, true}) {
        const std::string op = discrete ? "solvers/lyap-disc/" : "solvers/lyap-cont/";
        const int crossover =
            discrete ? numroots::kLyapunovDiscreteCrossover : numroots::kLyapunovCrossover;
        for (int n : {50, 100, 200, 500, 1000}) {
            configure(benchmark::RegisterBenchmark((op + "kernel").c_str(), benchLyapunovTriangular,
                                                   discrete, 0),
                      n);
            configure(benchmark::RegisterBenchmark((op + "recursive").c_str(),
                                                   benchLyapunovTriangular, discrete, crossover),
                      n);
            for (int k : {16, 64, 128})
                configure(
                    benchmark::RegisterBenchmark((op + "recursive-c" + std::to_string(k)).c_str(),
                                                 benchLyapunovTriangular, discrete, k),
                    n);
        }
    }
    for (int n : {50, 200, 500, 1000}) {
        for (bool discrete : {false, true}) {
            for (Rows rows : {Rows::all, Rows::one, Rows::tenth}) {
                const std::string name =
                    (discrete ? "solvers/lyap-disc-full" : "solvers/lyap-cont-full") +
                    rowsSuffix(rows) + "/";
                configure(benchmark::RegisterBenchmark((name + "ours").c_str(), benchLyapunovFront,
                                                       discrete, rows),
                          n);
#ifdef NR_BENCH_HAVE_SLICOT
                configure(benchmark::RegisterBenchmark((name + "sb03od").c_str(),
                                                       benchLyapunovSb03odFull, discrete, rows),
                          n);
#endif
            }
        }
        for (Rows rows : {Rows::one, Rows::tenth}) {
            const std::string name = "solvers/lyap-cont-real" + rowsSuffix(rows) + "/";
            configure(
                benchmark::RegisterBenchmark((name + "recursive").c_str(), benchLyapunovReal, rows,
                                             numroots::solvers_internal::kLyapunovRealCrossover),
                n);
            for (int k : {8, 24, 32, 64, 128})
                configure(
                    benchmark::RegisterBenchmark((name + "recursive-c" + std::to_string(k)).c_str(),
                                                 benchLyapunovReal, rows, k),
                    n);
#ifdef NR_BENCH_HAVE_SLICOT
            configure(
                benchmark::RegisterBenchmark((name + "sb03ou").c_str(), benchLyapunovReal, rows, 0),
                n);
#endif
        }
        configure(benchmark::RegisterBenchmark("solvers/sylvester-full/ours", benchSylvesterFront),
                  n);
        configure(benchmark::RegisterBenchmark("solvers/standard-real-full/ours",
                                               benchStandardRealFull, 0),
                  n);
        configure(benchmark::RegisterBenchmark("solvers/standard-real-full/complex",
                                               benchStandardRealFull, 1),
                  n);
        configure(benchmark::RegisterBenchmark("solvers/standard-real-full/dgees-pair",
                                               benchStandardRealFull, 2),
                  n);
        configure(benchmark::RegisterBenchmark("solvers/standard-real-full/ours-cond",
                                               benchStandardRealFull, 3),
                  n);
        configure(
            benchmark::RegisterBenchmark("solvers/dlyap-real-full/ours", benchDlyapRealFull, 0), n);
        configure(
            benchmark::RegisterBenchmark("solvers/dlyap-real-full/complex", benchDlyapRealFull, 1),
            n);
        configure(
            benchmark::RegisterBenchmark("solvers/dlyap-real-full/dgees", benchDlyapRealFull, 2),
            n);
        configure(benchmark::RegisterBenchmark("solvers/lyap-cont-part/zgees", benchSchur, true),
                  n);
        configure(benchmark::RegisterBenchmark("solvers/lyap-cont-part/dgees", benchSchur, false),
                  n);
        configure(
            benchmark::RegisterBenchmark("solvers/lyap-cont-part/kernel", benchLyapunovKernelPart),
            n);
    }
    benchmark::AddCustomContext("lapack", NR_BENCH_LAPACK);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
