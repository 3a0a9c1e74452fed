## numroots against peers inside Octave: the control package's zero() on random real systems
## (proper, and strictly proper of relative degree 1 and 2), and the finite eigenvalues of the
## Rosenbrock pencil on random complex systems. Zeros are matched one to one, nearest first.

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
