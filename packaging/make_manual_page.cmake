# Makes one manual page with help2man from `LAUNCHER [SUBCOMMAND] --help`, the
# sections in INCLUDE added, and gzips it (-n: no name or time stamp inside).
# The page of a command is titled PAGE (ostrel-open) and names the launcher's
# version in its footer. The help texts' "Exit status:" list becomes the
# EXIT STATUS section.
#   cmake -DHELP2MAN= -DGZIP= -DLAUNCHER= -DSUBCOMMAND= -DPAGE= -DVERSION= -DINCLUDE= -DOUTPUT= -P make_manual_page.cmake
if(SUBCOMMAND STREQUAL "")
  set(help_option "--help")
else()
  set(help_option "${SUBCOMMAND} --help")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 "${HELP2MAN}" --no-info --section=1 "--help-option=${help_option}"
          "--version-string=${PAGE} ${VERSION}" "--include=${INCLUDE}" "--output=${OUTPUT}" "${LAUNCHER}"
  RESULT_VARIABLE status ERROR_VARIABLE why)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man could not make ${PAGE}(1): ${why}")
endif()
file(READ "${OUTPUT}" page)
string(TOUPPER "${PAGE}" title)
string(REPLACE ".TH ${title} \"1\"" ".TH ${title} 1" page "${page}")
string(REPLACE "\"${PAGE} ${VERSION}\"" "\"ostrel ${VERSION}\"" page "${page}")
string(REPLACE ".SS \"Exit status:\"" ".SH \"EXIT STATUS\"" page "${page}")
if(NOT page MATCHES "\\.SH \"EXIT STATUS\"")
  message(FATAL_ERROR "${PAGE}(1): the --help text has no \"Exit status:\" list")
endif()
file(WRITE "${OUTPUT}" "${page}")
execute_process(COMMAND "${GZIP}" -9nf "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${OUTPUT}")
endif()
