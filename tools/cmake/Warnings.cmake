# The warnings our own code builds with, as errors when QUORVANTA_WERROR is on
# (the test command turns it on). Off by default: another compiler or other
# flags may warn where ours do not, and that must not stop a user's or a
# packager's build. Other libraries' headers come in through system include
# folders (the imported targets'), where the compiler does not warn.
option(QUORVANTA_WERROR "Turn compiler warnings into errors" OFF)
add_compile_options(-Wall -Wextra)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${QUORVANTA_WERROR})
