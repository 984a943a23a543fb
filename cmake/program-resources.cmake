# The version resource and the manifest of a program, from one template
# (cmake/program.rc.in) for the three programs: tarq_program_resources(TARGET
# DESCRIPTION text MANIFEST file) adds them to the program's sources. A changed
# manifest rebuilds the resource, which the resource compiler does not tell.
function(tarq_program_resources target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;MANIFEST" "" ${ARGN})
  set(TARQ_PROGRAM_NAME ${target})
  set(TARQ_PROGRAM_DESCRIPTION ${ARG_DESCRIPTION})
  set(TARQ_PROGRAM_MANIFEST ${ARG_MANIFEST})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ARG_MANIFEST})
  target_sources(${target} PRIVATE ${rc})
endfunction()
