/*
 * Turns command-line mistakes into one-line messages and lays out the help texts. Arguments that
 * CLI11 would refuse as extras are kept instead, so that after parsing the chosen command can be
 * found and each leftover described, with a suggestion when a known name is near. Errors CLI11
 * does raise have their message matched against known forms and reworded. Both kinds of line start
 * with the command's path and, unless a name is suggested, end by pointing to its help.
 */
#include "cli/tool_arguments.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

namespace zem {
namespace {

// "zemtool find", as the user types it.
std::string commandPath(const CLI::App& command) {
  const CLI::App* parent = command.get_parent();
  return parent == nullptr ? command.get_name() : commandPath(*parent) + " " + command.get_name();
}

// "find: " or "img new: " before what is wrong, nothing for the program itself.
std::string commandPrefix(const CLI::App& command) {
  const CLI::App* parent = command.get_parent();
  if (parent == nullptr) return "";
  const std::string above = commandPrefix(*parent);
  // Drops the parent's closing ": " before adding this name: "img: " becomes "img", then "img new:
  // ".
  return (above.empty() ? "" : above.substr(0, above.size() - 2) + " ") + command.get_name() + ": ";
}

std::string tryHelp(const CLI::App& command) {
  return "(try " + commandPath(command) + " --help)";
}

// Every option of the command and of the program above it, as typed: "--json", "-h".
std::vector<std::string> optionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::App* app = &command; app != nullptr; app = app->get_parent()) {
    for (const CLI::Option* option : app->get_options()) {
      // CLI11 keeps names without their dashes; they are put back so that names compare with the
      // word as typed.
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
      for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
  }
  return names;
}

std::vector<std::string> subcommandNames(const CLI::App& command) {
  std::vector<std::string> names;
  // The empty filter asks for all subcommands; without an argument CLI11 gives only those parsed.
  for (const CLI::App* sub : command.get_subcommands({})) names.push_back(sub->get_name());
  return names;
}

// CLI11's message, reworded where it has a form of its own.
std::string reworded(const std::string& message) {
  // The first match wins, so the subcommand form must stand before the general "is required" one,
  // which would also match it. Static, so the expressions are compiled only once.
  static const std::pair<std::regex, const char*> kForms[] = {
      {std::regex("^A subcommand is required$"), "no subcommand given"},
      {std::regex("^(.+) is required$"), "$1 is missing"},
      {std::regex(R"(^(\S+) excludes (\S+)$)"), "$1 and $2 cannot be given together"},
      {std::regex(R"(^(\S+): [0-9]+ required (\S+) missing$)"), "$1 needs a value ($2)"},
      {std::regex(R"(^Could not convert: (\S+) = (.*)$)"), "$1: '$2' is not a value it takes"},
      {std::regex(R"(^The value (.*) is not an allowed value for (\S+)$)"),
       "$2: '$1' is not a value it takes"},
      {std::regex(R"(^(\S+): Value (.*) not in range (\S+) to (\S+)$)"),
       "$1: '$2' is not a number from $3 to $4"},
  };
  for (const auto& [form, wording] : kForms) {
    if (std::regex_match(message, form)) return std::regex_replace(message, form, wording);
  }
  // An unmatched message keeps its words, but its line breaks become spaces so that the error
  // stays on one line.
  std::string line = message;
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

}  // namespace

std::string ToolHelpFormatter::make_help(const CLI::App* app, std::string name,
                                         CLI::AppFormatMode mode) const {
  // A command shown inside its parent's expanded help keeps CLI11's layout.
  if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
  std::ostringstream out;
  out << make_usage(app, name) << make_description(app) << make_positionals(app)
      << make_groups(app, mode) << make_subcommands(app, mode) << '\n'
      << make_footer(app);
  return out.str();
}

std::string ToolHelpFormatter::make_option_opts(const CLI::Option* option) const {
  // A positional's name is its value's name already.
  if (option->get_type_size() == 0 || option->get_positional()) return "";
  std::string opts = " " + option->get_type_name();
  // Marks an option that takes any number of values.
  if (option->get_expected_max() == CLI::detail::expected_max_vector_size) opts += " ...";
  return opts;
}

std::size_t editDistance(std::string_view a, std::string_view b) {
  // Rows i - 2, i - 1 and i of the table of distances between the prefixes.
  std::vector<std::size_t> before(b.size() + 1);
  std::vector<std::size_t> last(b.size() + 1);
  std::vector<std::size_t> row(b.size() + 1);
  // Reaching the first j characters from an empty text takes j insertions; this is also the answer
  // when a is empty.
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      // Two neighbours swapped count as one edit, so "jsno" is 1 from "json", not 2. The bounds on
      // i and j keep the indices from wrapping below zero.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // Moves the rows up by one without copying; the oldest becomes scratch space and is
    // overwritten in the next round.
    before.swap(last);
    last.swap(row);
  }
  return last[b.size()];
}

std::optional<std::string> closestName(std::string_view word, std::span<const std::string> names) {
  std::optional<std::string> closest;
  std::size_t best = 3;
  for (const std::string& name : names) {
    const std::size_t distance = editDistance(word, name);
    // Starting from 3 allows at most two edits, and a tie keeps the earlier name. The second test
    // spares short words: "fnd" may suggest "find" (2 < 3), but a two-letter word with one edit
    // gets nothing (2 < 2 fails).
    if (distance < best && 2 * distance < word.size()) {
      best = distance;
      closest = name;
    }
  }
  return closest;
}

void keepUnexpectedArguments(CLI::App& program) {
  program.allow_extras();
  // The setting does not reach subcommands that already exist, so each is visited.
  for (CLI::App* sub : program.get_subcommands({})) keepUnexpectedArguments(*sub);
}

const CLI::App& chosenCommand(const CLI::App& program) {
  for (const CLI::App* sub : program.get_subcommands({})) {
    // Depends on the marks parsing leaves, so it means something only after a parse.
    if (sub->parsed()) return chosenCommand(*sub);
  }
  return program;
}

std::string unexpectedArgumentLine(const CLI::App& command, std::string_view argument) {
  std::string what;
  std::optional<std::string> closest;
  // A lone "-" is treated as an ordinary word.
  if (argument.size() > 1 && argument.front() == '-') {
    // Cuts off a value, so "--jsno=x" is looked up as "--jsno"; without "=" the whole argument
    // stays.
    const std::string_view option = argument.substr(0, argument.find('='));
    what = "unknown option '" + std::string(option) + "'";
    closest = closestName(option, optionNames(command));
  } else if (!command.get_subcommands({}).empty()) {
    what = "unknown command '" + std::string(argument) + "'";
    closest = closestName(argument, subcommandNames(command));
  } else {
    what = "unexpected argument '" + std::string(argument) + "'";
  }
  // For instance: similar: unknown option '--jsno' (did you mean '--json'?)
  return commandPrefix(command) + what + " " +
         (closest ? "(did you mean '" + *closest + "'?)" : tryHelp(command));
}

std::string parseErrorLine(const CLI::App& command, const CLI::ParseError& error) {
  // A missing PICK gives: similar: PICK is missing (try zemtool similar --help)
  return commandPrefix(command) + reworded(error.what()) + " " + tryHelp(command);
}

}  // namespace zem
