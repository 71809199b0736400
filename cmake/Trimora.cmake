# trimora_library(NAME DEPENDS dep...)
# One library per source folder: every .cpp below the folder that is not a
# test belongs to it. A folder that has no sources yet becomes an interface
# library so that its dependants still link.
function(trimora_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# trimora_tests(NAME DEPENDS lib...)
# All *_test.cpp files below the current folder form one GoogleTest program.
function(trimora_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_support.cpp)
  # Every test program reads settings by the names of the settings table only.
  add_executable(${name} ${sources} ${support}
    ${PROJECT_SOURCE_DIR}/tests/support/KnownSettingNames.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} trimora_settings GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TRIMORA_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  if(TRIMORA_SANITIZE)
    target_compile_definitions(${name} PRIVATE TRIMORA_SANITIZED)  # see support/Slowdown.h
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
