## Argument checks of numroots inside Octave: every refused call ends with its exact message
## (Octave puts the function name in front), the checks run in a fixed order, and calls at
## the edges of what is allowed go through.

## Counts of arguments and results; the argument count is tested first.
%!error <^numroots: Three inputs required\.$> numroots ()
%!error <^numroots: Three inputs required\.$> numroots ([1 1; 1 -1], [])
%!error <^numroots: Three inputs required\.$> numroots ([1 1; 1 -1], [], 0.5, 0)
%!error <^numroots: Three inputs required\.$> [z, k, x] = numroots ([1 1; 1 -1], [])
%!error <^numroots: Too many outputs requested\.$> [z, k, x] = numroots ([1 1; 1 -1], [], 0.5)

## Shapes of M and E.
%!error <^numroots: A matrix must be square\.$> numroots (ones (2, 3), [], 0.5)
%!error <^numroots: A matrix must be square\.$> numroots (zeros (0, 3), [], 0.5)
%!error <^numroots: A matrix must be square\.$> numroots (ones (2, 2, 2), [], 0.5)
%!error <^numroots: A and E must have the same size\.$> numroots (eye (3), eye (3), 0.5)
%!error <^numroots: A and E must have the same size\.$> numroots (eye (3), ones (2, 3), 0.5)
%!error <^numroots: A and E must have the same size\.$> numroots (eye (3), 1, 0.5)
%!error <^numroots: A and E must have the same size\.$> numroots ([], 1, 0.5)
%!error <^numroots: The system matrix must have at least one row\.$> numroots ([], [], 0.5)

## The tolerance lies in [0, 1]; a NaN is refused as well.
%!error <^numroots: Tolerances must be values between 0 and 1\.$> numroots (1, [], -0.5)
%!error <^numroots: Tolerances must be values between 0 and 1\.$> numroots (1, [], 1.5)
%!error <^numroots: Tolerances must be values between 0 and 1\.$> numroots (1, [], NaN)
%!error <^numroots: Tolerances must be values between 0 and 1\.$> numroots (1, [], -Inf)
%!error <^numroots: The tolerance must be a real numeric scalar\.$> numroots (1, [], [2 0.5])

## Infinite or NaN entries, in the real or the imaginary part of M, or in E.
%!error <^numroots: All matrices must have finite entries$> numroots ([1 Inf; 1 -1], [], 0.5)
%!error <^numroots: All matrices must have finite entries$> numroots ([1 1; NaN -1], [], 0.5)
%!error <^numroots: All matrices must have finite entries$> numroots (complex ([1 1; 1 -1], [0 0; -Inf 0]), [], 0.5)
%!error <^numroots: All matrices must have finite entries$> numroots ([1 1; 1 -1], NaN, 0.5)
%!error <^numroots: All matrices must have finite entries$> numroots ([1 1; 1 -1], complex (1, Inf), 0.5)

## M and E are read as full matrices of doubles; other classes are refused.
%!error <^numroots: The system matrix must be a full matrix of doubles\.$> numroots (single ([1 1; 1 -1]), [], 0.5)
%!error <^numroots: The system matrix must be a full matrix of doubles\.$> numroots (int32 ([1 1; 1 -1]), [], 0.5)
%!error <^numroots: The system matrix must be a full matrix of doubles\.$> numroots (true, [], 0.5)
%!error <^numroots: The system matrix must be a full matrix of doubles\.$> numroots ("a", [], 0.5)
%!error <^numroots: The system matrix must be a full matrix of doubles\.$> numroots (sparse ([1 1; 1 -1]), [], 0.5)
%!error <^numroots: The system matrix must be a full matrix of doubles\.$> numroots ({1}, [], 0.5)
%!error <^numroots: The descriptor matrix must be a full matrix of doubles\.$> numroots ([1 1; 1 -1], single (1), 0.5)
%!error <^numroots: The descriptor matrix must be a full matrix of doubles\.$> numroots ([1 1; 1 -1], sparse (1), 0.5)
%!error <^numroots: The descriptor matrix must be a full matrix of doubles\.$> numroots ([1 1; 1 -1], int8 ([]), 0.5)
%!error <^numroots: The descriptor matrix must be a full matrix of doubles\.$> numroots ([1 1; 1 -1], "", 0.5)
%!error <^numroots: The descriptor matrix must be a full matrix of doubles\.$> numroots ([1 1; 1 -1], {}, 0.5)

## Order: size before tolerance, tolerance before class, class before finiteness, tolerance
## before finiteness.
%!error <^numroots: A and E must have the same size\.$> numroots (eye (3), eye (3), 2)
%!error <^numroots: Tolerances must be values between 0 and 1\.$> numroots (int8 ([1 1; 1 -1]), [], 2)
%!error <^numroots: The system matrix must be a full matrix of doubles\.$> numroots (single ([Inf 1; 1 -1]), [], 0.5)
%!error <^numroots: Tolerances must be values between 0 and 1\.$> numroots ([Inf 1; 1 -1], [], 2)

## The tolerance must be a real numeric scalar; anything else is refused before its value is
## read.
%!error <^numroots: The tolerance must be a real numeric scalar\.$> numroots ([1 1; 1 -1], [], [])
%!error <^numroots: The tolerance must be a real numeric scalar\.$> numroots ([1 1; 1 -1], [], {0.5})
%!error <^numroots: The tolerance must be a real numeric scalar\.$> numroots ([1 1; 1 -1], [], struct ("a", 1))
%!error <^numroots: The tolerance must be a real numeric scalar\.$> numroots ([1 1; 1 -1], [], @sin)
%!error <^numroots: The tolerance must be a real numeric scalar\.$> numroots ([1 1; 1 -1], [], true)
%!error <^numroots: The tolerance must be a real numeric scalar\.$> numroots ([1 1; 1 -1], [], "a")
%!error <^numroots: The tolerance must be a real numeric scalar\.$> numroots ([1 1; 1 -1], [], 0.5 + 2i)
%!error <^numroots: The tolerance must be a real numeric scalar\.$> numroots ([1 1; 1 -1], [], sparse (0.5))

## Accepted at the edges: any empty E without a size test (a complex one too), tol at both
## ends of its range and of any numeric class, E given as Octave's special matrix types.
%!test
%! M = [1 1; 1 -1];
%! calls = {{[], 0}, {zeros(0, 5), 0.5}, {zeros(3, 0), 1}, {complex([]), 1e-8}, ...
%!          {eye(1), 1e-8}, {[], single(0.5)}, {[], int8(1)}, {[], uint16(0)}};
%! for t = 1:numel (calls)
%!   [z, k] = numroots (M, calls{t}{:});
%!   assert (z, -2, 1e-14);
%!   assert (k, 1, 1e-14);
%! endfor
%!test
%! ## Diagonal, permutation and range arguments are full matrices of doubles to the plug-in.
%! [z, k] = numroots (2 * eye (3), eye (2), 1e-8);
%! assert (sort (z), [2; 2], 1e-14);
%! assert (k, 2, 1e-14);
%! [z, k] = numroots (5:5, [], 0.5);
%! assert (size (z), [0, 1]);
%! assert (k, 5);
