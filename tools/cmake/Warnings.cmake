# The warnings our own code builds with, and errors unless QUORVANTA_WERROR is
# off. Other libraries' headers come in through system include folders (the
# imported targets'), where the compiler does not warn.
option(QUORVANTA_WERROR "Turn compiler warnings into errors" ON)
add_compile_options(-Wall -Wextra)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${QUORVANTA_WERROR})
