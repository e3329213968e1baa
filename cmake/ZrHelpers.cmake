# Precompiled headers named by file are included through the target's include path
# (<pch.hpp>), so that CMake's generated wrapper holds no absolute path and ccache can reuse
# the results in a clone in another folder.
function(zr_precompile name)
  set(headers)
  foreach(header IN LISTS ARGN)
    if(header MATCHES "^<")
      list(APPEND headers ${header})
    else()
      get_filename_component(folder ${header} DIRECTORY)
      get_filename_component(file ${header} NAME)
      target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
      list(APPEND headers "<${file}>")
    endif()
  endforeach()
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# zr_library(name
#   SOURCES a.cpp ...             implementation files
#   DEPS target ...               public link dependencies
#   PRIVATE_DEPS target ...       private link dependencies
#   PCH header ...                heavy headers precompiled for this target only)
# A static library with include/ as its public include folder.
function(zr_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS;PCH" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                     PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ARG_PCH)
    zr_precompile(${name} ${ARG_PCH})
  endif()
  zr_batch(${name})
endfunction()

# zr_test(name
#   SOURCES a_test.cpp ...
#   DEPS target ...
#   LABELS unit|e2e|gui ...        CTest labels (default: unit)
#   PCH header ...
#   TIMEOUT seconds
#   GUI)                           run under Xvfb with a private D-Bus session
# One GoogleTest binary per library, registered with CTest as one test so that the
# binary's own summary is shown and CTest's line counts binaries.
function(zr_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;DEPS;LABELS;PCH" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_PCH)
    zr_precompile(${name} ${ARG_PCH})
  endif()
  zr_test_code(${name})
  zr_batch(${name})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(command ${CMAKE_SOURCE_DIR}/scripts/in-temp-home $<TARGET_FILE:${name}>)
  if(ARG_GUI)
    set(command ${CMAKE_SOURCE_DIR}/scripts/in-temp-home ${CMAKE_SOURCE_DIR}/scripts/with-display $<TARGET_FILE:${name}>)
    list(APPEND ARG_LABELS gui)
  endif()
  add_test(NAME ${name} COMMAND ${command} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "ZR_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZR_FIXTURES_DIR=${CMAKE_SOURCE_DIR}/../shared/fixtures")
endfunction()
