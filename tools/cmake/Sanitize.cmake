# Sanitizer builds: QUORVANTA_SANITIZE=address,undefined or thread. Every
# target is instrumented except those with the property NO_SANITIZE, which
# is for code loaded into a process we do not build (WebKit's web process
# cannot take a sanitizer runtime by dlopen). A finding ends the process:
# nothing recovers, so a test that meets one fails.
set(QUORVANTA_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
set_property(CACHE QUORVANTA_SANITIZE PROPERTY STRINGS "" "address" "address,undefined" "undefined"
                                                   "thread")

if(QUORVANTA_SANITIZE)
  string(REPLACE "," ";" sanitizers "${QUORVANTA_SANITIZE}")
  foreach(sanitizer IN LISTS sanitizers)
    if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
      message(FATAL_ERROR "QUORVANTA_SANITIZE: unknown sanitizer \"${sanitizer}\" "
                          "(address, undefined or thread)")
    endif()
  endforeach()
  if("thread" IN_LIST sanitizers AND "address" IN_LIST sanitizers)
    message(FATAL_ERROR "QUORVANTA_SANITIZE: thread and address do not go together")
  endif()

  set(sanitize_flags -fsanitize=${QUORVANTA_SANITIZE} -fno-sanitize-recover=all
                     -fno-omit-frame-pointer)
  # GCC warns falsely more often in instrumented code (-Wmaybe-uninitialized
  # inside <regex> here) and advises against -Werror with sanitizers: in these
  # builds warnings stay warnings; the normal builds hold them to errors.
  set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
  set(instrumented "$<NOT:$<BOOL:$<TARGET_PROPERTY:NO_SANITIZE>>>")
  add_compile_options("$<${instrumented}:${sanitize_flags}>")
  add_link_options("$<${instrumented}:${sanitize_flags}>")
endif()

# Instrumented code runs several times slower, and more so on a busy machine.
# The tests' time limits (a GTK test's TIMEOUT and the waits inside it, the
# discovery of the test binaries' cases) are multiplied by TEST_TIME_SCALE, so
# that a slow step is not taken for a hang in a sanitized build while a hang in
# the normal build still ends its test at the usual limit.
set(QUORVANTA_TEST_TIME_SCALE "" CACHE STRING
                                   "Multiplier of the tests' time limits (empty: 3 with a sanitizer, else 1)")
if(QUORVANTA_TEST_TIME_SCALE)
  if(NOT QUORVANTA_TEST_TIME_SCALE MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "QUORVANTA_TEST_TIME_SCALE: a whole number from 1 up, not "
                        "\"${QUORVANTA_TEST_TIME_SCALE}\"")
  endif()
  set(TEST_TIME_SCALE ${QUORVANTA_TEST_TIME_SCALE})
elseif(QUORVANTA_SANITIZE)
  set(TEST_TIME_SCALE 3)
else()
  set(TEST_TIME_SCALE 1)
endif()
math(EXPR TEST_DISCOVERY_TIMEOUT "60 * ${TEST_TIME_SCALE}")
