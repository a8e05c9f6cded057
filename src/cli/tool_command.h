#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "text/expected.h"

namespace zem {

/// zemtool's exit statuses.
inline constexpr int kToolDone = 0;
inline constexpr int kToolFoundNothing = 1;
inline constexpr int kToolFailed = 2;
/// scan: done, but some files could not be read.
inline constexpr int kToolSomeUnread = 1;

/// What every subcommand of zemtool works with: its output, its error stream and the options
/// the program takes before or after the subcommand's name.
struct ToolContext {
  std::ostream& out;
  std::ostream& err;
  /// --db as given; empty when it was not.
  std::string db;
  /// Standard input, read where a file is named "-".
  std::istream& in;
};

/// The name that stands for standard input in place of a file.
inline constexpr std::string_view kStandardInput = "-";

/// All of standard input, up to `most` bytes; the line "standard input: reason" when it
/// cannot be read or holds more (`tooLarge` is the reason then).
Expected<std::vector<std::uint8_t>, std::string> readStandardInput(const ToolContext& context,
                                                                   std::size_t most,
                                                                   std::string_view tooLarge);

/// A subcommand added to the program: its CLI11 app, and what runs when the command line
/// chose it (after the whole line is read, so the context is complete). Returns the status.
struct ToolCommand {
  CLI::App* command = nullptr;
  std::function<int()> run;
};

/// Adds a subcommand, with its options, to the program; one such function per subcommand file.
using AddToolCommand = ToolCommand (*)(CLI::App& program, const ToolContext& context);

/// Writes "zemtool: LINE" to the error stream and gives kToolFailed.
int toolFailure(const ToolContext& context, std::string_view line);

/// "PATH: reason", with the path's bytes shown as one line of UTF-8 (shownPath).
std::string pathFailure(std::string_view path, std::string_view reason);

/// The catalogue's file: --db, else the user's data folder (defaultCataloguePlace). Nothing,
/// after a line on the error stream, when neither names one.
std::optional<std::filesystem::path> cataloguePath(const ToolContext& context);

}  // namespace zem
