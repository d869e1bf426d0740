# libFuzzer targets for the backup reader of each line, and the program that
# writes their seeds (small backups made by our own writer). Included from
# this folder's CMakeLists.txt in the fuzz build only.

foreach (target backup_tarqa backup_morda)
    add_executable (fuzz_${target} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${target}.cpp)
    target_link_libraries (fuzz_${target} PRIVATE orvek_banks)
    target_link_options (fuzz_${target} PRIVATE -fsanitize=fuzzer)
endforeach()

add_executable (fuzz_make_backup_seeds ${CMAKE_CURRENT_LIST_DIR}/make_backup_seeds.cpp)
target_link_libraries (fuzz_make_backup_seeds PRIVATE orvek_banks)
