// The literal grammar of the stand-in host: what parseLiteral builds, how formatLiteral spells
// it, exact round trips of doubles, and the refusals of malformed or oversized literals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "standin/literal.hpp"
#include "standin/standin.hpp"

namespace {

using standin::ArrayPtr;

// Hands the raw pointer from parseLiteral straight to an owning ArrayPtr, so a test that returns
// early or throws still releases the array. A refusal passes through as the exception parseLiteral
// raised.
ArrayPtr parse(const std::string& text) { return ArrayPtr(standin::parseLiteral(text)); }

// One pass of reading and printing. The temporary array lives until the end of the full
// expression, so the pointer from get() stays valid while formatLiteral reads it and the array is
// gone when the string is returned.
std::string canonical(const std::string& text) { return standin::formatLiteral(parse(text).get()); }

// The bit pattern of x, for comparisons that == cannot make: 0.0 == -0.0 is true although the bits
// differ, and a NaN is unequal even to itself. memcpy reads the bytes without breaking the
// aliasing rules.
std::uint64_t bits(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// --- what gets built ---------------------------------------------------------------------------

TEST(LiteralParse, MatrixIsStoredColumnMajor) {
    ArrayPtr a = parse("[1 2 3; 4 5 6]");
    ASSERT_EQ(mxGetM(a.get()), 2);
    ASSERT_EQ(mxGetN(a.get()), 3);
    EXPECT_EQ(mxGetClassID(a.get()), mxDOUBLE_CLASS);
    EXPECT_FALSE(mxIsComplex(a.get()));
    const double* pr = mxGetPr(a.get());
    // Columns follow one another in memory: (1,4), (2,5), (3,6). Entry (i,j), counted from 0, sits
    // at index i + 2*j, so the 6 is at 1 + 2*2 = 5.
    EXPECT_EQ(std::vector<double>(pr, pr + 6), (std::vector<double>{1, 4, 2, 5, 3, 6}));
}

TEST(LiteralParse, AnImaginaryPartAnywhereMakesTheArrayComplex) {
    ArrayPtr a = parse("[1+2i 3; -4i 5-0i]");
    ASSERT_TRUE(mxIsComplex(a.get()));
    const double* pr = mxGetPr(a.get());
    const double* pi = mxGetPi(a.get());
    // In column order the entries are 1+2i, -4i, 3, 5-0i. A pure imaginary entry gets real part 0,
    // and the plain 3 gets imaginary part 0.
    EXPECT_EQ(std::vector<double>(pr, pr + 4), (std::vector<double>{1, 0, 3, 5}));
    EXPECT_EQ(std::vector<double>(pi, pi + 4), (std::vector<double>{2, -4, 0, -0.0}));
    // The vector comparison above cannot tell -0.0 from 0.0, so the sign of the last imaginary
    // part needs its own check.
    EXPECT_TRUE(std::signbit(pi[3]));
    // Writing an imaginary part is what counts, not its value: +0i is enough to make the array
    // complex.
    EXPECT_TRUE(mxIsComplex(parse("5+0i").get()));
}

TEST(LiteralParse, SeparatorsAndRowBreaks) {
    // Commas or blanks between entries, ';' or newlines between rows, empty rows ignored.
    for (const char* text : {"[1,2;3,4]", "[1 2\n3 4]", "[ 1 , 2 ;\n\n 3\t4 ; ]", "[1 2;;3 4]"}) {
        SCOPED_TRACE(text);
        ArrayPtr a = parse(text);
        ASSERT_EQ(mxGetM(a.get()), 2);
        ASSERT_EQ(mxGetN(a.get()), 2);
        // Index 1 is row 2 of column 1. It would hold 2 if the rows had been stored one after the
        // other, or if a row break had been taken for a plain separator.
        EXPECT_EQ(mxGetPr(a.get())[1], 3.0);
    }
    // A sign after a blank starts a new entry; without the blank it is the imaginary part.
    EXPECT_EQ(mxGetN(parse("[1 -2i]").get()), 2);
    EXPECT_EQ(mxGetN(parse("[1-2i]").get()), 1);
}

TEST(LiteralParse, ShapesOfEmptyArrays) {
    struct Case {
        const char* text;
        int m, n;
        bool complex;
    };
    // Rows without entries add nothing to the shape, so '[ ; ]' is 0x0 and not 2x0. Only
    // zeros(R,C) can give an empty array a nonzero extent here, and the wrappers keep that extent.
    for (const Case& c :
         {Case{"[]", 0, 0, false}, Case{"[ ; ]", 0, 0, false}, Case{"zeros(0,5)", 0, 5, false},
          Case{"zeros(3,0)", 3, 0, false}, Case{"complex([])", 0, 0, true},
          Case{"complex(zeros(0,2))", 0, 2, true}, Case{"''", 0, 0, false}}) {
        SCOPED_TRACE(c.text);
        ArrayPtr a = parse(c.text);
        EXPECT_EQ(mxGetM(a.get()), c.m);
        EXPECT_EQ(mxGetN(a.get()), c.n);
        EXPECT_TRUE(mxIsEmpty(a.get()));
        // The complex flag belongs to the array and not to its entries, so it must survive even
        // where there is no imaginary data to show for it.
        EXPECT_EQ(mxIsComplex(a.get()), c.complex);
    }
}

TEST(LiteralParse, ClassesAndTheirValues) {
    ArrayPtr s = parse("single([0.1 -2])");
    ASSERT_EQ(mxGetClassID(s.get()), mxSINGLE_CLASS);
    // mxGetPr is typed as double* whatever the class, so the data has to be reinterpreted as the
    // element type of the class checked just before.
    const auto* f = reinterpret_cast<const float*>(mxGetPr(s.get()));
    EXPECT_EQ(f[0], 0.1f);
    EXPECT_EQ(f[1], -2.0f);

    // Integer classes round half away from zero, saturate, and take NaN as 0.
    ArrayPtr i8 = parse("int8([-2.5 2.5 NaN -300 Inf 1.4])");
    ASSERT_EQ(mxGetClassID(i8.get()), mxINT8_CLASS);
    const auto* v = reinterpret_cast<const std::int8_t*>(mxGetPr(i8.get()));
    // Entry by entry: -2.5 goes to -3 and 2.5 to 3, NaN to 0, -300 to the lower limit -128, Inf to
    // the upper limit 127, and 1.4 to 1.
    EXPECT_EQ(std::vector<int>(v, v + 6), (std::vector<int>{-3, 3, 0, -128, 127, 1}));

    ArrayPtr big = parse("int64(9007199254740993)");  // beyond 2^53, kept exactly
    // The value is 2^53 + 1, which no double can hold; a detour through double would give
    // 9007199254740992.
    EXPECT_EQ(*reinterpret_cast<const std::int64_t*>(mxGetPr(big.get())), 9007199254740993LL);
    ArrayPtr top = parse("uint64(18446744073709551615)");
    // 2^64 - 1 is beyond both the int64 range and the exact integers of a double, so it shows that
    // uint64 digits are read at full width.
    EXPECT_EQ(*reinterpret_cast<const std::uint64_t*>(mxGetPr(top.get())), UINT64_MAX);

    ArrayPtr l = parse("logical([2 0 -1])");
    ASSERT_EQ(mxGetClassID(l.get()), mxLOGICAL_CLASS);
    const auto* b = reinterpret_cast<const std::uint8_t*>(mxGetPr(l.get()));
    // Anything nonzero becomes 1, negative values included, so the -1 is stored as 1.
    EXPECT_EQ(std::vector<int>(b, b + 3), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(mxGetClassID(parse("true").get()), mxLOGICAL_CLASS);

    ArrayPtr t = parse("'it''s'");
    ASSERT_EQ(mxGetClassID(t.get()), mxCHAR_CLASS);
    // The doubled quote inside the text stands for one quote character, which leaves four
    // characters.
    ASSERT_EQ(mxGetN(t.get()), 4);
    const auto* ch = reinterpret_cast<const std::uint16_t*>(mxGetPr(t.get()));
    EXPECT_EQ(std::vector<int>(ch, ch + 4), (std::vector<int>{'i', 't', '\'', 's'}));

    ArrayPtr ci = parse("int16([1+2i 3])");
    ASSERT_TRUE(mxIsComplex(ci.get()));
    EXPECT_EQ(reinterpret_cast<const std::int16_t*>(mxGetPi(ci.get()))[0], 2);
}

TEST(LiteralParse, SparseKeepsShapeAndNonzerosInColumnOrder) {
    ArrayPtr a = parse("sparse([0 3; 2 0; 0 4])");
    EXPECT_TRUE(mxIsSparse(a.get()));
    EXPECT_EQ(mxGetClassID(a.get()), mxDOUBLE_CLASS);
    EXPECT_EQ(mxGetM(a.get()), 3);
    EXPECT_EQ(mxGetN(a.get()), 2);
    // Only the nonzeros are stored, packed from index 0 in column order: column 1 gives 2, column
    // 2 gives 3 and then 4. Row order would have put the 3 first.
    EXPECT_EQ(mxGetPr(a.get())[0], 2.0);
    EXPECT_EQ(mxGetPr(a.get())[1], 3.0);
    EXPECT_EQ(mxGetPr(a.get())[2], 4.0);
    ArrayPtr c = parse("sparse(complex([0 5]))");
    EXPECT_TRUE(mxIsSparse(c.get()));
    EXPECT_TRUE(mxIsComplex(c.get()));
    // The host keeps no positions, so a sparse array has no literal to print.
    EXPECT_THROW(standin::formatLiteral(a.get()), std::invalid_argument);
    // The refusal depends on the array being sparse, not on its having entries: an empty one is
    // refused too.
    EXPECT_THROW(standin::formatLiteral(parse("sparse(zeros(2,0))").get()), std::invalid_argument);
}

// zeros(R,C) comes from the host's zero-filling creation untouched: a 17 GB array costs
// nothing, and its entries read as zero.
TEST(LiteralParse, ZerosAreLazy) {
    if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
    ArrayPtr a = parse("zeros(46341,46341)");
    // 46341 is the smallest n whose square, 2147488281, exceeds the largest 32-bit int, so the
    // entry count has to be computed in a wider type.
    ASSERT_EQ(mxGetM(a.get()), 46341);
    const double* pr = mxGetPr(a.get());
    EXPECT_EQ(pr[0], 0.0);
    // Reads the very last entry, to show that the whole extent is addressable. The LL suffixes
    // keep the index product from overflowing int.
    EXPECT_EQ(pr[46341LL * 46341LL - 1], 0.0);
}

// --- how it is printed -------------------------------------------------------------------------

TEST(LiteralFormat, CanonicalSpellings) {
    struct Case {
        const char* text;
        const char* printed;
    };
    // Doubles carry up to 17 significant digits and singles up to 9, enough to restore the value:
    // 0.1 prints as 0.10000000000000001, single(0.1) as 0.100000001. One complex entry gives every
    // entry of the array an imaginary part, and zero signs are kept. A 1x1 array loses its
    // brackets. Text is quoted when it is a row of printable codes; the column [72; 105] and the
    // newline code 10 are spelled as numbers. Only the 0x0 char array prints as '', so a 1x0 one
    // keeps its shape.
    const Case cases[] = {
        {"5", "5"},
        {"-1.5e-3", "-0.0015"},
        {"0.1", "0.10000000000000001"},
        {"-0", "-0"},
        {"1e400", "Inf"},
        {"-inf", "-Inf"},
        {"nan", "NaN"},
        {"2-3i", "2-3i"},
        {"3i", "0+3i"},
        {"-0-0i", "-0-0i"},
        {"5+0i", "5+0i"},
        {"1+Infi", "1+Infi"},
        {"1-Infj", "1-Infi"},
        {"NaN+NaNi", "NaN+NaNi"},
        {"[1 2; 3 4]", "[1 2; 3 4]"},
        {"[1+2i 3]", "[1+2i 3+0i]"},
        {"[1, 2, 3]", "[1 2 3]"},
        {"[1;2]", "[1; 2]"},
        {"[7]", "7"},
        {"[]", "zeros(0,0)"},
        {"zeros(2,0)", "zeros(2,0)"},
        {"zeros(1,1)", "0"},
        {"zeros(2,2)", "[0 0; 0 0]"},
        {"complex([])", "complex(zeros(0,0))"},
        {"complex(2)", "2+0i"},
        {"double(int8(-7))", "-7"},
        {"single(0.1)", "single(0.100000001)"},
        {"single(1-2i)", "single(1-2i)"},
        {"single(complex(zeros(0,1)))", "single(complex(zeros(0,1)))"},
        {"int8(200)", "int8(127)"},
        {"uint8(-1)", "uint8(0)"},
        {"int16([1+2i 3])", "int16([1+2i 3+0i])"},
        {"int32(-5-6i)", "int32(-5-6i)"},
        {"uint32(4294967295)", "uint32(4294967295)"},
        {"int64(-9223372036854775808)", "int64(-9223372036854775808)"},
        {"int64(1e30)", "int64(9223372036854775807)"},
        {"uint64(18446744073709551615)", "uint64(18446744073709551615)"},
        {"uint16(zeros(0,3))", "uint16(zeros(0,3))"},
        {"true", "true"},
        {"logical(0)", "false"},
        {"logical([1 0; 0 1])", "logical([1 0; 0 1])"},
        {"logical([])", "logical(zeros(0,0))"},
        {"'text'", "'text'"},
        {"'it''s'", "'it''s'"},
        {"''", "''"},
        {"char([72 105])", "'Hi'"},
        {"char([72; 105])", "char([72; 105])"},
        {"char(10)", "char(10)"},
        {"char([])", "''"},
        {"char(zeros(1,0))", "char(zeros(1,0))"},
        {"  [1 2]\n", "[1 2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string printed = canonical(c.text);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(canonical(printed), printed);  // the printed literal reads back as itself
    }
}

// Every double, the subnormals and both zeros included, comes back with the same bits.
TEST(LiteralFormat, DoublesRoundTripExactly) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 rng(20240611);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::epsilon(),
                                  1.0 / 3.0,
                                  9007199254740993.0};
    while (values.size() < 2000) {
        const std::uint64_t u = rng();
        double x;
        std::memcpy(&x, &u, sizeof x);
        // Random bit patterns spread over the whole exponent range. Infinities and NaNs are
        // dropped; a NaN prints as plain NaN, which cannot carry its payload bits back.
        if (std::isfinite(x)) values.push_back(x);
    }
    // Rounded down to an even number, so that a matrix of count/2 rows and 2 columns has exactly
    // count entries.
    const std::size_t count = values.size() / 2 * 2;
    ArrayPtr a(mxCreateDoubleMatrix(static_cast<int>(count / 2), 2, mxCOMPLEX));
    // Each value is used once as a real part and once as an imaginary part. With count = 2000, the
    // real columns take values 0..999 and then 1999 down to 1000, the imaginary columns 1000..1999
    // and then 0..999.
    for (std::size_t t = 0; t < count / 2; ++t) {
        mxGetPr(a.get())[t] = values[t];
        mxGetPr(a.get())[t + count / 2] = values[count - 1 - t];
        mxGetPi(a.get())[t] = values[count / 2 + t];
        mxGetPi(a.get())[t + count / 2] = values[t];
    }
    ArrayPtr back = parse(standin::formatLiteral(a.get()));
    ASSERT_EQ(mxGetM(back.get()), mxGetM(a.get()));
    ASSERT_EQ(mxGetN(back.get()), 2);
    ASSERT_TRUE(mxIsComplex(back.get()));
    // Mismatches are counted and checked once at the end, so a broken printer gives one failure
    // instead of thousands.
    std::size_t differ = 0;
    for (std::size_t t = 0; t < count; ++t) {
        differ += bits(mxGetPr(back.get())[t]) != bits(mxGetPr(a.get())[t]);
        differ += bits(mxGetPi(back.get())[t]) != bits(mxGetPi(a.get())[t]);
    }
    EXPECT_EQ(differ, 0u);
}

TEST(LiteralFormat, SingleValuesRoundTripExactly) {
    std::mt19937 rng(7);
    ArrayPtr a(mxCreateNumericMatrix(1, 500, mxSINGLE_CLASS, mxREAL));
    auto* f = reinterpret_cast<float*>(mxGetPr(a.get()));
    for (int j = 0; j < 500;) {
        const std::uint32_t u = rng();
        std::memcpy(&f[j], &u, sizeof u);
        // The index moves on only after a finite value; otherwise the next draw overwrites the
        // same slot.
        if (std::isfinite(f[j])) ++j;
    }
    ArrayPtr back = parse(standin::formatLiteral(a.get()));
    ASSERT_EQ(mxGetClassID(back.get()), mxSINGLE_CLASS);
    // Compares bytes, so a lost sign on a zero would show.
    EXPECT_EQ(std::memcmp(mxGetPr(back.get()), f, 500 * sizeof(float)), 0);
}

// --- refusals ----------------------------------------------------------------------------------

TEST(LiteralParse, MalformedLiteralsAreRefusedWithAReason) {
    struct Case {
        const char* text;
        const char* reason;  // a part of the message
    };
    // Columns count from 1 and point at where the fault is noticed: in '[1 2; 3]' column 8 is the
    // closing bracket that ends the short row. A size must be plain digits, so 1e3 is refused
    // although its value is an integer. In the last case each size is in range, but the product at
    // 8 bytes an entry is about 2^65.
    const Case cases[] = {
        {"", "a literal is missing"},
        {"   \n", "a literal is missing"},
        {"[1 2; 3]", "column 8: row 2 has 1 entries, row 1 has 2"},
        {"[1 2", "'[' is never closed"},
        {"[1 2]]", "unexpected text after the literal"},
        {"5 6", "unexpected text after the literal"},
        {"[1,,2]", "an entry is expected before ','"},
        {"[,1]", "an entry is expected before ','"},
        {"[1'2]", "expected a separator between entries"},
        {"[1+ 2]", "expected a separator between entries"},
        {"1+2", "expected 'i' after the imaginary part"},
        {"1+i", "a number is expected"},
        {"[1 - 2]", "a sign must be followed by a number"},
        {"--1", "a sign must be followed by a number"},
        {"1e", "digits expected in the exponent"},
        {"1.2.3", "unexpected character after a number"},
        {"2x", "unexpected character after a number"},
        {"i", "unknown name 'i'"},
        {"pi", "unknown name 'pi'"},
        {"Infinity", "unknown name 'Infinity'"},
        {"[a]", "a number is expected"},
        {"[true]", "a number is expected"},
        {"'abc", "unterminated text"},
        {"'ab\ncd'", "unterminated text"},
        {"zeros(2)", "expected ','"},
        {"zeros(-1,2)", "a size must be an integer from 0 to 2147483647"},
        {"zeros(1.5,2)", "a size must be an integer from 0 to 2147483647"},
        {"zeros(1e3,2)", "a size must be an integer from 0 to 2147483647"},
        {"zeros(2147483648,1)", "a size must be an integer from 0 to 2147483647"},
        {"zeros(99999999999999999999999,1)", "a size must be an integer from 0 to 2147483647"},
        {"single(1", "expected ')'"},
        {"single 1", "expected '('"},
        {"int8()", "unexpected character ')'"},
        {"logical(NaN)", "logical(...) cannot take NaN"},
        {"logical(1+2i)", "logical(...) cannot take complex values"},
        {"char(-1)", "char(...) takes integer codes from 0 to 65535"},
        {"char(65.5)", "char(...) takes integer codes from 0 to 65535"},
        {"complex(true)", "complex(...) takes a numeric array"},
        {"complex('a')", "complex(...) takes a numeric array"},
        {"sparse(single(1))", "sparse(...) takes an array of doubles"},
        {"sparse(true)", "sparse(...) takes an array of doubles"},
        {"single(sparse(1))", "single(...) cannot take a sparse array"},
        {"zeros(2147483647,2147483647)", "does not fit this address space"},
    };
    // Taken before the first attempt, so the check after the loop shows that no refusal left a
    // partly built array behind.
    const std::size_t arrays = standin::liveArrays();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            mxArray* a = standin::parseLiteral(c.text);
            // An array accepted by mistake is released first, so that it adds one failure here and
            // does not also upset the count of live arrays. Any exception other than
            // invalid_argument escapes the handler and fails the test.
            mxDestroyArray(a);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(standin::liveArrays(), arrays);
}

TEST(LiteralParse, ErrorsNameTheLineAndColumn) {
    try {
        mxDestroyArray(standin::parseLiteral("[1 2\n 3 x]"));
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        // The column starts again after the newline: in ' 3 x]' the x is the fourth character.
        // Here the whole message is compared, not just a part of it.
        EXPECT_STREQ(e.what(), "malformed literal at line 2, column 4: a number is expected");
    }
}

TEST(LiteralParse, NestingIsBounded) {
    std::string deep;
    for (int k = 0; k < 100; ++k) deep += "double(";
    deep += "1" + std::string(100, ')');
    // Depth 100 must be refused and depth 10 accepted; the exact limit in between is left open by
    // this test.
    EXPECT_THROW(parse(deep), std::invalid_argument);
    std::string shallow;
    for (int k = 0; k < 10; ++k) shallow += "double(";
    shallow += "1" + std::string(10, ')');
    // double(...) around a double changes nothing, and the printed form has no wrapper for that
    // class, so ten levels shrink to the bare number.
    EXPECT_EQ(canonical(shallow), "1");
}

// Text pieced together from the grammar's tokens: each is refused with invalid_argument or
// accepted, and an accepted one prints as a literal that reads back as itself.
TEST(LiteralParse, TokenSoupIsRefusedOrRoundTrips) {
    // clang-format off
    const char* tokens[] = {"[", "]", ";", ",", " ", "\n", "1", "-2.5", "3i", "+4e-3i", "Inf",
                            "NaN", "-Inf", "i", "e", ".", "+", "-", "'", "''", "ab",
                            "zeros(", "2", "0", ")", "(", "single(", "int8(", "uint64(",
                            "logical(", "char(", "complex(", "sparse(", "true", "false",
                            "18446744073709551615", "9007199254740993", "1e400"};
    // clang-format on
    std::mt19937 rng(12345);
    const std::size_t arrays = standin::liveArrays();
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Between 1 and 8 tokens: short enough that a useful share happens to be valid.
        const int length = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < length; ++k) text += tokens[rng() % (sizeof tokens / sizeof *tokens)];
        SCOPED_TRACE(text);
        mxArray* a = nullptr;
        // The try block covers the parse alone. An invalid_argument from printing or rereading an
        // accepted array is not taken for a refusal; it escapes and fails the test.
        try {
            a = standin::parseLiteral(text);
        } catch (const std::invalid_argument&) {
            continue;
        }
        // Ownership is taken before the sparse skip and before the ASSERT, which returns from the
        // test, so both ways out release the array.
        ArrayPtr owned(a);
        ++accepted;
        // Sparse arrays have no printed form, but they still count as accepted.
        if (mxIsSparse(a)) continue;
        const std::string printed = standin::formatLiteral(a);
        ASSERT_EQ(canonical(printed), printed);
    }
    // Guards against an empty success: if nearly everything were refused, the round trip above
    // would hardly be exercised.
    EXPECT_GT(accepted, 100);
    EXPECT_EQ(standin::liveArrays(), arrays);
}

// An array the host cannot give memory for is a host error, and nothing is left behind.
TEST(LiteralParse, AnArrayBeyondMemoryIsAHostError) {
    if (sizeof(void*) < 8) GTEST_SKIP() << "sized for a 64-bit address space";
    const std::size_t arrays = standin::liveArrays();
    // At one byte an entry the two parts need about 9.2e18 bytes, which a 64-bit size can express,
    // so this gets past the address-space refusal and fails at allocation. The same zeros(...) as
    // doubles is refused with invalid_argument, so the size has to be judged by the class finally
    // asked for.
    EXPECT_THROW(parse("complex(int8(zeros(2147483647,2147483647)))"), standin::HostError);
    EXPECT_EQ(standin::liveArrays(), arrays);
}

}  // namespace
