# Assembles the Octave package numroots-VERSION -- DESCRIPTION, COPYING, INDEX, NEWS, inst/
# with the help files and zerogain.m, src/ with the sources and a Makefile for mkoctfile -- and
# packs it as OUTPUT. VERSION, the project version, is written into DESCRIPTION and NEWS.
# Run with cmake -DSOURCE_DIR=... -DPACKAGE_DIR=... -DWORK_DIR=... -DVERSION=... -DOUTPUT=... -P
set(top numroots-${VERSION})
set(stage ${WORK_DIR}/${top})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${stage}/inst ${stage}/src)

string(TIMESTAMP DATE "%Y-%m-%d" UTC)
configure_file(${PACKAGE_DIR}/package/DESCRIPTION.in ${stage}/DESCRIPTION @ONLY)
configure_file(${PACKAGE_DIR}/package/NEWS.in ${stage}/NEWS @ONLY)
file(COPY ${PACKAGE_DIR}/package/COPYING ${PACKAGE_DIR}/package/INDEX DESTINATION ${stage})
file(COPY ${PACKAGE_DIR}/numroots.m ${PACKAGE_DIR}/schurgate.m ${PACKAGE_DIR}/zerogain.m
     DESTINATION ${stage}/inst)
file(COPY ${PACKAGE_DIR}/package/Makefile DESTINATION ${stage}/src)

# Every header of host/ (the plug-in sources include several), and the sources of the
# Octave host layer.
file(GLOB host_headers ${SOURCE_DIR}/host/*.hpp)
file(COPY ${host_headers} ${SOURCE_DIR}/host/mex.map
          ${SOURCE_DIR}/host/version.cpp ${SOURCE_DIR}/host/octave_host.cpp
          ${SOURCE_DIR}/host/utility.cpp
     DESTINATION ${stage}/src/host)
foreach(dir support kernels numroots schurgate)
  file(GLOB files ${SOURCE_DIR}/${dir}/*.cpp ${SOURCE_DIR}/${dir}/*.hpp)
  file(COPY ${files} DESTINATION ${stage}/src/${dir})
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${OUTPUT} ${top}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "packing ${OUTPUT} failed")
endif()
