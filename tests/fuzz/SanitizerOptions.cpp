// AddressSanitizer settings of every fuzz target. The readers of bank and
// backup files allocate and free megabytes per input; with the default
// quarantine of 256 MB every allocation takes fresh pages (page faults and
// zeroing were two thirds of a zip target's time). A smaller quarantine still
// catches a use after free within the last 16 MB freed, which covers one input.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=10";
}
