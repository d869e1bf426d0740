# libFuzzer target that reads its inputs through the program's file paths
# (bank loaders, backup loader, settings file) with their size caps, and the
# program that writes its seeds, hostile shapes included. Included from this
# folder's CMakeLists.txt in the fuzz build only.

add_executable (fuzz_load_files ${CMAKE_CURRENT_LIST_DIR}/fuzz_load_files.cpp)
target_link_libraries (fuzz_load_files PRIVATE orvek_banks)
target_link_options (fuzz_load_files PRIVATE -fsanitize=fuzzer)

add_executable (fuzz_make_file_seeds ${CMAKE_CURRENT_LIST_DIR}/make_file_seeds.cpp)
target_link_libraries (fuzz_make_file_seeds PRIVATE orvek_banks)
