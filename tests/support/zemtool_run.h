#pragma once

#include <filesystem>
#include <string>
#include <vector>

// zemtool run in the test's process, its two output streams caught.
namespace zem::test {

/// How a zemtool run ended and what it wrote.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

/// zemtool on the arguments, with `input` as its standard input.
ToolRun zemtool(const std::vector<std::string>& arguments, const std::string& input = "");

/// zemtool on the catalogue `db`: "--db" and it go before the arguments.
ToolRun zemtoolOn(const std::filesystem::path& db, std::vector<std::string> arguments);

}  // namespace zem::test
