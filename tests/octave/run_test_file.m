## run_test_file (FILE, MEXDIR): runs the %! blocks of FILE with Octave's test framework, with
## MEXDIR (when not empty) first on the load path, and exits with status 0 only when every
## block passed.
function run_test_file (file, mexdir)
  if (! isempty (mexdir))
    addpath (mexdir);
  endif
  [npass, ntotal] = test (file, "quiet", stdout);
  printf ("%s: %d of %d passed\n", file, npass, ntotal);
  exit (double (npass != ntotal || ntotal == 0));
endfunction
