# The command road: until the shell's library exists, its IPC header comes from its folder.
if(NOT TARGET zr_shell)
  target_include_directories(zorvanta_launcher_lib PUBLIC ${CMAKE_SOURCE_DIR}/platform/shell/include)
endif()
# The generated application context parses its development address with Boost.URL; its
# tests check the update key with OpenSSL.
target_link_libraries(zorvanta_launcher_lib PUBLIC zr_boost OpenSSL::Crypto)

# The command road's tests: the command error, the dispatcher, the guard and the catalogue.
file(GLOB ZR_CMD_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/cmd/*_test.cpp)
zr_test(cmd_road_tests SOURCES ${ZR_CMD_TESTS} DEPS zorvanta_launcher_lib)
