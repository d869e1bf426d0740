# libFuzzer targets for every kind of file that comes from outside: each opens
# its input through the program's own open path (bank panes, Restore, the
# favourites entry, the settings file, the updater, the user-folder listing).
# The fuzz build instruments every library, JUCE included (top-level
# CMakeLists.txt), since the zip and XML parsing happens there.

set (orvekFileFuzzTargets tarqa_single tarqa_multi morda_single morda_multi backup_tarqa backup_morda
                          favourites settings firmware_package firmware_container folder_listing)

foreach (target ${orvekFileFuzzTargets})
    add_executable (fuzz_${target} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${target}.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/FuzzTargetSetup.cpp)
    target_include_directories (fuzz_${target} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries (fuzz_${target} PRIVATE orvek_banks)
    target_link_options (fuzz_${target} PRIVATE -fsanitize=fuzzer)
endforeach()

target_link_libraries (fuzz_firmware_package PRIVATE orvek_firmware)
target_link_libraries (fuzz_firmware_container PRIVATE orvek_firmware)

# Writes the seed files of every target, made by our own writers and the test builders.
add_executable (fuzz_make_seeds ${CMAKE_CURRENT_LIST_DIR}/make_seeds.cpp ${CMAKE_CURRENT_LIST_DIR}/FuzzSeeds.cpp)
target_include_directories (fuzz_make_seeds PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries (fuzz_make_seeds PRIVATE orvek_banks orvek_firmware orvek_link)
