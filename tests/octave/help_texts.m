## The help files beside the plug-ins: the name runs the plug-in, help finds the text, and the
## example session in each text prints what the text shows.

%!function lines = nonblank_lines (text)
%!  ## the lines of text that are not blank, without their leading and trailing blanks
%!  lines = strtrim (strsplit (text, "\n"));
%!  lines = lines(! cellfun ("isempty", lines));
%!endfunction

%!function check_example (name)
%!  ## run the ">> " lines of the last @example block; compare with the lines after each
%!  text = get_help_text (name);
%!  block = regexp (text, '@example\s*(?:@group)?(.*?)(?:@end group\s*)?@end example', "tokens");
%!  lines = nonblank_lines (block{end}{1});
%!  shown = {};
%!  printed = {};
%!  for i = 1:numel (lines)
%!    if (strncmp (lines{i}, ">> ", 3))
%!      try
%!        out = evalc (lines{i}(4:end));
%!      catch err
%!        out = ["error: " err.message];
%!      end_try_catch
%!      printed = [printed, nonblank_lines(out)];
%!    else
%!      shown{end+1} = lines{i};
%!    endif
%!  endfor
%!  assert (printed, shown);
%!endfunction

%!test
%! for name = {"numroots", "schurgate"}
%!   where = which (name{1});
%!   assert (regexp (where, [name{1} '\.mex$']));
%!   assert (exist ([fileparts(where) filesep name{1} ".m"], "file"), 2);
%! endfor
%! ## zerogain is an Octave function beside them
%! assert (fileparts (which ("zerogain")), fileparts (which ("numroots")));

%!function check_phrases (name, phrases)
%!  text = regexprep (evalc (["help " name]), '\s+', " ");
%!  for i = 1:numel (phrases)
%!    if (isempty (strfind (text, phrases{i})))
%!      error ("help %s lacks '%s'", name, phrases{i});
%!    endif
%!  endfor
%!endfunction

%!test
%! check_phrases ("numroots", {"[Z, K] = numroots (M, E, TOL)", "relative threshold", ...
%!                             "feedthrough counts as zero", "Results:", "Example:"});
%! check_phrases ("schurgate", {"schurgate (A, X, Y)", "A must be a square matrix of doubles", ...
%!                              "Results: none", "Example:", ...
%!                              "error: value on right hand side of assignment is undefined", ...
%!                              "error: element number 1 undefined in return list"});
%! check_phrases ("zerogain", {"[Z, K] = zerogain (...)", "Default 0", "sqrt (eps)", ...
%!                             "sys(i, j)", "See also: zero, tzero, numroots"});

%!test check_example ("numroots");
%!test check_example ("schurgate");
%!test
%! pkg load control
%! check_example ("zerogain");
