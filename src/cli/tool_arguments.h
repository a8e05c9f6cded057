#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zem {

/// The help texts of zemtool and its subcommands: the usage line first, then what the command
/// does, its arguments and options, with their value's name alone (none of CLI11's REQUIRED,
/// Excludes or repeated names).
class ToolHelpFormatter : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;
  std::string make_option_opts(const CLI::Option* option) const override;
};

/// The edits (a character put in, taken out, changed, or two neighbours swapped) that turn one
/// text into the other.
std::size_t editDistance(std::string_view a, std::string_view b);

/// The name closest to a mistyped word, when it is close: at most two edits, and fewer than
/// half the word's characters.
std::optional<std::string> closestName(std::string_view word, std::span<const std::string> names);

/// Lets the program and every subcommand, at any depth, keep the arguments none of them takes,
/// so that unexpectedArgumentLine tells of them.
void keepUnexpectedArguments(CLI::App& program);

/// The command the line chose, down to a subcommand's subcommand (`img new`); the program
/// itself when it chose none.
const CLI::App& chosenCommand(const CLI::App& program);

/// The line, without "zemtool: ", for an argument that neither the command nor the program
/// took: an unknown subcommand (where the command has subcommands) or option, with the closest
/// name when there is one, or an argument more than the command takes.
std::string unexpectedArgumentLine(const CLI::App& command, std::string_view argument);

/// The line, without "zemtool: ", that tells of a command line CLI11 refused, in zemtool's own
/// words: what is wrong, for which command, and where to read more.
std::string parseErrorLine(const CLI::App& command, const CLI::ParseError& error);

}  // namespace zem
