/*
 * Checks how readCommandLine turns a program's arguments into a CommandLine, for both the
 * librarian and the setup program. The result either lets the program start, or holds a text for
 * standard output with status 0, or an error text with status 2. The tests also fix which argument
 * wins when several are given: an unknown one over help and version, and help over version and
 * --no-intro.
 */
#include "cli/program_arguments.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zem {
namespace {

// Taking a vector lets the tests write the arguments as a braced list. The views point at string
// literals, which outlive the call.
CommandLine read(const ProgramUsage& program, std::vector<std::string_view> arguments) {
  return readCommandLine(program, arguments);
}

TEST(ProgramArguments, NoneStartsTheProgram) {
  for (const ProgramUsage* program : {&kLibrarianUsage, &kSetupUsage}) {
    const CommandLine line = read(*program, {});
    EXPECT_TRUE(line.start);
    EXPECT_EQ(line.output, "");
    EXPECT_EQ(line.errors, "");
  }
}

TEST(ProgramArguments, HelpTellsWhatTheProgramDoesItsFilesAndItsManual) {
  const struct {
    const ProgramUsage& program;
    const char* manual;
  } cases[] = {{kLibrarianUsage, "man zembrava"}, {kSetupUsage, "man zemsetup"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program.name);
    const CommandLine line = read(c.program, {"--help"});
    EXPECT_FALSE(line.start);
    EXPECT_EQ(line.exitStatus, 0);
    EXPECT_EQ(line.errors, "");
    // The name printed comes from the usage record itself, so the same check serves both programs.
    EXPECT_TRUE(line.output.starts_with("Usage: " + std::string(c.program.name) + " ["))
        << line.output;
    EXPECT_EQ(read(c.program, {"-h"}).output, line.output);
    EXPECT_NE(line.output.find("ZEMBRAVA.ACF"), std::string::npos);
    EXPECT_NE(line.output.find("current folder"), std::string::npos);
    EXPECT_TRUE(line.output.ends_with(std::string(c.manual) + "\n"));
    std::istringstream lines(line.output);
    // The help must fit a terminal 80 columns wide without wrapping.
    for (std::string text; std::getline(lines, text);) EXPECT_LE(text.size(), 80u) << text;
  }
}

TEST(ProgramArguments, VersionIsTheProgramAndItsNumber) {
  for (const ProgramUsage* program : {&kLibrarianUsage, &kSetupUsage}) {
    const CommandLine line = read(*program, {"--version"});
    EXPECT_FALSE(line.start);
    EXPECT_EQ(line.exitStatus, 0);
    EXPECT_EQ(line.errors, "");
    // regex_match has to match the whole output, so a second line or a missing line end fails the
    // test.
    EXPECT_TRUE(std::regex_match(line.output,
                                 std::regex(std::string(program->name) + " [0-9]+\\.[0-9]+\n")))
        << line.output;
  }
}

TEST(ProgramArguments, AnyOtherArgumentIsNamedOnStandardErrorWithStatusTwo) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* named;
  } cases[] = {
      {{"-x"}, "-x"},
      {{"-help"}, "-help"},
      {{"--no-intro", "-x"}, "-x"},
      {{"--help", "extra"}, "extra"},
      {{"bank.a1v", "--version"}, "bank.a1v"},
      {{""}, ""},
      {{"--"}, "--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const CommandLine line = read(kLibrarianUsage, c.arguments);
    EXPECT_FALSE(line.start);
    EXPECT_EQ(line.exitStatus, 2);
    EXPECT_EQ(line.output, "");
    EXPECT_EQ(line.errors,
              "zembrava: unknown argument '" + std::string(c.named) + "' (try --help)\n");
  }
  EXPECT_EQ(read(kSetupUsage, {"-x"}).errors, "zemsetup: unknown argument '-x' (try --help)\n");
  // The editor has no title screens to pass over.
  EXPECT_EQ(read(kSetupUsage, {"--no-intro"}).errors,
            "zemsetup: unknown argument '--no-intro' (try --help)\n");
}

TEST(ProgramArguments, NoIntroStartsTheLibrarianWithoutItsTitleScreens) {
  const CommandLine plain = read(kLibrarianUsage, {});
  EXPECT_TRUE(plain.start);
  EXPECT_FALSE(plain.noIntro);
  const CommandLine skipped = read(kLibrarianUsage, {"--no-intro"});
  EXPECT_TRUE(skipped.start);
  EXPECT_TRUE(skipped.noIntro);
  // Joining the two texts checks with one comparison that both are empty.
  EXPECT_EQ(skipped.output + skipped.errors, "");
  // Help still stops the start when --no-intro comes first.
  EXPECT_FALSE(read(kLibrarianUsage, {"--no-intro", "--help"}).start);
  EXPECT_NE(read(kLibrarianUsage, {"--help"}).output.find("  --no-intro  start at the main screen"),
            std::string::npos);
}

TEST(ProgramArguments, HelpWinsOverVersion) {
  // --version comes first here, so the result does not depend on the order typed.
  EXPECT_EQ(read(kLibrarianUsage, {"--version", "--help"}).output, kLibrarianUsage.help);
}

}  // namespace
}  // namespace zem
