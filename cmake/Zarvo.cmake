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
endfunction()

set(ZARVO_TEST_TIMEOUT 300 CACHE STRING "Seconds one test may run before CTest stops it")

# One test executable per tests/ folder, each test registered with CTest.
function(zarvo_tests target folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp")
  if(NOT _srcs)
    return()
  endif()
  add_executable(${target} ${_srcs})
  target_link_libraries(${target} PRIVATE zarvo_test_support ${ARGN} GTest::gtest Threads::Threads)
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
