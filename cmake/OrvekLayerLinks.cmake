# The layers below the windows build on orvek_juce_base alone: a GUI call
# there then fails to link. The linker can only tell this where a GUI call is
# made, so the configuration also fails when one of those targets links the
# GUI modules at all, directly or through what it links.

include_guard (GLOBAL)

set (ORVEK_GUI_LIBRARIES orvek_juce juce_graphics juce_gui_basics juce_gui_extra)

# orvek_check_links_without_gui (target...)
# Fails the configuration when a target links one of ORVEK_GUI_LIBRARIES;
# targets that do not exist (a folder without sources) are left out.
function (orvek_check_links_without_gui)
    foreach (start IN LISTS ARGN)
        if (NOT TARGET ${start})
            continue()
        endif()

        set (seen "")
        set (queue ${start})
        while (queue)
            list (POP_FRONT queue current)
            get_target_property (aliased ${current} ALIASED_TARGET)
            if (aliased)
                set (current ${aliased})
            endif()
            if (current IN_LIST seen)
                continue()
            endif()
            list (APPEND seen ${current})

            get_target_property (linked ${current} LINK_LIBRARIES)
            get_target_property (interfaceLinked ${current} INTERFACE_LINK_LIBRARIES)
            # Names inside generator expressions count as linked, whatever their condition.
            string (REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" names "${linked};${interfaceLinked}")
            foreach (name IN LISTS names)
                if (NOT TARGET ${name})
                    continue()
                endif()
                get_target_property (aliasedName ${name} ALIASED_TARGET)
                if (aliasedName)
                    set (name ${aliasedName})
                endif()
                if (name IN_LIST ORVEK_GUI_LIBRARIES)
                    message (FATAL_ERROR "${start} links the GUI modules (${current} links ${name}); "
                                         "it may link orvek_juce_base only")
                endif()
                list (APPEND queue ${name})
            endforeach()
        endwhile()
    endforeach()
endfunction()
