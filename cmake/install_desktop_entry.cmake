# Writes the desktop entry at install time, with Exec naming the launcher
# under the prefix the install runs with (also `cmake --install --prefix`),
# so that the menu starts the installed launcher from any prefix, on PATH or
# not. Set before this script: OSTREL_DESKTOP_TEMPLATE, OSTREL_DESKTOP_OUTPUT,
# OSTREL_INSTALL_BINDIR, OSTREL_INSTALL_DATADIR.
set(launcher "${CMAKE_INSTALL_PREFIX}/${OSTREL_INSTALL_BINDIR}/ostrel")
# Inside a quoted argument of Exec, '"', '`', '$' and '\' are escaped with a
# backslash, and the desktop file's own string escaping doubles it again.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${launcher}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(OSTREL_DESKTOP_EXEC "\"${quoted}\"")
configure_file("${OSTREL_DESKTOP_TEMPLATE}" "${OSTREL_DESKTOP_OUTPUT}" @ONLY)
file(INSTALL "${OSTREL_DESKTOP_OUTPUT}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${OSTREL_INSTALL_DATADIR}/applications")
