# One static library per subsystem folder; sources are picked up from the folder.
function(zarvo_library target folder)
  file(GLOB _srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/platform/*.cpp")
  add_library(${target} STATIC ${_srcs})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
endfunction()

# One test executable per tests/ folder, each test registered with CTest.
function(zarvo_tests target folder)
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp")
  if(NOT _srcs)
    return()
  endif()
  add_executable(${target} ${_srcs})
  target_link_libraries(${target} PRIVATE zarvo_test_support ${ARGN} GTest::gtest Threads::Threads)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
endfunction()
