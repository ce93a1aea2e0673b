# Writes the KR service's unit and settings file at install time, when the prefix is known
# (`cmake --install --prefix DIR` may differ from the configured one). With the prefix /usr,
# as in the Debian package, they go to /lib/systemd/system and /etc/default; with any other
# prefix, below it. A settings file that is already there is the administrator's and is kept.
# Expects KR1_SERVER_NAME, KR1_SERVICE_SOURCE and KR1_BINDIR_NAME (set by packaging/).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(etc /etc)
    set(unitdir /lib/systemd/system)
else()
    set(etc ${CMAKE_INSTALL_PREFIX}/etc)
    set(unitdir ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
endif()
set(KR1_BINDIR ${CMAKE_INSTALL_PREFIX}/${KR1_BINDIR_NAME})
set(KR1_ENVIRONMENT_FILE ${etc}/default/${KR1_SERVER_NAME})

set(unit $ENV{DESTDIR}${unitdir}/${KR1_SERVER_NAME}.service)
message(STATUS "Installing: ${unit}")
configure_file(${KR1_SERVICE_SOURCE}/${KR1_SERVER_NAME}.service.in ${unit} @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${unit})

set(settings $ENV{DESTDIR}${KR1_ENVIRONMENT_FILE})
if(EXISTS ${settings})
    message(STATUS "Keeping: ${settings}")
else()
    file(INSTALL ${KR1_SERVICE_SOURCE}/${KR1_SERVER_NAME}.default
         DESTINATION ${etc}/default RENAME ${KR1_SERVER_NAME})  # DESTDIR is added by file(INSTALL)
endif()
