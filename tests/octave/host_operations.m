## The host operations the Octave plug-ins bring along (host/octave_host.cpp), reached through
## the test plug-in host_probe.

%!function kb = resident_kb ()
%!  status = fileread ("/proc/self/status");
%!  kb = str2double (regexp (status, 'VmRSS:\s*(\d+)', "tokens", "once"){1});
%!endfunction

%!test
%! ## mxFreeImagIfZero: an imaginary part of zeros (+0 or -0) is dropped and the array is
%! ## real to Octave; one nonzero or NaN entry keeps it; empty arrays are accepted.
%! cases = {
%!   [1 2; 3 4],                   false
%!   complex([1 2], [0 -0]),       false
%!   complex([1 2], [0 1e-300]),   true
%!   complex(1, NaN),              true
%!   zeros(0, 1),                  false
%!   complex(zeros(3, 0)),         false
%! };
%! for t = 1:rows (cases)
%!   [x, keeps] = cases{t, :};
%!   [a, stillcomplex] = host_probe ("freeimag", x);
%!   assert ([stillcomplex, iscomplex(a)], double ([keeps, keeps]));
%!   assert ([real(a), imag(a)], [real(x), imag(x)]);
%! endfor

%!test
%! ## The dropped imaginary block goes back to Octave: 8 kB a call would be 400 MB here.
%! x = complex (ones (1000, 1), zeros (1000, 1));
%! for i = 1:2000
%!   host_probe ("freeimag", x);
%! endfor
%! before = resident_kb ();
%! for i = 1:50000
%!   a = host_probe ("freeimag", x);
%! endfor
%! assert (resident_kb () - before < 2048);
%! assert (isreal (a));

%!test
%! ## utComplexScalarRdivide: (ar + i*ai) / (br + i*bi), without overflow for large parts,
%! ## and the IEEE quotient of each part for a zero divisor.
%! cases = [
%!   -1      0       2       0       -0.5    0
%!    1      2       3       4        0.44   0.08
%!    1      1       0       2        0.5   -0.5
%!    1e300  1e300   1e300   1e300    1      0
%!    1e-300 0       1e-300  1e-300   0.5   -0.5
%!    3      -4      -4      3       -0.96   0.28
%!    1      0       0       0        Inf    NaN
%!    0      0       0       0        NaN    NaN
%!   -2      1       0       0       -Inf    Inf
%! ];
%! for t = 1:rows (cases)
%!   [re, im] = host_probe ("rdivide", cases(t, 1), cases(t, 2), cases(t, 3), cases(t, 4));
%!   assert ([re, im], cases(t, 5:6), 4 * eps);
%! endfor

%!assert (host_probe ("pythag", 3, 4), 5)
%!assert (host_probe ("pythag", 1e300, 1e300), sqrt (2) * 1e300, -4 * eps)
%!assert (host_probe ("pythag", -1e-300, 0), 1e-300)
%!assert ([host_probe("isinf", Inf), host_probe("isinf", -Inf)], [1, 1])
%!assert ([host_probe("isinf", NaN), host_probe("isinf", realmax)], [0, 0])
%!assert ([host_probe("imax", 3, -7), host_probe("imax", -2, -1)], [3, -1])
