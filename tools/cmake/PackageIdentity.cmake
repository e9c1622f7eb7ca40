# The package identity's name and version, read from the context's source so
# that the installed layout and the package never differ from what the
# program says of itself: sets IDENTITY_PACKAGE_NAME and IDENTITY_VERSION.
file(STRINGS ${CMAKE_SOURCE_DIR}/context/app_context.cpp identity
     REGEX "^constexpr char (VERSION|PACKAGE_NAME)\\[\\] = ")
foreach(line IN LISTS identity)
  string(REGEX MATCH "^constexpr char ([A-Z_]+)\\[\\] = \"([^\"]*)\";" _ "${line}")
  set(IDENTITY_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
if(NOT IDENTITY_VERSION OR NOT IDENTITY_PACKAGE_NAME)
  message(FATAL_ERROR "the package identity's version and name were not found in context/app_context.cpp")
endif()
