# Checks that a 64-bit x86 module runs no x87 instruction except the control-word switch of
# zelsbLn2 (fnstcw, fldcw): that switch leaves the x87 status word alone because nothing in
# the module could raise an x87 flag, which holds only while its code has no other x87 op.
# The MinGW runtime's _fpreset (fninit, run by the runtime's thread callback, never inside
# a call of the library) is the one other x87 code allowed.
#   cmake -DOBJDUMP=objdump -DMODULE=libvantorel.so -P check_no_x87.cmake
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -d ${MODULE} failed")
endif()
# Function headers and x87 mnemonics, in the order of the listing.
string(REGEX MATCHALL "<[^>\n]+>:\n|\tf[a-z0-9]+[ \n]" items "${listing}")
set(function "")
set(found "")
set(switches 0)
foreach(item IN LISTS items)
  string(STRIP "${item}" item)
  if(item MATCHES "^<(.*)>:$")
    set(function ${CMAKE_MATCH_1})
  elseif(item MATCHES "^(fnstcw|fldcw)$")
    math(EXPR switches "${switches} + 1")
  elseif(NOT (item STREQUAL "fninit" AND function STREQUAL "_fpreset"))
    list(APPEND found "${item} in ${function}")
  endif()
endforeach()
if(found)
  list(REMOVE_DUPLICATES found)
  message(FATAL_ERROR "x87 instructions in ${MODULE}: ${found}")
endif()
if(switches EQUAL 0)
  message(FATAL_ERROR "no fnstcw/fldcw found: the listing of ${MODULE} was not read")
endif()
message(STATUS "x87 code: ${switches} control-word loads and stores, nothing else")
