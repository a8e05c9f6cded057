/*
 * Runs mkfs.fat and the mtools programs as child processes on an image file in a temporary folder.
 * Both constructors make the folder and the image file first, one through mkfs.fat and one from
 * given bytes. The calls that work on files inside the image go through mtools(), which builds the
 * command line and turns a failed exit into an exception, and from there to runProgram(), which
 * spawns the program and waits for it. The folder is shared state: it holds the image, the mtools
 * configuration, the file being copied in and the output of the latest run, so calls on one object
 * must not overlap.
 */
#include "support/image_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace zem::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPackages =
    "the image tests need mkfs.fat and mtools: install the Debian packages dosfstools and "
    "mtools (make deps-test does)";
// mkfs.fat lives in sbin, which a user's PATH often lacks.
constexpr std::string_view kSbinFolders = ":/usr/sbin:/sbin";
// With -i, mtools calls the image drive "::", and the slash after it is the image's root folder.
constexpr std::string_view kImageDrive = "::/";

// The system folders come after those of PATH, so a program on PATH wins. With PATH unset the list
// is ":/usr/sbin:/sbin", whose empty first entry is skipped.
fs::path findProgram(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  folders += kSbinFolders;
  std::istringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');) {
    if (folder.empty()) continue;
    fs::path candidate = fs::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(std::string(name) + " not found; " + std::string(kPackages));
}

// A file that cannot be opened reads as an empty string.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The spawn settings, freed again once the program has been started.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  SpawnSetup() { posix_spawn_file_actions_init(&actions); }
  ~SpawnSetup() { posix_spawn_file_actions_destroy(&actions); }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// A folder of its own with the empty mtools configuration every run of mtools gets.
fs::path newToolFolder() {
  std::random_device seed;
  fs::path folder = fs::temp_directory_path() /
                    ("zembrava-image-" + std::to_string(seed()) + std::to_string(seed()));
  fs::create_directories(folder);
  std::ofstream(folder / "mtoolsrc").flush();
  return folder;
}

// Serves error messages only: nothing is quoted, so an argument with a space in it looks like two.
std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
  return text;
}

}  // namespace

// An empty argument list throws std::out_of_range from at(0). A non-zero exit is no error here;
// callers check the status themselves.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& extraEnvironment,
                      const fs::path& scratchFolder) {
  const fs::path program = findProgram(arguments.at(0));
  // posix_spawn takes pointers to writable characters, so argv points into this copy, which must
  // stay unchanged until the program has started.
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& argument : args) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Ours replace the inherited entries of the same names.
  std::vector<std::string> environment = extraEnvironment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view inherited(*entry);
    // The name keeps its '=', so that "PATH=/bin" from the caller replaces an inherited "PATH=..."
    // but leaves "PATHEXT=..." alone.
    const std::string_view name = inherited.substr(0, inherited.find('=') + 1);
    bool replaced = false;
    for (const std::string& ours : extraEnvironment) replaced = replaced || ours.starts_with(name);
    if (!replaced) environment.emplace_back(inherited);
  }
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // Files take the output instead of pipes, so a program that prints a lot cannot block on a full
  // pipe while we wait for it. Each run in the same folder overwrites the output of the one
  // before.
  const fs::path out = scratchFolder / "program.out";
  const fs::path err = scratchFolder / "program.err";
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &setup.actions, nullptr, argv.data(), envp.data()) != 0) {
    throw std::runtime_error("cannot start " + program.string());
  }
  int status = 0;
  // A signal may interrupt the wait, which is then simply repeated; another error means the exit
  // status cannot be had.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("lost " + program.string());
  }
  // The exit code has a meaning only after a normal exit, so a program killed by a signal gives
  // -1. The output is read after the wait, when the program has finished writing.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

// folder_ is declared before image_ and so is ready when the image's path is built from it. For
// 1440 kilobytes and the options "-F", "12" the command is "mkfs.fat -C --invariant -F 12
// .../DSKA0000.IMG 1440".
ToolImage::ToolImage(std::uint32_t kilobytes, const std::vector<std::string>& mkfsOptions)
    : folder_(newToolFolder()), image_(folder_ / "DSKA0000.IMG") {
  // -C creates the image file, and --invariant puts constants where mkfs.fat would use random or
  // time-based values, so equal arguments give equal images.
  std::vector<std::string> arguments = {"mkfs.fat", "-C", "--invariant"};
  arguments.insert(arguments.end(), mkfsOptions.begin(), mkfsOptions.end());
  arguments.push_back(image_.string());
  arguments.push_back(std::to_string(kilobytes));
  const ProgramRun run = runProgram(arguments, {}, folder_);
  if (run.status != 0) throw std::runtime_error(joined(arguments) + " failed: " + run.err);
}

ToolImage::ToolImage(std::span<const std::uint8_t> imageBytes)
    : folder_(newToolFolder()), image_(folder_ / "DSKA0000.IMG") {
  writeBytes(image_, imageBytes);
}

ToolImage::~ToolImage() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

// The image option goes right after the tool's name, before the caller's arguments. Callers may
// use the output without a check, since a failed run never returns.
ProgramRun ToolImage::mtools(std::string_view tool,
                             const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {std::string(tool), "-i", image_.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ProgramRun run = runProgram(command, {"MTOOLSRC=" + (folder_ / "mtoolsrc").string()}, folder_);
  if (run.status != 0) throw std::runtime_error(joined(command) + " failed: " + run.err);
  return run;
}

// mcopy reads from a file, so the bytes go through copy.in, which each call overwrites. A folder
// in the path must exist already; see makeFolders().
void ToolImage::copyIn(std::string_view imagePath, std::span<const std::uint8_t> bytes) {
  const fs::path source = folder_ / "copy.in";
  writeBytes(source, bytes);
  mtools("mcopy", {source.string(), std::string(kImageDrive) + std::string(imagePath)});
}

// One mmd run makes them all in the order given, so a parent must stand before its children.
void ToolImage::makeFolders(const std::vector<std::string>& imagePaths) {
  std::vector<std::string> arguments;
  arguments.reserve(imagePaths.size());
  for (const std::string& path : imagePaths) arguments.push_back(std::string(kImageDrive) + path);
  mtools("mmd", arguments);
}

void ToolImage::remove(std::string_view imagePath) {
  mtools("mdel", {std::string(kImageDrive) + std::string(imagePath)});
}

std::vector<std::string> ToolImage::filePaths() const {
  std::istringstream lines(mtools("mdir", {"-b", "-/", std::string(kImageDrive)}).out);
  std::vector<std::string> paths;
  for (std::string line; std::getline(lines, line);) {
    // A folder's line ends in a slash and is dropped, as is a line that does not start with the
    // drive: "::/SUB/" goes, while "::/SUB/DEEP.A1V" becomes "SUB/DEEP.A1V".
    if (line.starts_with(kImageDrive) && !line.ends_with('/')) {
      paths.push_back(line.substr(kImageDrive.size()));
    }
  }
  return paths;
}

std::vector<std::uint8_t> ToolImage::copyOut(std::string_view imagePath) const {
  const std::string out =
      mtools("mcopy", {std::string(kImageDrive) + std::string(imagePath), "-"}).out;
  return {out.begin(), out.end()};
}

std::uint64_t ToolImage::bytesFree() const {
  std::istringstream lines(mtools("mdir", {std::string(kImageDrive)}).out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("bytes free") == std::string::npos) continue;
    std::uint64_t free = 0;
    // mdir splits the number into groups, so the digits of the whole line are strung together: "1
    // 457 664 bytes free" gives 1457664.
    for (char c : line) {
      if (std::isdigit(static_cast<unsigned char>(c)))
        free = free * 10 + static_cast<unsigned>(c - '0');
    }
    return free;
  }
  throw std::runtime_error("mdir gave no free bytes");
}

std::vector<std::uint8_t> ToolImage::bytes() const {
  const std::string text = readText(image_);
  return {text.begin(), text.end()};
}

}  // namespace zem::test
