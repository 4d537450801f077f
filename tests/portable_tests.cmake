# The tests of the layers above the platform, for a build whose tests run
# elsewhere than on the host (the Windows build under wine, the web build
# under Node.js): GoogleTest from Debian's sources (googletest) built with
# the build's own compiler, as libgtest-dev serves only the host, the test
# support, and vornek_text_tests and vornek_tests, the same as on POSIX.
# Sets `found` in the caller to whether GoogleTest's sources are there;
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

  add_executable(vornek_text_tests
    ${tests}/text/answer_parser_test.cc
    ${tests}/text/line_cutter_test.cc
    ${tests}/text/line_editor_test.cc
    ${tests}/text/number_form_test.cc
    ${tests}/text/output_channel_test.cc
    ${tests}/text/screen_sequences_test.cc
    ${tests}/text/utf8_test.cc
  )
  target_link_libraries(vornek_text_tests PRIVATE vornek_test_screen
                        GTest::gtest_main)
  add_executable(vornek_tests
    ${tests}/console/console_test.cc
    ${tests}/console/line_mode_test.cc
    ${tests}/console/pcg_random_test.cc
    ${tests}/character/names_test.cc
    ${tests}/dialogue/menus_test.cc
    ${tests}/dialogue/program_test.cc
    ${tests}/dialogue/soak_test.cc
    ${tests}/generation/abilities_test.cc
    ${tests}/generation/hit_points_test.cc
    ${tests}/print_helper/printer_state_test.cc
    ${tests}/sheet/character_sheet_test.cc
  )
  target_link_libraries(vornek_tests PRIVATE vornek_test_support
                        vornek_print_helper GTest::gtest_main)
  set(${found} TRUE PARENT_SCOPE)
endfunction()
