# The command road: until the shell's library exists, its IPC header comes from its folder.
if(NOT TARGET zr_shell)
  target_include_directories(zorvanta_launcher_lib PUBLIC ${CMAKE_SOURCE_DIR}/platform/shell/include)
endif()
# The generated application context parses its development address with Boost.URL; its
# tests check the update key with OpenSSL.
target_link_libraries(zorvanta_launcher_lib PUBLIC zr_boost OpenSSL::Crypto)

# The generated dispatch table and catalogue (from api/).
if(TARGET zr_api)
  target_sources(zorvanta_launcher_lib PRIVATE
    ${ZR_API_DISPATCH_SOURCES} ${ZR_API_GENERATED_DIR}/catalogue_data.cpp)
  add_dependencies(zorvanta_launcher_lib zr_api_generate)
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The command road's tests: the command error, the dispatcher, the guard and the catalogue.
# The generator's thunks are compiled against a small schema of test commands.
set(ZR_CMD_FIXTURE_OUT ${CMAKE_CURRENT_BINARY_DIR}/cmd_fixture)
set(ZR_CMD_FIXTURE_IO)
foreach(part RANGE 7)
  list(APPEND ZR_CMD_FIXTURE_IO ${ZR_CMD_FIXTURE_OUT}/types_io_${part}.cpp)
endforeach()
set(ZR_CMD_FIXTURE_DISPATCH ${ZR_CMD_FIXTURE_OUT}/dispatch_table.cpp)
foreach(part RANGE 2)
  list(APPEND ZR_CMD_FIXTURE_DISPATCH ${ZR_CMD_FIXTURE_OUT}/dispatch_thunks_${part}.cpp)
endforeach()
file(GLOB ZR_CMD_FIXTURE_SCHEMA CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/cmd/schema/*/*.json)
add_custom_command(
  OUTPUT ${ZR_CMD_FIXTURE_IO} ${ZR_CMD_FIXTURE_OUT}/types_io_tables.hpp ${ZR_CMD_FIXTURE_DISPATCH}
         ${ZR_CMD_FIXTURE_OUT}/catalogue_data.cpp ${ZR_CMD_FIXTURE_OUT}/fixture_api/types.hpp
         ${ZR_CMD_FIXTURE_OUT}/generated/command_bodies.hpp
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/zr_api_gen.py
          --api ${CMAKE_CURRENT_SOURCE_DIR}/tests/cmd/schema --root ${CMAKE_SOURCE_DIR} --out ${ZR_CMD_FIXTURE_OUT}
          --catalogue-function fixture::fixture_catalogue --table-function fixture::fixture_handlers
          --types-header fixture_api/types.hpp
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/zr_api_gen.py ${ZR_CMD_FIXTURE_SCHEMA}
  VERBATIM)
file(GLOB ZR_CMD_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/cmd/*_test.cpp)
zr_test(cmd_road_tests
  SOURCES ${ZR_CMD_TESTS} tests/cmd/fixture_bodies.cpp ${ZR_CMD_FIXTURE_IO} ${ZR_CMD_FIXTURE_DISPATCH}
          ${ZR_CMD_FIXTURE_OUT}/catalogue_data.cpp
  DEPS zorvanta_launcher_lib
  PCH <nlohmann/json.hpp> <gtest/gtest.h>)
target_include_directories(cmd_road_tests PRIVATE ${ZR_CMD_FIXTURE_OUT})

# The command road's benchmark (not a test): name lookup and a synchronous round trip.
set(ZR_CMD_BENCH_NAMES ${CMAKE_CURRENT_BINARY_DIR}/cmd_bench/catalogue_names.inc)
add_custom_command(
  OUTPUT ${ZR_CMD_BENCH_NAMES}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/zr_api_gen.py --api ${CMAKE_SOURCE_DIR}/api
          --root ${CMAKE_SOURCE_DIR} --names ${ZR_CMD_BENCH_NAMES}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/zr_api_gen.py ${ZR_API_SCHEMA_FILES}
  VERBATIM)
add_executable(cmd_road_bench bench/command_road_bench.cpp ${ZR_CMD_BENCH_NAMES})
target_include_directories(cmd_road_bench PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/cmd_bench)
target_link_libraries(cmd_road_bench PRIVATE zorvanta_launcher_lib benchmark::benchmark)

# The identity step as a debug build runs it, for the tests of its refusals (the test build
# itself is not a debug build).
add_executable(zr_debug_identity tests/debug_identity/main.cpp src/startup/identity.cpp)
target_include_directories(zr_debug_identity PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_compile_definitions(zr_debug_identity PRIVATE ZR_DEBUG_BUILD=1)
target_link_libraries(zr_debug_identity PRIVATE zr_data)

# The page road under a display: launcher commands called from a page in a real web view, with
# the test schema's commands added for a word-typed argument.
zr_test(cmd_road_gui_tests
  SOURCES tests/cmd/gui/page_road_gui_test.cpp tests/cmd/gui/shell_operations_gui_test.cpp
          tests/cmd/gui/instance_commands_gui_test.cpp tests/cmd/fixture_bodies.cpp ${ZR_CMD_FIXTURE_IO}
          ${ZR_CMD_FIXTURE_DISPATCH}
  DEPS zr_page_road zr_testkit
  GUI TIMEOUT 240)
target_include_directories(cmd_road_gui_tests PRIVATE ${ZR_CMD_FIXTURE_OUT})

# The data folder commands on the page road, with a temporary home of their own.
zr_test(data_commands_gui_tests
  SOURCES tests/cmd/gui/data_commands_gui_test.cpp
  DEPS zr_page_road zr_testkit
  GUI TIMEOUT 240)
target_compile_options(data_commands_gui_tests PRIVATE -Wno-mismatched-new-delete)

# The data folder's support bundle, leftovers and the troubleshooter's commands on the page road.
zr_test(data_road_gui_tests
  SOURCES tests/cmd/gui/data_road_gui_test.cpp
  DEPS zr_page_road zr_testkit
  GUI TIMEOUT 240)

# Coroutine bodies: g++ 12 misreads the coroutine frame allocator of Asio's awaitables. Set for
# the whole library, since sources are compiled in batches.
target_compile_options(zorvanta_launcher_lib PRIVATE -Wno-mismatched-new-delete)

# The account and skin commands on the page road, against the sign-in stand-ins of zr-auth's
# tests.
# The heads test writes a skin and a client jar itself.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
zr_test(accounts_gui_tests
  SOURCES tests/cmd/gui/accounts_gui_test.cpp
  DEPS zr_page_road zr_testkit PNG::PNG ZLIB::ZLIB
  GUI TIMEOUT 240)
target_include_directories(accounts_gui_tests PRIVATE ${CMAKE_SOURCE_DIR}/zr-auth/tests)
target_compile_options(accounts_gui_tests PRIVATE -Wno-mismatched-new-delete)

# Play end to end: the page's road, a loopback stand-in of the version servers and the stand-in
# game run by a real JVM.
zr_test(play_e2e_tests
  SOURCES tests/play_e2e/play_e2e_test.cpp
  DEPS zorvanta_launcher_lib zr_page_road zr_testkit
  LABELS e2e GUI TIMEOUT 240)
# The desktop shortcut's picture arrives as Base64.
target_link_libraries(zorvanta_launcher_lib PRIVATE PkgConfig::ZR_SODIUM)

# The Play benchmark (not a test; scripts/bench-play runs it under a display): the command to the
# game's spawn and main() against the Play end-to-end test's stand-ins.
add_executable(zr_play_bench EXCLUDE_FROM_ALL bench/play_bench.cpp)
target_include_directories(zr_play_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/play_e2e)
target_link_libraries(zr_play_bench PRIVATE zorvanta_launcher_lib zr_page_road zr_testkit)
target_compile_options(zr_play_bench PRIVATE -Wno-mismatched-new-delete)

# The page's questions around Play (running and adopted games, background preparation, server
# status against a loopback stand-in of the game's server list ping), on the page's road.
zr_test(play_commands_gui_tests
  SOURCES tests/play_e2e/play_commands_test.cpp
  DEPS zorvanta_launcher_lib zr_page_road zr_testkit
  LABELS e2e GUI TIMEOUT 120)

# The cleanup commands on the page road.
zr_test(cleanup_gui_tests
  SOURCES tests/cmd/gui/cleanup_commands_gui_test.cpp tests/cmd/gui/prepare_pacing_gui_test.cpp
  DEPS zr_page_road zr_testkit
  GUI TIMEOUT 240)
target_compile_options(cleanup_gui_tests PRIVATE -Wno-mismatched-new-delete)

# The library commands over one instance's folder, the official instance and the deletion's
# side work on the page road.
zr_test(library_gui_tests
  SOURCES tests/cmd/gui/library_commands_gui_test.cpp
  DEPS zr_page_road zr_testkit
  GUI TIMEOUT 240)
target_compile_options(library_gui_tests PRIVATE -Wno-mismatched-new-delete)

# The version tab's commands of an instance on the page road.
zr_test(version_commands_gui_tests
  SOURCES tests/cmd/gui/version_commands_gui_test.cpp
  DEPS zr_page_road zr_testkit
  GUI TIMEOUT 240)
target_compile_options(version_commands_gui_tests PRIVATE -Wno-mismatched-new-delete)

# The mod health fixes (key clashes, turned-off copies) on the page road.
zr_test(modhealth_gui_tests
  SOURCES tests/cmd/gui/modhealth_commands_gui_test.cpp
  DEPS zr_page_road zr_testkit
  GUI TIMEOUT 240)
target_compile_options(modhealth_gui_tests PRIVATE -Wno-mismatched-new-delete)

# fast_packs_state on the page road, against a loopback stand-in of the signed content service
# (the content library's test tree and key pairs).
zr_test(content_gui_tests
  SOURCES tests/cmd/gui/fast_packs_gui_test.cpp
  DEPS zr_page_road zr_testkit PkgConfig::ZR_SODIUM
  GUI TIMEOUT 240)
target_include_directories(content_gui_tests PRIVATE ${CMAKE_SOURCE_DIR}/zr-content/tests)
target_compile_options(content_gui_tests PRIVATE -Wno-mismatched-new-delete)
