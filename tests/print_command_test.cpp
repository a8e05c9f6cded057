#include "commands/print_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/session.h"
#include "system/printer.h"

namespace zem {
namespace {

std::vector<std::string> linesOf(const std::string& page) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = page.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(page.substr(start, end - start));
  }
  EXPECT_EQ(start, page.size()) << "the page ends in the middle of a line";
  return lines;
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An `lp` of our own first on PATH: it insists on the arguments `-s`, talks on its stdout
// and stderr as a real spooler may, then runs the body. Without a body there is no `lp` at
// all on PATH.
class StandInSpooler {
 public:
  explicit StandInSpooler(const std::string& body) : oldPath_(std::getenv("PATH")) {
    std::string path = dir_.path().string();
    if (!body.empty()) {
      std::ofstream script(dir_.path() / "lp");
      script << "#!/bin/sh\n"
             << "[ \"$#\" -eq 1 ] && [ \"$1\" = \"-s\" ] || exit 3\n"
             << "echo request id is lp-1\necho warning >&2\n"
             << body << "\n";
      script.close();
      std::filesystem::permissions(dir_.path() / "lp", std::filesystem::perms::owner_all);
      path += ":" + oldPath_;
    }
    setenv("PATH", path.c_str(), 1);
  }
  ~StandInSpooler() { setenv("PATH", oldPath_.c_str(), 1); }
  StandInSpooler(const StandInSpooler&) = delete;
  StandInSpooler& operator=(const StandInSpooler&) = delete;

  std::string file(const std::string& name) const { return (dir_.path() / name).string(); }

 private:
  test::ScopedWorkDir dir_;
  std::string oldPath_;
};

class PrintTest : public ::testing::Test {
 protected:
  PrintTest() {
    h.librarian.currentBank = 3;
    for (int n = 1; n <= kVoicesPerBank; ++n) blankVoice(store().voice(3, n));
    store().setFileName(3, "PIANOS.A1V");
    const struct {
      int number;
      std::string name;
      int category;
    } voices[] = {{1, "Grand P1", 1},     {9, "Nine", 20},      {10, "Ten\x01\xb1", 2},
                  {32, "ThirtyTwo", 5},   {33, "Strings", 6},   {64, "Odd", 21},
                  {97, "NinetySeven", 4}, {100, "Hundred", 19}, {128, "Last", 13}};
    for (const auto& v : voices) {
      setVoiceName(store().voice(3, v.number), v.name);
      setVoiceCategory(store().voice(3, v.number), v.category);
    }
  }
  BankStore& store() { return h.librarian.store; }

  test::CommandHarness h;
};

TEST_F(PrintTest, PageOfABank) {
  const std::string page = bankListPage(h.librarian, 3);
  const std::vector<std::string> lines = linesOf(page);
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[0],
            "W5/W7 Voice File List" + std::string(29, ' ') + "Created by:Zemi-Brava     ");
  EXPECT_EQ(lines[0].size(), 76u);
  EXPECT_EQ(lines[1], "File: PIANOS.A1V  " + std::string(15, ' ') + "Bank  3 ");
  EXPECT_EQ(lines[2], " ");
  EXPECT_EQ(lines[3], "  1 Grand P1   Pf   33 Strings    St   65 ---------- --   97 NinetySeve Gt");
  EXPECT_EQ(lines[6],
            "  4 ---------- --   36 ---------- --   68 ---------- --   100 Hundred    Vo");
  EXPECT_EQ(lines[11],
            "  9 Nine       Co   41 ---------- --   73 ---------- --   105 ---------- --");
  EXPECT_EQ(lines[12],
            " 10 Ten\x01\xb1      Cp   42 ---------- --   74 ---------- --   106 ---------- --");
  EXPECT_EQ(lines[34],
            " 32 ThirtyTwo  Ba   64 Odd        ??   96 ---------- --   128 Last       Fx");
  EXPECT_EQ(lines[35], "\f");
  for (int row = 1; row <= 32; ++row) {
    EXPECT_EQ(lines[static_cast<std::size_t>(row + 2)].size(), row <= 3 ? 74u : 75u) << row;
  }
}

TEST_F(PrintTest, BankNeverLoadedPrintsBlankVoicesAndABlankFileName) {
  store().fillBlankBanks();
  const std::vector<std::string> lines = linesOf(bankListPage(h.librarian, 12));
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[1], "File: " + std::string(27, ' ') + "Bank  12 ");
  EXPECT_EQ(lines[34],
            " 32 ---------- --   64 ---------- --   96 ---------- --   128 ---------- --");
}

TEST_F(PrintTest, PrintsThePageOnTheSpooler) {
  StandInSpooler spooler("exec cat > \"$(dirname \"$0\")/printed\"");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const test::Outcome outcome = h.run(printBankCommand);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(outcome, test::Outcome::Returned);
  EXPECT_EQ(readAll(spooler.file("printed")), bankListPage(h.librarian, 3));
  EXPECT_EQ(h.row(37).substr(31, 17), "Bank Print Option");
  EXPECT_EQ(h.row(39).substr(20, 38), "Printing Displayed Bank!  Please Wait.");
  EXPECT_EQ(h.row(40), std::string(80, ' '));
  EXPECT_EQ(store().savedFlag(3), true);
}

TEST_F(PrintTest, SpoolerThatFailsAbortsTheCommand) {
  const char* const bodies[] = {
      "",                         // no lp anywhere
      "cat > /dev/null; exit 1",  // refuses the job
      "exit 1",                   // refuses without reading
  };
  for (const char* body : bodies) {
    test::CommandHarness fresh;
    StandInSpooler spooler(body);
    fresh.keys.pressOther();
    EXPECT_EQ(fresh.run(printBankCommand), test::Outcome::Abandoned) << body;
    EXPECT_EQ(fresh.row(40).substr(30, 18), "Operation aborted!") << body;
    EXPECT_EQ(fresh.librarian.store.savedFlag(0), true);
  }
}

// A spooler that has stopped reading makes the write fail instead of ending the program.
TEST(PrinterTest, SpoolerThatStopsReadingFailsTheWrite) {
  StandInSpooler spooler("exec 0<&-; : > \"$(dirname \"$0\")/closed\"; exit 0");
  Printer printer;
  ASSERT_TRUE(printer.isOpen());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(spooler.file("closed"))) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(printer.write("line\r\n"));
  EXPECT_FALSE(printer.close());
}

TEST(PrinterTest, MissingSpoolerDoesNotOpen) {
  StandInSpooler spooler("");
  Printer printer;
  EXPECT_FALSE(printer.isOpen());
  EXPECT_FALSE(printer.write("line\r\n"));
  EXPECT_FALSE(printer.close());
}

}  // namespace
}  // namespace zem
