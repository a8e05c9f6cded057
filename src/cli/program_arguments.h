#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zem {

/// What a program tells about itself on its command line.
struct ProgramUsage {
  std::string_view name;      ///< as the user types it: "zembrava"
  std::string_view help;      ///< the text --help (or -h) prints
  bool takesNoIntro = false;  ///< --no-intro starts it without its title screens
};

/// The usage of the librarian and of the configuration editor.
extern const ProgramUsage kLibrarianUsage;
extern const ProgramUsage kSetupUsage;

/// What a command line asks of a program.
struct CommandLine {
  bool start = true;     ///< no arguments (or --no-intro): the program takes over the terminal
  bool noIntro = false;  ///< --no-intro: start-up passes over the title screens
  int exitStatus = 0;    ///< otherwise it ends at once, with this status
  std::string output;    ///< for standard output
  std::string errors;    ///< for standard error
};

/// The program's answer to its arguments (those after its name): none, or --no-intro where the
/// program takes it, starts it; --help (-h) and --version print and end with 0; anything else
/// is named on standard error and ends with 2.
CommandLine readCommandLine(const ProgramUsage& program,
                            std::span<const std::string_view> arguments);

/// readCommandLine on main's arguments, printing what it says; the program ends with the line's
/// exit status unless it is to start.
CommandLine answerCommandLine(const ProgramUsage& program, int argc, const char* const* argv);

}  // namespace zem
