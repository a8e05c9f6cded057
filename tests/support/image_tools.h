#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// FAT images made and filled by Debian's own tools (mkfs.fat from dosfstools, mtools), run
// without a shell and with an empty mtools configuration, so that the reader is checked
// against the tools the writer will use.
namespace zem::test {

/// What a program printed, and its exit status (-1 when it did not exit normally).
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

/// A floppy image file made by mkfs.fat in a temporary folder of its own, removed with it.
/// Every call throws std::runtime_error when a tool is missing or fails, naming the cause.
class ToolImage {
 public:
  /// `mkfs.fat -C IMAGE KILOBYTES` with the options given before the image ("-F", "16").
  explicit ToolImage(std::uint32_t kilobytes, const std::vector<std::string>& mkfsOptions = {});
  /// An image file holding these bytes, for mtools to read.
  explicit ToolImage(std::span<const std::uint8_t> imageBytes);
  ~ToolImage();
  ToolImage(const ToolImage&) = delete;
  ToolImage& operator=(const ToolImage&) = delete;

  /// Copies the bytes into the image as a file at the path ("SUB/Long name.a1v").
  void copyIn(std::string_view imagePath, std::span<const std::uint8_t> bytes);
  /// Makes the folders, each after the ones before it.
  void makeFolders(const std::vector<std::string>& imagePaths);
  void remove(std::string_view imagePath);

  /// The paths of all files, as `mdir -b -/` lists them (folders left out).
  std::vector<std::string> filePaths() const;
  /// A file's bytes, as `mcopy` copies them out.
  std::vector<std::uint8_t> copyOut(std::string_view imagePath) const;
  /// The free bytes `mdir` reports.
  std::uint64_t bytesFree() const;
  /// The whole image file.
  std::vector<std::uint8_t> bytes() const;

 private:
  ProgramRun mtools(std::string_view tool, const std::vector<std::string>& arguments) const;

  std::filesystem::path folder_;
  std::filesystem::path image_;
};

/// Runs a program (found on PATH, in /usr/sbin or /sbin) with its arguments and no shell,
/// stdin from /dev/null, with these entries added to the environment ("NAME=value").
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& extraEnvironment,
                      const std::filesystem::path& scratchFolder);

}  // namespace zem::test
