# libFuzzer targets for the two firmware file readers, and the program that
# writes their seeds with the test builders of synthetic firmware files.
# Included from this folder's CMakeLists.txt in the fuzz build only.

foreach (target firmware_package firmware_container)
    add_executable (fuzz_${target} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${target}.cpp)
    target_link_libraries (fuzz_${target} PRIVATE orvek_firmware)
    target_link_options (fuzz_${target} PRIVATE -fsanitize=fuzzer)
endforeach()

add_executable (fuzz_make_firmware_seeds ${CMAKE_CURRENT_LIST_DIR}/make_firmware_seeds.cpp)
target_link_libraries (fuzz_make_firmware_seeds PRIVATE orvek_firmware)
