/*
 * Runs the binary as a helper app, lists the tests, or runs the gtest suite inside the app.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "harness.hpp"
#include "helpers.hpp"

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]).starts_with("--helper="))
    return gtk_test::run_helper(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  return gtk_test::run_tests_in_app();
}
