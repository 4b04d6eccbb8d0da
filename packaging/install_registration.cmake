# Writes the registration file at install time, naming libOstrel.so under the
# prefix the install runs with (also `cmake --install --prefix` and the
# package's /usr), and installs it as share/ostrel/registry. Set before this
# script: OSTREL_REGISTRATION_WRITER, OSTREL_REGISTRATION_OUTPUT,
# OSTREL_INSTALL_LIBRARY (relative to the prefix), OSTREL_INSTALL_DATADIR.
execute_process(COMMAND "${OSTREL_REGISTRATION_WRITER}" "${OSTREL_REGISTRATION_OUTPUT}"
                        "${CMAKE_INSTALL_PREFIX}/${OSTREL_INSTALL_LIBRARY}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the registration file could not be written")
endif()
file(INSTALL "${OSTREL_REGISTRATION_OUTPUT}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${OSTREL_INSTALL_DATADIR}/ostrel"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
