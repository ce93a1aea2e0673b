# Installs a program's site-wide settings at install time, when the prefix is known: into
# /etc/<name>/ for the prefix /usr (the Debian package, where they are conffiles), else into
# <prefix>/etc/<name>/. A file that is already there is the administrator's and is kept.
# Expects KR1_CONFIG_NAME and KR1_CONFIG_SOURCES (folders whose trees go below etc/<name>/).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(etc /etc/${KR1_CONFIG_NAME})
else()
    set(etc ${CMAKE_INSTALL_PREFIX}/etc/${KR1_CONFIG_NAME})
endif()
foreach(source ${KR1_CONFIG_SOURCES})
    get_filename_component(folder ${source} NAME)
    file(GLOB_RECURSE files RELATIVE ${source} ${source}/*)
    foreach(file ${files})
        get_filename_component(sub ${folder}/${file} DIRECTORY)
        if(EXISTS $ENV{DESTDIR}${etc}/${folder}/${file})
            message(STATUS "Keeping: $ENV{DESTDIR}${etc}/${folder}/${file}")
        else()
            file(INSTALL ${source}/${file} DESTINATION ${etc}/${sub})  # DESTDIR added by file()
        endif()
    endforeach()
endforeach()
