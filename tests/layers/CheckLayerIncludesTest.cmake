# The layer check on trees of its own making: each case is a tree with every
# layer's folder and one source with one include; the check must pass or fail
# as the case says and, when it fails, name the source.
# Run as: cmake -DWORK_DIR=<scratch folder> -P CheckLayerIncludesTest.cmake

cmake_minimum_required (VERSION 3.22)

if (NOT WORK_DIR)
    message (FATAL_ERROR "WORK_DIR not given")
endif()

set (check ${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake)

set (folders platform banks/state banks/model banks/files banks/manager banks/export
             link/protocol link/dispatch link/transport link/unit
             firmware widgets browser app pellar)

# "source | include | known crossings | pass or fail"
set (cases
    "widgets/Knob.h               | \"browser/Pane.h\"               |  | fail"
    "browser/Pane.cpp             | \"widgets/Knob.h\"               |  | pass"
    "browser/Pane.cpp             | \"app/Main.h\"                   |  | fail"
    "app/Main.cpp                 | \"browser/Pane.h\"               |  | pass"
    "platform/Port.cpp            | \"widgets/Knob.h\"               |  | fail"
    "banks/model/Tables.h         | <juce_graphics/juce_graphics.h>  |  | fail"
    "banks/model/Tables.h         | <juce_core/juce_core.h>          |  | pass"
    "link/unit/Bank.cpp           | <juce_gui_basics/juce_gui_basics.h> |  | fail"
    "link/protocol/Frame.h        | \"link/unit/Bank.h\"             |  | fail"
    "link/unit/Bank.h             | \"link/protocol/Frame.h\"        |  | pass"
    "banks/state/Line.h           | \"banks/manager/Slots.h\"        |  | fail"
    "banks/files/File.cpp         | \"link/unit/Bank.h\"             |  | fail"
    "firmware/Burn.cpp            | \"link/transport/Ports.h\"       |  | fail"
    "firmware/Burn.cpp            | \"platform/Port.h\"              |  | pass"
    "pellar/Main.cpp              | \"platform/Port.h\"              |  | fail"
    "banks/model/Tables.h         | <juce_graphics/juce_graphics.h>  | banks/model/Tables.h : juce_graphics/juce_graphics.h | pass"
    "banks/model/Tables.h         | <juce_core/juce_core.h>          | banks/model/Tables.h : juce_graphics/juce_graphics.h | fail")

set (failures "")

foreach (case IN LISTS cases)
    string (REPLACE "|" ";" columns "${case}")
    list (TRANSFORM columns STRIP)
    list (GET columns 0 source)
    list (GET columns 1 included)
    list (GET columns 2 known)
    list (GET columns 3 expected)
    string (REPLACE ":" "|" known "${known}")

    set (tree ${WORK_DIR}/tree)
    file (REMOVE_RECURSE ${tree})
    foreach (folder IN LISTS folders)
        file (MAKE_DIRECTORY ${tree}/${folder})
    endforeach()
    file (WRITE ${tree}/${source} "#pragma once\n\n#include ${included}\n")

    execute_process (COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} "-DKNOWN_CROSSINGS=${known}" -P ${check}
                     RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

    if (expected STREQUAL "pass" AND NOT result EQUAL 0)
        string (APPEND failures "  ${source} including ${included} should pass:\n${output}\n")
    elseif (expected STREQUAL "fail" AND result EQUAL 0)
        string (APPEND failures "  ${source} including ${included} should fail, but passed\n")
    elseif (expected STREQUAL "fail" AND NOT output MATCHES "${source}")
        string (APPEND failures "  ${source} including ${included} failed without naming the source:\n${output}\n")
    endif()
endforeach()

file (REMOVE_RECURSE ${WORK_DIR}/tree)

if (failures)
    message (FATAL_ERROR "The layer check got these wrong:\n${failures}")
endif()

message (STATUS "The layer check passes and fails where it should.")
