# Fails when a source includes across a layer:
#   banks/ includes link/, app/ or browser/;
#   platform/ includes banks/, link/, app/ or browser/;
#   the link's logic (link/ without link/windows/) includes the GUI module,
#   the link's windows, app/ or browser/;
#   a sub-folder of banks/ or link/ includes one above it (banks: state, model,
#   files, manager, export; link: protocol, dispatch, transport, unit);
#   browser/ includes from link/ anything but the unit's facade
#   (link/unit/UnitOperations.h) and the bank-name listener base the panes
#   derive from (link/unit/TarqaInfoWrapper.h).
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckLayerIncludes.cmake

if (NOT SOURCE_DIR)
    message (FATAL_ERROR "SOURCE_DIR not given")
endif()

set (rules
    "banks|link/|app/|browser/"
    "platform|banks/|link/|app/|browser/"
    "link|juce_gui_basics|juce_gui_extra|link/windows/|app/|browser/"
    "banks/state|banks/model/|banks/files/|banks/manager/|banks/export/"
    "banks/model|banks/files/|banks/manager/|banks/export/"
    "banks/files|banks/manager/|banks/export/"
    "banks/manager|banks/export/"
    "link/protocol|link/dispatch/|link/transport/|link/unit/"
    "link/dispatch|link/transport/|link/unit/"
    "link/transport|link/unit/"
    "browser|link/LinkWiring|link/dispatch/|link/protocol/|link/transport/|link/windows/|link/unit/MultiTarqaBank|link/unit/ProgramUnitOperations|link/unit/TarqaBank|link/unit/TarqaInfo.|link/unit/UnitBank|link/unit/UnitSequenceBankLink")

set (crossings "")

foreach (rule IN LISTS rules)
    string (REPLACE "|" ";" parts "${rule}")
    list (POP_FRONT parts folder)

    file (GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach (source IN LISTS sources)
        file (RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
        if (relative MATCHES "^link/windows/")
            continue()
        endif()

        file (STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach (line IN LISTS includes)
            string (REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" included "${line}")
            foreach (forbidden IN LISTS parts)
                string (FIND "${included}" "${forbidden}" at)
                if (at EQUAL 0 OR (forbidden MATCHES "^juce_" AND NOT at EQUAL -1))
                    string (APPEND crossings "  ${relative}: #include ${included}\n")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if (crossings)
    message (FATAL_ERROR "Includes that cross a layer:\n${crossings}")
endif()

message (STATUS "No include crosses a layer.")
