# The tests built alike for the host (tests/CMakeLists.txt) and for the
# builds whose tests run elsewhere (the Windows build under wine, the web
# build under Node.js), as paths below tests/:
# vornek_text_test_sources need only the text layer,
# vornek_portable_test_sources the layers above the platform and the
# platform's own pure part, and vornek_contract_test_sources test the
# promises of platform/platform.h on the platform they are built for (the
# host's and Windows'; a page has no files, pipes or handles to test them
# with).
set(vornek_text_test_sources
  text/answer_parser_test.cc
  text/line_cutter_test.cc
  text/line_editor_test.cc
  text/number_form_test.cc
  text/output_channel_test.cc
  text/screen_sequences_test.cc
  text/utf8_test.cc
)
set(vornek_portable_test_sources
  console/console_test.cc
  console/line_mode_test.cc
  console/pcg_random_test.cc
  character/names_test.cc
  dialogue/menus_test.cc
  dialogue/program_test.cc
  dialogue/soak_test.cc
  generation/abilities_test.cc
  generation/hit_points_test.cc
  platform/printer_patience_test.cc
  print_helper/printer_state_test.cc
  sheet/character_sheet_test.cc
)
set(vornek_contract_test_sources
  platform/device_printer_test.cc
  platform/printer_wait_test.cc
  platform/system_devices_test.cc
)

# For a build whose tests run elsewhere: GoogleTest from Debian's sources
# (googletest) built with the build's own compiler, as libgtest-dev serves
# only the host, the test support, and vornek_text_tests and vornek_tests
# of the lists above, the latter linked with the build's platform. Sets
# `found` in the caller to whether GoogleTest's sources are there;
# GoogleTest itself is compiled with `gtest_options` alone, as it is not
# held to the project's warnings.
set(VORNEK_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built with a cross compiler")

function(vornek_portable_tests found gtest_options)
  if(NOT EXISTS ${VORNEK_GOOGLETEST_SOURCES}/CMakeLists.txt)
    message(WARNING "GoogleTest sources not found (Debian: googletest): "
            "the tests of this build are not built")
    set(${found} FALSE PARENT_SCOPE)
    return()
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VORNEK_GOOGLETEST_SOURCES}
                   ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_target_properties(gtest gtest_main PROPERTIES
                        COMPILE_OPTIONS "${gtest_options}")

  set(tests ${PROJECT_SOURCE_DIR}/tests)
  add_library(vornek_test_screen STATIC ${tests}/support/screen_model.cc)
  target_include_directories(vornek_test_screen PUBLIC ${tests})
  target_link_libraries(vornek_test_screen PUBLIC vornek_text GTest::gtest)
  add_library(vornek_test_support STATIC ${tests}/support/fake_platform.cc)
  target_link_libraries(vornek_test_support PUBLIC vornek_test_screen
                        vornek_dialogue)

  list(TRANSFORM vornek_text_test_sources PREPEND ${tests}/)
  list(TRANSFORM vornek_portable_test_sources PREPEND ${tests}/)
  add_executable(vornek_text_tests ${vornek_text_test_sources})
  target_link_libraries(vornek_text_tests PRIVATE vornek_test_screen
                        GTest::gtest_main)
  add_executable(vornek_tests ${vornek_portable_test_sources})
  target_link_libraries(vornek_tests PRIVATE vornek_test_support
                        ${VORNEK_PLATFORM} vornek_print_helper
                        GTest::gtest_main)
  set(${found} TRUE PARENT_SCOPE)
endfunction()
