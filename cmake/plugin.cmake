# The plug-ins: the list NR_PLUGINS (plugins.txt) and the one recipe that builds each.
include(${CMAKE_CURRENT_LIST_DIR}/plugin_list.cmake)
nr_read_plugins(NR_PLUGINS ${PROJECT_SOURCE_DIR})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/plugins.txt)

# Where the plug-in files go.
set(NR_PLUGIN_DIR ${PROJECT_BINARY_DIR}/plugins)

# The libraries NAME_core of the listed plug-ins, for programs that link the plug-ins' code.
set(NR_PLUGIN_CORES)
foreach(plugin IN LISTS NR_PLUGINS)
  list(APPEND NR_PLUGIN_CORES ${plugin}_core)
endforeach()

# nr_add_plugin(NAME): everything from the folder NAME. NAME/gateway.cpp holds the entry
# points; the other NAME/*.cpp form the static library NAME_core (an interface library when
# there are none), which tests can link. The plug-in file NAME${NR_PLUGIN_SUFFIX} carries the
# whole of NAME_core, the support library and the kernels, exports exactly mexFunction and
# mexVersion at version MEX, and records the host libraries in their fixed order.
function(nr_add_plugin name)
  set(dir ${PROJECT_SOURCE_DIR}/${name})
  nr_plugin_sources(core_sources ${PROJECT_SOURCE_DIR} ${name})
  list(REMOVE_ITEM core_sources ${dir}/gateway.cpp)
  if(core_sources)
    add_library(${name}_core STATIC ${core_sources})
    set(scope PUBLIC)
  else()
    add_library(${name}_core INTERFACE)
    set(scope INTERFACE)
  endif()
  target_compile_definitions(${name}_core ${scope} $<$<BOOL:${NR_USE_GEGV}>:NR_USE_GEGV>
    NR_DEFLATION_CROSSOVER=${NR_DEFLATION_CROSSOVER_VALUE})

  add_library(${name} MODULE ${dir}/gateway.cpp ${PROJECT_SOURCE_DIR}/host/version.cpp)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ${NR_PLUGIN_SUFFIX}
    LIBRARY_OUTPUT_DIRECTORY ${NR_PLUGIN_DIR}
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/host/mex.map)
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/host/mex.map
    -Wl,-soname,${name}${NR_PLUGIN_SUFFIX}
    -Wl,-z,text)
  target_compile_definitions(${name} PRIVATE $<$<BOOL:${NR_USE_GEGV}>:NR_USE_GEGV>)
  # The kernels are library operations that no entry point reaches, and the core may hold
  # some too (the diagnostic printers): link them whole (support_core comes whole with the
  # kernels).
  if(core_sources)
    set(core "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_core>")
  else()
    set(core ${name}_core)
  endif()
  target_link_libraries(${name} PRIVATE ${core}
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,support_host,kernels>"
    standin_plugin_libs)
  add_dependencies(${name} ${NR_PLUGIN_HOST_LIBS})
endfunction()
