# Build rules for every target of our own: -Wall -Wextra with warnings as
# errors. JUCE's modules are compiled apart (juce/) and reach our code only
# through system include paths, so their warnings stay theirs.

option (ORVEK_WARNINGS_AS_ERRORS "Fail the build on a warning in our own code" ON)

# Targets that compile only code we do not write.
set (ORVEK_FOREIGN_TARGETS orvek_juce orvek_juce_core)

# g++ 12 reports juce::ListenerList's iterator bookkeeping as a dangling
# pointer once an optimised build inlines it into our callers; the warning
# is JUCE's but lands on our objects, where no system path can keep it out.
# The debug build, which inlines nothing, keeps the check.
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set (ORVEK_JUCE_INLINE_WARNINGS_OFF $<$<NOT:$<CONFIG:Debug>>:-Wno-dangling-pointer>)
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
                                    ${ORVEK_JUCE_INLINE_WARNINGS_OFF})
        endif()
    endforeach()

    get_property (subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach (subdirectory IN LISTS subdirectories)
        orvek_apply_build_rules (${subdirectory})
    endforeach()
endfunction()
