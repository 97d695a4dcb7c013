# Install layout under the prefix:
#   bin/qen, bin/qen-qz                     the two editions
#   share/qen/                              settings templates, pictures, example recordings
#   share/applications/qen*.desktop         desktop entries (Exec names the installed program)
#   share/icons/hicolor/scalable/apps/qen.svg
#   share/mime/packages/qen.xml             the VOR recording type
# The program folder is installed from the sources: settings files made or
# changed by runs in the build tree (with their absolute paths) never travel.
install(TARGETS qen qen-qz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${QEN_SOURCE_PROGRAMDIR}/ DESTINATION ${QEN_INSTALL_PROGRAMDIR}
        PATTERN ".*" EXCLUDE
        PATTERN "*.cfg" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/data/qen.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/data/qen-vor.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME qen.xml)
# The desktop entries name the program by its full installed path, known
# only at install time (cmake --install --prefix may differ from the
# configured prefix).
install(CODE "
  set(QEN_DATA_SOURCE \"${CMAKE_SOURCE_DIR}/data\")
  set(QEN_STAGING \"${CMAKE_BINARY_DIR}/install-staging\")
  set(QEN_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(QEN_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntries.cmake)
