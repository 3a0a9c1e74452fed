## Argument checks of schurgate inside Octave: the exact messages (after Octave's function-name
## prefix), their order, and the calls that pass and return nothing.

## Counts: arguments before results.
%!error <^schurgate: Too many inputs$> schurgate (1, 2, 3, 4)
%!error <^schurgate: Too many inputs$> [a, b, c, d] = schurgate (1, 2, 3, 4)
%!error <^schurgate: Too many outputs$> [a, b, c, d] = schurgate (1)
%!error <^schurgate: One input required: a square matrix of doubles\.$> schurgate ()

## A must be a square full matrix of doubles.
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (ones (2, 3))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (zeros (0, 1))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (single (eye (2)))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (int16 (eye (2)))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (true (2))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate ("a")
%!error <^schurgate: A must be a square matrix of doubles$> schurgate (sparse (eye (2)))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate ({1})

## Finite entries, real and imaginary parts; the shape is tested first.
%!error <^schurgate: All matrices must have finite entries$> schurgate ([1 NaN; 0 1])
%!error <^schurgate: All matrices must have finite entries$> schurgate (Inf)
%!error <^schurgate: All matrices must have finite entries$> schurgate (complex (eye (2), [0 0; -Inf 0]))
%!error <^schurgate: A must be a square matrix of doubles$> schurgate ([1 Inf 1])

## Passing calls return nothing: no ans is set, and asking for a value is Octave's own error.
%!test
%! clear ans;
%! schurgate (zeros (0, 0));
%! schurgate (magic (4));
%! schurgate (complex (eye (2), 1));
%! schurgate (eye (2), Inf, "not examined");
%! schurgate (eye (2), ones (5, 7));
%! assert (! exist ("ans", "var"));
%!error <undefined> x = schurgate (eye (2))
%!error <undefined> [x, y, w] = schurgate (eye (2))
