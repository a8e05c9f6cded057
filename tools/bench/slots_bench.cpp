// The floppy slots' figures (docs/performance.md), each paired in the same run with the DOS tool
// that does the like: `zemtool img list` and `img check` of a folder of 1,000 slots of 1.44M
// against `fsck.fat -n` over the same images; `img pack` of 100 voice files against `mcopy` of
// the same files into as many blank images; `img new` against `mkfs.fat` alone. Every program
// runs as a child through the system's program runner; the medians of the runs are printed.
//
//   build/slots_bench [--slots N] [--files N] [--runs N] [--folder PATH] [--keep]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_run.h"
#include "slots/blank_image.h"
#include "slots/slot_names.h"
#include "system/file_bytes.h"
#include "system/spawn_runner.h"
#include "testing/fixture_builders.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

struct Options {
  int slots = 1000;
  int files = 100;
  int runs = 5;
  // Empty means that main makes a folder of its own under the temporary folder, with a random
  // number in its name.
  fs::path folder;
  // Without it main removes the whole root folder at the end, after a failure as well as after a
  // full run.
  bool keep = false;
};

[[noreturn]] void usage(const char* message) {
  std::fprintf(stderr,
               "slots_bench: %s\nusage: slots_bench [--slots N] [--files N] [--runs N] "
               "[--folder PATH] [--keep]\n",
               message);
  std::exit(2);
}

Options readOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // The one option without a value, so it is taken before the check below that a value follows.
    if (option == "--keep") {
      options.keep = true;
      continue;
    }
    if (i + 1 >= argc) usage("an option lacks its value");
    const std::string value = argv[++i];
    if (option == "--slots") {
      // atoi gives 0 for text that is no number, and the clamp lifts that to 1. The other two
      // counts have the same floor, so the loops and medians in main have at least one item.
      options.slots = std::clamp(std::atoi(value.c_str()), 1, zem::kSlotCount);
    } else if (option == "--files") {
      options.files = std::max(1, std::atoi(value.c_str()));
    } else if (option == "--runs") {
      options.runs = std::max(1, std::atoi(value.c_str()));
    } else if (option == "--folder") {
      options.folder = value;
    } else {
      usage("unknown option");
    }
  }
  return options;
}

// Runs a program to its end; the seconds it took. Throws when it fails.
class Timer {
 public:
  explicit Timer(fs::path zemtool) : zemtool_(std::move(zemtool)) {}

  // Only the name "zemtool" is replaced by the path given to the constructor; any other name goes
  // to the runner as it stands. With mayFindProblems an exit status of 1 counts as success too,
  // since fsck.fat ends with 1 when it finds something to report.
  double run(const std::string& program, std::vector<std::string> arguments,
             bool mayFindProblems = false) {
    zem::ProgramRequest request;
    request.program = program == "zemtool" ? zemtool_.string() : program;
    request.arguments = std::move(arguments);
    // A fixed environment, so that the caller's own mtools settings do not change what mcopy does
    // from one machine to the next.
    request.environment = {"PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
                           "MTOOLSRC=/dev/null", "HOME=/nonexistent"};
    request.inheritEnvironment = false;
    request.outputLimit = 4096;
    // The request is complete before the clock starts, so the figure covers starting the child,
    // its work and the wait for its end, but not the building of arguments.
    const auto start = Clock::now();
    const zem::ProgramResult result = runner_.run(request);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool acceptable = result.succeeded() || (mayFindProblems && result.exitStatus == 1);
    if (!acceptable) {
      // Reads the first argument from the request, because the parameter has been moved from. The
      // list must therefore not be empty; a message begins like "fsck.fat -n failed:".
      throw std::runtime_error(program + " " + request.arguments.front() +
                               " failed: " + result.errors.substr(0, 200));
    }
    return seconds;
  }

 private:
  fs::path zemtool_;
  zem::SpawnRunner runner_;
};

Bytes voiceFile(std::uint32_t seed) {
  return zem::fixtures::voiceFileBytes(zem::fixtures::makeVoiceFile("B", seed, false));
}

void put(const fs::path& path, const Bytes& bytes) {
  if (zem::writeWholeFile(path, bytes)) throw std::runtime_error("cannot write " + path.string());
}

// A 1.44M slot as owners keep them: made by `img new`, holding voice files and an all file.
void makeSlots(Timer& timer, const Options& options, const fs::path& slots) {
  fs::create_directories(slots);
  // Slot 0 comes from zemtool itself, and the mcopy below fills it before it serves as the model
  // for the others.
  timer.run("zemtool", {"img", "new", slots.string()});
  const fs::path first = slots / zem::slotName(0);
  std::vector<std::string> copy = {"-i", first.string()};
  for (std::uint32_t i = 0; i < 12; ++i) {
    // The voice files lie beside the slots folder, not in it, so the folder that is listed and
    // checked holds images alone.
    const fs::path file = slots.parent_path() / ("V" + std::to_string(i) + ".A1V");
    put(file, voiceFile(i));
    copy.push_back(file.string());
  }
  // For mcopy "::" is the root folder of the image named after -i; the target has to come last,
  // after all the sources.
  copy.emplace_back("::");
  timer.run("mcopy", copy);
  // Starts at 1 because slot 0 is the source. copy_file throws when the target exists, so the
  // folder must not hold these slots already.
  for (int slot = 1; slot < options.slots; ++slot) {
    fs::copy_file(first, slots / zem::slotName(slot));
  }
}

// The seconds of both sides, one entry per run in each list.
struct Pair {
  std::vector<double> ours;
  std::vector<double> anchor;
};

// The ratio is that of the two medians, not the median of the ratios by run; above 1 means zemtool
// took longer. The goal is held against zemtool's side alone and must be beaten: exactly 3.0 s
// against a goal of 3.0 is "missed".
void report(const char* what, const char* anchorName, const Pair& pair, double goal) {
  const double ours = zem::bench::median(pair.ours);
  const double anchor = zem::bench::median(pair.anchor);
  std::printf("%-28s %9.3f s   %-26s %9.3f s   ratio %5.2f   goal %.3f s: %s\n", what, ours,
              anchorName, anchor, ours / anchor, goal, ours < goal ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = readOptions(argc, argv);
  std::random_device seed;
  const fs::path root = options.folder.empty() ? fs::temp_directory_path() /
                                                     ("zembrava-slots-" + std::to_string(seed()))
                                               : options.folder;
  try {
    const fs::path self = argv[0];
    // zemtool is expected in the same folder as this program, as argv[0] names it.
    Timer timer(self.parent_path() / "zemtool");
    const fs::path slots = root / "slots";
    makeSlots(timer, options, slots);
    std::vector<std::string> files;
    fs::create_directories(root / "files");
    for (int i = 0; i < options.files; ++i) {
      files.push_back((root / "files" / ("P" + std::to_string(i) + ".A1V")).string());
      put(files.back(), voiceFile(static_cast<std::uint32_t>(1000 + i)));
    }
    // A blank image to copy for mcopy's share, and how many pack fills.
    const zem::BlankCapacity capacity = zem::blankCapacity(zem::FloppySize::M144);
    // Whole files that fit in one image, counted in clusters. With 512-byte clusters a file of
    // 36864 bytes takes 72; if the image has 2847 clusters, 39 files fit.
    const int perImage = static_cast<int>(capacity.clusters / (36864 / capacity.clusterBytes));
    // Rounded up: 100 files at 39 to an image give (100 + 38) / 39 = 3 images.
    const int images = (options.files + perImage - 1) / perImage;
    fs::create_directories(root / "blank");
    timer.run("zemtool", {"img", "new", (root / "blank").string()});
    const fs::path blank = root / "blank" / zem::slotName(0);

    Pair list;
    Pair check;
    Pair pack;
    Pair made;
    for (int run = 0; run < options.runs; ++run) {
      list.ours.push_back(timer.run("zemtool", {"img", "list", slots.string()}));
      check.ours.push_back(timer.run("zemtool", {"img", "check", slots.string()}, true));
      // One process per slot. Only the seconds measured inside run() are summed, so this loop's
      // own work stays out.
      double fsck = 0;
      for (int slot = 0; slot < options.slots; ++slot) {
        fsck += timer.run("fsck.fat", {"-n", (slots / zem::slotName(slot)).string()}, true);
      }
      check.anchor.push_back(fsck);
      // The same fsck.fat total is the anchor for the listing and for the check.
      list.anchor.push_back(fsck);

      // A new folder for every run, so that pack does not meet the images of the run before.
      const fs::path into = root / ("pack" + std::to_string(run));
      fs::create_directories(into);
      std::vector<std::string> packing = {"img", "pack"};
      packing.insert(packing.end(), files.begin(), files.end());
      packing.insert(packing.end(), {"--into", into.string()});
      pack.ours.push_back(timer.run("zemtool", packing));
      const fs::path copies = root / ("mcopy" + std::to_string(run));
      fs::create_directories(copies);
      // The blank images are copied outside the timed calls; mcopy's share is the copying of voice
      // files only.
      for (int image = 0; image < images; ++image)
        fs::copy_file(blank, copies / zem::slotName(image));
      double mcopy = 0;
      for (int i = 0; i < options.files; ++i) {
        // Fills the images in order: at 39 per image, files 0 to 38 go to image 0 and file 39 is
        // the first in image 1.
        const fs::path image = copies / zem::slotName(i / perImage);
        mcopy +=
            timer.run("mcopy", {"-i", image.string(), files[static_cast<std::size_t>(i)], "::"});
      }
      pack.anchor.push_back(mcopy);

      made.ours.push_back(timer.run("zemtool", {"img", "new", slots.string()}));
      // Takes away the slot that `img new` has just added after the filled ones, number 1000 when
      // slots 0 to 999 exist, so each run starts from the same folder.
      fs::remove(slots / zem::slotName(options.slots));
      // Cutting the file to nothing and growing it again leaves only zeros, so mkfs.fat does not
      // meet the old file system. It has to leave a usable image behind, because the next run
      // copies this file for mcopy.
      fs::resize_file(blank, 0);
      fs::resize_file(blank, zem::imageBytes(zem::FloppySize::M144));
      // mkfs.fat counts its size in blocks of 1024 bytes, so 1440 is the whole floppy.
      made.anchor.push_back(timer.run("mkfs.fat", {"-F", "12", blank.string(), "1440"}));
    }
    std::printf("%d slots of 1.44M, %d voice files, %d runs (medians)\n", options.slots,
                options.files, options.runs);
    report("img list", "fsck.fat -n of every slot", list, 1.0);
    report("img check", "fsck.fat -n of every slot", check, 3.0);
    report("img pack", "mcopy of each file", pack, 3.0);
    report("img new (beside the slots)", "mkfs.fat alone", made, 0.1);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "slots_bench: %s\n", error.what());
    if (!options.keep) fs::remove_all(root);
    return 1;
  }
  if (!options.keep) fs::remove_all(root);
  return 0;
}
