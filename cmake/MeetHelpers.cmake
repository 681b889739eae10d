# meet_add_test(<name> SOURCES <files...> LIBS <targets...> [PROPERTIES <ctest properties...>])
# One test executable per area; its main() (tests/support) runs offscreen with
# temporary settings and program folders. Each test may take 300 s, or
# MEET_SLOW_TEST_TIMEOUT seconds in the executables MEET_SLOW_TESTS names
# (a build that runs the code many times slower sets both). A test that
# cannot run here says so with GTEST_SKIP and shows as skipped in ctest
# (gtest_discover_tests marks each test by its "[  SKIPPED ]" line), never
# as passed.
function(meet_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE meet_test_main ${T_LIBS} GTest::gtest Qt6::Test)
  set(timeout 300)
  set(cost)
  if(MEET_SLOW_TEST_TIMEOUT AND name IN_LIST MEET_SLOW_TESTS)
    set(timeout ${MEET_SLOW_TEST_TIMEOUT})
    # Started first by a ctest that has no times of its own yet: the longest
    # tests, begun last, would end a run of many at once alone.
    set(cost COST 1000)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${timeout} ${cost} ${T_PROPERTIES})
endfunction()

# Adds the subfolders of the current folder that have a CMakeLists.txt.
function(meet_add_existing_subdirs)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
