// The zeros far beyond A from the series of the transfer function: the small roots of its
// polynomial in u = ||A||/s, or Newton steps from the driver's values.
#include "numroots/far_zeros.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>

#include "lapack/lapack.hpp"
#include "numroots/blocks.hpp"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// A zero is far beyond A when |s| >= kFarRatio*||A||_inf. There |alpha/s| <= 2^-4, and since
// ||A/alpha||_inf = 1 every |mu[k]| is at most ||c||_1*||b||_inf: the series' tail after
// kTerms terms is below 2^-68 of that, 2^-12 below the rounding of its first term (measured:
// from 16*||A|| on the refined zeros are as accurate as the driver's or more, by three to six
// orders of magnitude at 1000*||A||).
constexpr double kFarRatio = kFarZeroRatio;
// Newton from the driver's value is kept only where it stays within this relative distance
// of it: it refines that zero (the driver's far zeros were seen off by up to 6% where there
// are several), and the deflation keeps it from the others already refined.
constexpr double kSameZero = 0.5;
constexpr int kMaxNewtonSteps = 30;
// The series is used only where sd and mu[0] are normal (neither has lost digits to
// underflow).
const double kSeriesLow = DBL_MIN;

// The sum of the products x_j*y_j with their rounding errors (from fma) and those of the sums
// (Knuth's two-sum) gathered apart: as accurate as in twice the working precision, then
// rounded. The far zeros hang on c*b where it is much smaller than |c|*|b|.
class CompensatedSum {
public:
    void addProduct(double x, double y) {
        const double p = x * y;
        error_ += std::fma(x, y, -p);
        const double t = sum_ + p;
        const double z = t - sum_;
        error_ += (sum_ - (t - z)) + (p - z);
        sum_ = t;
    }
    double value() const { return sum_ + error_; }

private:
    double sum_ = 0.0, error_ = 0.0;
};

// sum_j x_j*y_j over n entries, unconjugated, compensated.
double dotu(int n, const double* x, const double* y) {
    CompensatedSum s;
    for (int j = 0; j < n; ++j) s.addProduct(x[j], y[j]);
    return s.value();
}
cplx dotu(int n, const cplx* x, const cplx* y) {
    CompensatedSum re, im;
    for (int j = 0; j < n; ++j) {
        re.addProduct(x[j].real(), y[j].real());
        re.addProduct(-x[j].imag(), y[j].imag());
        im.addProduct(x[j].real(), y[j].imag());
        im.addProduct(x[j].imag(), y[j].real());
    }
    return cplx(re.value(), im.value());
}

template <class T>
FarZeroSeries seriesOf(const Window<T>& w, const T* raw, int rawBExp, T* scratch) {
    FarZeroSeries fs;
    const int h = w.h, ld = w.ld;
    // the border: the window's, or the one given (d, b, c contiguous; b times 2^rawBExp)
    const T d = raw != nullptr ? raw[0] : *w.d();
    const T* b = raw != nullptr ? raw + 1 : w.b();
    const T* c = raw != nullptr ? raw + 1 + h : w.c();
    const int incc = raw != nullptr ? 1 : ld;
    const int bExp = raw != nullptr ? rawBExp : 0;
    double* rwork = reinterpret_cast<double*>(scratch);
    fs.alpha = la::lange("I", h, h, w.A(), ld, rwork);
    // sigma = 2^-(ec+eb), with c and b kept at about 1 on the way (y := (A/alpha)*y with y
    // about b*2^-eb, c*2^-ec): no term underflows or overflows
    const int ec = exponentOf(T(largestPartOfBlock(1, h, c, incc)));
    const int eb = exponentOf(T(std::ldexp(largestPartOfBlock(h, 1, b, std::max(1, h)), bExp)));
    T sd = d;
    scaleEntry(sd, -(ec + eb));
    fs.sd = cplx(sd);
    T* y = scratch;
    T* cs = scratch + h;
    for (int j = 0; j < h; ++j) {
        y[j] = b[j];
        scaleEntry(y[j], bExp);
        scaleEntry(y[j], -eb);
        cs[j] = c[static_cast<std::ptrdiff_t>(j) * incc];
        scaleEntry(cs[j], -ec);
    }
    const double inv = fs.alpha > 0.0 ? 1.0 / fs.alpha : 0.0;
    for (int k = 0; k < FarZeroSeries::kTerms; ++k) {
        // mu[k] = sigma*c*(A/alpha)^k*b
        fs.mu[k] = cplx(dotu(h, cs, y));
        if (k + 1 == FarZeroSeries::kTerms || inv == 0.0) break;
        // y := (A/alpha)*y, in place column by column through the tail of the scratch
        T* ay = scratch + 2 * h;
        for (int i = 0; i < h; ++i) ay[i] = T(0.0);
        // four columns at a time: one pass over ay for four of A's columns
        int j = 0;
        for (; j + 4 <= h; j += 4) {
            const T y0 = y[j] * inv, y1 = y[j + 1] * inv, y2 = y[j + 2] * inv, y3 = y[j + 3] * inv;
            const T* a0 = w.A() + static_cast<std::ptrdiff_t>(j) * ld;
            const T* a1 = a0 + ld;
            const T* a2 = a1 + ld;
            const T* a3 = a2 + ld;
            for (int i = 0; i < h; ++i)
                ay[i] += (a0[i] * y0 + a1[i] * y1) + (a2[i] * y2 + a3[i] * y3);
        }
        for (; j < h; ++j) {
            const T yj = y[j] * inv;
            const T* a = w.A() + static_cast<std::ptrdiff_t>(j) * ld;
            for (int i = 0; i < h; ++i) ay[i] += a[i] * yj;
        }
        std::copy(ay, ay + h, y);
    }
    bool finite = std::isfinite(fs.sd.real()) && std::isfinite(fs.sd.imag());
    for (const cplx& m : fs.mu)
        finite = finite && std::isfinite(m.real()) && std::isfinite(m.imag());
    // the leading term: the first mu[k] that is not zero
    fs.lead = 0;
    while (fs.lead < FarZeroSeries::kTerms && fs.mu[fs.lead] == cplx(0.0)) ++fs.lead;
    const bool leadNormal =
        fs.lead < FarZeroSeries::kTerms && largestPart(fs.mu[fs.lead]) >= kSeriesLow;
    // d normal, but sd below the normal range: the far zeros lie beyond the largest double
    fs.beyondRange = finite && leadNormal && !isZeroEntry(d) && largestPart(fs.sd) < kSeriesLow;
    fs.valid = finite && leadNormal && std::isfinite(fs.alpha) &&
               (fs.beyondRange || largestPart(fs.sd) >= kSeriesLow);
    if (fs.beyondRange) {
        // the direction of -mu[lead]/d, for the sign of the infinite zero
        T dir = d;
        scaleEntry(dir, -exponentOf(dir));
        fs.sd = cplx(dir) * std::ldexp(1.0, -1000);
    }
    return fs;
}

// Newton on sd + S0/s from s, deflated against the zeros z[0..m-1] already refined (so that it
// cannot return to one of them): s := s + s*g/(S1 + g*s*sum_j 1/(s - z_j)) with g = sd*s + S0,
// S0 = sum_k mu[k]*u^k, S1 = sum_k (k+1)*mu[k]*u^k, u = alpha/s. False where it leaves the far
// region, meets a zero divisor or an overflow, or does not settle.
bool newton(const FarZeroSeries& fs, cplx& s, const cplx* z, int m) {
    double last = 0.0;
    for (int step = 0; step < kMaxNewtonSteps; ++step) {
        if (!(std::abs(s) >= kFarRatio * fs.alpha) || s == cplx(0.0)) return false;
        const cplx u = fs.alpha / s;
        cplx s0 = 0.0, s1 = 0.0, p = 1.0;
        for (int k = 0; k < FarZeroSeries::kTerms; ++k) {
            s0 += fs.mu[k] * p;
            s1 += static_cast<double>(k + 1) * fs.mu[k] * p;
            p *= u;
        }
        const cplx g = fs.sd * s + s0;
        cplx deflation = 0.0;
        for (int j = 0; j < m; ++j) deflation += s / (s - z[j]);
        const cplx divisor = s1 + g * deflation;
        if (divisor == cplx(0.0)) return false;
        const cplx delta = s * (g / divisor);
        if (!std::isfinite(delta.real()) || !std::isfinite(delta.imag())) return false;
        s += delta;
        last = std::abs(delta);
        if (last <= 2.0 * kEps * std::abs(s)) return std::abs(s) >= kFarRatio * fs.alpha;
    }
    return last <= 8.0 * kEps * std::abs(s) && std::abs(s) >= kFarRatio * fs.alpha;
}

// The zeros of the leading terms alone, sd + mu[lead]*alpha^lead/s^(lead+1) = 0: the lead+1
// roots of s^(lead+1) = -mu[lead]*alpha^lead/sd, formed in logarithms so that nothing
// overflows on the way (an infinite modulus where they lie beyond the largest double).
int leadingZeros(const FarZeroSeries& fs, cplx* z) {
    const int m = fs.lead + 1;
    const cplx q = -fs.mu[fs.lead] / fs.sd;  // times alpha^lead below
    const double logr = (std::log(std::abs(fs.mu[fs.lead])) - std::log(std::abs(fs.sd)) +
                         fs.lead * std::log(fs.alpha > 0.0 ? fs.alpha : 1.0)) /
                        m;
    const double r = fs.beyondRange ? std::numeric_limits<double>::infinity() : std::exp(logr);
    const double phase = std::arg(q);
    const double pi = std::acos(-1.0);
    for (int j = 0; j < m; ++j) {
        const double t = (phase + 2.0 * pi * j) / m;
        const double c = std::cos(t), sn = std::sin(t);
        // parts that are zero up to rounding are zero
        z[j] = cplx(std::fabs(c) < 4.0 * kEps ? 0.0 : r * c,
                    std::fabs(sn) < 4.0 * kEps ? 0.0 : r * sn);
    }
    return m;
}

bool isFinite(double re, double im) { return std::isfinite(re) && std::isfinite(im); }
bool isFinite(cplx z) { return isFinite(z.real(), z.imag()); }

// A value the driver returned that counts as far: beyond the far radius, or not finite.
bool isFarValue(const FarZeroSeries& fs, double re, double im) {
    const cplx z(re, im);
    return !isFinite(re, im) || (std::abs(z) >= kFarRatio * fs.alpha && z != cplx(0.0));
}

// ---- the series polynomial ------------------------------------------------------------
//
// Times alpha, the truncated series is p(u) = alpha*sd + sum_k mu[k]*u^(k+1) with u = alpha/s.
// Its roots within |u| <= 1/kFarRatio are the far zeros: the tail left off is below rounding
// there, so the disc holds as many roots of p as of G (the others, near |u| = 1 and
// beyond, belong to no zero). All of them are found together by Aberth's iteration, which
// keeps clusters apart without deflation; Horner's rule evaluates p to within eps*sum_k
// |a_k|*|u|^k, so the roots come to the accuracy the coefficients (c*A^k*b to their rounding)
// determine.

constexpr int kMaxDegree = FarZeroSeries::kTerms;
constexpr int kMaxSweeps = 100;
constexpr int kPolishSweeps = 2;
struct SeriesPolynomial {
    std::array<cplx, kMaxDegree + 1> a{};  // a[k] the coefficient of t^k
    std::array<double, kMaxDegree + 1> absA{};
    int degree = 0;
    double scale = 1.0;  // s = 2^-rhoExp*scale/t
    int rhoExp = 0;
    double limit = 0.0;  // |t| <= limit: a far zero
};

// The polynomial in t = u/rho, divided by rho, where rho = 2^rhoExp <= 1 brings the smallest
// roots to about 1 (the first radius of the Newton polygon): coefficients alpha*sd/rho, mu[0],
// mu[1]*rho, ..., none of which underflows where it matters, nor the small roots.
bool polynomialOf(const FarZeroSeries& fs, SeriesPolynomial& p) {
    // A = 0: G = sd + mu[0]/s exactly, and every root is a zero of the system
    const bool flat = fs.alpha == 0.0;
    p.scale = flat ? 1.0 : fs.alpha;
    const double logA0 = std::log(std::abs(fs.sd)) + std::log(p.scale);
    double logR = std::numeric_limits<double>::infinity();
    for (int k = 0; k < FarZeroSeries::kTerms; ++k)
        if (fs.mu[k] != cplx(0.0))
            logR = std::min(logR, (logA0 - std::log(std::abs(fs.mu[k]))) / (k + 1));
    if (!std::isfinite(logR)) return false;
    p.rhoExp = logR < 0.0 ? static_cast<int>(std::floor(logR / std::log(2.0))) : 0;
    if (p.rhoExp < -2000) return false;
    p.limit =
        flat ? std::numeric_limits<double>::infinity() : std::ldexp(1.0 / kFarRatio, -p.rhoExp);
    // alpha*sd/rho as sd times alpha's mantissa, then the exponents
    int ea = 0;
    const double ma = std::frexp(p.scale, &ea);
    p.a[0] = fs.sd * ma;
    p.a[0] =
        cplx(std::ldexp(p.a[0].real(), ea - p.rhoExp), std::ldexp(p.a[0].imag(), ea - p.rhoExp));
    if (!isFinite(p.a[0]) || !(largestPart(p.a[0]) >= DBL_MIN)) return false;
    p.degree = 0;
    for (int k = 0; k < FarZeroSeries::kTerms; ++k) {
        const cplx m = fs.mu[k];
        p.a[k + 1] = cplx(std::ldexp(m.real(), k * p.rhoExp), std::ldexp(m.imag(), k * p.rhoExp));
        if (p.a[k + 1] != cplx(0.0)) p.degree = k + 1;
    }
    for (int k = 0; k <= p.degree; ++k) p.absA[k] = std::abs(p.a[k]);
    return p.degree > 0;
}

// The zero s = 2^-rhoExp*scale/t of a root t.
cplx zeroOf(const SeriesPolynomial& p, cplx t) {
    const cplx q = p.scale / t;
    return cplx(std::ldexp(q.real(), -p.rhoExp), std::ldexp(q.imag(), -p.rhoExp));
}

// 1/z through |z|^2 where that is safely within the range (the library's division guards
// against overflow at a cost the iteration's inner loop does not need), by division otherwise.
cplx reciprocal(cplx z) {
    const double n = z.real() * z.real() + z.imag() * z.imag();
    if (n >= 0x1p-900 && n <= 0x1p900) return cplx(z.real() / n, -z.imag() / n);
    return 1.0 / z;
}

double largestPartOf(cplx z) { return std::max(std::fabs(z.real()), std::fabs(z.imag())); }

// p(u)/p'(u), with |p(u)| and the rounding bound eps*sum_k |a_k|*|u|^k of its evaluation;
// beyond |u| = 1 through the reversed polynomial q(v) = v^D*p(1/v) (residual and bound then
// relative to |u|^D), so that nothing overflows.
struct Evaluation {
    cplx step{0.0, 0.0};
    double residual = 0.0, bound = 0.0;
};

// Horner's step f := f*u + a with its rounding error, exactly: the products' and the sums'
// low parts (fma and two-sum), collected in err. Compensated Horner: summing err through the
// same recurrence gives p(u) to about eps*|p(u)| + eps^2*sum_k |a_k|*|u|^k, so that the
// iteration goes on into a cluster of roots, where the plain value is all rounding.
void twoSum(double a, double b, double& s, double& e) {
    s = a + b;
    const double bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

cplx hornerStep(cplx f, cplx u, cplx a, cplx& err) {
    const double p1 = f.real() * u.real(), p2 = f.imag() * u.imag();
    const double p3 = f.real() * u.imag(), p4 = f.imag() * u.real();
    const double e1 = std::fma(f.real(), u.real(), -p1), e2 = std::fma(f.imag(), u.imag(), -p2);
    const double e3 = std::fma(f.real(), u.imag(), -p3), e4 = std::fma(f.imag(), u.real(), -p4);
    double r1, s1, r2, s2, i1, t1, i2, t2;
    twoSum(p1, -p2, r1, s1);
    twoSum(r1, a.real(), r2, s2);
    twoSum(p3, p4, i1, t1);
    twoSum(i1, a.imag(), i2, t2);
    err = cplx(e1 - e2 + s1 + s2, e3 + e4 + t1 + t2);
    return cplx(r2, i2);
}

Evaluation evaluate(const SeriesPolynomial& p, cplx u) {
    const int deg = p.degree;
    Evaluation e;
    const double au = std::abs(u);
    if (au <= 1.0) {
        cplx f = p.a[deg], df = 0.0, fe = 0.0;
        double mag = p.absA[deg];
        for (int k = deg - 1; k >= 0; --k) {
            df = df * u + f;
            cplx err;
            fe = fe * u;
            f = hornerStep(f, u, p.a[k], err);
            fe += err;
            mag = mag * au + p.absA[k];
        }
        f += fe;
        e.step = f * reciprocal(df);
        e.residual = std::abs(f);
        e.bound = kEps * (2.0 * e.residual + 4.0 * (deg + 1) * kEps * mag);
    } else {
        const cplx v = reciprocal(u);
        const double av = 1.0 / au;
        cplx q = p.a[0], dq = 0.0, qe = 0.0;
        double mag = p.absA[0];
        for (int k = 1; k <= deg; ++k) {
            dq = dq * v + q;
            cplx err;
            qe = qe * v;
            q = hornerStep(q, v, p.a[k], err);
            qe += err;
            mag = mag * av + p.absA[k];
        }
        q += qe;
        // p/p' = u*q/(D*q - v*q')
        e.step = u * q * reciprocal(static_cast<double>(deg) * q - v * dq);
        e.residual = std::abs(q);
        e.bound = kEps * (2.0 * e.residual + 4.0 * (deg + 1) * kEps * mag);
    }
    return e;
}

// Starting values on the circles of the Newton polygon of |a_k|: each edge from k = i to j
// carries j - i values of modulus (|a_i|/|a_j|)^(1/(j-i)), at the angles pi*(2t+1)/(j-i),
// which are symmetric about the real axis.
void polygonStarts(const SeriesPolynomial& p, cplx* u) {
    std::array<int, kMaxDegree + 1> hull{};
    std::array<double, kMaxDegree + 1> lg{};
    int nh = 0;
    for (int k = 0; k <= p.degree; ++k) {
        if (p.a[k] == cplx(0.0)) continue;
        lg[k] = std::log(std::abs(p.a[k]));
        // the upper convex hull: drop a point on or below the chord of its neighbours
        while (nh >= 2) {
            const int i = hull[nh - 2], j = hull[nh - 1];
            if ((lg[j] - lg[i]) * (k - i) > (lg[k] - lg[i]) * (j - i)) break;
            --nh;
        }
        hull[nh++] = k;
    }
    const double pi = std::acos(-1.0);
    int at = 0;
    for (int e = 0; e + 1 < nh; ++e) {
        const int i = hull[e], j = hull[e + 1], m = j - i;
        const double r = std::exp((lg[i] - lg[j]) / m);
        for (int t = 0; t < m; ++t) {
            const double angle = pi * (2 * t + 1) / m;
            u[at++] = cplx(r * std::cos(angle), r * std::sin(angle));
        }
    }
}

// One Aberth correction of u[i] against the other roots; false where it is not finite.
bool aberthStep(const SeriesPolynomial& p, const cplx* u, int i, const Evaluation& e, cplx& w) {
    cplx sum = 0.0;
    for (int j = 0; j < p.degree; ++j) {
        const cplx diff = u[i] - u[j];
        if (j != i && diff != cplx(0.0)) sum += reciprocal(diff);
    }
    w = e.step * reciprocal(1.0 - e.step * sum);
    return isFinite(w);
}

// All degree roots of p into u, by Aberth's iteration (Gauss-Seidel order) from the
// polygon's starts until each residual is at its rounding bound or its steps at rounding, then
// a few corrections kept only where they lower the residual.
void seriesRoots(const SeriesPolynomial& p, cplx* u) {
    polygonStarts(p, u);
    std::array<bool, kMaxDegree> settled{};
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        bool all = true;
        for (int i = 0; i < p.degree; ++i) {
            if (settled[i]) continue;
            const Evaluation e = evaluate(p, u[i]);
            cplx w;
            if (e.residual <= e.bound || !aberthStep(p, u, i, e, w)) {
                settled[i] = true;
                continue;
            }
            u[i] -= w;
            if (largestPartOf(w) <= kEps * largestPartOf(u[i]))
                settled[i] = true;
            else
                all = false;
        }
        if (all) break;
    }
    for (int sweep = 0; sweep < kPolishSweeps; ++sweep)
        for (int i = 0; i < p.degree; ++i) {
            const Evaluation e = evaluate(p, u[i]);
            cplx w;
            if (e.residual == 0.0 || !aberthStep(p, u, i, e, w)) continue;
            const cplx next = u[i] - w;
            const bool sameSide = (std::abs(next) <= 1.0) == (std::abs(u[i]) <= 1.0);
            if (sameSide && evaluate(p, next).residual < e.residual) u[i] = next;
        }
}

// A real polynomial's roots as real ones and exact conjugate pairs: a root within rounding
// of the real axis is real, each other one is averaged with its nearest mirror image. Kinds:
// 0 real, 1 the pair's member with Im u > 0, -1 its mirror.
void pairRoots(int deg, cplx* u, int* kind) {
    constexpr int kUnpaired = 2;
    for (int i = 0; i < deg; ++i) {
        kind[i] = kUnpaired;
        if (std::fabs(u[i].imag()) <= 4.0 * kEps * std::abs(u[i])) {
            u[i] = cplx(u[i].real(), 0.0);
            kind[i] = 0;
        }
    }
    for (int i = 0; i < deg; ++i) {
        if (kind[i] != kUnpaired || u[i].imag() < 0.0) continue;
        int best = -1;
        for (int j = 0; j < deg; ++j)
            if (kind[j] == kUnpaired && u[j].imag() < 0.0 &&
                (best < 0 ||
                 std::abs(u[j] - std::conj(u[i])) < std::abs(u[best] - std::conj(u[i]))))
                best = j;
        if (best < 0) continue;
        const cplx mean = 0.5 * (u[i] + std::conj(u[best]));
        u[i] = mean;
        u[best] = std::conj(mean);
        kind[i] = 1;
        kind[best] = -1;
    }
    // a root without a mirror (none for a real polynomial, up to rounding): its real part
    for (int i = 0; i < deg; ++i)
        if (kind[i] == kUnpaired) {
            u[i] = cplx(u[i].real(), 0.0);
            kind[i] = 0;
        }
}

// The far zeros in positions: a unit is one position, or two holding a conjugate pair.
struct Unit {
    int at = 0;
    bool pair = false;
    cplx value{0.0, 0.0};  // the driver's (the pair's first member)
};

double distance(cplx a, cplx b) {
    const double dist = std::abs(a - b);
    return std::isnan(dist) ? std::numeric_limits<double>::infinity() : dist;
}

}  // namespace

FarZeroSeries farZeroSeries(const Window<double>& w, const double* raw, int rawBExp,
                            double* scratch) {
    return seriesOf(w, raw, rawBExp, scratch);
}
FarZeroSeries farZeroSeries(const Window<cplx>& w, const cplx* raw, int rawBExp, cplx* scratch) {
    return seriesOf(w, raw, rawBExp, scratch);
}

bool refineFarZerosFromSeries(const FarZeroSeries& fs, int first, int h, bool realPairs, double* zr,
                              double* zi) {
    // the driver's far values, as units
    std::array<Unit, kMaxDegree> units{};
    int nunits = 0, far = 0;
    for (int i = first; i < h; ++i) {
        if (!isFarValue(fs, zr[i], zi[i])) continue;
        const bool pair = realPairs && zi[i] != 0.0 && std::isfinite(zi[i]) && i + 1 < h &&
                          zr[i + 1] == zr[i] && zi[i + 1] == -zi[i];
        if (nunits == kMaxDegree) return false;  // more than the polynomial can have
        units[nunits++] = Unit{i, pair, cplx(zr[i], zi[i])};
        far += pair ? 2 : 1;
        if (pair) ++i;
    }
    if (far == 0) return true;
    if (far > kMaxDegree) return false;
    SeriesPolynomial p;
    if (!polynomialOf(fs, p)) return false;
    std::array<cplx, kMaxDegree> u{};
    seriesRoots(p, u.data());
    std::array<int, kMaxDegree> kind{};
    // real data, on either path: real roots real and the others in exact conjugate pairs
    bool realPoly = true;
    for (int k = 0; k <= p.degree; ++k) realPoly = realPoly && p.a[k].imag() == 0.0;
    const bool mirrored = realPairs || realPoly;
    if (mirrored) pairRoots(p.degree, u.data(), kind.data());
    // the small roots as zeros: reals, and pairs by their member with Im s > 0 (Im u < 0)
    std::array<cplx, kMaxDegree> z{};
    std::array<bool, kMaxDegree> zpair{};
    int nz = 0, count = 0;
    for (int i = 0; i < p.degree; ++i) {
        if (!(std::abs(u[i]) <= p.limit) || !isFinite(u[i])) continue;
        if (realPairs && kind[i] == 1) {
            ++count;  // counted with its mirror
            continue;
        }
        cplx s = zeroOf(p, u[i]);
        if (mirrored && kind[i] == 0) s = cplx(zeroOf(p, u[i].real()).real(), 0.0);
        if (mirrored && kind[i] == 1) s = std::conj(zeroOf(p, std::conj(u[i])));
        if (!isFinite(s)) return false;
        z[nz] = s;
        zpair[nz] = realPairs && kind[i] == -1;
        ++nz;
        ++count;
    }
    if (count != far) return false;
    // Each unit takes the nearest zero of its kind (the driver's order kept where it was
    // right); where the kinds do not match the driver's, real zeros come first, then the pairs.
    int pairUnits = 0, pairZeros = 0;
    for (int k = 0; k < nunits; ++k) pairUnits += units[k].pair;
    for (int k = 0; k < nz; ++k) pairZeros += zpair[k];
    std::array<int, kMaxDegree> of{};
    std::array<bool, kMaxDegree> taken{};
    if (pairUnits == pairZeros) {
        for (int pass = 0; pass < 2; ++pass)  // finite values first, then the others
            for (int k = 0; k < nunits; ++k) {
                if (isFinite(units[k].value) != (pass == 0)) continue;
                int best = -1;
                for (int j = 0; j < nz; ++j)
                    if (!taken[j] && zpair[j] == units[k].pair &&
                        (best < 0 ||
                         distance(z[j], units[k].value) < distance(z[best], units[k].value)))
                        best = j;
                taken[best] = true;
                of[k] = best;
            }
        for (int k = 0; k < nunits; ++k) {
            const cplx s = z[of[k]];
            const int at = units[k].at;
            zr[at] = s.real();
            zi[at] = units[k].pair ? std::fabs(s.imag()) : s.imag();
            if (units[k].pair) {
                zr[at + 1] = s.real();
                zi[at + 1] = -std::fabs(s.imag());
            }
        }
        return true;
    }
    // the far positions in order: the real zeros, then each pair, positive member first
    std::array<int, kMaxDegree> at{};
    int npos = 0;
    for (int k = 0; k < nunits; ++k) {
        at[npos++] = units[k].at;
        if (units[k].pair) at[npos++] = units[k].at + 1;
    }
    int next = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int j = 0; j < nz; ++j) {
            if (zpair[j] != (pass == 1)) continue;
            zr[at[next]] = z[j].real();
            zi[at[next]] = zpair[j] ? std::fabs(z[j].imag()) : z[j].imag();
            ++next;
            if (zpair[j]) {
                zr[at[next]] = z[j].real();
                zi[at[next]] = -std::fabs(z[j].imag());
                ++next;
            }
        }
    return true;
}

void refineFarZerosFromDriver(const FarZeroSeries& fs, int first, int h, bool realPairs, double* zr,
                              double* zi, cplx* done) {
    int m = 0;
    for (int i = first; i < h; ++i) {
        if (!isFinite(zr[i], zi[i])) continue;
        const cplx z(zr[i], zi[i]);
        // the second member of a real system's pair follows its first
        const bool pairHead =
            realPairs && zi[i] != 0.0 && i + 1 < h && zr[i + 1] == zr[i] && zi[i + 1] == -zi[i];
        if (realPairs && zi[i] != 0.0 && !pairHead) continue;
        if (!(std::abs(z) >= kFarRatio * fs.alpha) || z == cplx(0.0)) continue;
        cplx s = z;
        if (!newton(fs, s, done, m) || !(std::abs(s - z) <= kSameZero * std::abs(z))) continue;
        if (realPairs && zi[i] == 0.0) s = cplx(s.real(), 0.0);
        zr[i] = s.real();
        zi[i] = s.imag();
        done[m++] = s;
        if (pairHead) {
            zr[i + 1] = s.real();
            zi[i + 1] = -s.imag();
            done[m++] = std::conj(s);
            ++i;
        }
    }
}

namespace {

// Beyond the largest double: where the driver's far values are as many as the leading
// terms' zeros, those zeros (of infinite modulus, in their directions) replace them.
void refineBeyondRange(const FarZeroSeries& fs, int first, int h, bool realPairs, double* zr,
                       double* zi) {
    std::array<int, FarZeroSeries::kTerms> farAt{};
    int far = 0;
    for (int i = first; i < h; ++i)
        if (isFarValue(fs, zr[i], zi[i])) {
            if (far < FarZeroSeries::kTerms) farAt[far] = i;
            ++far;
        }
    if (far != fs.lead + 1) return;
    std::array<cplx, FarZeroSeries::kTerms> z{};
    const int m = leadingZeros(fs, z.data());
    if (realPairs) {
        // a real system's zeros: real ones first, then each pair, positive member first (kept
        // only where that fills the m places exactly)
        std::array<cplx, FarZeroSeries::kTerms> ordered{};
        int k = 0;
        for (int j = 0; j < m; ++j)
            if (z[j].imag() == 0.0) ordered[k++] = z[j];
        for (int j = 0; j < m; ++j)
            if (z[j].imag() > 0.0) {
                if (k + 2 > m) return;
                ordered[k++] = z[j];
                ordered[k++] = std::conj(z[j]);
            }
        if (k != m) return;
        z = ordered;
    }
    for (int j = 0; j < m; ++j) {
        zr[farAt[j]] = z[j].real();
        zi[farAt[j]] = z[j].imag();
    }
}

}  // namespace

void refineFarZeros(const FarZeroSeries& fs, int first, int h, bool realPairs, double* zr,
                    double* zi, cplx* scratch) {
    if (!fs.valid) return;
    if (fs.beyondRange) {
        refineBeyondRange(fs, first, h, realPairs, zr, zi);
        return;
    }
    if (refineFarZerosFromSeries(fs, first, h, realPairs, zr, zi)) return;
    refineFarZerosFromDriver(fs, first, h, realPairs, zr, zi, scratch);
}
