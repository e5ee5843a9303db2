# The desktop release: the menu entry, AppStream metadata and a Debian package (cpack -G DEB in the build).
# The binary, the resources and the icons are installed by src/; the backup server by server/ when built.
install(FILES ${PROJECT_SOURCE_DIR}/dist/org.pondrel.Pondrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/org.pondrel.Pondrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(server pondrel-backup-server pondrel_backup_server)
  if(TARGET ${server})
    install(TARGETS ${server} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pondrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Goldfish tank that lives by the calendar, and a desk clock")
set(CPACK_PACKAGE_CONTACT "Pondrel developers <pondrel@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Library dependencies are read from the binaries; the font and the GL driver are needed at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, libgl1-mesa-dri")
include(CPack)
