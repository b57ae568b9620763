# Cross-compiling for IBM Z, a 64-bit big-endian host, with Debian's cross compilers; qemu's
# user-mode emulation runs what is built, with the target's own C library, so that the tests
# run too.
set(debian_triplet s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
