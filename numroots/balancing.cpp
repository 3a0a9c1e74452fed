// Balancing the state coordinates: an exact diagonal similarity of the bordered matrix,
// M := D^-1*M*D with D = diag(2^e0, ..., 2^en), which leaves d and P(s) as they are (a change
// of the state units, with the border's unit tied to the input and output). It undoes the
// large units that make the tolerance tests and the rounding of the deflation depend on how a
// system is written rather than on its transfer function.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numroots/blocks.hpp"
#include "numroots/phase_one.hpp"

namespace {

// Row i against column i: a factor 2 moves them closer only where it lowers their sum by more
// than this fraction.
constexpr double kSweepGain = 0.95;
// The exponents stay within this range. A system that would need more (entries spread over
// most of the double range) is left as it is: its scales are the business of the range-safe
// steps of the phases, and its products here could leave the range.
constexpr int kBalanceExpLimit = 600;
// Balanced or not, every nonzero entry of a system that is balanced lies within
// 2^-kBalancedRangeExp ... 2^kBalancedRangeExp.
constexpr int kBalancedRangeExp = 900;
// b and c are balanced against each other (all states moved together) where their largest
// entries lie more than 2^kBorderImbalance apart: the generalized problem mixes b into A with
// the reflector of (d, c), and a b far below A is lost there.
constexpr int kBorderImbalance = 24;
// Sweeps over all rows and columns at the most; they converge in a handful.
constexpr int kMaxSweeps = 1000;
// The similarity is applied only where the exponents it finds spread over more than this: a
// system whose units lie within 2^kBalanceSpread of each other keeps every bit. Units left
// that far apart cost at most about that factor in the accuracy of the tests against tol and
// of the rounding (a change of units by factors up to 2^30 then stays within a factor 100 of
// the errors of the system as written); random systems without any change of units reached
// spreads of 8 (9 of 192 in the stored table are balanced).
constexpr int kBalanceSpread = 5;

// |re| + |im|: the magnitude the sums of the balancing use (cheap, within a factor sqrt(2) of
// the modulus).
template <class T>
double sumMagnitude(const T& x) {
    if constexpr (kIsComplexPath<T>)
        return std::fabs(x.real()) + std::fabs(x.imag());
    else
        return std::fabs(x);
}

// The border enters the balancing with weights: column 0 (b) with 2^gb and row 0 (c) with
// 2^gc, so that c_i*b_i weighs as much as A squared. Both sizes are taken from quantities that
// a change of the state units leaves alone (the products c_i*b_i, the diagonal of A and the
// products A_ij*A_ji), so that the balancing of a system and of the same system in other
// units agree; and they follow a scaling of the border (d by 2^(eb+ec), b by 2^eb, c by 2^ec,
// which changes P(s) by a constant factor) and of A by powers of two, which the phases handle
// without the balancing. How gb + gc splits between b and c only moves all states together;
// it is chosen so that the weighted b and c are about equal, which the sweeps reach soonest.
struct BorderWeights {
    int gb = 0, gc = 0;
    double pb = 1.0, pc = 1.0;  // 2^gb and 2^gc where they are normal doubles, else 0
    bool none = false;
};

// 2^g where it is a normal double, else 0.
double normalPow2(int g) {
    return g >= DBL_MIN_EXP - 1 && g < DBL_MAX_EXP ? std::ldexp(1.0, g) : 0.0;
}

// x*2^g as ldexp gives it: a multiplication by p2 = 2^g where that is a normal double (both
// round once, alike), ldexp otherwise.
double weighted(double x, int g, double p2) { return p2 != 0.0 ? x * p2 : std::ldexp(x, g); }

// Binary exponent of the larger part of x; kNone for x = 0.
constexpr int kNone = -1000000;

// ilogb(x) for x > 0: read off the exponent field of a normal x, through ilogb otherwise
// (subnormal, infinite).
inline int ilogbOf(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    if (field != 0 && field != 0x7ff) return field - 1023;
    return std::ilogb(x);
}

template <class T>
int partExponent(const T& x) {
    const double big = largestPart(x);
    return big == 0.0 ? kNone : ilogbOf(big);
}

// b and c meet directly at the rounding level of the data: max|c_i*b_i| lies more than
// 2^kBorderNoiseExp (about 1e-12) below the paths c_i*A_ij*b_j weighed by the size of A, or it
// and those paths lie that far below the paths c_i*A_ij*A_jk*b_k. The products c_i*b_i are then
// what a rounded change of coordinates left of a zero c*b (a Markov parameter that the system as
// built does not have), and the border is balanced as where b and c share no state.
constexpr int kBorderNoiseExp = 40;

// The exponent of the largest product along a path of `steps` entries of A from b to c,
// max |c_i*A_ij*...*A_lk*b_k|, in exponents (each factor within a factor 2). scratch: 2n ints.
template <class T>
int pathExponent(int n, const T* m, int N, int steps, int* scratch) {
    int* y = scratch;
    int* z = scratch + n;
    for (int j = 0; j < n; ++j) y[j] = partExponent(m[1 + j]);
    for (int s = 0; s < steps; ++s) {
        for (int i = 0; i < n; ++i) {
            int best = kNone;
            for (int j = 0; j < n; ++j) {
                if (y[j] == kNone) continue;
                const int a = partExponent(m[1 + i + static_cast<std::ptrdiff_t>(1 + j) * N]);
                if (a != kNone) best = std::max(best, a + y[j]);
            }
            z[i] = best;
        }
        std::copy(z, z + n, y);
    }
    int p = kNone;
    for (int i = 0; i < n; ++i) {
        const int c = partExponent(m[static_cast<std::ptrdiff_t>(1 + i) * N]);
        if (c != kNone && y[i] != kNone) p = std::max(p, c + y[i]);
    }
    return p;
}

template <class T>
BorderWeights borderWeights(int n, const T* m, int N, int* scratch) {
    // exponents of max|c_i*b_i| and of the size of A, apart from their mantissas (no product
    // here may overflow)
    int border = kNone, sizeA2 = kNone;  // sizeA2: twice the exponent of A's size
    for (int i = 1; i <= n; ++i) {
        const int ec = partExponent(m[i * N]), eb = partExponent(m[i]);
        if (ec != kNone && eb != kNone) border = std::max(border, ec + eb);
        const int eii = partExponent(m[i + static_cast<std::ptrdiff_t>(i) * N]);
        if (eii != kNone) sizeA2 = std::max(sizeA2, 2 * eii);
        for (int j = i + 1; j <= n; ++j) {
            const int eij = partExponent(m[i + static_cast<std::ptrdiff_t>(j) * N]);
            const int eji = partExponent(m[j + static_cast<std::ptrdiff_t>(i) * N]);
            if (eij != kNone && eji != kNone) sizeA2 = std::max(sizeA2, eij + eji);
        }
    }
    // where they vanish (b and c without a common state; a nilpotent A seen in its triangle):
    // the largest entries instead
    if (border != kNone && sizeA2 != kNone) {
        // only where max|c_i*b_i| lies far below what those paths can reach at the most
        const int eb = partExponent(largestPartOfBlock(n, 1, m + 1, N));
        const int ec = partExponent(largestPartOfBlock(1, n, m + N, N));
        const int ea = partExponent(largestPartOfBlock(n, n, m + N + 1, N));
        const int reach = eb + ec + 2 * std::max(0, ea - sizeA2 / 2);
        if (border < reach - kBorderNoiseExp) {
            // c*b is noise beside the one-step paths, or c*b and the one-step paths are both
            // noise beside the two-step ones (a graded c*b, c*A*b, c*A^2*b, as a companion
            // form with far zeros has, is none of these)
            const int p1 = pathExponent(n, m, N, 1, scratch);
            const int p2 = pathExponent(n, m, N, 2, scratch);
            const auto below = [](int x, int ref) {
                return ref != kNone && (x == kNone || x < ref - kBorderNoiseExp);
            };
            const int h = sizeA2 / 2;
            const bool noise1 = p1 != kNone && below(border, p1 - h);
            const bool noise2 = p2 != kNone && below(border, p2 - sizeA2) && below(p1, p2 - h);
            if (noise1 || noise2) border = kNone;
        }
    }
    if (border == kNone) {
        BorderWeights none;
        none.none = true;
        return none;
    }
    if (sizeA2 == kNone) {
        const int ea = partExponent(largestPartOfBlock(n, n, m + N + 1, N));
        if (ea != kNone) sizeA2 = 2 * ea;
    }
    BorderWeights w;
    if (border == kNone || sizeA2 == kNone) return w;
    // gb + gc = g; split so that the weighted b and c come out about equal
    const int g = sizeA2 - border;
    const int eb = partExponent(largestPartOfBlock(n, 1, m + 1, N));
    const int ec = partExponent(largestPartOfBlock(1, n, m + N, N));
    const int split = eb != kNone && ec != kNone ? ec - eb : 0;
    w.gb = static_cast<int>(std::floor((g + split) / 2.0));
    w.gc = g - w.gb;
    w.pb = normalPow2(w.gb);
    w.pc = normalPow2(w.gc);
    return w;
}

// Off-diagonal 1-norms of column i and row i of the N x N matrix m (leading dimension N), the
// exponents e and the border weights applied: column entries M(j, i)*2^(e_i - e_j), row
// entries M(i, j)*2^(e_j - e_i). pow2[j] = 2^e_j, inv2[j] = 2^-e_j.
template <class T>
void lineNorms(int N, const T* m, int i, const BorderWeights& bw, const double* pow2,
               const double* inv2, double* col, double* row) {
    double c = 0.0, r = 0.0;
    const T* mc = m + static_cast<std::ptrdiff_t>(i) * N;
    for (int j = 0; j < N; ++j) {
        if (j == i) continue;
        double x = sumMagnitude(mc[j]);                                      // M(j, i)
        double y = sumMagnitude(m[i + static_cast<std::ptrdiff_t>(j) * N]);  // M(i, j)
        if (bw.none && (i == 0 || j == 0)) continue;
        if (i == 0) {  // column 0 is b, row 0 is c
            x = weighted(x, bw.gb, bw.pb);
            y = weighted(y, bw.gc, bw.pc);
        } else if (j == 0) {  // M(0, i) = c_i, M(i, 0) = b_i
            x = weighted(x, bw.gc, bw.pc);
            y = weighted(y, bw.gb, bw.pb);
        }
        c += x * inv2[j];
        r += y * pow2[j];
    }
    *col = c * pow2[i];
    *row = r * inv2[i];
}

// The line norms of every line at once for exponents all zero, each sum in the order in which
// lineNorms adds its terms (ascending j), so that each equals lineNorms's value with
// pow2 = inv2 = 1 bit for bit: col[i] = sum_j |M(j, i)|, row[i] = sum_j |M(i, j)| (j != i), the
// border's entries weighted. One pass down the columns, instead of a row walk per line.
template <class T>
void unscaledLineNorms(int N, const T* m, const BorderWeights& bw, double* col, double* row) {
    for (int i = 0; i < N; ++i) col[i] = row[i] = 0.0;
    for (int i = 0; i < N; ++i) {
        const T* mc = m + static_cast<std::ptrdiff_t>(i) * N;
        double c = 0.0;
        if (i == 0) {
            // column 0: b, each entry also a row's term M(j, 0) = b_j
            if (bw.none) continue;
            for (int j = 1; j < N; ++j) {
                const double x = weighted(sumMagnitude(mc[j]), bw.gb, bw.pb);
                c += x;
                row[j] += x;
            }
            col[0] = c;
            continue;
        }
        // M(0, i) = c_i: a term of column i and of row 0
        if (!bw.none) {
            const double x = weighted(sumMagnitude(mc[0]), bw.gc, bw.pc);
            c += x;
            row[0] += x;
        }
        for (int j = 1; j < N; ++j) {
            if (j == i) continue;
            const double x = sumMagnitude(mc[j]);
            c += x;
            row[j] += x;
        }
        col[i] = c;
    }
}

// The same line norms as Wide numbers, for the sweep that runs where the ordinary one leaves
// the range of doubles: every term is a mantissa with its exponent (entry, weight and units)
// apart, so nothing overflows or underflows whatever the exponents.
template <class T>
Wide widePart(const T& x, int shift) {
    Wide r;
    if constexpr (kIsComplexPath<T>) {
        r = wide(std::fabs(x.real())) + wide(std::fabs(x.imag()));
    } else {
        r = wide(std::fabs(x));
    }
    if (r.m != 0.0) r.e += shift;
    return r;
}

template <class T>
void wideLineNorms(int N, const T* m, int i, const BorderWeights& bw, const int* e, Wide* col,
                   Wide* row) {
    Wide c, r;
    const T* mc = m + static_cast<std::ptrdiff_t>(i) * N;
    for (int j = 0; j < N; ++j) {
        if (j == i) continue;
        if (bw.none && (i == 0 || j == 0)) continue;
        int wx = 0, wy = 0;
        if (i == 0) {
            wx = bw.gb;
            wy = bw.gc;
        } else if (j == 0) {
            wx = bw.gc;
            wy = bw.gb;
        }
        c = c + widePart(mc[j], wx + e[i] - e[j]);                                      // M(j, i)
        r = r + widePart(m[i + static_cast<std::ptrdiff_t>(j) * N], wy + e[j] - e[i]);  // M(i, j)
    }
    *col = c;
    *row = r;
}

// x*2^shift is zero or within 2^-kBalancedRangeExp ... 2^kBalancedRangeExp.
bool partStaysInRange(double x, int shift) {
    if (x == 0.0) return true;
    const int ex = std::ilogb(x) + shift;
    return ex >= -kBalancedRangeExp && ex < kBalancedRangeExp;
}

// Every entry of m scaled by 2^(e_i - e_j) (row j, column i) keeps its nonzero parts well
// inside the normal range: the similarity is exact, and it hands the phases nothing near the
// ends of the range that the given system did not have.
template <class T>
bool scalingIsExact(int N, const T* m, const int* e) {
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            const T& x = m[j + static_cast<std::ptrdiff_t>(i) * N];
            const int shift = e[i] - e[j];
            if constexpr (kIsComplexPath<T>) {
                if (!partStaysInRange(x.real(), shift) || !partStaysInRange(x.imag(), shift))
                    return false;
            } else if (!partStaysInRange(x, shift)) {
                return false;
            }
        }
    return true;
}

}  // namespace

namespace {

// The range-safe sweep: the exponents may reach kWideExpLimit, and a factor 2^k is found
// from the exponents of the line norms before the last steps in doubles. Returns false where
// it does not settle. Used only where the ordinary sweep runs out of range.
constexpr int kWideExpLimit = 2200;

template <class T>
bool wideSweeps(T* m, int N, const BorderWeights& bw, int* e) {
    for (int i = 0; i < N; ++i) e[i] = 0;
    bool moved = true;
    for (int sweep = 0; moved && sweep < kMaxSweeps; ++sweep) {
        moved = false;
        for (int i = 0; i < N; ++i) {
            Wide c, r;
            wideLineNorms(N, m, i, bw, e, &c, &r);
            if (!(c.m > 0.0 && r.m > 0.0) || !std::isfinite(c.m) || !std::isfinite(r.m)) continue;
            // c*4^k0 and r within a factor 4, then the ordinary steps on mantissas
            const long k0 = (r.e - c.e) / 2;
            double cf = std::ldexp(c.m, static_cast<int>(c.e + k0 - (r.e - k0)));
            double rf = r.m;
            long k = k0;
            while (cf < rf / 2.0) {
                ++k;
                cf *= 2.0;
                rf /= 2.0;
            }
            while (cf / 2.0 >= rf) {
                --k;
                cf /= 2.0;
                rf *= 2.0;
            }
            if (k == 0) continue;
            if (e[i] + k >= kWideExpLimit || e[i] + k <= -kWideExpLimit) return false;
            // the sum must fall by more than the sweep's fraction: certain beyond a factor 16
            if (k > -4 && k < 4) {
                const int d = static_cast<int>(c.e - r.e);
                const double s = std::ldexp(c.m, d) + r.m;
                const double moved2 = std::ldexp(c.m, d + static_cast<int>(k)) +
                                      std::ldexp(r.m, -static_cast<int>(k));
                if (moved2 >= kSweepGain * s) continue;
            }
            e[i] += static_cast<int>(k);
            moved = true;
        }
    }
    return !moved;
}

}  // namespace

template <class T>
bool balanceSystem(T* m, int n, int* e, double* scratch) {
    const int N = n + 1;
    // the weights first: their path search takes the scratch (2n ints) before the sweeps do
    const BorderWeights bw = borderWeights(n, m, N, reinterpret_cast<int*>(scratch));
    double* pow2 = scratch;
    double* inv2 = scratch + N;
    double* col0 = scratch + 2 * N;
    double* row0 = scratch + 3 * N;
    for (int i = 0; i < N; ++i) {
        e[i] = 0;
        pow2[i] = inv2[i] = 1.0;
    }
    // The first sweep reads the line norms of the unscaled system from one pass until a line
    // moves; a balanced system (no line moves) costs that pass alone.
    unscaledLineNorms(N, m, bw, col0, row0);
    bool anyMove = false;
    bool moved = true, capped = false, outOfRange = false;
    for (int sweep = 0; moved && !capped && !outOfRange && sweep < kMaxSweeps; ++sweep) {
        moved = false;
        for (int i = 0; i < N; ++i) {
            double c = 0.0, r = 0.0;
            if (anyMove) {
                lineNorms(N, m, i, bw, pow2, inv2, &c, &r);
            } else {
                c = col0[i];
                r = row0[i];
            }
            if (!std::isfinite(c) || !std::isfinite(r)) outOfRange = true;
            if (!(c > 0.0 && r > 0.0) || !std::isfinite(c) || !std::isfinite(r)) continue;
            // f = 2^k with c*f against r/f: c*f^2 within a factor 4 of r
            const double s = c + r;
            int k = 0;
            double cf = c, rf = r;
            while (cf < rf / 2.0) {
                if (e[i] + k >= kBalanceExpLimit) capped = true;
                if (capped) break;
                ++k;
                cf *= 2.0;
                rf /= 2.0;
            }
            while (cf / 2.0 >= rf) {
                if (e[i] + k <= -kBalanceExpLimit) capped = true;
                if (capped) break;
                --k;
                cf /= 2.0;
                rf *= 2.0;
            }
            if (k == 0 || cf + rf >= kSweepGain * s) continue;
            e[i] += k;
            pow2[i] = std::ldexp(1.0, e[i]);
            inv2[i] = std::ldexp(1.0, -e[i]);
            moved = anyMove = true;
        }
    }
    // Capped, or a line norm beyond the doubles: the units spread further than the ordinary
    // sweep reaches. The range-safe sweep takes over; the exponents it finds go through the
    // same tests below.
    if (capped || outOfRange) {
        capped = !wideSweeps(m, N, bw, e);
        moved = false;
    }
    // D is fixed only up to a common factor: measure the exponents from the border's
    const int e0 = e[0];
    int lo = 0, hi = 0;
    for (int i = 0; i < N; ++i) {
        e[i] -= e0;
        lo = std::min(lo, e[i]);
        hi = std::max(hi, e[i]);
    }
    if (moved || capped || hi - lo <= kBalanceSpread) std::fill(e, e + N, 0);
    // b against c: all states together by 2^E, b := b*2^-E, c := c*2^E, where max|b| and max|c|
    // lie far apart (the weights above leave that alone)
    int eb = kNone, ec = kNone;
    for (int i = 1; i < N; ++i) {
        const int xb = partExponent(m[i]), xc = partExponent(m[static_cast<std::ptrdiff_t>(i) * N]);
        if (xb != kNone) eb = std::max(eb, xb - e[i]);
        if (xc != kNone) ec = std::max(ec, xc + e[i]);
    }
    if (eb != kNone && ec != kNone && std::abs(eb - ec) > kBorderImbalance) {
        const int shift = static_cast<int>(std::floor((eb - ec) / 2.0));
        for (int i = 1; i < N; ++i) e[i] += shift;
    }
    if (std::all_of(e, e + N, [](int x) { return x == 0; })) return false;
    if (!scalingIsExact(N, m, e)) {
        std::fill(e, e + N, 0);
        return false;
    }
    // M(j, i) := M(j, i)*2^(e_i - e_j)
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            if (e[i] != e[j]) scaleEntry(m[j + static_cast<std::ptrdiff_t>(i) * N], e[i] - e[j]);
    return true;
}

template bool balanceSystem(double*, int, int*, double*);
template bool balanceSystem(cplx*, int, int*, double*);
