/*
 * Runs the tool's entry function on string streams and hands back its status with the collected
 * text; the catalogue form only puts two arguments in front.
 */
#include "support/zemtool_run.h"

#include <sstream>
#include <string_view>

#include "cli/zemtool.h"

namespace zem::test {

ToolRun zemtool(const std::vector<std::string>& arguments, const std::string& input) {
  // The views point into `arguments`, which outlives the run.
  const std::vector<std::string_view> views(arguments.begin(), arguments.end());
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in(input);
  const int status = runZemtool(views, out, err, in);
  return {status, out.str(), err.str()};
}

ToolRun zemtoolOn(const std::filesystem::path& db, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--db", db.native()});
  return zemtool(arguments);
}

}  // namespace zem::test
