// Host arrays written as text: the literal grammar of the stand-in host's runner and tests.
//
//   literal := number | matrix | zeros(R,C) | true | false | 'text'
//            | double(literal) | single(...) | int8(...) ... uint64(...) | logical(...)
//            | char(...) | complex(...) | sparse(...)
//   matrix  := [ ] | [ row ; row ... ]   rows split by ';' or newlines, entries by ' ' or ','
//   number  := [+-] real [ (+|-) imag ] | [+-] imag      (no blanks inside a number)
//              real: 1, -1.5e-3, .5, Inf, NaN;  imag: the same followed by i or j (3i, Infi)
//   'text'  := a row of characters, '' for a quote; '' alone is the 0x0 char array
//
// An entry written with an imaginary part makes its array complex, even when that part is
// zero, so "5+0i" is a complex 1x1 array and reads back as one; complex(...) gives an array
// an imaginary part of zeros where it has none. Conversions work as in the host:
// integer classes round half away from zero and saturate (NaN gives 0); logical(...) refuses
// NaN and complex values; char(...) takes integral codes from 0 to 65535. Integers written in
// full keep their exact value in int64(...) and uint64(...) beyond 2^53.
// zeros(R,C) (R, C from 0 to 2147483647) allocates through the host's zero-filling array
// creation and touches none of the memory, also under class wrappers. A sparse array stores
// its nonzeros in column order and no positions.
#pragma once

#include <string>

#include "host/mex.hpp"

namespace standin {

// A new host array for the literal in text; the caller destroys it with mxDestroyArray.
// Throws std::invalid_argument naming the fault and its position on malformed input or an
// array too large for the address space, and HostError when the host cannot create the array
// (out of memory).
mxArray* parseLiteral(const std::string& text);

// The literal of a, on one line: parseLiteral(formatLiteral(a)) rebuilds a's class, shape,
// complexity and values (every double exactly, printed with %.17g; singles with 9 digits; a
// NaN's sign and payload are not kept). A 1x1 array prints as its bare entry, an empty one as
// zeros(R,C) (complex(zeros(R,C)) when complex), anything else as [a b; c d]; other classes
// are wrapped in their class name, a 1x1 logical is true or false, a row of printable
// characters is 'text'. Throws std::invalid_argument for a sparse array (the host keeps
// neither its positions nor its nonzero count) and for classes without a spelling.
std::string formatLiteral(const mxArray* a);

}  // namespace standin
