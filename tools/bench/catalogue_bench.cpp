// The catalogue's figures (docs/performance.md): a generated collection of voice files and
// floppy images (a million voices by default) in a temporary folder, then in one run the first
// scan, the reading without the database against cat of the same files, a rescan with nothing
// changed, find, dups --sound against SQLite's own GROUP BY of the sound hash, the near-copy
// search (similar, dups --near) over planted near-copies, Thin Near on a bank, the scan's peak
// memory and the catalogue's size per voice; with --baseline-zemtool, the first scan and the
// catalogue's size of another zemtool (one without the near-copy index) beside them.
// Then a tenth of the sounds marked (100,000 in a million): find --tag, fill of 128 with
// --distinct 8 and the size of the marks' tables.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_run.h"
#include "catalogue/catalogue.h"
#include "catalogue/folder_walk.h"
#include "catalogue/scan_reading.h"
#include "catalogue/voice_hashes.h"
#include "commands/thin_command.h"
#include "console/console.h"
#include "library/librarian.h"
#include "system/file_bytes.h"
#include "testing/fake_platform.h"
#include "testing/fake_printer.h"
#include "testing/fat_image_builder.h"
#include "testing/fixture_builders.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int kFilesPerFolder = 80;
constexpr int kFilesPerImage = 38;  // voice files of 36,864 bytes on a 1.44 MB floppy
constexpr const char* kWords[] = {"Piano", "Brass", "Str",   "Pad",   "Lead",  "Organ", "Bass",
                                  "Gtr",   "Flute", "Choir", "Bell",  "Synth", "Horn",  "Reed",
                                  "Drum",  "Harp",  "Sax",   "Voice", "Sweep", "Pluck"};
constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";

struct Options {
  long voices = 1'000'000;
  int runs = 5;        // of the scans and dups
  int findRuns = 200;  // of find
  fs::path zemtool;
  fs::path baseline;  // another zemtool whose first scan and catalogue go beside this one's
  fs::path folder;
  bool keep = false;
  bool makeOnly = false;  // makes the collection in the folder and stops there
  bool cold = false;      // also the first scan and cat from a dropped page cache (root only)
};

[[noreturn]] void usage(const char* message) {
  std::fprintf(stderr,
               "catalogue_bench: %s\nusage: catalogue_bench [--voices N] [--runs N] "
               "[--find-runs N] [--folder PATH] [--keep] [--make-only] [--cold] [--zemtool PATH] "
               "[--baseline-zemtool PATH]\n",
               message);
  std::exit(2);
}

long numberArgument(const char* text, long lowest) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < lowest) usage("bad number");
  return value;
}

Options parseOptions(int argc, char** argv) {
  Options options;
  options.zemtool = fs::read_symlink("/proc/self/exe").parent_path() / "zemtool";
  options.folder = fs::temp_directory_path() / ("catalogue-bench-" + std::to_string(::getpid()));
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--keep" || option == "--make-only" || option == "--cold") {
      (option == "--keep"   ? options.keep
       : option == "--cold" ? options.cold
                            : options.makeOnly) = true;
      continue;
    }
    if (i + 1 >= argc) usage("this option takes a value");
    const char* value = argv[++i];
    if (option == "--voices") {
      options.voices = numberArgument(value, 128);
    } else if (option == "--runs") {
      options.runs = static_cast<int>(numberArgument(value, 1));
    } else if (option == "--find-runs") {
      options.findRuns = static_cast<int>(numberArgument(value, 1));
    } else if (option == "--folder") {
      options.folder = fs::absolute(value);
    } else if (option == "--zemtool") {
      options.zemtool = fs::absolute(value);
    } else if (option == "--baseline-zemtool") {
      options.baseline = fs::absolute(value);
    } else {
      usage("unknown option");
    }
  }
  return options;
}

// A voice that is a planted near-copy: every hundredth voice (from 2,041 on) is voice n - 1,999
// (no copy of any kind itself) with 1 to 12 of its sound bytes changed, in turn.
constexpr long kPlantedEvery = 100;
constexpr long kPlantedAt = 41;
constexpr long kPlantedFrom = 1999;
constexpr int kMostPlantedChange = 12;

bool planted(long n) {
  return n >= kPlantedFrom + kPlantedAt && n % kPlantedEvery == kPlantedAt;
}

int plantedChange(long n) {
  return 1 + static_cast<int>((n / kPlantedEvery) % kMostPlantedChange);
}

// The voices of the collection, numbered from 0: a name of a word and four letters of the
// number, a category, a sound. Every tenth voice is a copy of one 1,001 before it (which is no
// copy), and every twentieth has the sound of one 501 before it under its own name: 100,000
// pairs of equal voices and 150,000 pairs of equal sounds in a million; and the planted
// near-copies, 10,000 in a million.
zem::VoiceRecord collectionVoice(long n) {
  if (n >= 1001 && n % 10 == 3) return collectionVoice(n - 1001);
  const long soundOf = n >= 501 && n % 20 == 7 ? n - 501 : n;
  std::string name = kWords[n % std::size(kWords)];
  name += ' ';
  for (long rest = n, i = 0; i < 4; ++i, rest /= 32) name += kAlphabet[rest % 32];
  if (planted(n)) {
    zem::VoiceRecord voice = collectionVoice(n - kPlantedFrom);
    zem::setVoiceName(voice, name);
    // The changed bytes spread over the sound, each to another value.
    const int change = plantedChange(n);
    for (int i = 0; i < change; ++i) {
      voice[zem::kSoundStart + static_cast<std::size_t>((i * 37L + n) % zem::kSoundLength)] ^= 0x5A;
    }
    return voice;
  }
  zem::VoiceRecord voice =
      zem::fixtures::makeVoice(name, static_cast<int>(n % 21), static_cast<std::uint32_t>(soundOf));
  return voice;
}

// How many planted near-copies are within the limit of their voice.
long plantedWithin(long voices, int limit) {
  long count = 0;
  for (long n = 0; n < voices; ++n) count += planted(n) && plantedChange(n) <= limit ? 1 : 0;
  return count;
}

Bytes voiceFile(long firstVoice) {
  zem::VoiceFileContents file = zem::fixtures::makeVoiceFile("B", 1, false);
  for (int i = 0; i < zem::kVoicesPerBank; ++i)
    file.set.voices[i] = collectionVoice(firstVoice + i);
  return zem::fixtures::voiceFileBytes(file);
}

void writeFile(const fs::path& path, const Bytes& bytes) {
  if (const std::error_code error = zem::writeWholeFile(path, bytes)) {
    throw std::runtime_error(path.string() + ": " + error.message());
  }
}

struct Collection {
  long voices = 0;
  long files = 0;  // on disk
  long images = 0;
  std::vector<std::string> paths;
};

// Nine tenths of the voices in voice files, the rest in voice files on floppy images.
Collection makeCollection(const fs::path& folder, long voices) {
  Collection made;
  const long banks = std::max(1L, voices / zem::kVoicesPerBank);
  const long inImages = banks / 10 / kFilesPerImage * kFilesPerImage;
  long next = 0;
  for (long b = 0; b < banks - inImages; ++b) {
    const fs::path sub = folder / ("set" + std::to_string(b / kFilesPerFolder / 10)) /
                         ("folder" + std::to_string(b / kFilesPerFolder));
    if (b % kFilesPerFolder == 0) fs::create_directories(sub);
    const fs::path path = sub / ("BANK" + std::to_string(b) + ".A1V");
    writeFile(path, voiceFile(next));
    next += zem::kVoicesPerBank;
    made.paths.push_back(path.native());
  }
  fs::create_directories(folder / "disks");
  for (long image = 0; image < inImages / kFilesPerImage; ++image) {
    std::vector<zem::fixtures::FloppyEntry> entries;
    for (int f = 0; f < kFilesPerImage; ++f) {
      entries.push_back({"", "BANK" + std::to_string(f) + ".A1V", u"", voiceFile(next)});
      next += zem::kVoicesPerBank;
    }
    const fs::path path = folder / "disks" / ("DISK" + std::to_string(image) + ".IMG");
    writeFile(path, zem::fixtures::buildFloppy(zem::fixtures::kFloppy1440K, entries));
    made.paths.push_back(path.native());
    ++made.images;
  }
  made.voices = next;
  made.files = static_cast<long>(made.paths.size());
  return made;
}

struct ChildRun {
  double seconds = 0;
  long peakKb = 0;
};

// Where GNU time writes a child's peak memory.
const fs::path& peakFile() {
  static const fs::path file =
      fs::temp_directory_path() / ("catalogue-bench-peak-" + std::to_string(::getpid()));
  return file;
}

// Runs a program with its output thrown away, and measures it. Its peak memory comes from GNU
// time, which forks it from a small process of its own: a child spawned from the benchmark
// would count the benchmark's own pages, which its start shares until exec, as its peak.
ChildRun runChild(const std::vector<std::string>& arguments) {
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", peakFile().native()};
  timed.insert(timed.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(timed.size() + 1);
  for (const std::string& a : timed) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const Clock::time_point start = Clock::now();
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error(arguments[0] + ": cannot start");
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid failed");
  ChildRun run{std::chrono::duration<double>(Clock::now() - start).count(), 0};
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    throw std::runtime_error(arguments[0] + " " + arguments[1] + "... failed");
  }
  // The figure is the last line: GNU time puts "Command exited with non-zero status 1" before it
  // when the command found nothing.
  const auto peak = zem::readWholeFile(peakFile(), 4096);
  std::string text(peak.bytes.begin(), peak.bytes.end());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  run.peakKb = std::strtol(text.substr(text.rfind('\n') + 1).c_str(), nullptr, 10);
  return run;
}

// The median time of runs of a program.
double medianChildSeconds(int runs, const std::vector<std::string>& arguments) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(runs));
  for (int r = 0; r < runs; ++r) times.push_back(runChild(arguments).seconds);
  return zem::bench::median(times);
}

template <typename Action>
double medianSeconds(int runs, Action action) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const Clock::time_point start = Clock::now();
    action();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return zem::bench::median(times);
}

// Walks, reads, recognises and hashes as the scan does, without the database.
long readWithoutDatabase(const fs::path& folder) {
  zem::scan::Walk walk;
  zem::scan::walkRoot(folder.native(), {}, walk);
  std::vector<zem::scan::FileToRead> files;
  for (const zem::scan::MetFile& met : walk.files) files.push_back({met.path, met.size});
  long voices = 0;
  zem::scan::readInOrder(files, 0, [&](std::size_t, zem::scan::ReadFile&& file) {
    for (const auto& source : file.sources) voices += static_cast<long>(source.voices.size());
  });
  return voices;
}

// cat of every file, a thousand names at a time.
void catAll(const std::vector<std::string>& paths) {
  for (std::size_t at = 0; at < paths.size(); at += 1000) {
    std::vector<std::string> arguments = {"/bin/cat"};
    arguments.insert(
        arguments.end(), paths.begin() + static_cast<std::ptrdiff_t>(at),
        paths.begin() + static_cast<std::ptrdiff_t>(std::min(paths.size(), at + 1000)));
    runChild(arguments);
  }
}

// Thin Near on a bank of 128 voices far apart (every voice leads, the most comparisons), on a
// virtual screen; the time of the whole command, its dialogue with it.
double thinNearSeconds(int runs) {
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    zem::test::FakeClock clock;
    zem::test::ScriptedTerminal keys(clock);
    zem::test::FakePrinter printer(clock);
    zem::Console console(keys, clock, printer, 43);
    zem::Librarian librarian(zem::BankStore::createStore());
    for (int v = 1; v <= zem::kVoicesPerBank; ++v) {
      librarian.store.voice(0, v) = collectionVoice(v * 7 + r);
    }
    keys.typeLine("8");
    keys.pressOther();
    const Clock::time_point start = Clock::now();
    zem::thinNearCommand(librarian, console);
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return zem::bench::median(times);
}

// Empties the system's page cache, so that the next reading comes from the disk; false when
// that may not be done (it takes root).
bool dropPageCache() {
  ::sync();
  std::FILE* caches = std::fopen("/proc/sys/vm/drop_caches", "w");
  if (caches == nullptr) return false;
  const bool written = std::fputs("3\n", caches) >= 0;
  return std::fclose(caches) == 0 && written;
}

// The catalogue's files on disk, the database and its log.
std::uintmax_t catalogueBytes(const fs::path& db) {
  std::uintmax_t bytes = 0;
  for (const char* suffix : {"", "-wal"}) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(db.native() + suffix, error);
    if (!error) bytes += size;
  }
  return bytes;
}

// The median time and the highest peak memory of first scans, each into a new catalogue.
ChildRun firstScans(int runs, const std::vector<std::string>& scan, const fs::path& db) {
  std::vector<double> times;
  long peak = 0;
  for (int r = 0; r < runs; ++r) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.native() + suffix);
    const ChildRun first = runChild(scan);
    times.push_back(first.seconds);
    peak = std::max(peak, first.peakKb);
  }
  return {zem::bench::median(times), peak};
}

struct Row {
  std::string what;
  std::string unit;
  double value;
  std::string goal;
  bool met;
};

void printRow(const Row& row) {
  std::printf("| %s | %s | %.4g | %s | %s |\n", row.what.c_str(), row.unit.c_str(), row.value,
              row.goal.c_str(), row.goal.empty() ? "" : (row.met ? "met" : "NOT met"));
}

// The stat walk a rescan cannot do without: find's size, time and inode of every file.
std::vector<std::string> statWalk(const fs::path& folder) {
  return {"/usr/bin/find", folder.native(), "-type", "f", "-printf", "%s %T@ %i\n"};
}

// The median time and the largest peak of runs of a program.
ChildRun medianChild(int runs, const std::vector<std::string>& arguments) {
  std::vector<double> times;
  long peakKb = 0;
  for (int r = 0; r < runs; ++r) {
    const ChildRun run = runChild(arguments);
    times.push_back(run.seconds);
    peakKb = std::max(peakKb, run.peakKb);
  }
  return {zem::bench::median(times), peakKb};
}

// The goal for the peak memory of find, dups, the near-copy and the marks commands, whatever
// the number of rows.
constexpr long kMostPeakKb = 30L * 1024;

// The row of a command's peak memory against that goal.
Row peakRow(const std::string& what, const ChildRun& run) {
  return {what + ", peak memory", "MB", static_cast<double>(run.peakKb) / 1024, "< 30 MB",
          run.peakKb < kMostPeakKb};
}

// The queries zemtool find "" and dups --sound run, for the sqlite3 shell to run the same.
constexpr const char* kEveryVoice =
    "SELECT v.id, f.path, s.in_image, v.set_number, v.position, v.name, v.name_text, "
    "v.category, v.sound_hash, v.voice_hash FROM voices v JOIN sources s ON s.id = v.source_id "
    "JOIN files f ON f.id = s.file_id WHERE 1 ORDER BY f.path, s.in_image, v.set_number, "
    "v.position";
constexpr const char* kSoundGroups =
    "WITH ranked AS MATERIALIZED (SELECT s.id AS source_id, row_number() OVER (ORDER BY f.path, "
    "s.in_image) << 32 AS rank FROM sources s JOIN files f ON f.id = s.file_id), found AS "
    "MATERIALIZED (SELECT v.id, r.rank + (v.set_number << 8) + v.position AS place, "
    "min(r.rank + (v.set_number << 8) + v.position) OVER (PARTITION BY v.sound_hash) AS first "
    "FROM voices v CROSS JOIN ranked r ON r.source_id = v.source_id WHERE v.sound_hash IN "
    "(SELECT sound_hash FROM voices GROUP BY sound_hash HAVING count(*) > 1)) SELECT v.id, "
    "f.path, s.in_image, v.set_number, v.position, v.name, v.name_text, v.category, "
    "v.sound_hash, v.voice_hash, g.first FROM found g JOIN voices v ON v.id = g.id JOIN sources "
    "s ON s.id = v.source_id JOIN files f ON f.id = s.file_id ORDER BY g.first, g.place";

// A new modification time for every hundredth file, so that a rescan reads them again; the
// files so touched.
std::vector<std::string> touchOneInAHundred(const std::vector<std::string>& paths, int round) {
  std::vector<std::string> touched;
  for (std::size_t i = static_cast<std::size_t>(round) % 100; i < paths.size(); i += 100) {
    fs::last_write_time(paths[i],
                        fs::file_time_type::clock::now() + std::chrono::seconds(round + 1));
    touched.push_back(paths[i]);
  }
  return touched;
}

// The case of the first letter of the first voice's name turned in every hundredth plain
// voice file (the images left alone), so that a rescan replaces their voices; done twice, the
// files are as they were. The files so changed.
std::vector<std::string> renameOneInAHundred(const std::vector<std::string>& paths, int round) {
  std::vector<std::string> changed;
  for (std::size_t i = static_cast<std::size_t>(round) % 100; i < paths.size(); i += 100) {
    if (fs::file_size(paths[i]) != zem::voice_file::kSizeWithoutElements) continue;
    zem::FileBytes file = zem::readWholeFile(paths[i], zem::voice_file::kSizeWithoutElements);
    file.bytes.at(zem::voice_file::kRecords.offset) ^= 0x20;
    if (zem::writeWholeFile(paths[i], file.bytes)) throw std::runtime_error("cannot write");
    fs::last_write_time(paths[i],
                        fs::file_time_type::clock::now() + std::chrono::seconds(round + 1));
    changed.push_back(paths[i]);
  }
  return changed;
}

// The median time of a rescan after each change and that of its anchor, the walk and cat of
// the files changed, run after run.
std::pair<double, double> rescansAfter(int runs, const std::vector<std::string>& scan,
                                       const fs::path& folder,
                                       const std::function<std::vector<std::string>(int)>& change) {
  std::vector<double> rescans;
  std::vector<double> anchors;
  for (int r = 0; r < runs; ++r) {
    const std::vector<std::string> changed = change(r);
    rescans.push_back(runChild(scan).seconds);
    const Clock::time_point start = Clock::now();
    runChild(statWalk(folder));
    catAll(changed);
    anchors.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return {zem::bench::median(rescans), zem::bench::median(anchors)};
}

// What the sqlite3 shell, given the rows a first scan made, takes to write them into an empty
// catalogue in one transaction: the files, sources and voices, the trigram index of the names,
// the near-copy index and the index of the voices by sound, with the writer's settings. It
// reads, parses and hashes nothing, so no scan through SQLite can be faster.
constexpr const char* kRowsCopy =
    "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -32768; ATTACH ?1 AS scanned; "
    "DROP INDEX voices_by_sound; BEGIN; "
    "INSERT INTO files SELECT * FROM scanned.files; "
    "INSERT INTO sources SELECT * FROM scanned.sources; "
    "INSERT INTO voices SELECT * FROM scanned.voices; "
    "INSERT INTO voice_names(rowid, name_text) SELECT id, name_text FROM voices; "
    "INSERT INTO sound_bands SELECT * FROM scanned.sound_bands; "
    "CREATE INDEX voices_by_sound ON voices(sound_hash); COMMIT;";

double rowsCopySeconds(const std::string& zemtool, const fs::path& scanned,
                       const fs::path& folder) {
  const fs::path empty = folder / "empty";
  const fs::path copy = folder / "rows-copy.sqlite";
  fs::create_directories(empty);
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy.native() + suffix);
  runChild({zemtool, "--db", copy.native(), "scan", empty.native()});
  std::string quoted = "'";
  for (const char c : scanned.native()) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  std::string sql = kRowsCopy;
  sql.replace(sql.find("?1"), 2, quoted + "'");
  return runChild({"/usr/bin/sqlite3", copy.native(), sql}).seconds;
}

int run(const Options& options) {
  fs::remove_all(options.folder);
  const fs::path collectionFolder = options.folder / "collection";
  const fs::path db = options.folder / "catalogue.sqlite";
  std::printf("making %ld voices in %s...\n", options.voices, collectionFolder.c_str());
  std::fflush(stdout);
  const Collection collection = makeCollection(collectionFolder, options.voices);
  if (options.makeOnly) return 0;
  const std::string zemtool = options.zemtool.native();
  const std::vector<std::string> scan = {zemtool, "--db", db.native(), "scan",
                                         collectionFolder.native()};

  // The first scan, each time into a new catalogue; with a baseline, its first scans into a
  // catalogue of its own, taken turn about with this one's.
  const fs::path baselineDb = options.folder / "baseline.sqlite";
  std::vector<double> firstTimes;
  std::vector<double> rowsCopies;
  std::vector<double> baselineTimes;
  long peakKb = 0;
  std::uintmax_t baselineBytes = 0;
  for (int r = 0; r < options.runs; ++r) {
    const ChildRun first = firstScans(1, scan, db);
    firstTimes.push_back(first.seconds);
    peakKb = std::max(peakKb, first.peakKb);
    rowsCopies.push_back(rowsCopySeconds(zemtool, db, options.folder));
    if (!options.baseline.empty()) {
      baselineTimes.push_back(firstScans(1,
                                         {options.baseline.native(), "--db", baselineDb.native(),
                                          "scan", collectionFolder.native()},
                                         baselineDb)
                                  .seconds);
      baselineBytes = catalogueBytes(baselineDb);
    }
  }
  const double firstScan = zem::bench::median(firstTimes);
  const double rowsCopy = zem::bench::median(rowsCopies);
  const double peakMb = static_cast<double>(peakKb) / 1024.0;

  long readVoices = 0;
  const double reading =
      medianSeconds(options.runs, [&] { readVoices = readWithoutDatabase(collectionFolder); });
  const double cat = medianSeconds(options.runs, [&] { catAll(collection.paths); });
  if (readVoices != collection.voices) throw std::runtime_error("the reading missed voices");

  // From a cold page cache, cat and the first scan turn about, each after the cache is emptied.
  std::vector<double> coldScans;
  std::vector<double> coldCats;
  for (int r = 0; options.cold && r < options.runs; ++r) {
    if (!dropPageCache()) {
      std::printf("could not empty the page cache (it takes root): no cold-cache figures\n");
      break;
    }
    const Clock::time_point start = Clock::now();
    catAll(collection.paths);
    coldCats.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    if (!dropPageCache()) break;
    coldScans.push_back(firstScans(1, scan, db).seconds);
  }

  // Each rescan paired with its anchor, run after run.
  std::vector<double> rescans;
  std::vector<double> walks;
  for (int r = 0; r < options.runs; ++r) {
    rescans.push_back(runChild(scan).seconds);
    walks.push_back(runChild(statWalk(collectionFolder)).seconds);
  }
  const double rescan = zem::bench::median(rescans);
  const double walk = zem::bench::median(walks);
  const auto [touchedRescan, walkAndCat] =
      rescansAfter(options.runs, scan, collectionFolder,
                   [&](int r) { return touchOneInAHundred(collection.paths, r); });
  // Each round's files are changed twice, back as they were by the second.
  const auto [changedRescan, walkAndCatChanged] =
      rescansAfter(2 * options.runs, scan, collectionFolder,
                   [&](int r) { return renameOneInAHundred(collection.paths, r / 2); });

  // The commands against the sqlite3 shell running the same query, output to /dev/null.
  const std::string sqlite3 = "/usr/bin/sqlite3";
  const ChildRun everyRow =
      medianChild(options.runs, {zemtool, "--db", db.native(), "find", "", "--csv"});
  const ChildRun everyRowTable =
      medianChild(options.runs, {zemtool, "--db", db.native(), "find", ""});
  const ChildRun everyRowShell =
      medianChild(options.runs, {sqlite3, "-csv", db.native(), kEveryVoice});
  const ChildRun groups =
      medianChild(options.runs, {zemtool, "--db", db.native(), "dups", "--sound", "--csv"});
  const ChildRun groupsShell =
      medianChild(options.runs, {sqlite3, "-csv", db.native(), kSoundGroups});

  auto opened = zem::Catalogue::open(db, zem::Catalogue::Access::ReadOnly);
  if (!opened) throw std::runtime_error(opened.error().line);
  const zem::Catalogue& catalogue = *opened;
  // A fragment of one voice's letters, met by a few dozen names, and a word met by one name in 20.
  const std::string rare = "k7q";
  const std::string common = "brass";
  std::size_t rareHits = 0;
  std::size_t commonHits = 0;
  const double findRare = medianSeconds(options.findRuns, [&] {
    rareHits = *catalogue.find({rare, std::nullopt, {}, {}}, [](const zem::CatalogueVoice&) {});
  });
  const double findCommon = medianSeconds(std::max(1, options.findRuns / 20), [&] {
    commonHits = *catalogue.find({common, std::nullopt, {}, {}}, [](const zem::CatalogueVoice&) {});
  });
  const double findShort = medianSeconds(std::max(1, options.findRuns / 20), [&] {
    (void)catalogue.find({"7q", std::nullopt, {}, {}}, [](const zem::CatalogueVoice&) {});
  });
  const double findCommand = medianChildSeconds(std::max(1, options.findRuns / 10),
                                                {zemtool, "--db", db.native(), "find", rare});
  std::size_t soundGroups = 0;
  const double dupsQuery = medianSeconds(options.runs, [&] {
    soundGroups = *catalogue.duplicates(zem::Sameness::Sound,
                                        [](std::uint64_t, const zem::CatalogueVoice&) {});
  });
  const double dupsCommand =
      medianChildSeconds(options.runs, {zemtool, "--db", db.native(), "dups", "--sound"});
  // SQLite's own grouping of the sound hash, in its shell, as the anchor of dups --sound.
  const double groupBy = medianChildSeconds(
      options.runs, {"/usr/bin/sqlite3", db.native(),
                     "SELECT sound_hash, count(*) FROM voices GROUP BY sound_hash "
                     "HAVING count(*) > 1"});

  // The near-copies: similar of a planted voice, dups --near 8 and 2, query and command.
  const std::string plantedName =
      zem::voiceName(collectionVoice(kPlantedFrom + kPlantedAt + kPlantedEvery));
  std::int64_t plantedId = 0;
  const auto plantedHits = catalogue.find(
      {plantedName.substr(0, plantedName.find_last_not_of(' ') + 1), {}, {}, {}},
      [&](const zem::CatalogueVoice& voice) { plantedId = voice.id; }, 1);
  if (!plantedHits || *plantedHits == 0) throw std::runtime_error("no planted voice found");
  const ChildRun similarCommand =
      medianChild(options.findRuns / 10 + 1,
                  {zemtool, "--db", db.native(), "similar", "#" + std::to_string(plantedId)});
  // Beyond 8 bytes every sound is read from the files.
  const ChildRun similarEvery =
      medianChild(options.runs, {zemtool, "--db", db.native(), "similar",
                                 "#" + std::to_string(plantedId), "--max-diff", "16"});
  zem::NearCopies near8;
  const double near8Query =
      medianSeconds(options.runs, [&] { near8 = *catalogue.nearCopies(8, {}); });
  const ChildRun near8Command =
      medianChild(options.runs, {zemtool, "--db", db.native(), "dups", "--near", "8"});
  zem::NearCopies near2;
  const double near2Query =
      medianSeconds(options.runs, [&] { near2 = *catalogue.nearCopies(2, {}); });
  const ChildRun near2Command =
      medianChild(options.runs, {zemtool, "--db", db.native(), "dups", "--near", "2"});
  const long planted8 = plantedWithin(collection.voices, 8);
  const long planted2 = plantedWithin(collection.voices, 2);
  const double thinNear = thinNearSeconds(std::max(options.runs, 21));
  const std::uintmax_t dbBytes = catalogueBytes(db);

  // Marks: every tenth voice's sound (none of them a copy), tags t0 to t9 on a tenth of those
  // each, "few" on one in a hundred, a favourite one in four, ratings 0 to 5.
  double soundIndexBytes = 0;
  double nearIndexBytes = 0;
  std::vector<zem::MarkedVoice> marked;
  for (long n = 0; n < collection.voices; n += 10) {
    const zem::VoiceRecord voice = collectionVoice(n);
    marked.push_back({zem::soundHash(voice), "", ""});
  }
  {
    auto writable = zem::Catalogue::open(db, zem::Catalogue::Access::Marks);
    if (!writable) throw std::runtime_error(writable.error().line);
    for (std::size_t k = 0; k < marked.size(); ++k) {
      zem::MarkChange change;
      change.addTags = {"t" + std::to_string(k % 10)};
      if (k % 100 == 0) change.addTags.emplace_back("few");
      if (k % 4 == 0) change.favourite = true;
      change.rating = static_cast<int>(k % 6);
      if (!writable->mark(std::span(&marked[k], 1), change)) throw std::runtime_error("mark");
    }
  }
  // The pages of the marks' tables and index, as SQLite's dbstat counts them.
  double marksBytes = 0;
  {
    zem::sqlite::Database raw(db, SQLITE_OPEN_READONLY);
    marksBytes = static_cast<double>(raw.number(
        "SELECT sum(pgsize) FROM dbstat WHERE name IN ('marks', 'mark_tags', 'mark_tags_by_tag')"));
    soundIndexBytes = static_cast<double>(
        raw.number("SELECT sum(pgsize) FROM dbstat WHERE name = 'voices_by_sound'"));
    nearIndexBytes = static_cast<double>(
        raw.number("SELECT sum(pgsize) FROM dbstat WHERE name = 'sound_bands'"));
  }
  auto reopened = zem::Catalogue::open(db, zem::Catalogue::Access::ReadOnly);
  if (!reopened) throw std::runtime_error(reopened.error().line);
  const zem::Catalogue& withMarks = *reopened;
  const auto tagged = [](const char* tag) {
    zem::FindQuery query{"", std::nullopt, {}, {}};
    query.marks.tags = {tag};
    return query;
  };
  std::size_t fewHits = 0;
  std::size_t tagHits = 0;
  const double findFew = medianSeconds(options.findRuns, [&] {
    fewHits = *withMarks.find(tagged("few"), [](const zem::CatalogueVoice&) {});
  });
  const double findTag = medianSeconds(std::max(1, options.findRuns / 10), [&] {
    tagHits = *withMarks.find(tagged("t3"), [](const zem::CatalogueVoice&) {});
  });
  const ChildRun findFewCommand =
      medianChild(std::max(1, options.findRuns / 10),
                  {zemtool, "--db", db.native(), "find", "", "--tag", "few"});
  const ChildRun findFavCommand =
      medianChild(options.runs, {zemtool, "--db", db.native(), "find", "", "--fav", "--csv"});
  const std::string out = (options.folder / "FILLED.A1V").native();
  const ChildRun fillCommand = medianChild(
      options.runs,
      {zemtool, "--db", db.native(), "fill", out, "--tag", "t3", "--distinct", "8", "--force"});
  const ChildRun fillFavCommand =
      medianChild(options.runs, {zemtool, "--db", db.native(), "fill", out, "--fav", "--order",
                                 "rating", "--distinct", "8", "--force"});
  const ChildRun marksCommand = medianChild(options.runs, {zemtool, "--db", db.native(), "marks"});
  const ChildRun tagsCommand = medianChild(options.runs, {zemtool, "--db", db.native(), "tags"});
  const std::string exported = (options.folder / "marks.json").native();
  const ChildRun exportCommand =
      medianChild(options.runs, {zemtool, "--db", db.native(), "marks", "--export", exported});
  // The export merged into the catalogue it came from: every sound read, none changed.
  const ChildRun importCommand =
      medianChild(options.runs, {zemtool, "--db", db.native(), "marks", "--import", exported});

  const auto voices = static_cast<double>(collection.voices);
  std::printf(
      "\n%ld voices in %ld files on disk (%ld of them floppy images), %d runs each "
      "(find: %d)\n\n",
      collection.voices, collection.files, collection.images, options.runs, options.findRuns);
  std::printf("| what | unit | median | goal | |\n|---|---|---|---|---|\n");
  const std::vector<Row> rows = {
      {"first scan", "s", firstScan, "< 10 s", firstScan < 10},
      {"first scan", "voices/s", voices / firstScan, ">= 100000", voices / firstScan >= 100000},
      {"reading, parsing, hashing without the database", "s", reading, "", true},
      {"cat of the same files", "s", cat, "", true},
      {"reading / cat", "ratio", reading / cat, "<= 3", reading / cat <= 3},
      {"rescan, nothing changed", "s", rescan, "< 1 s", rescan < 1},
      {"stat walk (find -printf size, time, inode)", "s", walk, "", true},
      {"rescan / stat walk", "ratio", rescan / walk, "<= 1.5", rescan / walk <= 1.5},
      {"rescan, 1% of the files touched", "s", touchedRescan, "", true},
      {"stat walk and cat of the touched files", "s", walkAndCat, "", true},
      {"rescan 1% / (walk + cat)", "ratio", touchedRescan / walkAndCat, "<= 2",
       touchedRescan / walkAndCat <= 2},
      {"rescan, 1% of the files changed (a name's letter)", "s", changedRescan, "", true},
      {"rescan 1% changed / (walk + cat)", "ratio", changedRescan / walkAndCatChanged, "", true},
      {"first scan / cat", "ratio", firstScan / cat, "<= 4", firstScan / cat <= 4},
      {"sqlite3 shell writing the scan's rows into an empty catalogue", "s", rowsCopy, "", true},
      {"the shell's writing / cat", "ratio", rowsCopy / cat, "", true},
      {"first scan / the shell's writing", "ratio", firstScan / rowsCopy, "", true},
      {"find \"" + rare + "\" (" + std::to_string(rareHits) + " hits), query", "ms",
       findRare * 1000, "< 20 ms", findRare < 0.020},
      {"find \"" + rare + "\", whole zemtool command", "ms", findCommand * 1000, "", true},
      {"find \"" + common + "\" (" + std::to_string(commonHits) + " hits), query", "ms",
       findCommon * 1000, "", true},
      {"find \"7q\" (two letters, no index), query", "ms", findShort * 1000, "", true},
      {"dups --sound (" + std::to_string(soundGroups) + " groups), query", "s", dupsQuery, "< 2 s",
       dupsQuery < 2},
      {"dups --sound, whole zemtool command", "s", dupsCommand, "", true},
      {"peak memory of the first scan", "MB", peakMb, "< 100 MB", peakMb < 100},
      {"find \"\" --csv (every row), whole command", "s", everyRow.seconds, "", true},
      {"sqlite3 -csv, the same query", "s", everyRowShell.seconds, "", true},
      {"find \"\" --csv / sqlite3", "ratio", everyRow.seconds / everyRowShell.seconds, "<= 1.1",
       everyRow.seconds / everyRowShell.seconds <= 1.1},
      {"find \"\" --csv, peak memory", "MB", static_cast<double>(everyRow.peakKb) / 1024, "< 30 MB",
       everyRow.peakKb < kMostPeakKb},
      {"find \"\" (table), whole command", "s", everyRowTable.seconds, "", true},
      {"find \"\" (table), peak memory", "MB", static_cast<double>(everyRowTable.peakKb) / 1024,
       "< 30 MB", everyRowTable.peakKb < kMostPeakKb},
      {"dups --sound --csv, whole command", "s", groups.seconds, "", true},
      {"sqlite3 -csv, the same query", "s", groupsShell.seconds, "", true},
      {"dups --sound --csv / sqlite3", "ratio", groups.seconds / groupsShell.seconds, "<= 1.1",
       groups.seconds / groupsShell.seconds <= 1.1},
      {"dups --sound --csv, peak memory", "MB", static_cast<double>(groups.peakKb) / 1024,
       "< 30 MB", groups.peakKb < kMostPeakKb},
      {"catalogue on disk", "bytes/voice", static_cast<double>(dbBytes) / voices, "", true},
      {"GROUP BY sound_hash in the sqlite3 shell", "s", groupBy, "", true},
      {"similar #ID at D = 8, whole zemtool command", "ms", similarCommand.seconds * 1000,
       "< 20 ms", similarCommand.seconds < 0.020},
      peakRow("similar #ID at D = 8", similarCommand),
      {"similar #ID --max-diff 16 (every sound read), whole command", "s", similarEvery.seconds, "",
       true},
      peakRow("similar #ID --max-diff 16", similarEvery),
      {"dups --near 8 (" + std::to_string(near8.groups.size()) + " groups), query", "s", near8Query,
       "", true},
      {"dups --near 8, whole zemtool command", "s", near8Command.seconds, "< 5 s",
       near8Command.seconds < 5},
      peakRow("dups --near 8", near8Command),
      {"dups --near 2 (" + std::to_string(near2.groups.size()) + " groups), query", "s", near2Query,
       "", true},
      {"dups --near 2, whole zemtool command", "s", near2Command.seconds, "< 2 s",
       near2Command.seconds < 2},
      peakRow("dups --near 2", near2Command),
      {"planted pairs within 8 bytes found (of " + std::to_string(planted8) + ")", "pairs",
       static_cast<double>(near8.pairsWithin), "all",
       near8.pairsWithin == static_cast<std::uint64_t>(planted8)},
      {"planted pairs within 2 bytes found (of " + std::to_string(planted2) + ")", "pairs",
       static_cast<double>(near2.pairsWithin), "all",
       near2.pairsWithin == static_cast<std::uint64_t>(planted2)},
      {"candidate pairs checked per pair found, D = 8", "ratio",
       static_cast<double>(near8.pairsChecked) /
           static_cast<double>(std::max<std::uint64_t>(1, near8.pairsWithin)),
       "", true},
      {"TN on a bank of 128 voices far apart", "ms", thinNear * 1000, "< 5 ms", thinNear < 0.005},
      {"find --tag few (" + std::to_string(fewHits) + " hits), query", "ms", findFew * 1000,
       "< 30 ms", findFew < 0.030},
      {"find --tag few, whole zemtool command", "ms", findFewCommand.seconds * 1000, "", true},
      peakRow("find --tag few", findFewCommand),
      {"find --tag t3 (" + std::to_string(tagHits) + " hits), query", "ms", findTag * 1000, "",
       true},
      {"find --fav --csv (" + std::to_string(marked.size() / 4) + " sounds), whole command", "ms",
       findFavCommand.seconds * 1000, "", true},
      peakRow("find --fav --csv", findFavCommand),
      {"fill 128 --tag t3 --distinct 8, whole zemtool command", "ms", fillCommand.seconds * 1000,
       "< 200 ms", fillCommand.seconds < 0.200},
      peakRow("fill 128 --tag t3 --distinct 8", fillCommand),
      {"fill 128 --fav --order rating --distinct 8, whole command", "ms",
       fillFavCommand.seconds * 1000, "", true},
      peakRow("fill 128 --fav --order rating --distinct 8", fillFavCommand),
      {"marks (every marked sound), whole command", "ms", marksCommand.seconds * 1000, "", true},
      peakRow("marks", marksCommand),
      {"tags, whole command", "ms", tagsCommand.seconds * 1000, "", true},
      peakRow("tags", tagsCommand),
      {"marks --export, whole command", "ms", exportCommand.seconds * 1000, "", true},
      peakRow("marks --export", exportCommand),
      {"marks --import of that export, whole command", "ms", importCommand.seconds * 1000, "",
       true},
      peakRow("marks --import", importCommand),
      {"marks' tables of " + std::to_string(marked.size()) + " sounds", "MB", marksBytes / 1e6, "",
       true},
      {"marks' tables", "bytes/sound", marksBytes / static_cast<double>(marked.size()), "", true},
      {"index of the voices by sound (voices_by_sound)", "bytes/voice", soundIndexBytes / voices,
       "", true},
      {"near-copy index (sound_bands)", "bytes/voice", nearIndexBytes / voices, "", true},
  };
  std::vector<Row> coldRows;  // filled once, then only read
  if (!coldScans.empty()) {
    const double coldScan = zem::bench::median(coldScans);
    const double coldCat = zem::bench::median(coldCats);
    coldRows = {
        {"first scan, cold cache", "s", coldScan, "", true},
        {"cat of the same files, cold cache", "s", coldCat, "", true},
        {"first scan / cat, cold cache", "ratio", coldScan / coldCat, "<= 1.5",
         coldScan / coldCat <= 1.5},
    };
  }
  std::vector<Row> baselineRows;  // filled once, then only read
  if (!baselineTimes.empty()) {
    const double baselineScan = zem::bench::median(baselineTimes);
    baselineRows = {
        {"first scan of the baseline zemtool", "s", baselineScan, "", true},
        {"first scan / baseline's", "ratio", firstScan / baselineScan, "<= 1.15",
         firstScan / baselineScan <= 1.15},
        {"catalogue / baseline's", "ratio",
         static_cast<double>(dbBytes) / static_cast<double>(baselineBytes), "<= 1.25",
         static_cast<double>(dbBytes) <= 1.25 * static_cast<double>(baselineBytes)},
    };
  }
  bool allMet = true;
  for (const std::vector<Row>* table : {&rows, static_cast<const std::vector<Row>*>(&coldRows),
                                        static_cast<const std::vector<Row>*>(&baselineRows)}) {
    for (const Row& row : *table) {
      printRow(row);
      allMet = allMet && row.met;
    }
  }
  std::printf("\nall goals met: %s\n", allMet ? "yes" : "no");
  fs::remove(peakFile());
  if (!options.keep) fs::remove_all(options.folder);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parseOptions(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "catalogue_bench: %s\n", error.what());
    return 1;
  }
}
