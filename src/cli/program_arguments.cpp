/*
 * Holds the help texts of the two programs and turns a command line into a decision: start, or
 * print something and end with a status. The decision is made without printing, from the usage
 * record and the arguments alone; a thin wrapper takes main's arguments, prints the result and
 * hands it back. The caller must still look at the start flag and end the program itself.
 */
#include "cli/program_arguments.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zem {
namespace {

constexpr int kUsageError = 2;

}  // namespace

// The closing true sets takesNoIntro, which lets this program accept --no-intro.
const ProgramUsage kLibrarianUsage{
    "zembrava",
    "Usage: zembrava [--no-intro | --help | --version]\n"
    "Zemi-Brava, the voice librarian for the W5/W7 keyboard: gathers voices from\n"
    "voice, song and all files into up to 20 banks, renames, sorts, copies and\n"
    "de-duplicates them, prints a bank list and writes banks back as voice files the\n"
    "keyboard loads. It takes the whole terminal, 80 x 43.\n"
    "\n"
    "It works in the current folder: it reads ZEMBRAVA.ACF (and writes a default\n"
    "one when it is missing), loads the default voice file named there (normally\n"
    "ZEMBRAVA.A1V) into bank 0, reads the voice, song and all files you load and\n"
    "writes the voice files you save. A floppy disk image (DSKA0000.IMG, ...) is a\n"
    "folder to it: files load from it, and save into it with mtools. Find (F)\n"
    "reads the catalogue that zemtool scan makes in the user's data folder.\n"
    "\n"
    "At an answer, Esc abandons the command and Tab completes a file name. Ctrl-C\n"
    "abandons the command and leaves as E does (asking first while a bank is\n"
    "unsaved).\n"
    "\n"
    "  --no-intro  start at the main screen, without the welcome and title screens\n"
    "              (the questions about the configuration and an unsaved session\n"
    "              are still asked)\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "The manual: man zembrava\n",
    true};

// takesNoIntro is left at its default of false, so --no-intro is an unknown argument here.
const ProgramUsage kSetupUsage{
    "zemsetup",
    "Usage: zemsetup [--help | --version]\n"
    "The configuration editor of Zemi-Brava: asks for the default voice file and\n"
    "the colours of the voice names, the voice numbers and the border, and writes\n"
    "them to ZEMBRAVA.ACF in the current folder (replacing it), where zembrava\n"
    "reads them at its next start. It reads no file.\n"
    "\n"
    "At an answer, Tab completes a file name; Esc or Ctrl-C leaves without writing\n"
    "anything.\n"
    "\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "The manual: man zemsetup\n"};

CommandLine readCommandLine(const ProgramUsage& program,
                            std::span<const std::string_view> arguments) {
  const std::string name(program.name);
  const auto isHelp = [](std::string_view a) { return a == "--help" || a == "-h"; };
  const auto isStart = [&program](std::string_view a) {
    return program.takesNoIntro && a == "--no-intro";
  };
  // Unknown arguments are looked for before anything else, so one of them outweighs a valid
  // option: "--help --foo" prints no help, names --foo and ends with 2. Only the first unknown one
  // is named.
  const auto unknown = std::find_if(arguments.begin(), arguments.end(), [&](std::string_view a) {
    return !isHelp(a) && a != "--version" && !isStart(a);
  });
  if (unknown != arguments.end()) {
    return {false, false, kUsageError, "",
            name + ": unknown argument '" + std::string(*unknown) + "' (try --help)\n"};
  }
  // Help comes before the version, so "--version --help" prints the help text alone.
  if (std::any_of(arguments.begin(), arguments.end(), isHelp)) {
    return {false, false, 0, std::string(program.help), ""};
  }
  if (std::find(arguments.begin(), arguments.end(), "--version") != arguments.end()) {
    return {false, false, 0, name + " " + ZEMBRAVA_VERSION + "\n", ""};
  }
  // Only --no-intro can be left at this point, so a list that is not empty means it was given,
  // once or more.
  return {true, !arguments.empty(), 0, "", ""};
}

CommandLine answerCommandLine(const ProgramUsage& program, int argc, const char* const* argv) {
  // Skips the program's name. The min keeps the range valid when argc is 0: both ends are then
  // argv and the list is empty.
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  CommandLine line = readCommandLine(program, arguments);
  // Both texts are empty when the program is to start, so nothing reaches the terminal before it
  // takes over.
  std::fputs(line.output.c_str(), stdout);
  std::fputs(line.errors.c_str(), stderr);
  return line;
}

}  // namespace zem
