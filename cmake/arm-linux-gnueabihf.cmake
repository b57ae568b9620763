# Cross-compiling for 32-bit ARM (armhf) with Debian's cross compilers; qemu's user-mode
# emulation runs what is built, with the target's own C library, so that the tests run too.
set(debian_triplet arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/debianCross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)
