#include "cli/zemtool.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <array>
#include <string>
#include <vector>

#include "cli/dups_command.h"
#include "cli/find_command.h"
#include "cli/scan_command.h"
#include "cli/tool_command.h"

namespace zem {
namespace {

constexpr std::string_view kDescription =
    "zemtool, the command-line tool of Zemi-Brava: lists the voices of the keyboard's voice,\n"
    "song and all files and builds new voice files from picked voices. The manual: man zemtool";

// Every subcommand, in the order --help lists them: one line each.
constexpr std::array<AddToolCommand, 3> kCommands{addScanCommand, addFindCommand, addDupsCommand};

// A CLI11 message as one line.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int runZemtool(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err) {
  ToolContext context{out, err, {}};
  CLI::App program(std::string(kDescription), "zemtool");
  // The program's options are taken after a subcommand's name too.
  program.fallthrough();
  program.require_subcommand(1);
  program.set_version_flag("--version", "zemtool " ZEMBRAVA_VERSION);
  program.add_option("--db", context.db, "the catalogue's file (default: "
                                         "$XDG_DATA_HOME/zembrava/catalogue.sqlite)")
      ->type_name("PATH");
  std::vector<ToolCommand> commands;
  commands.reserve(kCommands.size());
  for (const AddToolCommand add : kCommands) commands.push_back(add(program, context));

  // CLI11 reads the arguments from the back.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    program.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << program.help();
    return kToolDone;
  } catch (const CLI::CallForAllHelp&) {
    out << program.help("", CLI::AppFormatMode::All);
    return kToolDone;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << '\n';
    return kToolDone;
  } catch (const CLI::ParseError& error) {
    return toolFailure(context, oneLine(error.what()) + " (try zemtool --help)");
  }
  const auto chosen = std::find_if(commands.begin(), commands.end(),
                                   [](const ToolCommand& c) { return c.command->parsed(); });
  int status = kToolFailed;
  try {
    status = chosen->run();
  } catch (const std::exception& error) {
    // Memory running out, mostly: one line, like every other failure.
    return toolFailure(context, error.what());
  }
  out.flush();
  if (!out) return toolFailure(context, "standard output: writing failed");
  return status;
}

}  // namespace zem
