# add_embedded_assets(<target> SOURCE_DIR <dir> STAGE_DIR <dir> NAMESPACE <ns>
#                     NAME <symbol> WEB_ORIGIN <origin>)
#
# A static library that defines `<ns>::<symbol>`, a platform::EmbeddedAssets
# holding every file of SOURCE_DIR. The files are first copied into
# STAGE_DIR, byte for byte except that @QUORVANTA_WEB_ORIGIN@ in text files
# becomes WEB_ORIGIN (configure_file would also drop carriage returns and
# blank every other @NAME@); the table is built from that copy. A missing
# SOURCE_DIR gives an empty table.
function(add_embedded_assets target)
  cmake_parse_arguments(ARG "" "SOURCE_DIR;STAGE_DIR;NAMESPACE;NAME;WEB_ORIGIN" "" ${ARGN})
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS LIST_DIRECTORIES false ${ARG_SOURCE_DIR}/*)

  # Rewritten only when the file set or the origin changes, so that a removed
  # file or a new origin also re-runs the step.
  string(SHA256 digest "${ARG_WEB_ORIGIN}\n${inputs}")
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.inputs)
  file(CONFIGURE OUTPUT ${manifest} CONTENT "${digest}\n")

  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND asset_table stage --origin ${ARG_WEB_ORIGIN} ${ARG_SOURCE_DIR} ${ARG_STAGE_DIR}
    COMMAND asset_table table --namespace ${ARG_NAMESPACE} --name ${ARG_NAME} ${ARG_STAGE_DIR}
            ${output}
    DEPENDS ${inputs} ${manifest} asset_table
    COMMENT "Embedding the files of ${ARG_SOURCE_DIR}"
    VERBATIM)
  add_library(${target} STATIC ${output})
  target_link_libraries(${target} PUBLIC platform_assets)
endfunction()
