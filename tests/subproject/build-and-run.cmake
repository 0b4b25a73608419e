# Run by the test subproject_links_datafiles_alone (tests/CMakeLists.txt) as
#   cmake -DPARENT_SOURCE=... -DPARENT_BINARY=... -DGENERATOR=... -DCXX_COMPILER=... -DJOBS=...
#         -P build-and-run.cmake
# Configures the parent project with the suite's own generator and compiler, builds its program
# alone (and so the floor it links, nothing else) in JOBS jobs and runs it. The build folder is
# kept between runs, so that a run builds only what changed.
cmake_minimum_required(VERSION 3.25)

function(step what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The parent project's ${what} failed: ${result}")
  endif()
endfunction()

step(configure ${CMAKE_COMMAND} -S ${PARENT_SOURCE} -B ${PARENT_BINARY} -G ${GENERATOR}
     -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
step(build ${CMAKE_COMMAND} --build ${PARENT_BINARY} --target reads_lines --parallel ${JOBS})
step(program ${PARENT_BINARY}/reads_lines ${PARENT_BINARY}/three-lines.txt)
