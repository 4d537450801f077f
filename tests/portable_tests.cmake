# The tests built alike for the host (tests/CMakeLists.txt) and for Windows
# (tests/windows/CMakeLists.txt), as paths below tests/:
# vornek_text_test_sources need only the text layer,
# vornek_portable_test_sources the layers above the platform and the
# platform's own pure part, and vornek_contract_test_sources test the
# promises of platform/platform.h on the platform they are built for.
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
