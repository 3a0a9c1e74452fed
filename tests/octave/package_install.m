## The Octave package: the tarball named by NR_OCTAVE_PACKAGE installs with pkg into a fresh
## prefix (the plug-ins built there by the user's mkoctfile; the test runs with no cmake on the
## PATH), and after pkg load every function of the package runs its own shipped tests from the
## installed copy, none missing and none failing; its NEWS, its DESCRIPTION and help work too.

%!function names = installed_functions (folder)
%!  ## the function names of a package folder: its .m and .mex files
%!  files = [dir(fullfile (folder, "*.m")); dir(fullfile (folder, "*.mex"))];
%!  names = unique (regexprep ({files.name}, '\.(m|mex)$', ""));
%!endfunction

%!test
%! tarball = getenv ("NR_OCTAVE_PACKAGE");
%! assert (exist (tarball, "file"), 2);
%! assert (system ("command -v cmake >/dev/null 2>&1"), 1, "cmake is on the PATH");
%! version = regexp (tarball, 'numroots-(.+)\.tar\.gz$', "tokens", "once"){1};
%! root = tempname ();
%! mkdir (root);
%! unwind_protect
%!   pkg ("prefix", fullfile (root, "share"), fullfile (root, "lib"));
%!   pkg ("local_list", fullfile (root, "octave_packages"));
%!   pkg ("install", "-local", tarball);
%!   pkg ("load", "numroots");
%!   for name = {"numroots", "schurgate"}
%!     assert (strncmp (which (name{1}), root, numel (root)), name{1});
%!     assert (regexp (which (name{1}), [name{1} '\.mex$']));
%!   endfor
%!   assert (strncmp (which ("zerogain"), root, numel (root)));
%!   for name = {"zlyapchol", "zdlyapchol", "zlyap", "zdlyap"}
%!     assert (regexp (which (name{1}), [name{1} '\.mex$']));
%!   endfor
%!
%!   ## DESCRIPTION, as pkg reads it, and the functions it lists
%!   [desc, flag] = pkg ("describe", "-verbose", "numroots");
%!   assert (flag{1}, "Loaded");
%!   info = pkg ("list", "numroots"){1};
%!   assert (info.version, version);
%!   assert (info.url, "https://example.org/numroots");
%!   assert (info.maintainer, "numroots developers <numroots@example.org>");
%!   assert (any (cellfun (@(dep) strcmp (dep.package, "control"), info.depends)));
%!   groups = cellfun (@(group) group.functions, desc{1}.provides, "uniformoutput", false);
%!   provided = sort ([groups{:}]);
%!   assert (provided, {"numroots", "schurgate", "zdlyap", "zdlyapchol", "zerogain", "zlyap", ...
%!                      "zlyapchol"});
%!   assert (installed_functions (info.dir), provided);
%!
%!   ## every function runs its shipped tests, a non-empty set that passes
%!   failed = {};
%!   for name = provided
%!     [npass, ntotal] = test (name{1}, "quiet", stdout);
%!     printf ("test %s: %d of %d passed\n", name{1}, npass, ntotal);
%!     if (ntotal == 0 || npass != ntotal)
%!       failed{end+1} = sprintf ("test %s: %d of %d passed", name{1}, npass, ntotal);
%!     endif
%!   endfor
%!
%!   news_text = evalc ("news numroots");
%!   assert (! isempty (strfind (news_text, ["numroots " version])));
%!   assert (! isempty (strfind (evalc ("help numroots"), "numroots (M, E, TOL)")));
%!   assert (! isempty (strfind (evalc ("help zerogain"), "See also: zero, tzero, numroots")));
%!
%!   ## what a control engineer types first
%!   [z, k] = zerogain (tf ([1 3 2], [1 12 47 60]));
%!   assert (sort (z), [-2; -1], 1e-12);
%!   assert (k, 1, 1e-12);
%!
%!   pkg ("unload", "numroots");
%!   pkg ("uninstall", "-local", "numroots");
%!   assert (isempty (pkg ("list", "numroots")));
%!   if (! isempty (failed))
%!     error ("%s", strjoin (failed, "; "));
%!   endif
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, "local");
%!   rmdir (root, "s");
%! end_unwind_protect
