// Builds an embedded-asset table from a frontend folder, in two steps:
//
//   asset_table stage --origin ORIGIN SOURCE STAGE
//       copies SOURCE into STAGE, with the web origin put into text files;
//   asset_table table --namespace NS --name NAME STAGE OUTPUT.cpp
//       writes the C++ source of the table of every file in STAGE.

#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "stage.hpp"
#include "table.hpp"

namespace {

int usage() {
  std::cerr << "usage: asset_table stage --origin ORIGIN SOURCE STAGE\n"
               "       asset_table table --namespace NS --name NAME STAGE OUTPUT.cpp\n";
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "asset_table: " << message << '\n';
  return 1;
}

int stage(std::map<std::string, std::string>& options, const std::vector<std::string>& args) {
  if (!options.contains("--origin") || args.size() != 2) return usage();
  if (auto r = asset_table::stage_tree(args[0], args[1], options["--origin"]); !r)
    return fail(r.error().message);
  return 0;
}

int table(std::map<std::string, std::string>& options, const std::vector<std::string>& args) {
  if (options["--namespace"].empty() || options["--name"].empty() || args.size() != 2)
    return usage();
  auto files = asset_table::read_tree(args[0]);
  if (!files) return fail(files.error().message);
  auto source = asset_table::table_source(*files, options["--namespace"], options["--name"]);
  if (!source) return fail(source.error().message);
  std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
  out << *source;
  out.close();
  if (!out) return fail("cannot write " + args[1]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::map<std::string, std::string> options;
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--")) {
      if (i + 1 >= argc) return usage();
      options[std::string(arg)] = argv[++i];
    } else {
      args.emplace_back(arg);
    }
  }
  const std::string_view command = argv[1];
  if (command == "stage") return stage(options, args);
  if (command == "table") return table(options, args);
  return usage();
}
