# One static library per subsystem folder, built from every .cpp in it.
# Files named *_main.cpp are entry points and stay out of the library.
function(selvatrix_subsystem name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# One GoogleTest executable per test folder; each of its tests is one CTest
# test named FOLDER.Suite.Case, so a failure names its test. The folder's
# labels select it in test.sh's stages ("unit" for every folder).
# SOURCES replaces the folder's own .cpp files; EXCLUDE drops some of them;
# ONE_AT_A_TIME runs the folder's tests one after another (each still its own
# process), for tests that start servers of their own.
function(selvatrix_test_folder name)
  cmake_parse_arguments(T "ONE_AT_A_TIME" "" "LIBS;LABELS;SOURCES;EXCLUDE" ${ARGN})
  if(T_SOURCES)
    set(sources ${T_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(excluded ${T_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  # The code under test keeps its own flags in its libraries; the test files
  # themselves are mostly GoogleTest macros, which build far faster unoptimised.
  target_compile_options(${name}_tests PRIVATE -O0)
  target_link_libraries(${name}_tests PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  add_dependencies(unit_tests ${name}_tests)
  # Cross-built tests are listed when ctest runs them (under wine, through a
  # launcher that retries wine's own failures to start), not at build time.
  # gtest_discover_tests reports a GoogleTest skip as a skip, not a pass.
  if(CMAKE_CROSSCOMPILING)
    set(discovery PRE_TEST)
    if(WIN32)
      set_target_properties(${name}_tests PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-test.sh)
    endif()
  else()
    set(discovery POST_BUILD)
  endif()
  set(properties)
  if(T_ONE_AT_A_TIME)
    set(properties PROPERTIES RESOURCE_LOCK ${name}_tests)
  endif()
  gtest_discover_tests(${name}_tests TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 120 DISCOVERY_MODE ${discovery}
    ${properties})
  # On the folder, so that every discovered test carries them (a list given
  # to gtest_discover_tests' PROPERTIES would lose all but its first label).
  set_property(DIRECTORY APPEND PROPERTY LABELS unit ${T_LABELS})
endfunction()
