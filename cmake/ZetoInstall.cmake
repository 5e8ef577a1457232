# Installation: headers, the three libraries, a CMake package and a pkg-config file.
# (Filled in with the packaging work.)
