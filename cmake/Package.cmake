# What `cmake --install` puts where, and the Debian packages made from it (scripts/package runs cpack):
#   pondrel                the game (/usr/games, as Debian puts games), its menu entry, AppStream data, icons
#   pondrel-data           the generated pictures, models and sounds (architecture-independent)
#   pondrel-backup-server  the backup server, its systemd unit and its system user
# Every package carries its copyright, its changelog and the man pages, compressed as Debian wants.
set(PONDREL_INSTALL_GAMEDIR games CACHE STRING "where the game binary goes, under the prefix")
set(PONDREL_INSTALL_UNITDIR /lib/systemd/system CACHE STRING "where the backup server's systemd unit goes")
set(PONDREL_RESOURCES_DIR ${PROJECT_BINARY_DIR}/resources)
set(dist ${PROJECT_SOURCE_DIR}/dist)
set(gen ${PROJECT_BINARY_DIR}/dist)

# gzip -n: no name or time stamp, so the same sources give the same package.
function(pondrel_gzip out in)
  add_custom_command(OUTPUT ${out} COMMAND gzip -9nc ${in} > ${out} DEPENDS ${in} VERBATIM)
  list(APPEND PONDREL_DOCS ${out})
  set(PONDREL_DOCS ${PONDREL_DOCS} PARENT_SCOPE)
endfunction()
pondrel_gzip(${gen}/pondrel.6.gz ${dist}/man/pondrel.6)
pondrel_gzip(${gen}/pondrel-backup-server.8.gz ${dist}/man/pondrel-backup-server.8)
pondrel_gzip(${gen}/changelog.gz ${dist}/debian/changelog)
add_custom_target(pondrel_docs ALL DEPENDS ${PONDREL_DOCS})

# The unit names the binary where this install puts it.
file(READ ${PROJECT_SOURCE_DIR}/server/pondrel-backup-server.service unit)
string(REGEX REPLACE "/usr(/local)?/s?bin/pondrel-backup-server" "${CMAKE_INSTALL_FULL_SBINDIR}/pondrel-backup-server"
  unit "${unit}")
if(NOT unit MATCHES "\nDocumentation=")
  string(REPLACE "\nDescription=" "\nDocumentation=man:pondrel-backup-server(8)\nDescription=" unit "${unit}")
endif()
file(CONFIGURE OUTPUT ${gen}/pondrel-backup-server.service CONTENT "${unit}" @ONLY)

foreach(component game data server)
  set(pkg_game pondrel)
  set(pkg_data pondrel-data)
  set(pkg_server pondrel-backup-server)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${pkg_${component}})
  install(FILES ${dist}/debian/copyright ${gen}/changelog.gz DESTINATION ${doc} COMPONENT ${component})
endforeach()

# After stripping: the C runtime's compiler banners too, as Debian's own strip step does.
function(pondrel_drop_banners file component)
  install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\")" COMPONENT ${component})
endfunction()

if(TARGET pondrel)
  install(TARGETS pondrel RUNTIME DESTINATION ${PONDREL_INSTALL_GAMEDIR} COMPONENT game)
  pondrel_drop_banners(${PONDREL_INSTALL_GAMEDIR}/pondrel game)
  install(FILES ${dist}/org.pondrel.Pondrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT game)
  install(FILES ${dist}/org.pondrel.Pondrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
    COMPONENT game)
  install(FILES ${gen}/pondrel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
  install(FILES ${dist}/debian/pondrel.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME pondrel COMPONENT game)
  install(DIRECTORY ${PONDREL_RESOURCES_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT game)
  install(DIRECTORY ${PONDREL_RESOURCES_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pondrel COMPONENT data
    PATTERN .generated EXCLUDE PATTERN icons EXCLUDE)
endif()
if(TARGET pondrel-backup-server)
  install(TARGETS pondrel-backup-server RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
  pondrel_drop_banners(${CMAKE_INSTALL_SBINDIR}/pondrel-backup-server server)
  install(FILES ${gen}/pondrel-backup-server.service DESTINATION ${PONDREL_INSTALL_UNITDIR} COMPONENT server)
  install(FILES ${gen}/pondrel-backup-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pondrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pondrel developers <pondrel@example.org>")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://pondrel.example.org/)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies are read from the binaries (dpkg-shlibdeps), per package; libcurl, which the game opens
# only when it first goes on line, is named by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME pondrel)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "pondrel-data (= ${PROJECT_VERSION}), fonts-noto-cjk, libgl1-mesa-dri, libcurl4")
set(CPACK_DEBIAN_GAME_DESCRIPTION "goldfish tank that lives by the calendar, and a desk clock
Choose a first goldfish, clean the water and feed the fish. From then on the
tank lives by the calendar: fish grow hungry over two days, the water grows
dirty over a week, and fish that are fed grow a little every day. Gold from
daily care buys more fish and decorations.

A clock mode turns the window into a desk clock with the date, the time and
the battery level. Every text is in Japanese and English, days are counted by
a network clock, and a transfer code moves the tank to another computer.
Rewarded video advertisements pay gold.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME pondrel-data)
set(CPACK_DEBIAN_DATA_PACKAGE_SECTION games)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DATA_DESCRIPTION "goldfish tank that lives by the calendar - data
The pictures, fish and decoration models, sounds and music of the Pondrel
goldfish tank, generated from the game's own code when it is built.

This package is needed by the pondrel package.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME pondrel-backup-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "backup server for the Pondrel goldfish tank
The transfer-code endpoint and cloud script that the Pondrel game's backup
and restore talk to, over HTTPS. Backups are kept in one SQLite file, or in
PostgreSQL for several instances behind a load balancer; the database holds
only digests of codes and user fields.

A sandboxed systemd unit comes with it, running under a dynamic user; the
service starts once its certificate and API key are in place.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
