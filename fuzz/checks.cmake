# The properties the fuzz targets check, as a library: the fuzz targets call them on generated
# inputs and the unit tests replay the saved findings in fuzz/regressions through them.
if(NOT TARGET pokladna_fuzz_checks)
  file(GLOB fuzz_check_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_check*.cpp)
  add_library(pokladna_fuzz_checks STATIC
    ${fuzz_check_sources}
    ${CMAKE_CURRENT_LIST_DIR}/support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support.h
    ${CMAKE_CURRENT_LIST_DIR}/checks.h)
  target_include_directories(pokladna_fuzz_checks PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(pokladna_fuzz_checks PUBLIC pokladna_core)
  target_compile_definitions(pokladna_fuzz_checks INTERFACE
    FUZZ_REGRESSIONS_DIR="${CMAKE_CURRENT_LIST_DIR}/regressions")
endif()
