# Cross-compiling for 32-bit x86 with Debian's cross compilers. An x86-64 kernel runs what is
# built as it is, through the target's own dynamic loader and C library, so that the tests run
# too, without emulation.
set(debian_triplet i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path
                                  /usr/i686-linux-gnu/lib)
