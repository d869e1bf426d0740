# Build rules for every target of our own: -Wall -Wextra with warnings as
# errors. JUCE's modules are compiled apart (juce/) and reach our code only
# through system include paths, so their warnings stay theirs.

option (ORVEK_WARNINGS_AS_ERRORS "Fail the build on a warning in our own code" ON)

# Targets that compile only code we do not write.
set (ORVEK_FOREIGN_TARGETS orvek_juce_base orvek_juce orvek_juce_core)

# Optimised g++ 12 builds judge inlined library code by its flow:
# - juce::ListenerList's iterator bookkeeping is reported as a dangling
#   pointer in every caller; the code is JUCE's, but the warning lands on our
#   objects, where no system path can keep it out, so it is off there.
# - Copies inside std::vector (an insert behind a braced list) are reported
#   as out of bounds where they are not; those stay warnings, shown but not
#   fatal, so such a misreading cannot stop the program's build.
# The debug build, which inlines nothing, keeps all three as errors.
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set (optimised $<NOT:$<CONFIG:Debug>>)
    set (ORVEK_OPTIMISED_FLOW_WARNINGS
         $<${optimised}:-Wno-dangling-pointer>
         $<${optimised}:-Wno-error=array-bounds>
         $<${optimised}:-Wno-error=stringop-overflow>)
endif()

# orvek_apply_build_rules (directory)
# Walks the directory and those below it and gives every compiled target the rules.
function (orvek_apply_build_rules directory)
    get_property (targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach (target IN LISTS targets)
        get_target_property (type ${target} TYPE)
        if (type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
            AND NOT target IN_LIST ORVEK_FOREIGN_TARGETS)
            target_compile_options (${target} PRIVATE -Wall -Wextra
                                    $<$<BOOL:${ORVEK_WARNINGS_AS_ERRORS}>:-Werror>
                                    ${ORVEK_OPTIMISED_FLOW_WARNINGS})
        endif()
    endforeach()

    get_property (subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach (subdirectory IN LISTS subdirectories)
        orvek_apply_build_rules (${subdirectory})
    endforeach()
endfunction()
