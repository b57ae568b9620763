# Cross-compiling for 64-bit ARM with Debian's cross compilers; qemu's user-mode emulation runs
# what is built, with the target's own C library, so that the tests run too.
set(debian_triplet aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
