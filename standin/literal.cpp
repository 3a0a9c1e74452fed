// Reading and writing host arrays as literals (grammar in literal.hpp). A literal is parsed
// into a plain value first and becomes a host array only once it is complete.
#include "standin/literal.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "standin/internal.hpp"

namespace standin {
namespace {

// The check in literal() compares with >, so 64 wrappers around a value are accepted and a 65th is
// refused. The limit bounds the recursion of literal(), which would otherwise grow the stack as
// far as the input asks.
constexpr int kMaxNesting = 64;                           // wrappers inside wrappers
constexpr std::uint64_t kTwo53 = std::uint64_t(1) << 53;  // from here on a double skips integers

// An integer written out in full, kept where a double cannot hold it exactly.
struct Exact {
    // Sign and magnitude are kept apart so that one type covers both -2^63 and 2^64-1. Zero is
    // kept non-negative.
    bool negative = false;
    std::uint64_t magnitude = 0;
};

using ExactMap = std::map<std::size_t, Exact>;  // entry index -> exact value

// A literal's value before it becomes a host array. Values are held as doubles whatever the
// class (every class but int64/uint64 fits a double exactly; those keep an exact side table).
struct Value {
    // Parser methods fill this and build() consumes it. The exact tables use the same column-major
    // indices as re and im, so code that moves entries must move the table keys with them.
    mxClassID cls = mxDOUBLE_CLASS;
    bool sparse = false;
    bool complex = false;
    int m = 0, n = 0;
    // While this is set, re and im stay empty even if m*n is huge or complex is true. Loops must
    // therefore run to stored() or to the vector's size, never to m*n.
    bool allZero = false;        // zeros(R,C) and its wrappings: nothing is stored
    std::vector<double> re, im;  // column-major m*n when !allZero; im filled only if complex
    ExactMap exactRe, exactIm;
    std::size_t stored() const { return allZero ? 0 : re.size(); }
};

// The name is used both for reading and for printing, and bytes feeds the size check in build().
struct ClassInfo {
    const char* name;
    mxClassID cls;
    std::size_t bytes;
};

// The byte widths must agree with the element types storeAll() writes: logical is stored as one
// byte and char as two.
const ClassInfo kClasses[] = {
    {"double", mxDOUBLE_CLASS, 8}, {"single", mxSINGLE_CLASS, 4},   {"int8", mxINT8_CLASS, 1},
    {"uint8", mxUINT8_CLASS, 1},   {"int16", mxINT16_CLASS, 2},     {"uint16", mxUINT16_CLASS, 2},
    {"int32", mxINT32_CLASS, 4},   {"uint32", mxUINT32_CLASS, 4},   {"int64", mxINT64_CLASS, 8},
    {"uint64", mxUINT64_CLASS, 8}, {"logical", mxLOGICAL_CLASS, 1}, {"char", mxCHAR_CLASS, 2},
};

// Returns null for zeros, complex and sparse too, since they name no class; literal() handles
// those words itself.
const ClassInfo* classByName(const std::string& name) {
    for (const ClassInfo& c : kClasses)
        if (name == c.name) return &c;
    return nullptr;
}

const ClassInfo* classById(mxClassID cls) {
    for (const ClassInfo& c : kClasses)
        if (cls == c.cls) return &c;
    return nullptr;
}

// The range of an integer class: values from -minMagnitude to maxValue.
struct IntRange {
    // The lower bound is held as a magnitude because 2^63, needed for int64, fits an unsigned
    // 64-bit number but not a signed one.
    std::uint64_t minMagnitude;
    std::uint64_t maxValue;
};

// The result also tells whether cls is an integer class at all: convert() uses it to choose its
// branch. r is left untouched when the answer is false.
bool integerRange(mxClassID cls, IntRange& r) {
    switch (cls) {
        case mxINT8_CLASS: r = {128u, 127u}; return true;
        case mxUINT8_CLASS: r = {0u, 255u}; return true;
        case mxINT16_CLASS: r = {32768u, 32767u}; return true;
        case mxUINT16_CLASS: r = {0u, 65535u}; return true;
        case mxINT32_CLASS: r = {2147483648u, 2147483647u}; return true;
        case mxUINT32_CLASS: r = {0u, 4294967295u}; return true;
        case mxINT64_CLASS: r = {std::uint64_t(1) << 63, (std::uint64_t(1) << 63) - 1}; return true;
        case mxUINT64_CLASS: r = {0u, std::numeric_limits<std::uint64_t>::max()}; return true;
        default: return false;
    }
}

// x (with its exact value when written in full) converted to an integer class: rounded half
// away from zero, saturated at the range, NaN to 0. Returns the double and sets the exact
// value when the result needs one.
double toInteger(double x, const Exact* exact, const IntRange& r, Exact& out, bool& needsExact) {
    Exact e;
    // The exact value takes precedence because x has already been rounded: for 9007199254740993
    // the double holds 9007199254740992.
    if (exact != nullptr) {
        e = *exact;
    } else if (std::isnan(x)) {
        e = {};
    } else {
        // std::round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3. An infinity
        // passes through and saturates below.
        const double t = std::round(x);
        e.negative = t < 0;
        const double mag = std::fabs(t);
        // 2^64 and beyond saturate any range; below it the cast is exact (t is integral)
        e.magnitude = mag >= 18446744073709551616.0 ? std::numeric_limits<std::uint64_t>::max()
                                                    : static_cast<std::uint64_t>(mag);
    }
    // The two signs saturate separately. For int8, -300 has magnitude 300, is cut to 128 and
    // returns -128, while 300 is cut to 127. For an unsigned class minMagnitude is 0, so each
    // negative value becomes 0.
    if (e.negative && e.magnitude > r.minMagnitude) e.magnitude = r.minMagnitude;
    if (!e.negative && e.magnitude > r.maxValue) e.magnitude = r.maxValue;
    // A negative number cut to zero by an unsigned class would otherwise be returned as -0.
    if (e.magnitude == 0) e.negative = false;
    const double d = static_cast<double>(e.magnitude);
    // Up to 2^53 the double is exact and no table entry is needed. Above it the double may even
    // leave the range: the uint64 maximum 2^64-1 rounds to 2^64.
    needsExact = e.magnitude > kTwo53;
    out = e;
    return e.negative ? -d : d;
}

// x rounded to single precision; beyond the largest single it rounds to the largest or to Inf
// exactly as the hardware would, without an out-of-range conversion.
double toSingle(double x) {
    const double maxSingle = std::numeric_limits<float>::max();
    if (std::isfinite(x) && std::fabs(x) > maxSingle) {
        // The spacing of singles at the top of the range is 2^104, so half of it is 2^103. A value
        // exactly at the halfway point goes to infinity, hence the strict comparison below.
        const double halfway = maxSingle + std::ldexp(1.0, 103);  // half an ulp above the max
        const double r = std::fabs(x) < halfway ? maxSingle : HUGE_VAL;
        return x < 0 ? -r : r;
    }
    return static_cast<double>(static_cast<float>(x));
}

// A recursive descent parser over a single position, pos_. It keeps a reference to the text, which
// must outlive it. Each method starts at pos_ and leaves it just after what it read, and each
// error leaves as an exception through failAt().
class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    Value parse() {
        skipBlanks(true);
        Value v = literal(0);
        skipBlanks(true);
        if (pos_ < s_.size()) fail("unexpected text after the literal");
        return v;
    }

private:
    const std::string& s_;
    std::size_t pos_ = 0;

    [[noreturn]] void fail(const std::string& what) const { failAt(what, pos_); }

    [[noreturn]] void failAt(const std::string& what, std::size_t at) const {
        std::size_t line = 1, column = 1;
        for (std::size_t t = 0; t < at && t < s_.size(); ++t) {
            if (s_[t] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string where =
            s_.find('\n') == std::string::npos
                ? "column " + std::to_string(column)
                : "line " + std::to_string(line) + ", column " + std::to_string(column);
        throw std::invalid_argument("malformed literal at " + where + ": " + what);
    }

    bool atEnd() const { return pos_ >= s_.size(); }
    // Looking past the end yields a NUL instead of reading outside the text. A NUL inside the text
    // looks the same, so callers that must tell them apart also ask atEnd().
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0';
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

    // Blanks, and line breaks too where they separate nothing.
    void skipBlanks(bool lineBreaks) {
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || (lineBreaks && c == '\n'))
                ++pos_;
            else
                break;
        }
    }

    // Blanks and line breaks before the expected character are skipped, so "int8 ( 3 )" is
    // accepted. An error is therefore reported where the next visible character stands.
    void expect(char c, const char* what) {
        skipBlanks(true);
        if (peek() != c || atEnd()) fail(std::string("expected ") + what);
        ++pos_;
    }

    std::string name() {
        const std::size_t start = pos_;
        while (!atEnd() && isNameChar(peek())) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    // The first character decides the form; words are then told apart by name. Wrappers recurse
    // for their argument and change the returned value in place, so the innermost applies first:
    // int64(single(16777217)) rounds to 16777216 as a single before it becomes an integer.
    Value literal(int depth) {
        if (depth > kMaxNesting) fail("wrappers nested too deeply");
        if (atEnd()) fail("a literal is missing");
        const char c = peek();
        if (c == '[') return matrix();
        if (c == '\'') return text();
        if (isDigit(c) || c == '.' || c == '+' || c == '-') return scalarValue();
        if (!isLetter(c)) fail(std::string("unexpected character '") + c + "'");

        const std::size_t start = pos_;
        const std::string word = name();
        if (word == "true" || word == "false") {
            Value v;
            v.cls = mxLOGICAL_CLASS;
            v.m = v.n = 1;
            v.re.assign(1, word == "true" ? 1.0 : 0.0);
            return v;
        }
        if (isSpecialNumber(word)) {
            // Steps back to the start of the word, because scalarValue() reads the whole number
            // itself, including a part that follows as in Inf-2i.
            pos_ = start;
            return scalarValue();
        }
        if (word == "zeros") return zeros();
        const ClassInfo* cls = classByName(word);
        if (cls == nullptr && word != "complex" && word != "sparse")
            failAt("unknown name '" + word + "'", start);
        // Only the class names, complex and sparse get this far, and cls is null for the last two,
        // which the branches below take before cls is dereferenced.
        expect('(', ("'(' after " + word).c_str());
        skipBlanks(true);
        Value v = literal(depth + 1);
        expect(')', ("')' closing " + word + "(").c_str());
        if (word == "complex")
            makeComplex(v, start);
        else if (word == "sparse")
            makeSparse(v, start);
        else
            convert(v, *cls, start);
        return v;
    }

    // The four-letter forms are the imaginary ones: Infi loses its last letter and is tested again
    // as Inf. The recursion goes one level deep, as the shortened word has three letters.
    static bool isSpecialNumber(const std::string& w) {
        if (w.size() == 4 && (w[3] == 'i' || w[3] == 'j')) return isSpecialNumber(w.substr(0, 3));
        return w == "Inf" || w == "inf" || w == "NaN" || w == "nan";
    }

    // zeros(R,C), the name already read.
    Value zeros() {
        expect('(', "'(' after zeros");
        const int r = dimension();
        expect(',', "',' between the two sizes of zeros(R,C)");
        const int c = dimension();
        expect(')', "')' closing zeros(R,C)");
        Value v;
        v.m = r;
        v.n = c;
        v.allZero = true;
        return v;
    }

    // Reads digits only, so a sign, a fraction or an empty size is refused. An error points at the
    // start of the number.
    int dimension() {
        skipBlanks(true);
        const std::size_t start = pos_;
        std::uint64_t value = 0;
        while (!atEnd() && isDigit(peek())) {
            value = value * 10 + static_cast<std::uint64_t>(peek() - '0');
            // Testing after each digit keeps value below 2^31 before the next multiplication by
            // 10, so the 64-bit accumulator cannot wrap however many digits follow.
            if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                failAt("a size must be an integer from 0 to 2147483647", start);
            ++pos_;
        }
        if (pos_ == start || isNameChar(peek()) || peek() == '.')
            failAt("a size must be an integer from 0 to 2147483647", start);
        return static_cast<int>(value);
    }

    // 'text': a 1xN char row, or 0x0 for ''.
    Value text() {
        // The opening quote is stepped over, and its position is kept because an unterminated text
        // is best reported where it began.
        const std::size_t start = pos_++;
        Value v;
        v.cls = mxCHAR_CLASS;
        for (;;) {
            if (atEnd() || peek() == '\n') failAt("unterminated text", start);
            const char c = s_[pos_++];
            if (c == '\'') {
                // A quote followed by another quote stands for one quote character: the second is
                // skipped and the first is stored, so 'it''s' holds four characters. A lone quote
                // ends the text.
                if (peek() != '\'') break;
                ++pos_;
            }
            // Going through unsigned char gives bytes from 0x80 up the codes 128 to 255; a plain
            // char could make them negative. Each byte becomes one character.
            v.re.push_back(static_cast<double>(static_cast<unsigned char>(c)));
        }
        if (v.re.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            failAt("text too long", start);
        v.m = v.re.empty() ? 0 : 1;
        v.n = static_cast<int>(v.re.size());
        return v;
    }

    // One real part or imaginary magnitude, without sign: digits or Inf/NaN.
    struct Part {
        double value = 0.0;
        bool hasExact = false;
        Exact exact;
    };

    // Scans the extent of the number first and then converts exactly that span. The sign and a
    // trailing i or j belong to entry().
    Part unsignedNumber() {
        Part p;
        const std::size_t start = pos_;
        if (isLetter(peek())) {
            // Just three letters are taken, so in Infi the i is left for imaginaryUnit().
            const std::string w = s_.substr(pos_, 3);
            if (w == "Inf" || w == "inf")
                p.value = HUGE_VAL;
            else if (w == "NaN" || w == "nan")
                p.value = std::numeric_limits<double>::quiet_NaN();
            else
                fail("a number is expected");
            pos_ += 3;
            return p;
        }
        bool digits = false, integral = true;
        while (isDigit(peek())) ++pos_, digits = true;
        if (peek() == '.') {
            integral = false;
            ++pos_;
            while (isDigit(peek())) ++pos_, digits = true;
        }
        if (!digits) failAt("a number is expected", start);
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!isDigit(peek())) fail("digits expected in the exponent");
            while (isDigit(peek())) ++pos_;
        }
        const char* first = s_.data() + start;
        const char* last = s_.data() + pos_;
        // std::from_chars does not depend on the locale, so the decimal point is always '.'. It
        // must also consume the whole span, otherwise the scan above and the conversion disagree.
        auto [end, ec] = std::from_chars(first, last, p.value, std::chars_format::general);
        if (ec == std::errc::result_out_of_range) {
            // beyond the double range: Inf or a zero, as a correctly rounding strtod gives
            const std::string span(first, last);
            p.value = std::strtod(span.c_str(), nullptr);
        } else if (ec != std::errc() || end != last) {
            failAt("a number is expected", start);
        }
        // The comparison includes 2^53 itself because 9007199254740993 rounds down to it and would
        // lose its last digit unnoticed. Numbers with a point or an exponent keep only their
        // double.
        if (integral && p.value >= static_cast<double>(kTwo53)) {
            p.hasExact = true;
            std::uint64_t mag = 0;
            const std::uint64_t maxMag = std::numeric_limits<std::uint64_t>::max();
            for (const char* q = first; q != last; ++q) {
                const std::uint64_t d = static_cast<std::uint64_t>(*q - '0');
                // The test is arranged so that it cannot overflow itself. For 18446744073709551616
                // the last step has mag 1844674407370955161 and d 6; the limit is
                // 1844674407370955160, so mag becomes 2^64-1. Once there, it stays there for all
                // further digits.
                mag = (mag > (maxMag - d) / 10) ? maxMag : mag * 10 + d;  // saturates
            }
            p.exact.magnitude = mag;
        }
        return p;
    }

    bool imaginaryUnit() {
        // The character after the unit must not continue a name, so "3if" is not taken as 3i
        // followed by something else.
        if ((peek() == 'i' || peek() == 'j') && !isNameChar(peek(1))) {
            ++pos_;
            return true;
        }
        return false;
    }

    // A cheap look ahead that lets through letters which may turn out not to be Inf or NaN;
    // unsignedNumber() makes the final decision.
    bool startsNumber(std::size_t ahead) const {
        const char c = peek(ahead);
        return isDigit(c) || c == '.' || c == 'I' || c == 'i' || c == 'N' || c == 'n';
    }

    struct Entry {
        double re = 0.0, im = 0.0;
        bool hasIm = false;
        bool reExact = false, imExact = false;
        Exact exRe, exIm;
    };

    // Both representations must get the sign, since toInteger() reads the exact one and ignores
    // the double whenever it is present.
    static void applySign(Part& p, bool negative) {
        if (negative) p.value = -p.value;
        if (p.hasExact) p.exact.negative = negative && p.exact.magnitude != 0;
    }

    // [+-] real [(+|-) imag i] | [+-] imag i, with nothing between its pieces.
    Entry entry() {
        Entry e;
        bool negative = false;
        if (peek() == '+' || peek() == '-') {
            negative = peek() == '-';
            ++pos_;
            // Without this test a blank after the sign would get a less helpful message from
            // unsignedNumber().
            if (!startsNumber(0)) fail("a sign must be followed by a number");
        }
        Part first = unsignedNumber();
        applySign(first, negative);
        if (imaginaryUnit()) {
            e.hasIm = true;
            e.im = first.value;
            e.imExact = first.hasExact;
            e.exIm = first.exact;
        } else {
            e.re = first.value;
            e.reExact = first.hasExact;
            e.exRe = first.exact;
            // A sign that no number follows is left unread, and the caller then rejects it. With a
            // number after it, an imaginary part is required: "1-2" is an error, while "[1 -2]"
            // has two entries because the blank ends the first.
            if ((peek() == '+' || peek() == '-') && startsNumber(1)) {
                const bool imNegative = peek() == '-';
                ++pos_;
                Part second = unsignedNumber();
                applySign(second, imNegative);
                if (!imaginaryUnit()) fail("expected 'i' after the imaginary part");
                e.hasIm = true;
                e.im = second.value;
                e.imExact = second.hasExact;
                e.exIm = second.exact;
            }
        }
        // Catches leftovers glued to the number, such as "3x" or "1.2.3".
        if (isNameChar(peek()) || peek() == '.') fail("unexpected character after a number");
        return e;
    }

    Value scalarValue() {
        const Entry e = entry();
        Value v;
        v.m = v.n = 1;
        v.re.assign(1, e.re);
        if (e.reExact) v.exactRe[0] = e.exRe;
        if (e.hasIm) {
            v.complex = true;
            v.im.assign(1, e.im);
            if (e.imExact) v.exactIm[0] = e.exIm;
        }
        return v;
    }

    // Entries are gathered row by row, since the number of rows is unknown until the closing
    // bracket, and are rearranged into columns at the end.
    Value matrix() {
        const std::size_t open = pos_++;
        std::vector<double> re, im;  // row-major while reading
        ExactMap exRe, exIm;
        bool anyComplex = false;
        std::size_t rows = 0, cols = 0, rowStart = 0;
        bool entryBeforeComma = false;

        auto endRow = [&](std::size_t at) {
            const std::size_t length = re.size() - rowStart;
            entryBeforeComma = false;
            // Empty rows are ignored, so blank lines, doubled semicolons and a line break after
            // ';' add nothing, and [] ends up as 0x0.
            if (length == 0) return;
            if (rows == 0)
                cols = length;
            else if (length != cols)
                failAt("row " + std::to_string(rows + 1) + " has " + std::to_string(length) +
                           " entries, row 1 has " + std::to_string(cols),
                       at);
            ++rows;
            rowStart = re.size();
        };

        for (;;) {
            // Line breaks are not skipped here because they end a row, just as ';' does.
            skipBlanks(false);
            if (atEnd()) failAt("'[' is never closed", open);
            const char c = peek();
            if (c == ']') {
                endRow(pos_);
                ++pos_;
                break;
            }
            if (c == ';' || c == '\n') {
                endRow(pos_);
                ++pos_;
                continue;
            }
            if (c == ',') {
                // A comma needs an entry before it in the same row, so "[,1]" and "[1,,2]" fail,
                // but a comma at the end of a row is accepted.
                if (!entryBeforeComma) fail("an entry is expected before ','");
                entryBeforeComma = false;
                ++pos_;
                continue;
            }
            if (!(isDigit(c) || c == '.' || c == '+' || c == '-' || isLetter(c)))
                fail(std::string("unexpected character '") + c + "' in a matrix");
            const Entry e = entry();
            const std::size_t index = re.size();
            re.push_back(e.re);
            // The imaginary part is stored even for real entries, as 0, so that im keeps the same
            // indices as re if a later entry proves the matrix complex.
            im.push_back(e.im);
            if (e.reExact) exRe[index] = e.exRe;
            if (e.imExact) exIm[index] = e.exIm;
            anyComplex = anyComplex || e.hasIm;
            entryBeforeComma = true;
            const char next = peek();
            if (!(atEnd() || next == ' ' || next == '\t' || next == '\r' || next == '\n' ||
                  next == ',' || next == ';' || next == ']'))
                fail("expected a separator between entries");
        }
        if (rows > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
            cols > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            failAt("matrix too large", open);

        Value v;
        v.m = static_cast<int>(rows);
        v.n = rows == 0 ? 0 : static_cast<int>(cols);
        v.complex = anyComplex;
        const std::size_t count = re.size();
        v.re.resize(count);
        if (anyComplex) v.im.resize(count);
        // row-major index i*cols + j -> column-major i + j*rows
        auto toColumn = [&](std::size_t t) { return (t % cols) * rows + t / cols; };
        for (std::size_t t = 0; t < count; ++t) {
            v.re[toColumn(t)] = re[t];
            if (anyComplex) v.im[toColumn(t)] = im[t];
        }
        for (const auto& [t, e] : exRe) v.exactRe[toColumn(t)] = e;
        for (const auto& [t, e] : exIm) v.exactIm[toColumn(t)] = e;
        return v;
    }

    // The wrappers. at is the wrapper's position, for messages.
    void convert(Value& v, const ClassInfo& to, std::size_t at) const {
        const std::string name = to.name;
        if (v.sparse && to.cls != mxDOUBLE_CLASS)
            failAt(name + "(...) cannot take a sparse array", at);
        if ((to.cls == mxLOGICAL_CLASS || to.cls == mxCHAR_CLASS) && v.complex)
            failAt(name + "(...) cannot take complex values", at);
        const std::size_t count = v.stored();
        IntRange range{};
        if (integerRange(to.cls, range)) {
            auto toInt = [&](std::vector<double>& values, ExactMap& exact) {
                // A fresh table is built because the set of exact entries changes: saturation to
                // int8 removes the need for one, while 1e18, which had none, gains one in int64.
                // For a real array im is empty and the second call does nothing.
                ExactMap result;
                for (std::size_t t = 0; t < values.size(); ++t) {
                    auto it = exact.find(t);
                    Exact e;
                    bool needsExact = false;
                    values[t] = toInteger(values[t], it == exact.end() ? nullptr : &it->second,
                                          range, e, needsExact);
                    if (needsExact) result[t] = e;
                }
                exact.swap(result);
            };
            toInt(v.re, v.exactRe);
            toInt(v.im, v.exactIm);
        } else {
            // These classes keep just the double, so int64(double(9007199254740993)) gives
            // 9007199254740992.
            v.exactRe.clear();
            v.exactIm.clear();
            for (std::size_t t = 0; t < count; ++t) {
                double& x = v.re[t];
                if (to.cls == mxSINGLE_CLASS) {
                    x = toSingle(x);
                    if (v.complex) v.im[t] = toSingle(v.im[t]);
                } else if (to.cls == mxLOGICAL_CLASS) {
                    if (std::isnan(x)) failAt("logical(...) cannot take NaN", at);
                    x = x != 0.0 ? 1.0 : 0.0;
                } else if (to.cls == mxCHAR_CLASS) {
                    // The condition is written as a negation so that NaN, for which every
                    // comparison is false, is refused too.
                    if (!(x >= 0.0 && x <= 65535.0 && x == std::floor(x)))
                        failAt("char(...) takes integer codes from 0 to 65535", at);
                }
            }
        }
        v.cls = to.cls;
    }

    void makeComplex(Value& v, std::size_t at) const {
        if (v.cls == mxLOGICAL_CLASS || v.cls == mxCHAR_CLASS)
            failAt("complex(...) takes a numeric array", at);
        // An array that is already complex keeps its imaginary part. For zeros(R,C) only the flag
        // is set, and build() asks the host for the imaginary storage.
        if (!v.complex && !v.allZero) v.im.assign(v.re.size(), 0.0);
        v.complex = true;
    }

    // Only marks the value; the zeros are dropped in build(). Since convert() keeps sparse arrays
    // double, the exact tables play no part in a sparse result.
    void makeSparse(Value& v, std::size_t at) const {
        if (v.cls != mxDOUBLE_CLASS) failAt("sparse(...) takes an array of doubles", at);
        v.sparse = true;
    }
};

// Writes the values into the host array's data of class T.
// Entries with an exact value take it; the others convert from their double, which is then
// within T's range (a double beyond 2^53 could round past it, 2^63 or 2^64).
template <class T>
void store(void* data, const std::vector<double>& values, const ExactMap& exact) {
    T* out = static_cast<T*>(data);
    // The map is ordered by index, so one iterator moving along with t finds each exact entry
    // without a search.
    auto next = exact.begin();
    for (std::size_t t = 0; t < values.size(); ++t) {
        if (next != exact.end() && next->first == t) {
            const Exact& e = next->second;
            // Negation is done modulo 2^64, which gives the two's complement pattern of the
            // result. For -2^63 the magnitude itself comes out, and the cast to int64 turns it
            // into the smallest value.
            out[t] = static_cast<T>(e.negative ? std::uint64_t(0) - e.magnitude : e.magnitude);
            ++next;
        } else {
            out[t] = static_cast<T>(values[t]);
        }
    }
}

void storeAll(mxClassID cls, void* data, const std::vector<double>& values, const ExactMap& exact) {
    switch (cls) {
        // The exact table is withheld on purpose: a double array may still have one from parsing,
        // and its magnitudes stop at 2^64-1, which would spoil a longer integer written in full.
        case mxDOUBLE_CLASS: store<double>(data, values, {}); break;
        case mxSINGLE_CLASS: store<float>(data, values, {}); break;
        case mxINT8_CLASS: store<std::int8_t>(data, values, exact); break;
        case mxUINT8_CLASS: store<std::uint8_t>(data, values, exact); break;
        case mxINT16_CLASS: store<std::int16_t>(data, values, exact); break;
        case mxUINT16_CLASS: store<std::uint16_t>(data, values, exact); break;
        case mxINT32_CLASS: store<std::int32_t>(data, values, exact); break;
        case mxUINT32_CLASS: store<std::uint32_t>(data, values, exact); break;
        case mxINT64_CLASS: store<std::int64_t>(data, values, exact); break;
        case mxUINT64_CLASS: store<std::uint64_t>(data, values, exact); break;
        case mxLOGICAL_CLASS: store<std::uint8_t>(data, values, {}); break;
        case mxCHAR_CLASS: store<std::uint16_t>(data, values, {}); break;
        default: break;
    }
}

// Checks the size, creates the host array and fills it; the new array belongs to the caller. The
// class always has a table entry, because Value takes its class from the same set.
mxArray* build(const Value& v) {
    const ClassInfo* info = classById(v.cls);
    // Entries stored: all m*n of a full array, the nonzeros of a sparse one.
    std::uint64_t entries = static_cast<std::uint64_t>(v.m) * static_cast<std::uint64_t>(v.n);
    std::vector<std::size_t> nonzeros;
    if (v.sparse) {
        // NaN differs from zero and is kept, while -0 is dropped. A complex entry stays if either
        // part is nonzero, and then both parts are stored.
        for (std::size_t t = 0; t < v.stored(); ++t)
            if (v.re[t] != 0.0 || (v.complex && v.im[t] != 0.0)) nonzeros.push_back(t);
        entries = nonzeros.size();
    }
    // Dividing the limit avoids an overflow in entries * bytes. The product m*n stays below 2^62,
    // but with 8-byte elements and a 64-bit size_t the limit is 2^61-1, so
    // zeros(2147483647,2147483647) is refused here.
    if (entries > static_cast<std::uint64_t>(SIZE_MAX) / info->bytes)
        throw std::invalid_argument("a " + std::to_string(v.m) + "x" + std::to_string(v.n) + " " +
                                    info->name + " array does not fit this address space");

    if (v.sparse) {
        // The owning pointer frees the array if anything throws before release() hands it to the
        // caller.
        ArrayPtr a(detail::createSparse(v.m, v.n, nonzeros.size(), v.complex));
        double* pr = mxGetPr(a.get());
        double* pi = mxGetPi(a.get());
        for (std::size_t k = 0; k < nonzeros.size(); ++k) {
            pr[k] = v.re[nonzeros[k]];
            if (v.complex) pi[k] = v.im[nonzeros[k]];
        }
        return a.release();
    }
    mxArray* a = mxCreateNumericMatrix(v.m, v.n, v.cls, v.complex ? mxCOMPLEX : mxREAL);
    if (!v.allZero) {
        // mxGetPr and mxGetPi serve as the raw data pointers for every class here; storeAll()
        // casts them to the element type.
        storeAll(v.cls, mxGetPr(a), v.re, v.exactRe);
        if (v.complex) storeAll(v.cls, mxGetPi(a), v.im, v.exactIm);
    }
    return a;
}

// ---- printing ----

void appendReal(std::string& out, double x, int digits) {
    if (std::isnan(x)) {
        out += "NaN";
    } else if (std::isinf(x)) {
        out += x < 0 ? "-Inf" : "Inf";
    } else {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits);
        out.append(buf, r.ptr);
    }
}

// The imaginary part, always signed and followed by i: +0i, -0i, +Infi, +NaNi.
void appendImag(std::string& out, double y, int digits) {
    // The sign is taken from the sign bit, so -0 survives, and the magnitude is printed without
    // one to avoid a double sign. NaN gets a plus because entry() needs a sign between the two
    // parts.
    if (std::isnan(y)) {
        out += "+NaN";
    } else {
        out += std::signbit(y) ? '-' : '+';
        appendReal(out, std::fabs(y), digits);
    }
    out += 'i';
}

template <class T>
void appendInteger(std::string& out, T x, bool withSign) {
    const bool negative = x < 0;
    // Subtracting from zero in unsigned arithmetic also works for the smallest int64, whose
    // magnitude 2^63 has no signed counterpart. The 64-bit type also makes 8-bit values print as
    // numbers, not as characters.
    std::uint64_t mag =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
    if (negative)
        out += '-';
    else if (withSign)
        out += '+';
    out += std::to_string(mag);
}

// Entry t of the data of class cls (real part re, imaginary part im or null).
void appendEntry(std::string& out, mxClassID cls, const void* re, const void* im, std::size_t t) {
    // Logical and char return without looking at im. The other integer classes share the lambda
    // below, whose argument serves only to carry the element type.
    switch (cls) {
        case mxDOUBLE_CLASS:
        case mxSINGLE_CLASS: {
            const bool isDouble = cls == mxDOUBLE_CLASS;
            const int digits = isDouble ? 17 : 9;
            auto get = [&](const void* p) {
                return isDouble ? static_cast<const double*>(p)[t]
                                : static_cast<double>(static_cast<const float*>(p)[t]);
            };
            appendReal(out, get(re), digits);
            if (im != nullptr) appendImag(out, get(im), digits);
            return;
        }
        case mxLOGICAL_CLASS:
            out += static_cast<const std::uint8_t*>(re)[t] != 0 ? '1' : '0';
            return;
        case mxCHAR_CLASS: out += std::to_string(static_cast<const std::uint16_t*>(re)[t]); return;
        default: break;
    }
    auto ints = [&](auto tag) {
        using T = decltype(tag);
        appendInteger(out, static_cast<const T*>(re)[t], false);
        if (im != nullptr) {
            appendInteger(out, static_cast<const T*>(im)[t], true);
            out += 'i';
        }
    };
    switch (cls) {
        case mxINT8_CLASS: ints(std::int8_t{}); break;
        case mxUINT8_CLASS: ints(std::uint8_t{}); break;
        case mxINT16_CLASS: ints(std::int16_t{}); break;
        case mxUINT16_CLASS: ints(std::uint16_t{}); break;
        case mxINT32_CLASS: ints(std::int32_t{}); break;
        case mxUINT32_CLASS: ints(std::uint32_t{}); break;
        case mxINT64_CLASS: ints(std::int64_t{}); break;
        case mxUINT64_CLASS: ints(std::uint64_t{}); break;
        default: break;
    }
}

// A printable row of characters as 'text', or false.
bool appendText(std::string& out, const std::uint16_t* chars, int m, int n) {
    if (m != 1) return false;
    for (int j = 0; j < n; ++j)
        if (chars[j] < 0x20 || chars[j] > 0x7e) return false;
    out += '\'';
    for (int j = 0; j < n; ++j) {
        if (chars[j] == '\'') out += '\'';
        out += static_cast<char>(chars[j]);
    }
    out += '\'';
    return true;
}

}  // namespace

mxArray* parseLiteral(const std::string& text) {
    Parser parser(text);
    return build(parser.parse());
}

// The special spellings are tried first, from empty arrays to single logicals, and the general
// form of entries in brackets comes last.
std::string formatLiteral(const mxArray* a) {
    if (mxIsSparse(a))
        throw std::invalid_argument(
            "a sparse array has no literal: the host keeps neither its positions nor its "
            "nonzero count");
    const mxClassID cls = mxGetClassID(a);
    const ClassInfo* info = classById(cls);
    if (info == nullptr) throw std::invalid_argument("an array of this class has no literal");
    const int m = mxGetM(a), n = mxGetN(a);
    const void* re = mxGetPr(a);
    const void* im = mxGetPi(a);
    const std::string name = info->name;

    std::string out;
    // Empty arrays must be handled before appendText(), which would print a 1x0 char row as '' and
    // so have it read back as 0x0. Here it becomes char(zeros(1,0)).
    if (m == 0 || n == 0) {
        const std::string shape = "zeros(" + std::to_string(m) + "," + std::to_string(n) + ")";
        if (cls == mxCHAR_CLASS && m == 0 && n == 0) return "''";
        // complex(...) goes inside the class name, and the conversion keeps the imaginary part: an
        // empty complex single prints as single(complex(zeros(0,3))).
        const std::string body = im != nullptr ? "complex(" + shape + ")" : shape;
        return cls == mxDOUBLE_CLASS ? body : name + "(" + body + ")";
    }
    if (cls == mxCHAR_CLASS && appendText(out, static_cast<const std::uint16_t*>(re), m, n))
        return out;
    if (cls == mxLOGICAL_CLASS && m == 1 && n == 1)
        return static_cast<const std::uint8_t*>(re)[0] != 0 ? "true" : "false";

    const bool wrapped = cls != mxDOUBLE_CLASS;
    if (wrapped) out += name + "(";
    if (m == 1 && n == 1) {
        appendEntry(out, cls, re, im, 0);
    } else {
        out += '[';
        // Text runs along rows while the data lies in columns, hence the index i + j*m: in a 2x3
        // array, row 1, column 2 is element 5.
        for (int i = 0; i < m; ++i) {
            if (i > 0) out += "; ";
            for (int j = 0; j < n; ++j) {
                if (j > 0) out += ' ';
                appendEntry(out, cls, re, im,
                            static_cast<std::size_t>(i) +
                                static_cast<std::size_t>(j) * static_cast<std::size_t>(m));
            }
        }
        out += ']';
    }
    if (wrapped) out += ')';
    return out;
}

}  // namespace standin
