## -*- texinfo -*-
## @deftypefn  {} {@var{z} =} numroots (@var{M}, @var{E}, @var{tol})
## @deftypefnx {} {[@var{z}, @var{k}] =} numroots (@var{M}, @var{E}, @var{tol})
## Zeros @var{z} and gain @var{k} of a single-input single-output linear system.
##
## The system with n states is given by its system matrix
## @code{@var{M} = [d c; b A]}: d the feedthrough (a scalar), c the output row
## (1-by-n), b the input column (n-by-1) and A the state matrix (n-by-n).  The
## zeros are the roots, and the gain is the leading coefficient, of
##
## @example
## P(s) = det ([d, c; -b, s*I - A])
##      = det (s*I - A) * (d + c * inv (s*I - A) * b)
## @end example
##
## @noindent
## so that the transfer function is
## @code{d + c * inv (s*I - A) * b = k * prod (s - z) / det (s*I - A)}.
##
## Arguments:
##
## @table @var
## @item M
## a square (n+1)-by-(n+1) full matrix of doubles, real or complex, with finite
## entries; n >= 0.
##
## @item E
## the descriptor matrix: empty, or an n-by-n full matrix of doubles with
## finite entries.  It is checked, and a complex @var{E} makes the computation
## run in complex arithmetic, but its values are not used: the zeros are those
## of the system with the identity as descriptor.
##
## @item tol
## the tolerance, a relative threshold between 0 and 1 that decides when the
## feedthrough counts as zero: a real numeric scalar (double, single or
## integer, not complex, not sparse).  Anything else is refused with "The tolerance must be a real
## numeric scalar."; a value outside [0, 1], or NaN, with "Tolerances must be
## values between 0 and 1."  d is negligible when
## @code{abs (d) <= tol * max (abs (b)) * max (abs (c)) / (max (abs (A(:))) + 1)}.
## These tests, and those below, work on the system with its state units
## balanced: before anything else an exact similarity by powers of two,
## @code{M := inv (T) * M * T} with @code{T = diag ([1 t])}, which leaves d,
## the zeros and the gain as they are, balances the rows and columns of
## @var{M} where they lie more than a factor 32 apart (and b against c where
## those lie more than 2^24 apart).  b, c and A above are those of the
## balanced system, so a change of state units does not change what @var{tol}
## decides.  A system whose entries reach beyond 2^(+-900) is taken as it is.
## A negligible d is taken as exactly zero; states are then removed one at a
## time, each one's leading coefficient going into the gain, while the
## feedthrough of the remaining system is zero or below
## @code{tol * max (abs (c))}.  This finds the relative degree of a strictly
## proper system.
##
## Choosing @var{tol}: it is the size, relative to b and c, below which a
## true feedthrough or Markov parameter c*A^k*b is taken for zero.  0 keeps
## every one the data define, which is what @command{zerogain} does by
## default: only exact zeros and rounding residue are removed (below).  A
## positive value such as 1e-8 also discards small but genuine feedthroughs,
## with their zeros far beyond A (fewer zeros, a different gain): use it where
## such a feedthrough is known to be an artefact of the model.
##
## @var{tol} = 0 means that only what the data make zero is negligible: an
## exactly zero feedthrough is always removed, whatever @var{tol} is, so a
## strictly proper system (such as @code{[0 1; 1 -1]}, 1/(s+1)) yields its
## gain and zeros; and a feedthrough that the deflation steps form at the
## rounding level of their own computation is removed as well, at any
## @var{tol}.  That level is about 32 * eps * sqrt (n) times the length of
## the current (d, c) for each step, plus the turn that the rounding the
## steps left in A gives the next step: a Markov parameter that the data
## make zero behind a change of coordinates comes out at that level, and is
## not kept as a spurious zero near 1/eps.  A true one, such as the 1e-10 of
## a system sampled with an interval of 1e-5, lies far above it.  The given d
## is data: it is kept however small (@code{[1e-17 1; 1 0]} has the zero
## -1e17 at @var{tol} = 0).
##
## Rounding-level pivots: each state removed divides P(s) by a pivot, the
## length of the current input column.  After the first step that column is
## computed, and a pivot no larger than about 4e3 * eps * sqrt (n) * norm (A, "fro")
## (summed over the steps so far) cannot be told from zero.  Such a pivot, like
## an exactly zero one, means that the input does not reach the output: the
## transfer function is zero, and the result is @var{k} = 0 with no zeros.
## The rule compares the pivot with the system's own rounding errors, so it
## does not depend on the scaling of A, b or c; a system that is controllable
## only through couplings near 3e-11 of norm (A, "fro") or below is treated
## as zero.
## @end table
##
## Results:
##
## @table @var
## @item z
## the h zeros (0 <= h <= n) as an h-by-1 column, in the order in which the
## eigenvalue solver returns them; @code{zeros (0, 1)} when there are none.
## Real when all imaginary parts are zero.  Zeros far beyond A (beyond
## @code{16 * norm (A, inf)}, as when d is small against c*b) are refined on the
## series of @code{d + c * inv (s*I - A) * b}, all of them together, so that
## they come with the accuracy their data allow, close pairs and multiple zeros
## included; zeros beyond the range of doubles come back as Inf.
## Where an eigenvalue solver does not converge, the zeros it could not
## compute come back as NaN and the others as computed.
##
## A feedthrough that @var{tol} finds negligible takes its zero with it: that
## zero, far beyond A, is dropped as infinite.  @code{ss (-1, 1e6, 1e6, 1)},
## @code{@var{M} = [1 1e6; 1e6 -1]}, has no finite zero at @var{tol} = 1e-8
## (d = 1 is below 1e-8 * 1e6 * 1e6 / 2), and @var{tol} = 0 gives the zero
## -1 - 1e12 with @var{k} = 1.
##
## @item k
## the gain, the leading coefficient of P(s); real when its imaginary part is
## zero.  @var{k} = 0 with no zeros means that the transfer function is zero
## (an exactly zero input, output or feedthrough, or a rounding-level pivot as
## above), unless its gain lies below the smallest subnormal number (below).  Data near the ends of the double range are scaled by powers of two
## inside the computation, so the gain is returned whenever it is
## representable.  A gain whose magnitude lies below the smallest subnormal
## number (about 4.9e-324) cannot be represented: @var{k} is then 0 (or, just
## above, a subnormal number with few significant digits), and the zeros are
## returned all the same.  A gain beyond the largest double is returned as
## Inf.
## @end table
##
## Example:
##
## @example
## @group
## >> M = [1 1; 1 -1];                  # d = 1, c = 1, b = 1, A = -1
## >> [z, k] = numroots (M, [], 1e-8)   # P(s) = s + 2
## z = -2
## k = 1
## >> M = [0.001 100; 100 -1];
## >> [z, k] = numroots (M, [], 1e-8)   # d counts: P(s) = 0.001*s + 10000.001
## z = -1.0000e+07
## k = 1.0000e-03
## >> [z, k] = numroots (M, [], 0.5)    # d negligible: P(s) = 10000
## z = [](0x1)
## k = 10000
## @end group
## @end example
##
## @seealso{schurgate}
## @end deftypefn

## This file carries the help text only: numroots.mex, beside it, takes precedence.
function varargout = numroots (varargin)
  error ("numroots: the compiled plug-in numroots.mex is missing from this folder");
endfunction

## Argument checks: every refused call ends with its exact message (Octave puts the function
## name in front), the checks run in a fixed order, and calls at the edges of what is allowed
## go through.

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
%!error <^numroots: Tolerances must be values between 0 and 1\.$> numroots (1, [], int8 (2))

## The tolerance is a real numeric scalar: any other class, an empty, complex or non-scalar
## value is refused before its value is looked at.
%!test
%! tols = {{0.5}, struct("tol", 0.5), @sin, [], zeros(0, 1), 0.5 + 2i, ...
%!         true, "a", [0.5 0.5], [2 0.5], single([0.1; 0.2])};
%! for t = 1:numel (tols)
%!   try
%!     numroots ([1 1; 1 -1], [], tols{t});
%!     error ("tolerance %d (%s) was accepted", t, class (tols{t}));
%!   catch err
%!     assert (err.message, "numroots: The tolerance must be a real numeric scalar.");
%!   end_try_catch
%! endfor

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

## Accepted at the edges: any empty E without a size test (a complex one too), tol at both
## ends of its range and of any real numeric class.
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

## Worked examples: systems whose zeros and gain are known in closed form, on the real and the
## complex path, with the results real or complex as they should be.

%!function s = sortz (z)
%!  ## zeros in a fixed order: by real part, then imaginary part
%!  [~, i] = sortrows ([real(z), imag(z)]);
%!  s = z(i);
%!endfunction

%!test
%! ## Each row: M, tol, zeros, gain, whether z and k come back real. P(s) is given for each.
%! cases = {
%!   ## P(s) = s + 2: scaled, standard eigenvalue problem
%!   [1 1; 1 -1],                     1e-8, -2,              1,      true,  true
%!   [1 1; 1 -1],                     0,    -2,              1,      true,  true
%!   [1 1; 1 -1],                     1,    -2,              1,      true,  true
%!   ## P(s) = 0.001*s + 10000.001: d significant, generalized eigenvalue problem
%!   [0.001 100; 100 -1],             1e-8, -(1e7 + 1),      0.001,  true,  true
%!   ## P(s) = 10000: d negligible, one state removed
%!   [0.001 100; 100 -1],             0.5,  zeros(0, 1),     1e4,    true,  true
%!   ## no states: P(s) = d
%!   5,                               0.5,  zeros(0, 1),     5,      true,  true
%!   0,                               0.5,  zeros(0, 1),     0,      true,  true
%!   ## d = 0, relative degree 1: P(s) = 1, for tol = 0 as well (d is exactly zero)
%!   [0 1; 1 -1],                     1e-9, zeros(0, 1),     1,      true,  true
%!   [0 1; 1 -1],                     0,    zeros(0, 1),     1,      true,  true
%!   ## relative degree 2 (A a shift, reflector then shortcut): P(s) = 1
%!   [0 1 0; 0 0 1; 1 0 0],           1e-8, zeros(0, 1),     1,      true,  true
%!   ## relative degree 1 through a reflector: P(s) = 2*s + 3
%!   [0 1 1; 1 -1 0; 1 0 -2],         1e-8, -1.5,            2,      true,  true
%!   ## b = 0 and d = 0: zero transfer function
%!   [0 1; 0 -1],                     0.5,  zeros(0, 1),     0,      true,  true
%!   ## a real system with a complex pair: P(s) = s^2 + 1
%!   [1 1 1; 2 -1 0; -5 0 -2],        1e-8, [1i; -1i],       1,      false, true
%!   ## complex system: P(s) = s + 2 - i
%!   [1 1; 1 -1+1i],                  1e-8, -2+1i,           1,      false, true
%!   ## complex pivot through the shortcut: P(s) = 2 + 3i
%!   [0 1; 2+3i -1],                  0.5,  zeros(0, 1),     2+3i,   true,  false
%!   ## real data on the complex path: real results
%!   complex([1 1; 1 -1]),            1e-8, -2,              1,      true,  true
%! };
%! for t = 1:rows (cases)
%!   [M, tol, zref, kref, zreal, kreal] = cases{t, :};
%!   try
%!     [z, k] = numroots (M, [], tol);
%!     assert (size (z), size (zref));
%!     assert (sortz (z), sortz (zref), -1e-8);
%!     assert (k, kref, -1e-12);
%!     assert ([isreal(z), isreal(k)], [zreal, kreal]);
%!   catch err
%!     error ("case %d: %s", t, err.message);
%!   end_try_catch
%! endfor

%!test
%! ## One result, or none (then ans): only the zeros.
%! M = [0 1 1; 1 -1 0; 1 0 -2];
%! z = numroots (M, [], 1e-8);
%! assert (z, -1.5, 1e-14);
%! numroots (M, [], 1e-8);
%! assert (ans, -1.5, 1e-14);

%!test
%! ## E takes part in the checks and the choice of path only: its values change nothing, and
%! ## a complex E (even an empty one) runs the complex path, whose real results stay real.
%! randn ("state", 7);
%! M = randn (5);
%! [z1, k1] = numroots (M, randn (4), 1e-8);
%! [z2, k2] = numroots (M, randn (4), 1e-8);
%! [z0, k0] = numroots (M, [], 1e-8);
%! assert (isequal (z1, z2, z0) && isequal (k1, k2, k0));
%! [z, k] = numroots ([1 1; 1 -1], complex ([]), 1e-8);
%! assert (isreal (z) && isreal (k));
%! assert ([z, k], [-2, 1], 1e-14);
%! [z, k] = numroots ([1 1; 1 -1], 1i, 1e-8);
%! assert (isreal (z) && isreal (k));
%! assert ([z, k], [-2, 1], 1e-14);

## Against peers: the control package's zero () on random real systems (proper, and strictly
## proper of relative degree 1 and 2), and the finite eigenvalues of the Rosenbrock pencil on
## random complex systems. Zeros are matched one to one, nearest first.

%!function assert_same_zeros (z, zref, rtol, label)
%!  ## every zero of zref matched by its own zero of z, with
%!  ## |z - zref| <= rtol * max (1, |zref|)
%!  if (numel (z) != numel (zref))
%!    error ("%s: %d zeros, expected %d", label, numel (z), numel (zref));
%!  endif
%!  free = true (size (z));
%!  for i = 1:numel (zref)
%!    dist = abs (z - zref(i));
%!    dist(! free) = Inf;
%!    [err, j] = min (dist);
%!    if (err > rtol * max (1, abs (zref(i))))
%!      error ("%s: zero %s matched by %s", label, num2str (zref(i)), num2str (z(j)));
%!    endif
%!    free(j) = false;
%!  endfor
%!endfunction

%!function [A, b, c, d] = random_system (n, reldeg, iscomplex)
%!  ## a random system with the given relative degree (0: d ~= 0)
%!  A = randn (n);  b = randn (n, 1);  c = randn (1, n);  d = randn ();
%!  if (iscomplex)
%!    A += 1i * randn (n);  b += 1i * randn (n, 1);  c += 1i * randn (1, n);
%!    d += 1i * randn ();
%!  endif
%!  if (reldeg > 0)
%!    d = 0;
%!  endif
%!  if (reldeg > 1)
%!    c -= ((c * b) / (b' * b)) * b';   # c*b = 0: the Markov parameter c*A*b leads
%!  endif
%!endfunction

%!function k = leading_coefficient (A, b, c, d, reldeg)
%!  if (reldeg == 0)
%!    k = d;
%!  else
%!    k = c * A^(reldeg - 1) * b;
%!  endif
%!endfunction

%!test
%! ## Real systems: zeros and gain as the control package computes them.
%! pkg load control
%! randn ("state", 42);
%! for reldeg = 0:2
%!   for n = [max(1, reldeg) 2 3 5 8 12 20]
%!     for trial = 1:3
%!       [A, b, c, d] = random_system (n, reldeg, false);
%!       label = sprintf ("real n=%d reldeg=%d trial %d", n, reldeg, trial);
%!       [zref, kref] = zero (ss (A, b, c, d));
%!       [z, k] = numroots ([d c; b A], [], 1e-8);
%!       assert_same_zeros (z, zref, 1e-9, label);
%!       assert (k, kref, -1e-8);
%!       assert (k, leading_coefficient (A, b, c, d, reldeg), -1e-8);
%!       assert (isreal (z), all (imag (z) == 0));
%!     endfor
%!   endfor
%! endfor

%!test
%! ## Complex systems: the finite generalized eigenvalues of [A b; -c -d] - s*[I 0; 0 0].
%! randn ("state", 43);
%! for reldeg = 0:2
%!   for n = [max(1, reldeg) 2 3 5 8 12 20]
%!     for trial = 1:3
%!       [A, b, c, d] = random_system (n, reldeg, true);
%!       label = sprintf ("complex n=%d reldeg=%d trial %d", n, reldeg, trial);
%!       e = eig ([A b; -c -d], blkdiag (eye (n), 0));
%!       zref = e(isfinite (e) & abs (e) < 1e8);
%!       [z, k] = numroots ([d c; b A], [], 1e-8);
%!       assert_same_zeros (z, zref, 1e-9, label);
%!       assert (k, leading_coefficient (A, b, c, d, reldeg), -1e-8);
%!     endfor
%!   endfor
%! endfor

%!test
%! ## A real system on the complex path (complex E) has the zeros of the real path.
%! randn ("state", 44);
%! for n = [1 4 9]
%!   [A, b, c, d] = random_system (n, 0, false);
%!   [zr, kr] = numroots ([d c; b A], [], 1e-8);
%!   [zc, kc] = numroots ([d c; b A], complex ([]), 1e-8);
%!   assert_same_zeros (zc, zr, 1e-10, sprintf ("n=%d", n));
%!   assert (kc, kr, -1e-12);
%! endfor

%!test
%! ## Exact answers at the numerical edges: tol = 0 with an exactly zero feedthrough, a
%! ## transfer function that is zero up to rounding, and borders whose ordinary scaling or
%! ## thresholds would leave the range of doubles.
%! cases = {
%!   [0 1; 1 -1],                              0,     zeros(0, 1),  1
%!   [0 1 0; 0 0 1; 1 0 0],                    0,     zeros(0, 1),  1
%!   [0 1 0 0; 0 -1 0 0; 1 0 -2 0; 1 0 0 -2],  1e-10, zeros(0, 1),  0
%!   [1 0; 0 1.35e154],                        0,     1.35e154,     1
%!   [1 1; 1 1e200],                           0,     1e200,        1
%!   [1e305 1e155; 1e155 1e10],                0.5,   9999900000,   1e305
%!   [0 1e-200 0; 1e-200 1 0; 0 0 5],          1e-3,  5,            0
%! };
%! for i = 1:rows (cases)
%!   [M, tol, zref, kref] = cases{i, :};
%!   [z, k] = numroots (M, [], tol);
%!   assert (size (z), size (zref));
%!   assert (z, zref, -4 * eps);
%!   assert (k, kref, -4 * eps);
%!   assert (isfinite (k));
%! endfor

## Zeros far beyond A come with full relative accuracy, also where the generalized
## eigenvalue problem alone returns an infinite or undefined eigenvalue.
%!test
%! cases = {[0.001 100; 100 -1], -10000001;
%!          [1e-17 1; 1 0], -1e17;
%!          [1 1e200; 1e100 1], 1 - 1e300;
%!          [1e-17i, 1+1i; 1-1i, 2i], 2e17i};
%! for i = 1:rows (cases)
%!   z = numroots (cases{i, 1}, [], 0);
%!   assert (z, cases{i, 2}, -4 * eps);
%! endfor
