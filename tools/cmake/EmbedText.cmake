# embed_text(<target> NAME <identifier> NAMESPACE <ns> SOURCE <file>)
# Compiles the text of <file> into <target> as
#   extern const std::string_view <ns>::<identifier>;
# Editing the file re-runs the configure step, which writes it anew.
function(embed_text target)
  cmake_parse_arguments(ARG "" "NAME;NAMESPACE;SOURCE" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_SOURCE})
  file(READ ${ARG_SOURCE} text)
  set(delimiter "embedded_text")
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${ARG_SOURCE} contains the raw-string delimiter ${delimiter}")
  endif()
  set(out ${GENERATED_DIR}/embedded/${ARG_NAME}.cpp)
  # Written only when it changed, so an unrelated configure rebuilds nothing.
  file(WRITE ${out}.new
"#include <string_view>

namespace ${ARG_NAMESPACE} {
extern const std::string_view ${ARG_NAME};
constinit const std::string_view ${ARG_NAME} = R\"${delimiter}(${text})${delimiter}\";
}  // namespace ${ARG_NAMESPACE}
")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
  target_sources(${target} PRIVATE ${out})
endfunction()
