# The asset-table tests: a small table built from the tests' own files the
# same way as the real one, and the places of both staged copies.
url_origin("${QUORVANTA_WEB_URL}" ORIGIN fixture_origin)
add_embedded_assets(unit_test_assets
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/asset_fixtures
  STAGE_DIR ${CMAKE_CURRENT_BINARY_DIR}/asset_fixtures
  NAMESPACE fixture
  NAME TEST_ASSETS
  WEB_ORIGIN ${fixture_origin})

target_link_libraries(unit_tests PRIVATE unit_test_assets asset_table_core PkgConfig::BROTLI)
target_compile_definitions(unit_tests PRIVATE
  ASSET_FIXTURES_SOURCE="${CMAKE_CURRENT_SOURCE_DIR}/asset_fixtures"
  ASSET_FIXTURES_STAGED="${CMAKE_CURRENT_BINARY_DIR}/asset_fixtures"
  BUILT_DIST_DIR="${CMAKE_BINARY_DIR}/dist")
