# nr_add_plugin(NAME SOURCES...): a plug-in file NAME${NR_PLUGIN_SUFFIX} made of its gateway
# sources and the whole support and kernel libraries, exporting exactly mexFunction and
# mexVersion at version MEX, with the host libraries recorded in their fixed order.
function(nr_add_plugin name)
  add_library(${name} MODULE ${ARGN} ${PROJECT_SOURCE_DIR}/host/version.cpp)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ${NR_PLUGIN_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plugins
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/host/mex.map)
  target_compile_definitions(${name} PRIVATE $<$<BOOL:${NR_USE_GEGV}>:NR_USE_GEGV>)
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/host/mex.map
    -Wl,-soname,${name}${NR_PLUGIN_SUFFIX}
    -Wl,-z,text)
  # The kernels are library operations that no entry point reaches: link them whole
  # (support_core comes whole with them).
  target_link_libraries(${name} PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,support_host,kernels>"
    standin_plugin_libs)
  add_dependencies(${name} ${NR_PLUGIN_HOST_LIBS})
endfunction()
