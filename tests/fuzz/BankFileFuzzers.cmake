# libFuzzer targets for the readers of files that come from users and other
# machines: the bank files of both lines and the favourites XML. The fuzz build
# instruments every library, JUCE included (top-level CMakeLists.txt), since
# the zip and XML parsing happens there. run-fuzzers.sh builds them, makes the
# seed files and runs each one.

foreach (target tarqa_single tarqa_multi morda_single morda_multi favourites)
    add_executable (fuzz_${target} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${target}.cpp)
    target_link_libraries (fuzz_${target} PRIVATE orvek_banks)
    target_link_options (fuzz_${target} PRIVATE -fsanitize=fuzzer)
endforeach()

# Writes seed files made by our own writers, one folder per target.
add_executable (fuzz_make_seeds ${CMAKE_CURRENT_LIST_DIR}/make_seeds.cpp)
target_link_libraries (fuzz_make_seeds PRIVATE orvek_banks)
