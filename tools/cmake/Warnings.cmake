# The warnings our own code builds with, as errors when QUORVANTA_WERROR is on
# (the test command turns it on). Off by default: another compiler or other
# flags may warn where ours do not, and that must not stop a user's or a
# packager's build. Other libraries' headers come in through system include
# folders (the imported targets'), where the compiler does not warn.
option(QUORVANTA_WERROR "Turn compiler warnings into errors" OFF)
add_compile_options(-Wall -Wextra)
# GCC 12 (Debian 12's) at -O3 reports overlapping copies (-Wrestrict) inside
# libstdc++'s string concatenation ("x" + std::string) where there are none,
# at a dozen places of ours and more to come. That warning alone is off there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
set(CMAKE_COMPILE_WARNING_AS_ERROR ${QUORVANTA_WERROR})
