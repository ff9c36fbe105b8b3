# Writes a man page from a program's --help, run at build time so that the page always says
# what the program says.
# cmake -DPROGRAM=... -DNAME=kadexa-cli -DSUMMARY="..." -DVERSION=... -DOUTPUT=... -P help_to_man.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
endif()
# roff: a backslash is an escape, and a line that starts with a dot or a quote is a request.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
string(REPLACE "-" "\\-" name "${NAME}")
string(TOUPPER "${NAME}" title)
file(WRITE "${OUTPUT}"
     ".TH ${title} 1 \"\" \"Kadexa ${VERSION}\" \"User Commands\"\n"
     ".SH NAME\n${name} \\- ${SUMMARY}\n"
     ".SH DESCRIPTION\n.nf\n${help}.fi\n"
     ".SH SEE ALSO\n${SEE_ALSO}\n")
