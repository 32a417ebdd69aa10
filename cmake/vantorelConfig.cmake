# CMake package of vantorel: find_package(vantorel 1.0) gives the imported targets
# vantorel::vantorel (the shared library or DLL) and vantorel::vantorel_static (libvantorel.a, which
# also holds the error controls of vantorel_embed.h).
include("${CMAKE_CURRENT_LIST_DIR}/vantorelTargets.cmake")
