// What a step of the history costs: the time the main loop adds to a command (the picture of
// the banks compared with the one before, the step recorded, the session journal encoded and
// written, synced and renamed) and the memory the steps hold. Usage: step_bench [--renames N]
// [--folder PATH]; the journal is written in a new folder under PATH (the temporary folder by
// default), which should lie on the disk the librarian is used on.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_run.h"
#include "console/console.h"
#include "library/journal_format.h"
#include "library/librarian.h"
#include "library/load_apply.h"
#include "library/session_contents.h"
#include "shell/session_journal.h"
#include "storage/journal_file.h"
#include "system/file_bytes.h"
#include "testing/fake_platform.h"
#include "testing/fake_printer.h"
#include "testing/fixture_builders.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int renames = 100;
  int pauseMs = 0;  ///< between renames, as a user takes time to type the next
  fs::path under = fs::temp_directory_path();
};

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: step_bench [--renames N] [--folder PATH]\n");
  std::exit(2);
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--renames") {
      options.renames = std::atoi(argv[i + 1]);
      if (options.renames < 1) usage();
    } else if (option == "--pause") {
      options.pauseMs = std::atoi(argv[i + 1]);
    } else if (option == "--folder") {
      options.under = argv[i + 1];
    } else {
      usage();
    }
  }
  if (argc % 2 == 0) usage();
  return options;
}

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The librarian as a session meets it: the default voice file in bank 0 and blank banks, or
// every bank filled from an all file of 20 sets of different voices.
zem::Librarian makeLibrarian(bool everyBankFull) {
  zem::Librarian librarian(zem::BankStore::createStore());
  zem::applyVoiceFile(librarian, 0, zem::fixtures::makeVoiceFile("D", 1, true), "ZEMBRAVA.A1V");
  if (everyBankFull) {
    for (int b = 1; b <= librarian.store.topBank(); ++b) {
      const std::string tag(1, static_cast<char>('E' + b));
      zem::applyVoiceSet(librarian, b, zem::fixtures::makeVoiceSet(tag, 100 + b), "BIG.A1A");
    }
  } else {
    librarian.store.fillBlankBanks();
  }
  librarian.currentBank = 0;
  return librarian;
}

struct Timing {
  std::vector<double> total;    ///< what the main loop adds after the command
  std::vector<double> compare;  ///< the picture compared and the step recorded, alone
  std::vector<double> write;    ///< the journal's write itself, as its thread does it
  std::size_t journalBytes = 0;
};

// Renames voice after voice of bank 0 as Change Name does, and times what follows each.
Timing timeRenames(bool everyBankFull, const Options& options) {
  std::string pattern = (options.under / "zem-step-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw fs::filesystem_error("mkdtemp", pattern, {});
  const fs::path folder = pattern;
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  zem::test::FakeClock clock;
  zem::test::ScriptedTerminal terminal(clock);
  zem::test::FakePrinter printer(clock);
  zem::Console console(terminal, clock, printer, 43);
  zem::Librarian librarian = makeLibrarian(everyBankFull);
  zem::SessionJournal journal;
  journal.start(librarian, console);
  Timing timing;
  for (int i = 0; i < options.renames; ++i) {
    librarian.history.beginCommand("Change Name");
    zem::setVoiceName(librarian.store.voice(0, 1 + i % 128), "Bench " + std::to_string(i));
    librarian.store.markChanged(0);
    if (options.pauseMs > 0) usleep(static_cast<useconds_t>(options.pauseMs) * 1000);
    const auto start = Clock::now();
    journal.afterCommand(librarian);
    timing.total.push_back(milliseconds(Clock::now() - start));
  }
  // The comparison alone, on the same librarian: every rename again, without the journal.
  for (int i = 0; i < options.renames; ++i) {
    librarian.history.beginCommand("Change Name");
    zem::setVoiceName(librarian.store.voice(0, 1 + i % 128), "Again " + std::to_string(i));
    const auto start = Clock::now();
    librarian.history.endCommand(librarian);
    timing.compare.push_back(milliseconds(Clock::now() - start));
  }
  // The write its thread does, timed here, on the last journal: the disk's share.
  journal.waitForWrite();
  const zem::FileBytes last = zem::readWholeFile(zem::kJournalFileName, zem::journal::kMostBytes);
  timing.journalBytes = last.bytes.size();
  for (int i = 0; i < std::min(options.renames, 20); ++i) {
    if (options.pauseMs > 0) usleep(static_cast<useconds_t>(options.pauseMs) * 1000);
    const auto start = Clock::now();
    if (zem::writeJournal(folder, last.bytes)) throw std::runtime_error("the journal write failed");
    timing.write.push_back(milliseconds(Clock::now() - start));
  }
  journal.end();
  fs::current_path(previous);
  fs::remove_all(folder);
  return timing;
}

void printTiming(const char* label, const Timing& timing) {
  const double slowest = *std::max_element(timing.total.begin(), timing.total.end());
  std::printf("| %s | %zu | %.3f | %.3f | %.3f | %.3f |\n", label, timing.journalBytes,
              zem::bench::median(timing.total), slowest, zem::bench::median(timing.compare),
              zem::bench::median(timing.write));
}

// Bytes the program has taken from the heap and not given back.
double heapMiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1 << 20);
}

// 200 steps that each copy whole banks, as Copy Bank or Load File make them.
void printMemory(int banksPerStep) {
  zem::Librarian librarian = makeLibrarian(true);
  librarian.history.start(librarian);
  const double before = heapMiB();
  for (int step = 0; step < 200; ++step) {
    librarian.history.beginCommand("Copy Bank");
    for (int b = 0; b < banksPerStep; ++b) {
      const int target = (step + b) % (librarian.store.topBank() + 1);
      zem::BankVoices voices = librarian.store.voices(target);
      for (zem::VoiceRecord& voice : voices) voice[100] = static_cast<std::uint8_t>(step + 1);
      librarian.store.setVoices(target, voices);
    }
    librarian.history.endCommand(librarian);
  }
  std::printf("| %d bank%s | %zu | %.1f | %.1f |\n", banksPerStep, banksPerStep == 1 ? "" : "s",
              librarian.history.undoSteps(),
              static_cast<double>(librarian.history.heldBytes()) / (1 << 20), heapMiB() - before);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  std::printf("renames: %d, journal folder under %s\n\n", options.renames, options.under.c_str());
  std::printf(
      "| banks | journal bytes | added per rename, median ms | slowest ms |"
      " compare and record alone, median ms | the write on its thread, median ms |\n"
      "|---|---:|---:|---:|---:|---:|\n");
  printTiming("bank 0 loaded, 19 blank", timeRenames(false, options));
  printTiming("all 20 full, different voices", timeRenames(true, options));
  std::printf(
      "\n| 200 steps of | steps kept | held by the history, MiB | heap growth, MiB |"
      "\n|---|---:|---:|---:|\n");
  printMemory(1);
  printMemory(20);
  return 0;
}
