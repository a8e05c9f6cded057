#include "cli/zemtool.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <vector>

#include "cli/build_command.h"
#include "cli/dups_command.h"
#include "cli/fill_command.h"
#include "cli/find_command.h"
#include "cli/img_command.h"
#include "cli/list_command.h"
#include "cli/marks_commands.h"
#include "cli/scan_command.h"
#include "cli/similar_command.h"
#include "cli/tool_arguments.h"
#include "cli/tool_command.h"
#include "cli/voice_picks.h"

namespace zem {
namespace {

constexpr std::string_view kDescription =
    "zemtool, the command-line tool of Zemi-Brava: catalogues the voices of the\n"
    "keyboard's voice, song and all files and disk images, finds voices, duplicates\n"
    "and near-copies in the catalogue, lists the voices of one file, builds new voice\n"
    "files from picked voices and keeps a floppy emulator's numbered disk images.\n"
    "The manual: man zemtool";

constexpr std::string_view kFooter =
    "The catalogue is $XDG_DATA_HOME/zembrava/catalogue.sqlite, or\n"
    "~/.local/share/zembrava/catalogue.sqlite without XDG_DATA_HOME. --db and --help\n"
    "go before or after the subcommand; SUBCOMMAND --help tells more. Exit status:\n"
    "0 done, 1 nothing found, 2 an error (told in one line on standard error).";

// Every subcommand, in the order --help lists them: one line each.
constexpr std::array kCommands{
    &addScanCommand,     // scan [DIR...]
    &addFindCommand,     // find TEXT
    &addDupsCommand,     // dups [--sound | --near D]
    &addSimilarCommand,  // similar PICK
    &addListCommand,     // list FILE
    &addBuildCommand,    // build OUT PICK...
    &addImgCommand,      // img new|list|check|renumber|move|swap|pack
    // Marks of sounds, and banks filled from them.
    &addTagCommand,    // tag PICK... --add TAG...
    &addFavCommand,    // fav PICK...
    &addRateCommand,   // rate N PICK...
    &addNoteCommand,   // note PICK TEXT
    &addTagsCommand,   // tags
    &addMarksCommand,  // marks [--orphans|--export FILE|...]
    &addFillCommand,   // fill OUT [TEXT] [--tag TAG] ...
};

}  // namespace

int runZemtool(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
               std::istream& in) {
  ToolContext context{out, err, {}, in};
  CLI::App program(std::string(kDescription), "zemtool");
  // Before the subcommands, which take it over.
  program.formatter(std::make_shared<ToolHelpFormatter>());
  program.set_help_flag("-h,--help", "show this text and exit");
  // The program's options are taken after a subcommand's name too, and arguments that no one
  // takes are told of below, in zemtool's words.
  program.fallthrough();
  program.set_version_flag("--version", "zemtool " ZEMBRAVA_VERSION);
  program.add_option("--db", context.db, "the catalogue's file, in place of the default one")
      ->type_name("PATH");
  program.footer(std::string(kFooter));
  std::vector<ToolCommand> commands;
  commands.reserve(kCommands.size());
  for (const AddToolCommand add : kCommands) commands.push_back(add(program, context));
  keepUnexpectedArguments(program);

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
    // An argument no one took says more than what was missing because of it.
    if (const std::vector<std::string> extras = program.remaining(true); !extras.empty()) {
      return toolFailure(context, unexpectedArgumentLine(chosenCommand(program), extras.front()));
    }
    return toolFailure(context, parseErrorLine(chosenCommand(program), error));
  }
  if (const std::vector<std::string> extras = program.remaining(true); !extras.empty()) {
    return toolFailure(context, unexpectedArgumentLine(chosenCommand(program), extras.front()));
  }
  const auto command = std::find_if(commands.begin(), commands.end(),
                                    [](const ToolCommand& c) { return c.command->parsed(); });
  if (command == commands.end()) {
    std::string names;
    for (const ToolCommand& c : commands)
      names += (names.empty() ? "" : ", ") + c.command->get_name();
    return toolFailure(context, "no subcommand given (" + names + "; try zemtool --help)");
  }
  int status = kToolFailed;
  try {
    status = command->run();
  } catch (const PickFailure& failure) {
    status = pickFailed(context, failure);
  } catch (const std::exception& error) {
    // Memory running out, mostly: one line, like every other failure.
    return toolFailure(context, error.what());
  }
  out.flush();
  if (!out) return toolFailure(context, "standard output: writing failed");
  return status;
}

}  // namespace zem
