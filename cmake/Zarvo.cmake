# One static library per subsystem; sources are picked up from its folder (or folders).
function(zarvo_library target)
  set(_srcs)
  foreach(folder IN LISTS ARGN)
    file(GLOB _found CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
         "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/platform/*.cpp")
    list(APPEND _srcs ${_found})
  endforeach()
  add_library(${target} STATIC ${_srcs})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  zarvo_precompile(${target})
endfunction()

# Precompiled headers: the standard library headers most sources include; GTEST adds GoogleTest,
# WX the wxWidgets headers of the dialogs and windows.
set(ZARVO_PCH_STD <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstring> <functional> <map> <memory>
    <mutex> <optional> <string> <unordered_map> <utility> <vector>)
set(ZARVO_PCH_WX <wx/button.h> <wx/checkbox.h> <wx/choice.h> <wx/dialog.h> <wx/sizer.h> <wx/stattext.h>
    <wx/textctrl.h>)
function(zarvo_precompile target)
  if(NOT ZARVO_PCH)
    return()
  endif()
  cmake_parse_arguments(_pch "GTEST;WX" "" "" ${ARGN})
  set(_headers ${ZARVO_PCH_STD})
  if(_pch_GTEST)
    list(APPEND _headers <gtest/gtest.h>)
  endif()
  if(_pch_WX)
    list(APPEND _headers ${ZARVO_PCH_WX})
  endif()
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()

# Above the program tests' own waits (up to 300 s): on a busy two-processor machine a slow test
# then fails with its own message rather than being stopped without one.
set(ZARVO_TEST_TIMEOUT 600 CACHE STRING "Seconds one test may run before CTest stops it")

# One test executable per tests/ folder, each test registered with CTest.
function(zarvo_tests target folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp")
  if(NOT _srcs)
    return()
  endif()
  add_executable(${target} ${_srcs})
  target_link_libraries(${target} PRIVATE zarvo_test_support ${ARGN} GTest::gtest Threads::Threads)
  zarvo_precompile(${target} GTEST)
  if(NOT ZARVO_OPTIMIZE_TESTS)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # Programs that need a display run through the wrapper named by ZARVO_TEST_LAUNCHER; under the
  # address sanitizer every program runs through tests/lsan_retry.sh first.
  set(_launcher)
  if(ZARVO_SANITIZE)
    list(APPEND _launcher "${CMAKE_SOURCE_DIR}/tests/lsan_retry.sh")
  endif()
  if(ZARVO_TEST_LAUNCHER)
    list(APPEND _launcher "${ZARVO_TEST_LAUNCHER}")
  endif()
  if(_launcher)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${_launcher}")
  endif()
  # A deadlocked test fails after ZARVO_TEST_TIMEOUT seconds instead of holding the run.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ZARVO_TEST_TIMEOUT})
endfunction()

# Targets whose sources build dialogs and windows also precompile the wxWidgets headers.
function(zarvo_precompile_wx)
  if(ZARVO_PCH)
    foreach(target IN LISTS ARGN)
      if(TARGET ${target})
        target_precompile_headers(${target} PRIVATE ${ZARVO_PCH_WX})
      endif()
    endforeach()
  endif()
endfunction()
