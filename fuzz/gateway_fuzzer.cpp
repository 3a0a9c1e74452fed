// Fuzzing of both gateways through the stand-in host, in-process. Each input decodes to one
// call: plug-in, result and argument counts, and arguments of any class, shape, complexity and
// value. The call must raise exactly the message its arguments call for, or succeed with
// results of the contracted shape; either way it leaves no work memory outstanding, no stray
// array, and its arguments as they were. No LAPACK routine may report an illegal argument.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.hpp"
#include "fuzz/tolerate.hpp"
#include "host/mex.hpp"
#include "standin/literal.hpp"
#include "standin/standin.hpp"
#include "tests/common/plugins.hpp"

namespace {

// The messages the gateways raise, by plug-in.
const char* const kNumrootsMessages[] = {
    "Three inputs required.",
    "Too many outputs requested.",
    "A matrix must be square.",
    "A and E must have the same size.",
    "The tolerance must be a real numeric scalar.",
    "Tolerances must be values between 0 and 1.",
    "The system matrix must be a full matrix of doubles.",
    "The descriptor matrix must be a full matrix of doubles.",
    "The system is too large for this host.",
    "All matrices must have finite entries",
    "The system matrix must have at least one row.",
};
const char* const kSchurgateMessages[] = {
    "Too many inputs",
    "Too many outputs",
    "One input required: a square matrix of doubles.",
    "A must be a square matrix of doubles",
    "All matrices must have finite entries",
};

// A NaN tolerance fails both ordered range tests; the gateway refuses it.
constexpr bool kNaNToleranceRefused = true;

enum class Kind { Double, Single, Int8, Logical, Char, Sparse };

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Double: return "double";
        case Kind::Single: return "single";
        case Kind::Int8: return "int8";
        case Kind::Logical: return "logical";
        case Kind::Char: return "char";
        case Kind::Sparse: return "sparse";
    }
    return "?";
}

using standin::ArrayPtr;

// One argument: what was drawn, the host array made of it, and a copy of its data.
struct Arg {
    Kind kind = Kind::Double;
    int m = 0, n = 0;
    bool complex = false;
    std::vector<double> re, im;  // m*n values, column-major, as drawn
    std::string literal;         // the sparse literal it was parsed from
    bool huge = false;           // a system matrix of zeros too large to read: never written
    ArrayPtr array;
    std::vector<unsigned char> prCopy, piCopy;

    bool empty() const { return m == 0 || n == 0; }
    bool finite() const {
        for (double x : re)
            if (!std::isfinite(x)) return false;
        for (double x : im)
            if (!std::isfinite(x)) return false;
        return true;
    }
};

struct Call {
    bool unavailable = false;  // the host could not create an argument
    bool schurgate = false;
    int nlhs = 0;
    std::vector<Arg> args;
};

std::string numberText(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "Inf" : "-Inf";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

std::string describe(const Call& c) {
    std::string s = c.schurgate ? "schurgate" : "numroots";
    s += " nargout=" + std::to_string(c.nlhs) + " args:";
    for (std::size_t k = 0; k < c.args.size(); ++k) {
        const Arg& a = c.args[k];
        s += k == 0 ? " " : " | ";
        if (a.kind == Kind::Sparse) {
            s += a.literal;
            continue;
        }
        if (a.huge) {
            const std::string z = "zeros(" + std::to_string(a.m) + "," + std::to_string(a.n) + ")";
            s += a.complex ? "complex(" + z + ")" : z;
            continue;
        }
        try {
            s += standin::formatLiteral(a.array.get());
        } catch (const std::exception&) {
            s += std::string("<") + kindName(a.kind) + " " + std::to_string(a.m) + "x" +
                 std::to_string(a.n) + ">";
        }
    }
    return s;
}

[[noreturn]] void fail(const Call& c, const std::string& what) {
    std::fprintf(stderr, "\n*** gateway fuzzer: %s\n*** call: %s\n", what.c_str(),
                 describe(c).c_str());
    std::fflush(stderr);
    std::abort();
}

// ---- drawing the call --------------------------------------------------------------------

Kind drawKind(fuzz::Input& in, int doubleOdds) {
    if (in.chance(doubleOdds)) return Kind::Double;
    return in.pick<Kind>({Kind::Single, Kind::Int8, Kind::Logical, Kind::Char, Kind::Sparse});
}

// Values of an m x n array in one of four modes: small integers, finite values of any
// magnitude, any values (infinities and NaN included), or small integers times a common
// extreme scale.
void drawValues(fuzz::Input& in, Arg& a) {
    const std::size_t count = static_cast<std::size_t>(a.m) * static_cast<std::size_t>(a.n);
    a.re.assign(count, 0.0);
    if (a.complex) a.im.assign(count, 0.0);
    const int mode = in.range(0, 7);
    const double scale =
        in.pick<double>({1e-300, 1e300, 1e150, 1e-150, 4.9406564584124654e-324, 1e-320, 1e308});
    auto one = [&]() {
        switch (mode) {
            case 0:
            case 1:
            case 2: return static_cast<double>(in.range(-4, 4));
            case 3:
            case 4: return in.finiteValue();
            case 5: return in.value();
            default: return in.range(-4, 4) * scale;
        }
    };
    for (std::size_t t = 0; t < count; ++t) {
        a.re[t] = one();
        if (a.complex) a.im[t] = in.chance(200) ? one() : 0.0;
    }
}

// Zero patterns of a bordered system M = [d c; b A] (order rows, square).
void applyZeroPatterns(fuzz::Input& in, Arg& a) {
    if (a.m != a.n || a.m == 0) return;
    const int ord = a.m;
    const std::uint8_t bits = in.byte();
    auto zero = [&](int i, int j) {
        const std::size_t t = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * ord;
        a.re[t] = (bits & 0x80) ? -0.0 : 0.0;
        if (a.complex) a.im[t] = 0.0;
    };
    if (bits & 0x01) zero(0, 0);  // zero d
    if (bits & 0x02)
        for (int i = 1; i < ord; ++i) zero(i, 0);  // zero b
    if (bits & 0x04)
        for (int j = 1; j < ord; ++j) zero(0, j);  // zero c
    if (bits & 0x08)
        for (int i = 2; i < ord; ++i) zero(i, 0);  // b a multiple of e1
    if ((bits & 0x10) && ord > 1) {                // a zero row of A
        const int i = in.range(1, ord - 1);
        for (int j = 0; j < ord; ++j) zero(i, j);
    }
    if (bits & 0x20) {  // a tiny feedthrough
        a.re[0] = in.pick<double>({1e-300, 1e-17, 4.9406564584124654e-324, -1e-12});
        if (a.complex) a.im[0] = 0.0;
    }
    if ((bits & 0x40) && a.complex)  // complex, zero imaginary
        for (double& x : a.im) x = 0.0;
}

// Stored value of class kind for x, converted the way the numeric environment does.
template <class T>
T saturate(double x, double lo, double hi) {
    if (std::isnan(x)) return T(0);
    const double r = std::round(x);
    return static_cast<T>(r < lo ? lo : r > hi ? hi : r);
}

std::string sparseLiteral(const Arg& a) {
    if (a.empty()) return "sparse(zeros(" + std::to_string(a.m) + "," + std::to_string(a.n) + "))";
    std::string s = "[";
    for (int i = 0; i < a.m; ++i) {
        if (i > 0) s += ";";
        for (int j = 0; j < a.n; ++j) {
            const std::size_t t = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * a.m;
            if (j > 0) s += " ";
            s += numberText(a.re[t]);
            if (a.complex) {
                const double y = a.im[t];
                s += std::signbit(y) && !std::isnan(y) ? "-" : "+";
                s += numberText(std::isnan(y) ? y : std::fabs(y)) + "i";
            }
        }
    }
    return "sparse(" + s + "])";
}

void makeArray(Call& c, Arg& a) {
    if (a.huge) {
        try {
            a.array.reset(mxCreateDoubleMatrix(a.m, a.n, a.complex ? mxCOMPLEX : mxREAL));
        } catch (const standin::HostError&) {
            c.unavailable = true;  // beyond this address space
        }
        return;
    }
    if (a.kind == Kind::Sparse) {
        a.literal = sparseLiteral(a);
        try {
            a.array.reset(standin::parseLiteral(a.literal));
        } catch (const std::exception& e) {
            fail(c, std::string("the fuzzer's sparse literal was refused: ") + e.what());
        }
        return;
    }
    const mxClassID cls = a.kind == Kind::Double    ? mxDOUBLE_CLASS
                          : a.kind == Kind::Single  ? mxSINGLE_CLASS
                          : a.kind == Kind::Int8    ? mxINT8_CLASS
                          : a.kind == Kind::Logical ? mxLOGICAL_CLASS
                                                    : mxCHAR_CLASS;
    a.array.reset(mxCreateNumericMatrix(a.m, a.n, cls, a.complex ? mxCOMPLEX : mxREAL));
    const std::size_t count = a.re.size();
    for (int part = 0; part < (a.complex ? 2 : 1); ++part) {
        const std::vector<double>& v = part == 0 ? a.re : a.im;
        void* data = part == 0 ? mxGetPr(a.array.get()) : mxGetPi(a.array.get());
        for (std::size_t t = 0; t < count; ++t) {
            const double x = v[t];
            switch (a.kind) {
                case Kind::Double: static_cast<double*>(data)[t] = x; break;
                case Kind::Single: {
                    float f;
                    if (std::isnan(x) || std::fabs(x) <= 3.4028234663852886e38)
                        f = static_cast<float>(x);
                    else
                        f = x > 0 ? HUGE_VALF : -HUGE_VALF;
                    static_cast<float*>(data)[t] = f;
                    break;
                }
                case Kind::Int8:
                    static_cast<std::int8_t*>(data)[t] = saturate<std::int8_t>(x, -128, 127);
                    break;
                case Kind::Logical: static_cast<std::uint8_t*>(data)[t] = x != 0.0; break;
                case Kind::Char:
                    static_cast<std::uint16_t*>(data)[t] = saturate<std::uint16_t>(x, 0, 127);
                    break;
                case Kind::Sparse: break;
            }
        }
    }
    const std::size_t es = a.kind == Kind::Double   ? 8
                           : a.kind == Kind::Single ? 4
                           : a.kind == Kind::Char   ? 2
                                                    : 1;
    const auto* pr = reinterpret_cast<const unsigned char*>(mxGetPr(a.array.get()));
    a.prCopy.assign(pr, pr + count * es);
    if (a.complex) {
        const auto* pi = reinterpret_cast<const unsigned char*>(mxGetPi(a.array.get()));
        a.piCopy.assign(pi, pi + count * es);
    }
}

void drawArg(fuzz::Input& in, Arg& a, Kind kind, int m, int n, bool patterns) {
    a.kind = kind;
    a.m = m;
    a.n = n;
    a.complex = (kind == Kind::Double || kind == Kind::Single || kind == Kind::Int8 ||
                 kind == Kind::Sparse) &&
                in.chance(80);
    drawValues(in, a);
    if (patterns) applyZeroPatterns(in, a);
}

// A tolerance: mostly a 1x1 double from the values that matter, sometimes anything.
void drawTolerance(fuzz::Input& in, Arg& a) {
    if (in.chance(40)) {
        drawArg(in, a, drawKind(in, 128), in.range(0, 2), in.range(0, 2), false);
        return;
    }
    a.kind = Kind::Double;
    a.m = a.n = 1;
    a.complex = in.chance(16);
    const double tol = in.pick<double>({0.0, -0.0, 1.0, 0.5, 0.1, 1e-3, 1e-12, 1e-300,
                                        4.9406564584124654e-324, 0.999999, NAN, -0.5, 1.5, -1e-300,
                                        1.0000000000000002, INFINITY, -INFINITY});
    a.re.assign(1, in.chance(64) ? in.byte() / 255.0 : tol);
    if (a.complex) a.im.assign(1, in.value());
}

Call drawCall(fuzz::Input& in) {
    Call c;
    c.schurgate = in.chance(48);
    int nrhs;
    if (c.schurgate) {
        nrhs = in.chance(208) ? in.range(1, 3) : in.pick<int>({0, 4});
        c.nlhs = in.chance(224) ? in.range(0, 3) : 4;
    } else {
        nrhs = in.chance(224) ? 3 : in.range(0, 4);
        c.nlhs = in.chance(224) ? in.range(0, 2) : in.range(3, 4);
    }
    c.args.resize(static_cast<std::size_t>(nrhs));
    const int order = in.range(0, 10);
    const int states = order > 0 ? order - 1 : 0;
    for (int k = 0; k < nrhs; ++k) {
        Arg& a = c.args[static_cast<std::size_t>(k)];
        if (c.schurgate) {
            if (k == 0) {
                const bool square = in.chance(224);
                drawArg(in, a, drawKind(in, 224), order, square ? order : in.range(0, 10), false);
            } else {
                drawArg(in, a, drawKind(in, 128), in.range(0, 4), in.range(0, 4), false);
            }
        } else if (k == 0 && in.chance(3)) {  // M too large to be read
            a.huge = true;
            a.m = in.pick<int>({46341, 50000, 65536});  // beyond 32-bit entry counts
            a.n = in.chance(200) ? a.m : a.m + 1;
            a.complex = in.flag();
        } else if (k == 0) {  // M
            const bool square = in.chance(232);
            drawArg(in, a, drawKind(in, 236), order, square ? order : in.range(0, 10), true);
        } else if (k == 1) {  // E
            int em = 0, en = 0;
            switch (in.range(0, 7)) {
                case 0:
                    em = 0;
                    en = in.range(0, 6);
                    break;
                case 1:
                    em = in.range(0, 6);
                    en = 0;
                    break;
                case 2:
                    em = in.range(0, 10);
                    en = in.range(0, 10);
                    break;
                default: em = en = states; break;
            }
            drawArg(in, a, drawKind(in, 236), em, en, false);
        } else if (k == 2) {
            drawTolerance(in, a);
        } else {
            drawArg(in, a, drawKind(in, 128), in.range(0, 3), in.range(0, 3), false);
        }
        makeArray(c, a);
        if (c.unavailable) break;
    }
    return c;
}

// ---- the expected outcome ----------------------------------------------------------------

// The message the call must raise, or "" when it must succeed.
std::string expectedError(const Call& c) {
    const std::vector<Arg>& a = c.args;
    if (c.schurgate) {
        if (a.size() > 3) return "Too many inputs";
        if (c.nlhs > 3) return "Too many outputs";
        if (a.empty()) return "One input required: a square matrix of doubles.";
        if (a[0].kind != Kind::Double || a[0].m != a[0].n)
            return "A must be a square matrix of doubles";
        if (!a[0].finite()) return "All matrices must have finite entries";
        return "";
    }
    if (a.size() != 3) return "Three inputs required.";
    if (c.nlhs > 2) return "Too many outputs requested.";
    const Arg& M = a[0];
    const Arg& E = a[1];
    const int n = M.m - 1;
    if (M.n != M.m) return "A matrix must be square.";
    if (!E.empty() && (E.m != n || E.n != n)) return "A and E must have the same size.";
    const Arg& T = a[2];
    const bool numericKind =
        T.kind == Kind::Double || T.kind == Kind::Single || T.kind == Kind::Int8;
    if (!numericKind || T.m != 1 || T.n != 1 || T.complex)
        return "The tolerance must be a real numeric scalar.";
    const double tol = mxGetScalar(a[2].array.get());
    const bool tolOk = std::isnan(tol) ? !kNaNToleranceRefused : (tol >= 0.0 && tol <= 1.0);
    if (!tolOk) return "Tolerances must be values between 0 and 1.";
    if (M.kind != Kind::Double) return "The system matrix must be a full matrix of doubles.";
    if (E.kind != Kind::Double) return "The descriptor matrix must be a full matrix of doubles.";
    // The system copy's entries must be countable by LAPACK's 32-bit integers, its bytes by
    // this address space.
    const std::uint64_t entries = std::uint64_t(M.m) * std::uint64_t(M.m);
    const std::uint64_t bytes = entries * ((M.complex || E.complex) ? 16 : 8);
    if (entries > std::uint64_t(INT32_MAX) || bytes > std::uint64_t(SIZE_MAX))
        return "The system is too large for this host.";
    if (!M.finite() || !E.finite()) return "All matrices must have finite entries";
    if (M.m == 0) return "The system matrix must have at least one row.";
    return "";
}

bool isKnownMessage(const Call& c, const std::string& msg) {
    if (c.schurgate) {
        for (const char* k : kSchurgateMessages)
            if (msg == k) return true;
    } else {
        for (const char* k : kNumrootsMessages)
            if (msg == k) return true;
    }
    return false;
}

// ---- checking the outcome ----------------------------------------------------------------

bool bytesEqual(const void* p, const void* q, std::size_t n) {
    return n == 0 || std::memcmp(p, q, n) == 0;
}

bool sameArray(const mxArray* x, const mxArray* y) {
    if (mxGetM(x) != mxGetM(y) || mxGetN(x) != mxGetN(y) || mxIsComplex(x) != mxIsComplex(y))
        return false;
    const std::size_t bytes = static_cast<std::size_t>(mxGetM(x)) * mxGetN(x) * sizeof(double);
    if (!bytesEqual(mxGetPr(x), mxGetPr(y), bytes)) return false;
    return !mxIsComplex(x) || bytesEqual(mxGetPi(x), mxGetPi(y), bytes);
}

void checkArgumentsUnchanged(const Call& c) {
    for (std::size_t k = 0; k < c.args.size(); ++k) {
        const Arg& a = c.args[k];
        if (a.kind == Kind::Sparse || a.huge) continue;
        const mxArray* x = a.array.get();
        if (mxGetM(x) != a.m || mxGetN(x) != a.n || mxIsComplex(x) != a.complex ||
            !bytesEqual(mxGetPr(x), a.prCopy.data(), a.prCopy.size()) ||
            (a.complex && !bytesEqual(mxGetPi(x), a.piCopy.data(), a.piCopy.size())))
            fail(c, "argument " + std::to_string(k) + " was changed by the call");
    }
}

// A result that is complex has an imaginary part that is not all zero.
void checkRealWherePossible(const Call& c, const mxArray* r, const char* name) {
    if (!mxIsComplex(r)) return;
    const std::size_t count = static_cast<std::size_t>(mxGetM(r)) * mxGetN(r);
    for (std::size_t t = 0; t < count; ++t)
        if (mxGetPi(r)[t] != 0.0) return;
    fail(c, std::string(name) + " came back complex with all imaginary parts zero");
}

// Whether the gain of M, a product of its entries' sums and differences, may lie below the
// smallest subnormal: a nonzero entry below 2^-500, or (n+1)^(n+1)*max|M|^(n+1) below 2^-1000.
bool gainMayUnderflow(const Arg& a, int n) {
    const double tiny = std::ldexp(1.0, -500);
    double big = 0.0;
    bool hasTiny = false;
    for (const std::vector<double>* part : {&a.re, &a.im})
        for (double x : *part) {
            if (x != 0.0 && std::fabs(x) < tiny) hasTiny = true;
            big = std::max(big, std::fabs(x));
        }
    if (hasTiny) return true;
    if (big == 0.0) return false;
    return (n + 1) * (std::log2(big) + std::log2(n + 1.0)) < -1000.0;
}

void checkNumrootsResults(const Call& c, const standin::CallResult& r) {
    const int n = c.args[0].m - 1;
    const mxArray* zeros = r.outputs[0];
    if (zeros == nullptr) fail(c, "the zeros result was not filled");
    if (!mxIsDouble(zeros) || mxIsSparse(zeros)) fail(c, "the zeros result is not full double");
    const int h = mxGetM(zeros);
    if (mxGetN(zeros) != 1 || h < 0 || h > n)
        fail(c, "the zeros result is " + std::to_string(h) + "x" + std::to_string(mxGetN(zeros)) +
                    ", not h x 1 with h <= " + std::to_string(n));
    checkRealWherePossible(c, zeros, "the zeros result");
    if (c.nlhs < 2) {
        if (r.outputs.size() != 1) fail(c, "more result slots than requested");
        return;
    }
    const mxArray* gain = r.outputs[1];
    if (gain == nullptr) fail(c, "the gain result was not filled");
    if (!mxIsDouble(gain) || mxIsSparse(gain) || mxGetM(gain) != 1 || mxGetN(gain) != 1)
        fail(c, "the gain result is not a 1x1 double");
    checkRealWherePossible(c, gain, "the gain result");
    const double gr = mxGetPr(gain)[0];
    const double gi = mxIsComplex(gain) ? mxGetPi(gain)[0] : 0.0;
    // Zeros with a zero gain: only where the gain may lie below the smallest subnormal.
    if (gr == 0.0 && gi == 0.0 && h != 0 && !gainMayUnderflow(c.args[0], n))
        fail(c, "a zero gain with zeros reported");
    if (n == 0) {
        const Arg& M = c.args[0];
        const double dr = M.re[0];
        const double di = M.complex ? M.im[0] : 0.0;
        if (!(gr == dr && gi == di)) fail(c, "without states the gain is not the feedthrough");
    }
}

// The same system with an E of the same size and complexity but other values, and two
// results requested: the zeros (and the gain, when it was requested) must be identical.
void checkDescriptorValuesIgnored(const Call& c, const standin::MexFunction fn,
                                  const standin::CallResult& first) {
    const Arg& E = c.args[1];
    ArrayPtr other(mxCreateDoubleMatrix(E.m, E.n, E.complex ? mxCOMPLEX : mxREAL));
    const std::size_t count = static_cast<std::size_t>(E.m) * static_cast<std::size_t>(E.n);
    for (std::size_t t = 0; t < count; ++t) mxGetPr(other.get())[t] = static_cast<double>(t % 3);
    standin::CallResult again =
        standin::call(fn, 2, {c.args[0].array.get(), other.get(), c.args[2].array.get()});
    if (!again.ok) fail(c, "with other E values the call failed: " + again.error);
    if (again.leakedBlocks != 0) fail(c, "with other E values work memory was left outstanding");
    if (!sameArray(first.outputs[0], again.outputs[0]))
        fail(c, "the zeros differ when only the values of E change (or between nargout 1 and 2)");
    if (c.nlhs == 2 && !sameArray(first.outputs[1], again.outputs[1]))
        fail(c, "the gain differs when only the values of E change");
}

// NR_FUZZ_STATS, when set, prints at exit how the calls ended, by plug-in and message.
struct Stats {
    std::vector<std::pair<std::string, std::size_t>> counts;
    void note(const Call& c, const standin::CallResult& r) {
        const std::string key =
            std::string(c.schurgate ? "schurgate: " : "numroots: ") + (r.ok ? "success" : r.error);
        for (auto& kv : counts)
            if (kv.first == key) {
                ++kv.second;
                return;
            }
        counts.emplace_back(key, 1);
    }
    ~Stats() {
        if (std::getenv("NR_FUZZ_STATS") == nullptr) return;
        std::sort(counts.begin(), counts.end());
        for (const auto& kv : counts)
            std::fprintf(stderr, "%10zu  %s\n", kv.second, kv.first.c_str());
    }
};
Stats g_stats;

standin::Plugin* g_numroots = nullptr;
standin::Plugin* g_schurgate = nullptr;

using testkit::pluginPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    try {
        g_numroots = new standin::Plugin(pluginPath("numroots"));
        g_schurgate = new standin::Plugin(pluginPath("schurgate"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gateway fuzzer: %s\n", e.what());
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t arraysBefore = standin::liveArrays();
    const std::size_t blocksBefore = standin::outstandingBlocks();
    fuzz::Input in(data, size);
    {
        Call c = drawCall(in);
        if (c.unavailable) return 0;
        const std::size_t nargs = c.args.size();
        const standin::MexFunction fn =
            c.schurgate ? g_schurgate->function() : g_numroots->function();
        std::vector<const mxArray*> argv;
        for (const Arg& a : c.args) argv.push_back(a.array.get());
        const std::string expected = expectedError(c);
        // NR_FUZZ_VERBOSE, when set, prints each call before it runs (for hangs).
        static const bool verbose = std::getenv("NR_FUZZ_VERBOSE") != nullptr;
        if (verbose) std::fprintf(stderr, "call: %s\n", describe(c).c_str());
        {
            standin::CallResult r = standin::call(fn, c.nlhs, argv);
            g_stats.note(c, r);
            if (!r.ok && r.error.rfind("LAPACK routine", 0) == 0) {
                if (!fuzz::tolerated(r.error, "gateway fuzzer", ""))
                    fail(c, "a LAPACK routine reported an illegal argument: " + r.error);
                return 0;  // raised mid-computation: the host releases the work memory
            }
            if (!r.ok && !isKnownMessage(c, r.error))
                fail(c, "unknown message \"" + r.error + "\"");
            if (expected.empty() && !r.ok) fail(c, "expected success, got \"" + r.error + "\"");
            if (!expected.empty() && r.ok) fail(c, "expected \"" + expected + "\", got success");
            if (!r.ok && r.error != expected)
                fail(c, "expected \"" + expected + "\", got \"" + r.error + "\"");
            // Every refusal is an argument check, which comes before the first allocation.
            if (!r.ok && r.releasedBlocks != 0)
                fail(c, "work memory was obtained before the call was refused");
            if (r.leakedBlocks != 0 || standin::outstandingBlocks() != blocksBefore)
                fail(c, std::to_string(r.leakedBlocks) + " work-memory block(s) left outstanding");
            if (!r.console.empty()) fail(c, "the call printed \"" + r.console + "\"");
            std::size_t filled = 0;
            for (const mxArray* o : r.outputs) filled += o != nullptr;
            if (standin::liveArrays() != arraysBefore + nargs + filled)
                fail(c, "arrays created beyond the filled result slots");
            checkArgumentsUnchanged(c);
            if (r.ok && c.schurgate && filled != 0) fail(c, "schurgate filled a result slot");
            if (r.ok && !c.schurgate) {
                checkNumrootsResults(c, r);
                checkDescriptorValuesIgnored(c, fn, r);
                checkArgumentsUnchanged(c);
            }
        }
        if (standin::liveArrays() != arraysBefore + nargs)
            fail(c, "arrays left alive after the results were destroyed");
    }
    if (standin::liveArrays() != arraysBefore || standin::outstandingBlocks() != blocksBefore) {
        std::fprintf(stderr,
                     "gateway fuzzer: host accounting off after the arguments were freed\n");
        std::abort();
    }
    return 0;
}
