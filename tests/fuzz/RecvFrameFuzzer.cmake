# libFuzzer target for the request queue's receive path (frames and slice
# sequences). The link library is instrumented so the fuzzer sees its coverage.
# It runs fast enough with AddressSanitizer, so the build without it has no such target.
if (ORVEK_FUZZ_WITHOUT_ASAN)
    return()
endif()

target_compile_options (orvek_link PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr)

add_executable (fuzz_recv_frame ${CMAKE_CURRENT_LIST_DIR}/RecvFrameFuzzer.cpp ${CMAKE_CURRENT_LIST_DIR}/FuzzTargetSetup.cpp)
target_include_directories (fuzz_recv_frame PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options (fuzz_recv_frame PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=vptr)
target_link_options (fuzz_recv_frame PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries (fuzz_recv_frame PRIVATE orvek_link)
