# Fails when a source includes across a layer. The layers, lowest first:
#   platform < banks < link < firmware < widgets < browser < app
# each includes only the ones below it, with these narrowings:
#   platform, banks, the link and firmware include no GUI module of the
#   framework (so they link the framework without it);
#   firmware reaches the unit through platform/ alone, not through the link;
#   browser/ reaches the link only through the unit's facade
#   (link/unit/UnitOperations.h) and the bank-name listener base the panes
#   derive from (link/unit/TarqaInfoWrapper.h);
#   a sub-folder of banks/ or link/ includes none listed after it (banks: state,
#   model, files, manager, export; link: protocol, dispatch, transport, unit);
#   pellar, the driver tool, includes nothing of ours and no GUI module.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayerIncludes.cmake

cmake_minimum_required (VERSION 3.22)

if (NOT SOURCE_DIR)
    message (FATAL_ERROR "SOURCE_DIR not given")
endif()

# One rule a row: "folder | forbidden | allowed anyway". Forbidden and allowed
# are include paths (an entry names itself and everything under it) or
# framework modules (juce_..., found anywhere in the include), <gui> standing
# for the framework's GUI modules; the third column names the includes a
# forbidden entry still lets through.
set (rules
    "platform         | banks/ link/ firmware/ widgets/ browser/ app/ <gui> |"
    "banks            | link/ firmware/ widgets/ browser/ app/ <gui> |"
    "link             | firmware/ widgets/ browser/ app/ <gui> |"
    "firmware         | banks/ link/ widgets/ browser/ app/ <gui> |"
    "widgets          | browser/ app/ |"
    # The panes reach the unit only through the unit operations (and derive
    # from the bank-name listener base).
    "browser          | app/ link/ | link/unit/UnitOperations.h link/unit/TarqaInfoWrapper.h"

    "pellar           | resources/ platform/ banks/ link/ firmware/ widgets/ browser/ app/ <gui> |"

    "banks/state      | banks/model/ banks/files/ banks/manager/ banks/export/ |"
    "banks/model      | banks/files/ banks/manager/ banks/export/ |"
    "banks/files      | banks/manager/ banks/export/ |"
    "banks/manager    | banks/export/ |"
    "link/protocol    | link/dispatch/ link/transport/ link/unit/ |"
    "link/dispatch    | link/transport/ link/unit/ |"
    "link/transport   | link/unit/ |")

# Crossings still being removed, "source | include": each passes until its
# source is changed, and an entry that no longer matches fails the check, so
# none outstays its crossing. Given on the command line, this list replaces
# the tree's own (the check's own test runs on a tree of its making).
if (NOT DEFINED KNOWN_CROSSINGS)
    set (KNOWN_CROSSINGS)
endif()

function (orvek_matches_any included entries out)
    set (${out} FALSE PARENT_SCOPE)
    foreach (entry IN LISTS entries)
        string (FIND "${included}" "${entry}" at)
        if (at EQUAL 0 OR (entry MATCHES "^juce_" AND NOT at EQUAL -1))
            set (${out} TRUE PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

function (orvek_split_row row outFolder outForbidden outAllowed)
    string (REPLACE "|" ";" columns "${row}")
    list (LENGTH columns count)
    if (NOT count EQUAL 3)
        message (FATAL_ERROR "A rule needs three columns: ${row}")
    endif()
    list (GET columns 0 folder)
    list (GET columns 1 forbidden)
    list (GET columns 2 allowed)
    string (STRIP "${folder}" folder)
    foreach (column forbidden allowed)
        string (STRIP "${${column}}" ${column})
        string (REGEX REPLACE "[ \t]+" ";" ${column} "${${column}}")
        list (TRANSFORM ${column} REPLACE "^<gui>$" "juce_graphics;juce_gui_basics;juce_gui_extra")
    endforeach()
    set (${outFolder} "${folder}" PARENT_SCOPE)
    set (${outForbidden} "${forbidden}" PARENT_SCOPE)
    set (${outAllowed} "${allowed}" PARENT_SCOPE)
endfunction()

set (known "")
foreach (entry IN LISTS KNOWN_CROSSINGS)
    string (REGEX REPLACE "[ \t]*\\|[ \t]*" ": #include " entry "${entry}")
    list (APPEND known "${entry}")
endforeach()

set (crossings "")
set (seenKnown "")

foreach (rule IN LISTS rules)
    orvek_split_row ("${rule}" folder forbidden allowed)
    if (NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
        message (FATAL_ERROR "A rule names a folder the tree does not have: ${folder}")
    endif()

    file (GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach (source IN LISTS sources)
        file (RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
        file (STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach (line IN LISTS includes)
            string (REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" included "${line}")
            orvek_matches_any ("${included}" "${forbidden}" isForbidden)
            orvek_matches_any ("${included}" "${allowed}" isAllowed)
            if (isForbidden AND NOT isAllowed)
                set (crossing "${relative}: #include ${included}")
                if (crossing IN_LIST known)
                    list (APPEND seenKnown "${crossing}")
                else()
                    string (APPEND crossings "  ${crossing}   (${folder} may not include it)\n")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

foreach (entry IN LISTS known)
    if (NOT entry IN_LIST seenKnown)
        string (APPEND crossings "  ${entry}   (listed as a known crossing, but gone: drop it from the list)\n")
    endif()
endforeach()

if (crossings)
    message (FATAL_ERROR "Includes that cross a layer:\n${crossings}")
endif()

message (STATUS "No include crosses a layer.")
