# Cross build for WebAssembly with Debian's emscripten (3.1.6, `apt-get install
# --no-install-recommends emscripten`); the static library, the test programs and the npm
# package's module. Tests run under Node through CMAKE_CROSSCOMPILING_EMULATOR.
#
# What these machines need besides emscripten's own toolchain file:
# - emcc runs its JavaScript optimiser under Node, which must find Debian's `acorn` in
#   /usr/share/nodejs: every compile and link step gets NODE_PATH through a launcher.
# - Node 20's built-in fetch() refuses the plain file paths that the generated loader hands
#   it, so the emulator runs Node with --no-experimental-fetch (the loader then reads the
#   .wasm file with fs).
# - emscripten's C++ library has no std::bit_cast and no std::atomic_ref: the sources use
#   memcpy or __builtin_bit_cast, and the compilers' atomic built-ins.
# - Exceptions are caught only in programs compiled and linked with -fexceptions (the tests
#   of the C++ interface, tests/CMakeLists.txt); the library throws none.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(VANTOREL_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} ${VANTOREL_NODE_PATH})
set(_launcher ${CMAKE_COMMAND} -E env NODE_PATH=${VANTOREL_NODE_PATH})
foreach(_lang C CXX)
  set(CMAKE_${_lang}_COMPILER_LAUNCHER ${_launcher} CACHE STRING "")
  set(CMAKE_${_lang}_LINKER_LAUNCHER ${_launcher} CACHE STRING "")
endforeach()

find_program(VANTOREL_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTOREL_NODE};--no-experimental-fetch CACHE STRING "" FORCE)

# SIMD128 is the baseline of this build, as SSE2 is of the x86 ones (CMakeLists.txt adds it
# to the project's own targets in any case).
set(CMAKE_C_FLAGS_INIT "-msimd128")
set(CMAKE_CXX_FLAGS_INIT "-msimd128")
# Test programs: the heap grows as they need (the FFT tests reach orders of 2^20 and more)
# and a failed allocation returns null instead of aborting, as the library expects.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-msimd128 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB -sABORTING_MALLOC=0")
