# The 64-bit Windows programs, cross-built from the same sources with the
# Windows platform layer and a one-process stand-in for MPI:
#   kelvaro-w64.exe          32 threads, bits counted in software
#   kelvaro-w64-popcnt.exe   8 threads, the processor's population count,
#                            the transposition table held by record 0 alone
#   vorndll64.dll            the bitbase library the programs load
#   kelvaro_pipe_driver.exe  the test driver that talks to a program over
#                            Windows pipes
#   kelvaro_lock_check.exe   the spin lock under load (a test)
# Everything is linked statically, so the programs need no MinGW DLLs.

set(KELVARO_STAND_IN_MPI_DIR ${CMAKE_SOURCE_DIR}/src/platform/mpi_stand_in)
add_link_options(-static -static-libgcc -static-libstdc++)

set(KELVARO_WINDOWS_SOURCES ${KELVARO_SOURCES}
  ${CMAKE_SOURCE_DIR}/src/platform/platform_windows.cpp
  ${KELVARO_STAND_IN_MPI_DIR}/mpi_stand_in.cpp
  ${CMAKE_SOURCE_DIR}/src/driver/main.cpp)
list(FILTER KELVARO_WINDOWS_SOURCES EXCLUDE REGEX ".*/src/platform/platform_posix\\.cpp$")

function(kelvaro_windows_program name max_threads)
  add_executable(${name} ${KELVARO_WINDOWS_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${KELVARO_STAND_IN_MPI_DIR})
  target_compile_definitions(${name} PRIVATE KELVARO_MAX_THREADS=${max_threads})
endfunction()

kelvaro_windows_program(kelvaro-w64 32)
kelvaro_windows_program(kelvaro-w64-popcnt 8)
# The population count is the only bit count the compiler turns into the
# instruction; every other result stays the same.
target_compile_definitions(kelvaro-w64-popcnt PRIVATE KELVARO_TT_IN_RECORD_ZERO)
target_compile_options(kelvaro-w64-popcnt PRIVATE -mpopcnt)

# The bitbase library: only its two entry points are exported (vorndll64.def).
add_library(vorndll64 SHARED
  vorn/src/vorn_api.cpp vorn/src/vorn_board.cpp vorn/src/vorn_table.cpp vorn/src/vorn_solve.cpp
  vorn/src/vorn_store.cpp vorn/src/vorn_map_windows.cpp vorn/src/vorndll64.def)
set_target_properties(vorndll64 PROPERTIES PREFIX "" OUTPUT_NAME vorndll64)

add_executable(kelvaro_pipe_driver tests/windows/pipe_driver.cpp)
add_executable(kelvaro_lock_check tests/windows/lock_check.cpp src/platform/platform_windows.cpp)
target_include_directories(kelvaro_lock_check PRIVATE ${CMAKE_SOURCE_DIR}/src)

enable_testing()
add_subdirectory(tests/windows)
