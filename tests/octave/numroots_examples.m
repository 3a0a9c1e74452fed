## Worked examples of numroots inside Octave: systems whose zeros and gain are known in closed
## form, on the real and the complex path, with the results real or complex as they should be.

%!function s = sortz (z)
%!  ## zeros in a fixed order: by real part, then imaginary part
%!  [~, i] = sortrows ([real(z), imag(z)]);
%!  s = z(i);
%!endfunction

## Each row: M, tol, zeros, gain, whether z and k come back real. P(s) is given for each.
%!shared cases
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
%!   ## d = 0, relative degree 1: P(s) = 1; an exact zero d is removed with tol = 0 too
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

%!test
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
