# Builds the HTML reference with docs/Doxyfile into OUT (run from the source tree), for the
# documentation package. Warnings go to OUT/warnings.log instead of failing the build:
# scripts/docs.sh is the check that fails on them.
file(READ docs/Doxyfile doxyfile)
string(APPEND doxyfile "\nOUTPUT_DIRECTORY = ${OUT}\nWARN_AS_ERROR = NO\nWARN_LOGFILE = ${OUT}/warnings.log\n")
file(MAKE_DIRECTORY ${OUT})
file(WRITE ${OUT}/Doxyfile "${doxyfile}")
execute_process(COMMAND ${DOXYGEN} ${OUT}/Doxyfile COMMAND_ERROR_IS_FATAL ANY)
