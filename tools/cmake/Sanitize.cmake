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
  set(instrumented "$<NOT:$<BOOL:$<TARGET_PROPERTY:NO_SANITIZE>>>")
  add_compile_options("$<${instrumented}:${sanitize_flags}>")
  add_link_options("$<${instrumented}:${sanitize_flags}>")
endif()
