// numroots against exactly known answers: the systems of a case file (make_cases.py), each
// unscaled, under its power-of-two scalings and in other state units, through the plug-in
// in-process.
//
//   differential_check [--classes C,C...] [--case ID] [--more-scalings K] [--scale-limit K]
//                      [--units K] [--unit-spread S] [--report FILE] [--verbose] CASEFILE...
//
// For every call: the host call succeeds and leaves no work memory outstanding; the number of
// zeros is exact; the gain is exactly 0 for a zero transfer function, and otherwise, where the
// exact gain is a normal double, finite and within its bound; each zero (matched to the exact
// ones by a greedy assignment) within its bound. A failing call is printed with its
// reproducer (M, tol, what came back, the exact answer) and the kinds of its faults (host,
// count, gain, zero, nan, far-error, far-inf, far-nan, far-sign, far-overflow), which the
// summary counts per class; --report appends each as a case block of one scaling or one
// change of units, ready to be stored as a regression case. --classes restricts the run to
// some classes, --case to one case; --more-scalings adds K random scalings to each case (drawn
// as the case file's are, from a generator seeded by the case); --scale-limit keeps only the
// scalings that multiply neither an entry nor the gain by more than 2^K or less than 2^-K, and
// draws the added ones within 2^(+-K) (to look at the ordinary range alone); --units adds K
// random changes of state units to each case (see drawUnits), their exponents within
// +-S (--unit-spread, default 30). Exit status 0 when every call passed.
//
// Bounds (eps = 2^-52; kappa the first-order condition of the case file, kappa_s that of the
// scaled call, see zeroCondition; units of the unscaled system):
//   zero              |z/2^ea - z*| <= kZero * eps * kappa_s + 4 * 2^-1074 / 2^ea; a zero
//                     for which that bound exceeds 1 + |z*| has no digit to check (the pencil
//                     formulation's limit, when the border scaling makes d tiny against c):
//                     it is counted ("undet"), and any value passes
//   far zero          (a zero line with a fifth field, the zero's componentwise relative
//                     condition: beyond 1e4 (1 + ||A||_F), d small against c*b) relative
//                     error <= kFar, never NaN, finite wherever z*·2^ea is a double; beyond
//                     the largest double a modulus that is too (Inf included), either sign;
//                     in the class far-cluster the fifth field is the zero's conditioning
//                     and the relative error <= kCluster times it
//   unscaled gain     |g - g*| <= kBaseGain * eps * kappa_g * |g*|
//   scaled gain       relative error <= kScaledGain * max(r0, eps * kappa_g), r0 the unscaled
//                     relative error; checked where the exact scaled gain is a normal double.
//                     Elsewhere the gain must not be NaN, and must lie beyond 2^1000 (an exact
//                     gain that overflows) or below 2^-1000 (one that underflows).
//   other units       (M with b := T^-1 b, c := c T, A := T^-1 A T, T = diag(2^u): zeros and
//                     gain unchanged) the exact count; each zero's error <= kUnits *
//                     max(e0, eps * kappa), e0 the unscaled call's error of that zero; the
//                     gain's relative error <= kUnits * max(r0, eps * kappa_g); no NaN
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <random>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/mex.hpp"
#include "kernels/cplx.hpp"
#ifdef NR_DIFFERENTIAL_BLOCKED
#include "numroots/reduction.hpp"
#endif
#include "standin/standin.hpp"

namespace {

using numroots::cplx;

constexpr double kEps = DBL_EPSILON;
// The bound factors. Backward stable steps give errors of a modest multiple of eps times the
// conditions below (the largest ratios measured in long runs: 8.8 for zeros, 318 for
// unscaled gains, whose condition is a cruder estimate); the factors leave a wide margin and
// still catch a lost digit.
constexpr double kZero = 1e3;
constexpr double kBaseGain = 1e4;
constexpr double kScaledGain = 1e3;
// A change of state units changes nothing in the transfer function: its calls' errors stay
// within this factor of the unscaled call's (eps times the condition where that is larger).
constexpr double kUnits = 100.0;
// Zeros far beyond A are well conditioned relatively (their componentwise condition, the
// case file's fifth field of a zero line, is kept below 30 by the generator): relative error
// within 1e-13, some 450 units of rounding.
constexpr double kFar = 1e-13;
// Clusters of far zeros (class far-cluster) are ill conditioned: the fifth field is the
// zero's conditioning (the largest relative move under perturbations of the entries by one
// unit of rounding), and the relative error must stay within this factor of it.
constexpr double kCluster = 10.0;

struct Case {
    std::string file;
    int line = 0;
    int id = 0;
    std::string cls, path;  // path: real, cplx (real data, complex path), complex
    int n = 0;
    double tol = 0.0;
    std::vector<cplx> m;  // (n+1)^2, column-major
    cplx gain;
    double gainCond = 1.0;
    int rel = 0;  // n minus the number of zeros
    std::vector<cplx> zeros;
    std::vector<double> zeroCond;
    std::vector<double> farCond;        // componentwise relative condition of a far zero, else 0
    std::vector<std::vector<cplx>> xy;  // per zero: x (n+1 entries), then y (n+1 entries)
    std::vector<std::array<int, 3>> scales;
    std::vector<std::vector<int>> units;  // exponents u of changes of units diag(2^u)
};

double num(const std::string& s) {
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0') throw std::runtime_error("not a number: " + s);
    return v;
}

std::vector<Case> readCases(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::vector<Case> cases;
    std::string text;
    int lineNo = 0;
    Case c;
    bool open = false;
    while (std::getline(in, text)) {
        ++lineNo;
        std::istringstream ls(text);
        std::vector<std::string> t;
        for (std::string w; ls >> w;) t.push_back(w);
        if (t.empty() || t[0][0] == '#') continue;
        auto bad = [&](const std::string& why) {
            return std::runtime_error(file + ":" + std::to_string(lineNo) + ": " + why);
        };
        if (t[0] == "case") {
            if (open || t.size() != 6) throw bad("malformed case line");
            c = Case();
            c.file = file;
            c.line = lineNo;
            c.id = std::stoi(t[1]);
            c.cls = t[2];
            c.path = t[3];
            c.n = std::stoi(t[4]);
            c.tol = num(t[5]);
            open = true;
        } else if (!open) {
            throw bad("outside a case");
        } else if (t[0] == "m") {
            const std::size_t k = static_cast<std::size_t>(c.n + 1) * (c.n + 1);
            const bool cx = c.path == "complex";
            if (t.size() != 1 + k * (cx ? 2 : 1)) throw bad("wrong number of entries");
            for (std::size_t i = 0; i < k; ++i)
                c.m.emplace_back(num(t[1 + i * (cx ? 2 : 1)]), cx ? num(t[2 + 2 * i]) : 0.0);
        } else if (t[0] == "gain" && t.size() == 5) {
            c.gain = cplx(num(t[1]), num(t[2]));
            c.gainCond = num(t[3]);
            c.rel = std::stoi(t[4]);
        } else if (t[0] == "zero" && (t.size() == 4 || t.size() == 5)) {
            c.zeros.emplace_back(num(t[1]), num(t[2]));
            c.zeroCond.push_back(num(t[3]));
            c.farCond.push_back(t.size() == 5 ? num(t[4]) : 0.0);
            if (t.size() == 5 && !(c.farCond.back() > 0)) throw bad("bad far condition");
        } else if (t[0] == "xy" && t.size() == 1 + 4 * static_cast<std::size_t>(c.n + 1) &&
                   c.xy.size() + 1 == c.zeros.size()) {
            std::vector<cplx> v;
            for (std::size_t i = 1; i < t.size(); i += 2) v.emplace_back(num(t[i]), num(t[i + 1]));
            c.xy.push_back(v);
        } else if (t[0] == "scale" && t.size() == 4) {
            c.scales.push_back({std::stoi(t[1]), std::stoi(t[2]), std::stoi(t[3])});
        } else if (t[0] == "units" && t.size() == 1 + static_cast<std::size_t>(c.n)) {
            std::vector<int> u;
            for (std::size_t i = 1; i < t.size(); ++i) {
                u.push_back(std::stoi(t[i]));
                if (std::abs(u.back()) > 1000) throw bad("units exponent out of range");
            }
            c.units.push_back(u);
        } else if (t[0] == "end") {
            if (c.m.empty() || static_cast<int>(c.zeros.size()) != c.n - c.rel ||
                c.xy.size() != c.zeros.size())
                throw bad("incomplete case");
            cases.push_back(c);
            open = false;
        } else {
            throw bad("unknown line");
        }
    }
    if (open) throw std::runtime_error(file + ": last case has no end");
    return cases;
}

// count further scalings of the kind make_cases.py draws, from a generator seeded by the case:
// every nonzero part of every entry stays normal and every zero below 2^1020; a third of the
// exponents at the low end of their range, a third at the high end, the rest anywhere.
std::vector<std::array<int, 3>> moreScalings(const Case& c, int count, int limit) {
    const int ld = c.n + 1;
    auto range = [&](auto pick) {
        int lo = 5000, hi = -5000;
        for (int j = 0; j < ld; ++j)
            for (int i = 0; i < ld; ++i) {
                if (!pick(i, j)) continue;
                for (double part : {c.m[i + j * ld].real(), c.m[i + j * ld].imag()}) {
                    if (part == 0.0) continue;
                    int e = 0;
                    std::frexp(part, &e);
                    lo = std::min(lo, e);
                    hi = std::max(hi, e);
                }
            }
        // the interval of shifts that keeps these exponents in [-1021, 1024]
        return lo > hi ? std::array<int, 2>{-1100, 1100}
                       : std::array<int, 2>{-1021 - lo, 1024 - hi};
    };
    std::array<int, 2> ia = range([](int i, int j) { return i > 0 && j > 0; });
    std::array<int, 2> iab = range([](int i, int j) { return i > 0 && j == 0; });
    std::array<int, 2> ig = range([](int i, int j) { return i == 0 && j > 0; });
    std::array<int, 2> ibg = range([](int i, int j) { return i == 0 && j == 0; });
    double zmax = 0.0;
    for (const cplx& z : c.zeros) zmax = std::max(zmax, std::abs(z));
    if (zmax > 0.0) {
        int e = 0;
        std::frexp(zmax, &e);
        ia[1] = std::min(ia[1], 1020 - e);
    }
    if (limit >= 0) {  // every entry's factor within 2^(+-limit)
        for (std::array<int, 2>* iv : {&ia, &iab, &ig, &ibg}) {
            (*iv)[0] = std::max((*iv)[0], -limit);
            (*iv)[1] = std::min((*iv)[1], limit);
        }
    }
    std::mt19937 rng(static_cast<unsigned>(c.id) * 2654435761u + static_cast<unsigned>(c.n));
    auto pick = [&](int lo, int hi, int& out) {
        lo = std::max(lo, -1100);
        hi = std::min(hi, 1100);
        if (lo > hi) return false;
        const int u = static_cast<int>(rng() % 3);
        const int off = static_cast<int>(rng() % 4);
        out = u == 0   ? std::min(hi, lo + off)
              : u == 1 ? std::max(lo, hi - off)
                       : lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
        return true;
    };
    std::vector<std::array<int, 3>> out;
    for (int tries = 0; static_cast<int>(out.size()) < count && tries < 100 * count; ++tries) {
        int ea = 0, sab = 0, eg = 0;
        if (!pick(ia[0], ia[1], ea)) break;
        if (!pick(iab[0], iab[1], sab)) break;
        const int eb = sab - ea;
        if (!pick(std::max(ig[0], ibg[0] - eb), std::min(ig[1], ibg[1] - eb), eg)) continue;
        out.push_back({ea, eb, eg});
    }
    return out;
}

// M scaled: A by 2^ea, b by 2^(ea+eb), c by 2^eg, d by 2^(eb+eg).
std::vector<cplx> scaled(const Case& c, const std::array<int, 3>& s) {
    const int ld = c.n + 1;
    std::vector<cplx> m = c.m;
    for (int j = 0; j < ld; ++j)
        for (int i = 0; i < ld; ++i) {
            const int e = (i == 0 && j == 0) ? s[1] + s[2]
                          : (j == 0)         ? s[0] + s[1]
                          : (i == 0)         ? s[2]
                                             : s[0];
            cplx& x = m[i + j * ld];
            x = cplx(std::ldexp(x.real(), e), std::ldexp(x.imag(), e));
        }
    return m;
}

// M in other state units: the similarity T = diag(2^u), b := T^-1 b, c := c T,
// A := T^-1 A T (exact; d and the transfer function unchanged).
std::vector<cplx> inUnits(const Case& c, const std::vector<int>& u) {
    const int ld = c.n + 1;
    std::vector<cplx> m = c.m;
    auto e = [&](int k) { return k == 0 ? 0 : u[k - 1]; };
    for (int j = 0; j < ld; ++j)
        for (int i = 0; i < ld; ++i) {
            cplx& x = m[i + j * ld];
            x = cplx(std::ldexp(x.real(), e(j) - e(i)), std::ldexp(x.imag(), e(j) - e(i)));
        }
    return m;
}

// count changes of units from a generator seeded by the case, their exponents within
// spread/3, 2*spread/3 and spread in turn; every fourth one puts each state at +-spread (the
// widest). A draw that would take a nonzero part of an entry out of the normal range, or
// beyond 2^1000, is drawn again (at most 20 times).
std::vector<std::vector<int>> drawUnits(const Case& c, int count, int spread) {
    std::vector<std::vector<int>> out;
    if (c.n == 0) return out;
    const int ld = c.n + 1;
    std::mt19937 rng(static_cast<unsigned>(c.id) * 2246822519u + static_cast<unsigned>(c.n) + 7u);
    for (int k = 0; k < count; ++k) {
        const int s = std::max(1, spread * (k % 3 + 1) / 3);
        for (int tries = 0; tries < 20; ++tries) {
            std::vector<int> u(c.n);
            for (int& x : u)
                x = k % 4 == 3 ? (rng() % 2 ? s : -s)
                               : static_cast<int>(rng() % static_cast<unsigned>(2 * s + 1)) - s;
            bool fits = true;
            for (int j = 0; j < ld && fits; ++j)
                for (int i = 0; i < ld && fits; ++i)
                    for (double part : {c.m[i + j * ld].real(), c.m[i + j * ld].imag()}) {
                        if (part == 0.0) continue;
                        int e = 0;
                        std::frexp(part, &e);
                        e += (j ? u[j - 1] : 0) - (i ? u[i - 1] : 0);
                        if (e < -1021 || e > 1000) fits = false;
                    }
            if (fits) {
                out.push_back(u);
                break;
            }
        }
    }
    return out;
}

std::string literal(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

std::string literal(cplx x, bool complexArray) {
    if (!complexArray) return literal(x.real());
    std::string im = literal(x.imag());
    if (im[0] != '-') im = "+" + im;
    return literal(x.real()) + im + "i";
}

std::string matrixLiteral(const std::vector<cplx>& m, int ld, bool complexArray) {
    std::string s = "[";
    for (int i = 0; i < ld; ++i) {
        for (int j = 0; j < ld; ++j) s += (j ? " " : "") + literal(m[i + j * ld], complexArray);
        if (i + 1 < ld) s += "; ";
    }
    return s + "]";
}

std::string listLiteral(const std::vector<cplx>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? " " : "") + literal(v[i], true);
    return s + "]";
}

// The condition of zero i of the scaled call, in the units of the unscaled system: the zero
// moves by at most eps times this when each block of the matrix that the eigenvalue problem is
// formed from is perturbed by eps times the size that the algorithm's rounding errors have in
// it. That matrix is M scaled, M_s = L M R with L = diag(2^eg, 2^ea I), R = diag(2^eb, I), and,
// where the feedthrough is significant, with its border scaled by sigma (d by sigma^2): sigma
// = normA/sqrt(normB*normC + |d|) of M_s, normA = max|A_s| + 1. With D, B, C, A the sizes of
// the blocks there (2-norms, Frobenius for A), the rounding sizes are
//   standard case      d: D, c: C, b: B, A: A + B*C/D (the rank-one update)
//   pencil case        d and c: |(D, C)| (one reflector), b and A: |(B, A)|
//   deflation          d: D (zero), c: C, b: B, A: A (each step transforms c, b and A
//                      apart; the later feedthroughs are entries of the transformed c, the
//                      later b's columns of the transformed A)
// and the identity descriptor gets eps. Mapped back through the scalings, a perturbation moves
// the zero by y^T dS x to first order (x, y from the case file). long double keeps the scale
// factors 2^(+-2100) in range. Infinity where the pencil formulation keeps no digit.
double zeroCondition(const Case& c, std::size_t i, const std::array<int, 3>& s) {
    using ld_t = long double;
    const int ld = c.n + 1;
    const std::vector<cplx>& v = c.xy[i];
    const ld_t alpha = std::ldexp(1.0L, s[0]), beta = std::ldexp(1.0L, s[1]),
               gamma = std::ldexp(1.0L, s[2]);
    auto mag = [](cplx x) {
        return std::hypot(static_cast<ld_t>(x.real()), static_cast<ld_t>(x.imag()));
    };
    ld_t mA = 0, mB = 0, mC = 0, fA = 0, fB = 0, fC = 0, xt = 0, yt = 0;
    for (int q = 1; q < ld; ++q) {
        const ld_t bq = mag(c.m[q]) * alpha * beta, cq = mag(c.m[q * ld]) * gamma;
        mB = std::max(mB, bq);
        mC = std::max(mC, cq);
        fB += bq * bq;
        fC += cq * cq;
        for (int p = 1; p < ld; ++p) {
            const ld_t apq = mag(c.m[p + q * ld]) * alpha;
            mA = std::max(mA, apq);
            fA += apq * apq;
        }
        xt += mag(v[q]) * mag(v[q]);
        yt += mag(v[ld + q]) * mag(v[ld + q]);
    }
    const ld_t absD = mag(c.m[0]) * beta * gamma;
    const bool deflation = c.rel > 0;
    const ld_t sigma = deflation ? 1.0L : (mA + 1.0L) / std::sqrt(mB * mC + absD);
    const ld_t D = sigma * sigma * absD, B = sigma * std::sqrt(fB), C = sigma * std::sqrt(fC),
               A = std::sqrt(fA);
    ld_t pd, pc, pb, pA;
    if (deflation) {
        pd = D;  // zero: set to exactly zero, and the later feedthroughs are part of c
        pc = C;
        pb = B;
        pA = A;
    } else if (mA * 1000.0L * D > (sigma * mB) * (sigma * mC)) {
        pd = D, pc = C, pb = B, pA = A + B * C / D;
    } else {
        // The pencil's E-block has the small singular value D/|(D, C)|, formed by
        // cancellation: below rounding it is lost, and with it every digit of the zeros.
        if (D < 16.0L * static_cast<ld_t>(kEps) * std::hypot(D, C)) return INFINITY;
        pd = pc = std::hypot(D, C);
        pb = pA = std::hypot(B, A);
    }
    const ld_t zs = mag(c.zeros[i]) * alpha;
    const ld_t dd = pd / (sigma * sigma * beta * gamma), dc = pc / (sigma * gamma),
               db = pb / (sigma * alpha * beta),
               dA = (pA + std::sqrt(static_cast<ld_t>(c.n)) * zs) / alpha;
    const ld_t x0 = mag(v[0]), y0 = mag(v[ld]);
    xt = std::sqrt(xt);
    yt = std::sqrt(yt);
    const ld_t k = y0 * dd * x0 + y0 * dc * xt + yt * db * x0 + yt * dA * xt;
    return static_cast<double>(std::min(k, static_cast<ld_t>(DBL_MAX)));
}

// x times 2^e, part by part (2^e itself may lie outside the double range).
cplx scaleBy(cplx x, int e) { return cplx(std::ldexp(x.real(), e), std::ldexp(x.imag(), e)); }

struct Outcome {
    bool ok = false;
    std::string error;
    std::vector<cplx> zeros;
    cplx gain;
};

Outcome callPlugin(standin::MexFunction fn, const std::vector<cplx>& m, int ld, bool complexPath,
                   bool complexArray, double tol) {
    mxArray* M = mxCreateDoubleMatrix(ld, ld, complexArray ? mxCOMPLEX : mxREAL);
    for (int k = 0; k < ld * ld; ++k) {
        mxGetPr(M)[k] = m[k].real();
        if (complexArray) mxGetPi(M)[k] = m[k].imag();
    }
    mxArray* E = mxCreateDoubleMatrix(0, 0, complexPath && !complexArray ? mxCOMPLEX : mxREAL);
    mxArray* T = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(T)[0] = tol;
    Outcome out;
    {
        standin::CallResult r = standin::call(fn, 2, {M, E, T});
        out.ok = r.ok;
        out.error = r.error;
        if (r.ok && r.leakedBlocks != 0) {
            out.ok = false;
            out.error = "work memory left outstanding";
        }
        if (r.ok && (r.outputs.size() < 2 || !r.outputs[0] || !r.outputs[1])) {
            out.ok = false;
            out.error = "a result slot left empty";
        }
        if (out.ok) {
            const mxArray* z = r.outputs[0];
            const double* pr = mxGetPr(z);
            const double* pi = mxGetPi(z);
            for (int i = 0; i < mxGetM(z) * mxGetN(z); ++i)
                out.zeros.emplace_back(pr[i], pi ? pi[i] : 0.0);
            const mxArray* g = r.outputs[1];
            out.gain = cplx(mxGetPr(g)[0], mxGetPi(g) ? mxGetPi(g)[0] : 0.0);
        }
    }
    mxDestroyArray(M);
    mxDestroyArray(E);
    mxDestroyArray(T);
    return out;
}

// assign[i]: the computed zero matched to exact zero i. Greedy over all pairs by increasing
// distance (in the unscaled units): the closest pair first, then the closest of the rest. For
// the well separated exact zeros of the case files and computed zeros near them this is the
// optimal assignment; a NaN zero is matched last.
std::vector<int> matchZeros(const std::vector<cplx>& got, const std::vector<cplx>& exact, int ea) {
    const int h = static_cast<int>(exact.size());
    std::vector<std::pair<double, int>> pairs;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < h; ++j) {
            const double e = std::abs(scaleBy(got[j], -ea) - exact[i]);
            pairs.emplace_back(std::isnan(e) ? INFINITY : e, i * h + j);
        }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<int> assign(h, -1);
    std::vector<char> taken(h, 0);
    for (const auto& [e, k] : pairs) {
        const int i = k / h, j = k % h;
        if (assign[i] < 0 && !taken[j]) {
            assign[i] = j;
            taken[j] = 1;
        }
    }
    return assign;
}

struct ClassStats {
    long calls = 0, failed = 0;
    double zeroBase = 0, zeroScaled = 0, gainBase = 0, gainScaled = 0;  // worst bound ratios
    double zeroVsBase = 0;  // worst scaled zero error over max(unscaled error, eps*kappa)
    long undetermined = 0;  // zeros whose bound exceeds 1 + |z|: counted, not checked
    long unitCalls = 0;     // calls in other state units (among calls)
    double farRel = 0;      // worst relative error of a far zero
    std::map<std::string, long> kinds;  // failed calls by kind of fault
};

struct Run {
    std::set<std::string> classes;  // empty: all
    std::FILE* report = nullptr;
    bool verbose = false;
    int onlyCase = -1;     // every case when negative
    int moreScalings = 0;  // random scalings per case beyond those of the case file
    int scaleLimit = -1;   // scalings by at most 2^scaleLimit per entry only; all when negative
    int units = 0;         // random changes of state units per case beyond the case file's
    int unitSpread = 30;   // their exponents within +-unitSpread
    std::map<std::string, ClassStats> stats;
    long calls = 0, failed = 0;
};

void writeReproducer(std::FILE* f, const Case& c, const std::array<int, 3>& s,
                     const std::vector<int>* units) {
    std::fprintf(f, "case %d %s %s %d %s\nm", c.id, c.cls.c_str(), c.path.c_str(), c.n,
                 literal(c.tol).c_str());
    for (const cplx& x : c.m) {
        std::fprintf(f, " %s", literal(x.real()).c_str());
        if (c.path == "complex") std::fprintf(f, " %s", literal(x.imag()).c_str());
    }
    std::fprintf(f, "\ngain %s %s %.3g %d\n", literal(c.gain.real()).c_str(),
                 literal(c.gain.imag()).c_str(), c.gainCond, c.rel);
    for (std::size_t i = 0; i < c.zeros.size(); ++i) {
        std::fprintf(f, "zero %s %s %.3g", literal(c.zeros[i].real()).c_str(),
                     literal(c.zeros[i].imag()).c_str(), c.zeroCond[i]);
        if (c.farCond[i] > 0) std::fprintf(f, " %.3g", c.farCond[i]);
        std::fprintf(f, "\nxy");
        for (const cplx& v : c.xy[i]) std::fprintf(f, " %.17g %.17g", v.real(), v.imag());
        std::fprintf(f, "\n");
    }
    if (s != std::array<int, 3>{0, 0, 0}) std::fprintf(f, "scale %d %d %d\n", s[0], s[1], s[2]);
    if (units) {
        std::fprintf(f, "units");
        for (int u : *units) std::fprintf(f, " %d", u);
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "end\n");
}

// The unscaled call's errors, the reference for the scaled ones and the changes of units.
struct BaseErrors {
    bool valid = false;
    std::vector<double> zero;  // absolute, per exact zero
    double gain = 0;           // relative
};

// What one call got wrong: a kind (the class of fault, counted per class) and the message.
struct Problem {
    std::string kind, text;
};

// x with three significant digits.
std::string g3(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", x);
    return buf;
}

// Exponent of |z| (frexp convention); above 1024 for an infinite z.
int magnitudeExponent(cplx z) {
    const double mag = std::abs(z);
    if (std::isinf(mag)) return 5000;
    int e = 0;
    std::frexp(mag, &e);
    return mag == 0.0 ? -5000 : e;
}

// A zero far beyond A (relCond > 0): relative error within kFar, finite and never NaN where
// the exact zero times 2^ea is a double; beyond the largest double a modulus that is too, or
// an infinity. Returns the relative error (Inf for a value that is wrong in kind).
double checkFarZero(cplx got, cplx exact, int ea, double bound, std::vector<Problem>& problems) {
    if (std::isnan(got.real()) || std::isnan(got.imag())) {
        problems.push_back({"far-nan", "far zero " + literal(exact, true) + " * 2^" +
                                           std::to_string(ea) + " came back NaN"});
        return INFINITY;
    }
    if (magnitudeExponent(exact) + ea > 1024) {
        if (!(std::abs(got) >= DBL_MAX * (1 - kFar)))
            problems.push_back({"far-overflow", "far zero beyond the largest double came back " +
                                                    literal(got, true)});
        return 0.0;
    }
    if (!std::isfinite(got.real()) || !std::isfinite(got.imag())) {
        problems.push_back({"far-inf", "far zero " + literal(scaleBy(exact, ea), true) +
                                           " came back " + literal(got, true)});
        return INFINITY;
    }
    const double rel = std::abs(scaleBy(got, -ea) - exact) / std::abs(exact);
    if (!(rel <= bound)) {
        const bool sign = (got.real() < 0) != (exact.real() < 0) && exact.real() != 0.0;
        problems.push_back({sign ? "far-sign" : "far-error",
                            "far zero " + literal(scaleBy(exact, ea), true) + ": relative error " +
                                g3(rel) + " beyond " + g3(bound)});
    }
    return rel;
}

// The bound of a far zero's relative error, and what the far-rel column shows of it: the
// error itself, or for a cluster the error over the zero's conditioning.
bool isCluster(const Case& c) { return c.cls == "far-cluster"; }
double farBound(const Case& c, std::size_t i) {
    return isCluster(c) ? kCluster * c.farCond[i] : kFar;
}
double farShown(const Case& c, std::size_t i, double rel) {
    return isCluster(c) ? rel / c.farCond[i] : rel;
}

// One call of a case: M (scaled or in other units), what it must give, and the tally.
struct Call {
    std::vector<cplx> m;
    std::array<int, 3> scale{0, 0, 0};        // zeros times 2^scale[0], gain times 2^gainExp
    const std::vector<int>* units = nullptr;  // a change of state units of the unscaled system
};

std::string unitsLiteral(const std::vector<int>& u) {
    std::string s;
    for (int x : u) s += " " + std::to_string(x);
    return s;
}

void report(Run& run, ClassStats& st, const Case& c, const Call& call, const Outcome& r,
            const std::vector<Problem>& problems) {
    ++st.failed;
    ++run.failed;
    std::set<std::string> kinds;
    for (const Problem& p : problems) kinds.insert(p.kind);
    for (const std::string& k : kinds) ++st.kinds[k];
    const std::array<int, 3>& s = call.scale;
    std::printf("FAIL %s:%d case %d %s %s n=%d tol=%s ", c.file.c_str(), c.line, c.id,
                c.cls.c_str(), c.path.c_str(), c.n, literal(c.tol).c_str());
    if (call.units)
        std::printf("units%s\n", unitsLiteral(*call.units).c_str());
    else
        std::printf("scale (%d,%d,%d)\n", s[0], s[1], s[2]);
    for (const Problem& p : problems) std::printf("  [%s] %s\n", p.kind.c_str(), p.text.c_str());
    if (run.verbose) {
        const bool complexArray = c.path == "complex";
        std::printf("  M = %s%s\n", matrixLiteral(call.m, c.n + 1, complexArray).c_str(),
                    c.path == "cplx" ? " (with E = complex(zeros(0,0)))" : "");
        if (r.ok)
            std::printf("  got zeros %s gain %s\n", listLiteral(r.zeros).c_str(),
                        literal(r.gain, true).c_str());
        std::vector<cplx> ez;
        for (const cplx& z : c.zeros) ez.push_back(scaleBy(z, s[0]));
        std::printf("  exact zeros %s gain %s * 2^%d\n", listLiteral(ez).c_str(),
                    literal(c.gain, true).c_str(), c.rel * s[0] + s[1] + s[2]);
    }
    if (run.report) writeReproducer(run.report, c, s, call.units);
}

// A call in other state units: the count of the unscaled system, and every error within
// kUnits times the unscaled call's (or eps times the condition, where that is larger).
void checkUnits(const Case& c, const Outcome& r, const BaseErrors& base, ClassStats& st,
                std::vector<Problem>& problems) {
    const bool zeroTf = c.gain == cplx(0.0, 0.0);
    if (zeroTf) {
        if (r.gain != cplx(0.0, 0.0)) problems.push_back({"gain", "gain not exactly 0"});
    } else if (std::isnan(r.gain.real()) || std::isnan(r.gain.imag())) {
        problems.push_back({"nan", "gain NaN"});
    } else {
        const double err = std::abs(r.gain - c.gain) / std::abs(c.gain);
        const double ref = std::max(base.gain, kEps * c.gainCond);
        st.gainScaled = std::max(st.gainScaled, err / ref);
        if (!(err <= kUnits * ref))
            problems.push_back({"gain", "gain relative error " + g3(err) + " beyond " +
                                            g3(kUnits * ref) + " (exact " + literal(c.gain, true) +
                                            ")"});
    }
    if (r.zeros.size() != c.zeros.size()) {
        problems.push_back({"count", std::to_string(r.zeros.size()) + " zeros instead of " +
                                         std::to_string(c.zeros.size())});
        return;
    }
    if (c.zeros.empty()) return;
    const std::vector<int> a = matchZeros(r.zeros, c.zeros, 0);
    for (std::size_t i = 0; i < c.zeros.size(); ++i) {
        const cplx z = r.zeros[a[i]];
        if (std::isnan(z.real()) || std::isnan(z.imag())) {
            problems.push_back({"nan", "zero " + literal(c.zeros[i], true) + " came back NaN"});
            continue;
        }
        if (c.farCond[i] > 0) {
            st.farRel =
                std::max(st.farRel,
                         farShown(c, i, checkFarZero(z, c.zeros[i], 0, farBound(c, i), problems)));
            continue;
        }
        const double unit = kEps * zeroCondition(c, i, {0, 0, 0});
        if (kZero * unit > 1.0 + std::abs(c.zeros[i])) {
            ++st.undetermined;  // no digit promised unscaled: none compared
            continue;
        }
        const double err = std::abs(z - c.zeros[i]);
        const double ref = std::max(base.zero[i], kEps * c.zeroCond[i]);
        st.zeroVsBase = std::max(st.zeroVsBase, err / ref);
        if (!(err <= kUnits * ref))
            problems.push_back({"zero", "zero off by " + g3(err) + ", beyond " + g3(kUnits * ref) +
                                            " (exact " + literal(c.zeros[i], true) + ")"});
    }
}

// A scaled call (or the unscaled one), against the exact answer and its bounds.
void checkScaled(const Case& c, const std::array<int, 3>& s, const Outcome& r,
                 const BaseErrors& base, ClassStats& st, std::vector<Problem>& problems,
                 std::vector<double>& zeroErr, double& gainErr) {
    const bool unscaled = s == std::array<int, 3>{0, 0, 0};
    const bool zeroTf = c.gain == cplx(0.0, 0.0);
    const bool far = c.cls.rfind("far", 0) == 0;
    const int gainExp = c.rel * s[0] + s[1] + s[2];
    // gain
    if (zeroTf) {
        if (r.gain != cplx(0.0, 0.0)) problems.push_back({"gain", "gain not exactly 0"});
    } else {
        const double mag = std::abs(c.gain);
        int e = 0;
        std::frexp(mag, &e);
        const int se = e + gainExp;  // exponent of the exact scaled gain's magnitude
        if (std::isnan(r.gain.real()) || std::isnan(r.gain.imag())) {
            problems.push_back({"nan", "gain NaN"});
        } else if (se >= -1021 && se <= 1024) {
            // relative error in the unscaled units, free of overflow
            const cplx g(std::ldexp(r.gain.real(), -gainExp), std::ldexp(r.gain.imag(), -gainExp));
            gainErr = std::abs(g - c.gain) / mag;
            if (!std::isfinite(r.gain.real()) || !std::isfinite(r.gain.imag())) {
                problems.push_back({"gain", "gain not finite"});
            } else {
                const double ref = unscaled || !base.valid
                                       ? kBaseGain * kEps * c.gainCond
                                       : kScaledGain * std::max(base.gain, kEps * c.gainCond);
                const double ratio = gainErr / (unscaled ? kEps * c.gainCond
                                                         : std::max(base.gain, kEps * c.gainCond));
                double& worst = unscaled ? st.gainBase : st.gainScaled;
                worst = std::max(worst, ratio);
                if (!(gainErr <= ref)) {
                    const cplx exact(std::ldexp(c.gain.real(), gainExp),
                                     std::ldexp(c.gain.imag(), gainExp));
                    problems.push_back({"gain", "gain relative error " + g3(gainErr) + " beyond " +
                                                    g3(ref) + " (exact " + literal(exact, true) +
                                                    ")"});
                }
            }
        } else if (se > 1024) {
            if (!(std::abs(r.gain) > 0x1p1000))
                problems.push_back({"gain", "exact gain overflows, got a small one"});
        } else if (!(std::abs(r.gain) < 0x1p-1000)) {
            problems.push_back({"gain", "exact gain underflows, got a large one"});
        }
    }
    // zeros
    if (r.zeros.size() != c.zeros.size()) {
        problems.push_back({"count", std::to_string(r.zeros.size()) + " zeros instead of " +
                                         std::to_string(c.zeros.size())});
        return;
    }
    if (c.zeros.empty()) return;
    const std::vector<int> a = matchZeros(r.zeros, c.zeros, s[0]);
    for (std::size_t i = 0; i < c.zeros.size(); ++i) {
        const cplx z = r.zeros[a[i]];
        if (c.farCond[i] > 0) {
            const double rel = checkFarZero(z, c.zeros[i], s[0], farBound(c, i), problems);
            st.farRel = std::max(st.farRel, farShown(c, i, rel));
            zeroErr[i] = rel * std::abs(c.zeros[i]);
            continue;
        }
        const double err = std::abs(scaleBy(z, -s[0]) - c.zeros[i]);
        zeroErr[i] = std::isnan(err) ? INFINITY : err;
        if (far && (std::isnan(z.real()) || std::isnan(z.imag()))) {
            problems.push_back({"nan", "zero " + literal(c.zeros[i], true) + " came back NaN"});
            continue;
        }
        const double unit = kEps * zeroCondition(c, i, s);
        const double bound = kZero * unit + std::ldexp(4.0, -1074 - s[0]);
        if (kZero * unit > 1.0 + std::abs(c.zeros[i])) {
            // Not one correct digit is promised: the value is not checked.
            ++st.undetermined;
            if (std::getenv("NR_DIFF_SHOW_UNDETERMINED"))
                std::printf(
                    "undetermined: case %d %s scale (%d,%d,%d) zero %s "
                    "error %.3g bound %.3g\n",
                    c.id, c.cls.c_str(), s[0], s[1], s[2], literal(c.zeros[i], true).c_str(),
                    zeroErr[i], kZero * unit);
            continue;
        }
        double& worst = unscaled ? st.zeroBase : st.zeroScaled;
        worst = std::max(worst, zeroErr[i] / unit);
        if (!unscaled && base.valid)
            st.zeroVsBase =
                std::max(st.zeroVsBase, zeroErr[i] / std::max(base.zero[i], kEps * c.zeroCond[i]));
        if (!(zeroErr[i] <= bound))
            problems.push_back({"zero", "zero " + literal(scaleBy(c.zeros[i], s[0]), true) +
                                            " off by " + g3(zeroErr[i]) +
                                            " (unscaled units), bound " + g3(bound)});
    }
}

void runCase(Run& run, standin::MexFunction fn, const Case& c) {
    const int ld = c.n + 1;
    const bool complexArray = c.path == "complex";
    const bool complexPath = c.path != "real";
    ClassStats& st = run.stats[c.cls];
    BaseErrors base;
    std::vector<std::array<int, 3>> all{{0, 0, 0}};
    std::vector<std::array<int, 3>> scales = c.scales;
    if (run.moreScalings > 0) {
        const std::vector<std::array<int, 3>> more =
            moreScalings(c, run.moreScalings, run.scaleLimit);
        scales.insert(scales.end(), more.begin(), more.end());
    }
    for (const std::array<int, 3>& s : scales) {
        const int widest = std::max({std::abs(s[0]), std::abs(s[0] + s[1]), std::abs(s[2]),
                                     std::abs(s[1] + s[2]), std::abs(c.rel * s[0] + s[1] + s[2])});
        if (run.scaleLimit < 0 || widest <= run.scaleLimit) all.push_back(s);
    }
    for (const std::array<int, 3>& s : all) {
        Call call;
        call.m = scaled(c, s);
        call.scale = s;
        const Outcome r = callPlugin(fn, call.m, ld, complexPath, complexArray, c.tol);
        std::vector<Problem> problems;
        std::vector<double> zeroErr(c.zeros.size(), 0.0);
        double gainErr = 0.0;
        ++st.calls;
        ++run.calls;
        if (!r.ok)
            problems.push_back({"host", "host error: " + r.error});
        else
            checkScaled(c, s, r, base, st, problems, zeroErr, gainErr);
        if (s == std::array<int, 3>{0, 0, 0}) {
            base.valid = problems.empty();
            base.zero = zeroErr;
            base.gain = gainErr;
        }
        if (!problems.empty()) report(run, st, c, call, r, problems);
    }
    std::vector<std::vector<int>> units = c.units;
    if (run.units > 0) {
        const std::vector<std::vector<int>> more = drawUnits(c, run.units, run.unitSpread);
        units.insert(units.end(), more.begin(), more.end());
    }
    for (const std::vector<int>& u : units) {
        Call call;
        call.m = inUnits(c, u);
        call.units = &u;
        const Outcome r = callPlugin(fn, call.m, ld, complexPath, complexArray, c.tol);
        std::vector<Problem> problems;
        ++st.calls;
        ++run.calls;
        ++st.unitCalls;
        if (!r.ok)
            problems.push_back({"host", "host error: " + r.error});
        else
            checkUnits(c, r, base, st, problems);
        if (!problems.empty()) report(run, st, c, call, r, problems);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Run run;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--classes" && i + 1 < argc) {
            std::stringstream ss(argv[++i]);
            for (std::string w; std::getline(ss, w, ',');) run.classes.insert(w);
        } else if (a == "--report" && i + 1 < argc) {
            run.report = std::fopen(argv[++i], "a");
            if (!run.report) {
                std::fprintf(stderr, "differential_check: cannot write %s\n", argv[i]);
                return 2;
            }
        } else if (a == "--more-scalings" && i + 1 < argc) {
            run.moreScalings = std::atoi(argv[++i]);
        } else if (a == "--scale-limit" && i + 1 < argc) {
            run.scaleLimit = std::atoi(argv[++i]);
        } else if (a == "--units" && i + 1 < argc) {
            run.units = std::atoi(argv[++i]);
        } else if (a == "--unit-spread" && i + 1 < argc) {
            run.unitSpread = std::atoi(argv[++i]);
            if (run.unitSpread < 1 || run.unitSpread > 1000) {
                std::fprintf(stderr, "differential_check: --unit-spread must lie in 1..1000\n");
                return 2;
            }
        } else if (a == "--case" && i + 1 < argc) {
            run.onlyCase = std::atoi(argv[++i]);
        } else if (a == "--verbose") {
            run.verbose = true;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "differential_check: unknown option %s\n", a.c_str());
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr,
                     "usage: differential_check [--classes C,...] [--report FILE] "
                     "[--case ID] [--more-scalings K] [--scale-limit K] [--units K] "
                     "[--unit-spread S] [--verbose] CASEFILE...\n");
        return 2;
    }
    try {
#ifdef NR_DIFFERENTIAL_BLOCKED
        // the gateway linked in, its deflation blocked for every window
        setBlockedDeflationCrossover(1);
        const standin::MexFunction fn = &mexFunction;
#else
        standin::Plugin plugin(std::string(NR_PLUGIN_DIR) + "/numroots" NR_PLUGIN_SUFFIX);
        const standin::MexFunction fn = plugin.function();
#endif
        for (const std::string& f : files)
            for (const Case& c : readCases(f))
                if ((run.classes.empty() || run.classes.count(c.cls)) &&
                    (run.onlyCase < 0 || run.onlyCase == c.id))
                    runCase(run, fn, c);
    } catch (const std::exception& e) {
        std::printf("FAIL %s\n", e.what());
        return 1;
    }
    if (run.report) std::fclose(run.report);
    std::printf("%-13s %7s %7s %7s %10s %10s %10s %10s %10s %9s %6s\n", "class", "calls", "units",
                "failed", "zero/base", "zero/scal", "zero/unsc", "gain/base", "gain/scal",
                "far-rel", "undet");
    for (const auto& [cls, s] : run.stats)
        std::printf("%-13s %7ld %7ld %7ld %10.3g %10.3g %10.3g %10.3g %10.3g %9.3g %6ld\n",
                    cls.c_str(), s.calls, s.unitCalls, s.failed, s.zeroBase, s.zeroScaled,
                    s.zeroVsBase, s.gainBase, s.gainScaled, s.farRel, s.undetermined);
    std::printf(
        "(worst ratios: zero error over eps*kappa, unscaled and scaled calls (bound %g); "
        "scaled or other-units zero error over max(unscaled error, eps*kappa); gain error over "
        "eps*kappa_g unscaled, over max(unscaled error, eps*kappa_g) scaled or in other units "
        "(bounds %g, %g; other units %g); far-rel: the worst relative error of a zero far "
        "beyond A (bound %g), in far-cluster that error over the zero's conditioning (bound "
        "%g))\n",
        kZero, kBaseGain, kScaledGain, kUnits, kFar, kCluster);
    for (const auto& [cls, s] : run.stats)
        if (!s.kinds.empty()) {
            std::printf("failed calls of %s by kind:", cls.c_str());
            for (const auto& [kind, count] : s.kinds) std::printf(" %s %ld", kind.c_str(), count);
            std::printf("\n");
        }
    std::printf("%ld passed, %ld failed\n", run.calls - run.failed, run.failed);
    return run.failed == 0 ? 0 : 1;
}
