# nr_add_fuzz_target(NAME KIND [SOURCE...]): the fuzz target KIND (gateways or kernels) as the
# executable NAME, from its fuzzer source and the given further sources (a main for replays),
# linked with what it calls. fuzz/CMakeLists.txt adds the fuzzing engine; tests/reliability
# builds the same targets as corpus replays. Reads NR_PLUGINS, NR_PLUGIN_DIR,
# NR_PLUGIN_SUFFIX, NR_LAPACK_LIB and NR_BLAS_LIB from the caller.
function(nr_add_fuzz_target name kind)
  set(fuzz_dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  if(kind STREQUAL "gateways")
    # Every plug-in through the stand-in host, in-process.
    add_executable(${name} ${fuzz_dir}/gateway_fuzzer.cpp ${ARGN})
    target_compile_definitions(${name} PRIVATE NR_PLUGIN_DIR="${NR_PLUGIN_DIR}"
      NR_PLUGIN_SUFFIX="${NR_PLUGIN_SUFFIX}")
    target_link_libraries(${name} PRIVATE standin_literal standin_mex standin_mx standin_ut
      standin_hostlapack ${CMAKE_DL_LIBS})
    add_dependencies(${name} ${NR_PLUGINS})
  elseif(kind STREQUAL "kernels")
    # The four kernels directly. The target's own xerbla_ must win over LAPACK's.
    add_executable(${name} ${fuzz_dir}/kernel_fuzzer.cpp ${ARGN})
    target_link_options(${name} PRIVATE -Wl,--no-as-needed -Wl,--export-dynamic-symbol=xerbla_)
    target_link_libraries(${name} PRIVATE kernels ${NR_LAPACK_LIB} ${NR_BLAS_LIB})
  else()
    message(FATAL_ERROR "nr_add_fuzz_target: KIND is gateways or kernels, not '${kind}'")
  endif()
  target_include_directories(${name} PRIVATE ${fuzz_dir}/..)
endfunction()
