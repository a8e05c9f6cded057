/*
 * Turns write and read faults into std::error_code values, so that both travel through the same
 * return type as the system's own errors. Each makeImageError pairs the fault's number with a
 * category object, whose message() later turns that number back into text.
 */
#include "images/image_errors.h"

#include <string>

namespace zem {
namespace {

class WriteFaultCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "image write"; }
  std::string message(int fault) const override {
    switch (static_cast<ImageWriteFault>(fault)) {
      case ImageWriteFault::ToolsMissing:
        return "mtools is not installed (apt install mtools)";
      case ImageWriteFault::ToolFailed:
        return "mtools could not write the file into the image";
      case ImageWriteFault::ToolTimedOut:
        return "mtools did not finish in time";
      case ImageWriteFault::ImageFull:
        return "the image is full";
      case ImageWriteFault::NotShortName:
        return "not an 8.3 name (8 characters, a point, 3 more)";
      case ImageWriteFault::Damaged:
        return "the image is damaged";
      case ImageWriteFault::WrittenBadly:
        return "the image did not read back as written";
      case ImageWriteFault::ChangedMeanwhile:
        return "the image was changed by another program during the write";
    }
    return "cannot write into the image";
  }
};

class ReadFaultCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "image read"; }
  std::string message(int fault) const override {
    // Undoes the shift makeImageError adds: ReadFault::BadStart, enumerator 3, is stored as 4 and
    // becomes 3 again here.
    return std::string(describe(static_cast<ReadFault>(fault - 1)));
  }
};

}  // namespace

std::error_code makeImageError(ImageWriteFault fault) {
  // std::error_code keeps a pointer to its category and compares categories by address, so one
  // static object has to serve every call; a local one would dangle.
  static const WriteFaultCategory category;
  return {static_cast<int>(fault), category};
}

std::error_code makeImageError(ReadFault fault) {
  switch (fault) {
    // These three become generic errors, so callers can compare them with std::errc values; they
    // never reach ReadFaultCategory.
    case ReadFault::NotFound:
      return std::make_error_code(std::errc::no_such_file_or_directory);
    case ReadFault::NotAFolder:
      return std::make_error_code(std::errc::not_a_directory);
    case ReadFault::NotAFile:
      return std::make_error_code(std::errc::is_a_directory);
    default:
      break;
  }
  static const ReadFaultCategory category;
  // The value 0 means "no error" to std::error_code, so every fault is counted from 1.
  return {static_cast<int>(fault) + 1, category};
}

}  // namespace zem
