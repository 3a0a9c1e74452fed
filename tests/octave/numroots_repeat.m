## Many thousands of calls inside one Octave session: every call gives the same answer, bit
## for bit, and the session's resident memory stays put. 50000 calls are measured after a
## warm-up, so a leak of 40 bytes a call already exceeds the 2 MB allowed for the allocator's
## own settling.

%!function kb = resident_kb ()
%!  status = fileread ("/proc/self/status");
%!  kb = str2double (regexp (status, 'VmRSS:\s*(\d+)', "tokens", "once"){1});
%!endfunction

%!function check_growth (before, ncalls, label)
%!  grown = resident_kb () - before;
%!  if (grown > 2048)
%!    error ("%s: resident memory grew by %d kB over %d calls", label, grown, ncalls);
%!  endif
%!endfunction

%!function check_repeated (M, E, tol, ncalls, label)
%!  ## both results, then the zeros alone, against the first answer
%!  [z0, k0] = numroots (M, E, tol);
%!  for i = 1:5000
%!    [z, k] = numroots (M, E, tol);
%!  endfor
%!  before = resident_kb ();
%!  for i = 1:ncalls
%!    [z, k] = numroots (M, E, tol);
%!    if (any (z != z0) || k != k0)
%!      error ("%s: call %d gave a different answer", label, i);
%!    endif
%!    z = numroots (M, E, tol);
%!    if (any (z != z0))
%!      error ("%s: call %d gave different zeros", label, i);
%!    endif
%!  endfor
%!  check_growth (before, 2 * ncalls, label);
%!endfunction

%!function check_refused (call, message, ncalls, label)
%!  for i = 1:(ncalls + 5000)
%!    if (i == 5001)
%!      before = resident_kb ();
%!    endif
%!    try
%!      call ();
%!      error ("%s: call %d was accepted", label, i);
%!    catch err
%!      if (! strcmp (err.message, message))
%!        error ("%s: call %d: %s", label, i, err.message);
%!      endif
%!    end_try_catch
%!  endfor
%!  check_growth (before, ncalls, label);
%!endfunction

%!shared Mreal, Mcomplex, Mstrict
%! randn ("state", 3);
%! Mreal = randn (11);
%! Mcomplex = randn (11) + 1i * randn (11);
%! Mstrict = Mreal;
%! Mstrict(1, 1) = 0;

%!test check_repeated (Mreal, [], 1e-8, 25000, "real, standard case");
%!test check_repeated ([0.001 100; 100 -1], [], 1e-8, 25000, "real, generalized case");
%!test check_repeated (Mcomplex, [], 1e-8, 25000, "complex");
%!test check_repeated (Mstrict, complex ([]), 1e-8, 25000, "strictly proper, complex path");
%!test check_repeated (Mreal, randn (10), 1e-8, 25000, "real with E");

%!test
%! ## Refused calls, and schurgate, leave nothing behind either.
%! check_refused (@() numroots (Mcomplex, [], 2),
%!                "numroots: Tolerances must be values between 0 and 1.", 50000, "tolerance");
%! check_refused (@() numroots ([Inf 1; 1 1i], [], 0.5),
%!                "numroots: All matrices must have finite entries", 50000, "finite entries");
%! check_refused (@() schurgate ([NaN 1; 1 1i]),
%!                "schurgate: All matrices must have finite entries", 50000, "schurgate");
%! before = resident_kb ();
%! for i = 1:50000
%!   schurgate (Mcomplex);
%! endfor
%! check_growth (before, 50000, "schurgate, passing");
