# The fuzz targets and what each links. Included by fuzz/CMakeLists.txt
# (libFuzzer, scripts/fuzz.sh) and by tests/fuzz/CMakeLists.txt (the plain
# driver, ctest), each with its own meet_add_fuzz(name source libs...).
# A target's seeds are the folder named as the target without "fuzz_"; its
# saved findings, the folder fuzz/findings/<target> named as the target.
meet_add_fuzz(fuzz_heat_list heat_list_fuzz.cpp meet_common)
meet_add_fuzz(fuzz_entry_files entry_files_fuzz.cpp meet_common)
meet_add_fuzz(fuzz_gbk gbk_fuzz.cpp meet_text)
meet_add_fuzz(fuzz_val val_fuzz.cpp meet_text)
pkg_check_modules(FUZZ_LIBZIP REQUIRED IMPORTED_TARGET libzip)
meet_add_fuzz(fuzz_xlsx xlsx_fuzz.cpp meet_workbook PkgConfig::FUZZ_LIBZIP)
meet_add_fuzz(fuzz_xls_output xls_output_fuzz.cpp meet_workbook)
meet_add_fuzz(fuzz_ole_directory ole_directory_fuzz.cpp meet_workbook)
meet_add_fuzz(fuzz_number_text number_text_fuzz.cpp meet_workbook)
meet_add_fuzz(fuzz_sms_frames sms_frames_fuzz.cpp meet_common sms_network_core)
meet_add_fuzz(fuzz_result_sheet result_sheet_fuzz.cpp vozer_core reravi_core)
meet_add_fuzz(fuzz_checkin_list checkin_list_fuzz.cpp check_core reravi_core)
meet_add_fuzz(fuzz_lane_timing lane_timing_fuzz.cpp reravi_core)
meet_add_fuzz(fuzz_entry_options entry_options_fuzz.cpp teamentry_core)
meet_add_fuzz(fuzz_field_sheet field_sheet_fuzz.cpp vozer_core reravi_core)

# Seed corpora come from the programs' own writers; the .xls ones are written
# by python3-xlwt (xls_seeds.py) and read by the programs' own helper.
add_executable(fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/seeds.cpp)
target_link_libraries(fuzz_seeds PRIVATE meet_common meet_workbook reravi_core sms_network_core
  PkgConfig::FUZZ_LIBZIP)
target_compile_definitions(fuzz_seeds PRIVATE MEET_XLS_SEEDS_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/xls_seeds.py")
