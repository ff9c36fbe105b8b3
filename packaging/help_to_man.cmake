# Writes a gzip-compressed man page at build time: from a program's --help, so that the page
# always says what the program says, or for a window program from DESCRIPTION; every page
# ends with the shared ENVIRONMENT and FILES sections of man_shared.roff.
# cmake [-DPROGRAM=...|-DDESCRIPTION=...] -DNAME=kadexa-cli -DSUMMARY="..." -DVERSION=...
#       -DSEE_ALSO=... -DSHARED=man_shared.roff -DGZIP=/usr/bin/gzip -DOUTPUT=page.1.gz -P help_to_man.cmake
if(PROGRAM)
  execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
  endif()
  # roff: a backslash is an escape, and a line that starts with a dot or a quote is a request.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
  set(body ".SH DESCRIPTION\n.nf\n${help}.fi\n")
else()
  set(body ".SH SYNOPSIS\n.B ${NAME}\n.SH DESCRIPTION\n${DESCRIPTION}\n")
endif()
string(REPLACE "-" "\\-" name "${NAME}")
string(TOUPPER "${NAME}" title)
file(READ "${SHARED}" shared)
string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
file(WRITE "${page}"
     ".TH ${title} 1 \"\" \"Kadexa ${VERSION}\" \"User Commands\"\n"
     ".SH NAME\n${name} \\- ${SUMMARY}\n"
     "${body}${shared}"
     ".SH SEE ALSO\n${SEE_ALSO}\n")
# -n keeps the file's name and time out of the archive, so a rebuild gives the same bytes.
execute_process(COMMAND ${GZIP} -9nf "${page}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip of ${page} failed (${rc})")
endif()
