# Builds the HTML reference with docs/Doxyfile into OUT (run from the source tree); any
# warning fails, as in scripts/docs.sh.
file(READ docs/Doxyfile doxyfile)
string(APPEND doxyfile "\nOUTPUT_DIRECTORY = ${OUT}\n")
file(MAKE_DIRECTORY ${OUT})
file(WRITE ${OUT}/Doxyfile "${doxyfile}")
execute_process(COMMAND ${DOXYGEN} ${OUT}/Doxyfile COMMAND_ERROR_IS_FATAL ANY)
