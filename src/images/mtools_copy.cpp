#include "images/mtools_copy.h"

#include <string>

#include "images/image_errors.h"

namespace zem {
namespace {

// What mcopy says when the clusters run out.
constexpr std::string_view kDiskFull = "Disk full";
// mcopy says little; this is plenty to find the words above.
constexpr std::size_t kKeptOutput = 4096;

}  // namespace

ProgramRequest mcopyRequest(const std::filesystem::path& image, std::string_view imagePath,
                            std::span<const std::uint8_t> bytes,
                            const std::filesystem::path& emptyConfig) {
  ProgramRequest request;
  request.program = "mcopy";
  // "-D o": a file of that name is replaced; without it mcopy would stop to ask what to do.
  // "-" reads the file from standard input, and the target names the image's own drive, "::",
  // so that no name can stand for another drive.
  request.arguments = {"-i", image.string(), "-D", "o", "-", "::" + std::string(imagePath)};
  request.environment = {"HOME=" + emptyConfig.string(), "MTOOLSRC=" + emptyConfig.string()};
  request.inheritEnvironment = false;
  request.input.assign(bytes.begin(), bytes.end());
  request.timeoutSeconds = kMtoolsSeconds;
  request.outputLimit = kKeptOutput;
  return request;
}

std::error_code mtoolsError(const ProgramResult& result) {
  switch (result.failure) {
    case RunFailure::None:
      if (result.exitStatus == 0) return {};
      break;
    case RunFailure::NotFound:
      return makeImageError(ImageWriteFault::ToolsMissing);
    case RunFailure::TimedOut:
      return makeImageError(ImageWriteFault::ToolTimedOut);
    case RunFailure::CouldNotStart:
    case RunFailure::Cancelled:
    case RunFailure::InputNotTaken:
      break;
  }
  if (result.errors.find(kDiskFull) != std::string::npos) {
    return makeImageError(ImageWriteFault::ImageFull);
  }
  return makeImageError(ImageWriteFault::ToolFailed);
}

}  // namespace zem
