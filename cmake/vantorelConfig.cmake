# CMake package of vantorel: find_package(vantorel 1.0) gives the imported target vantorel::vantorel.
include("${CMAKE_CURRENT_LIST_DIR}/vantorelTargets.cmake")
