#include "system/file_errors.h"

#include <cerrno>

#include "text/cp437.h"

namespace zem {
namespace {

class FileErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "zembrava file"; }
  std::string message(int) const override { return "not a regular file"; }
};

constexpr std::string_view kCut = "...";

}  // namespace

std::error_code lastError() {
  return {errno, std::generic_category()};
}

std::error_code notRegularFileError() {
  static const FileErrorCategory category;
  return {1, category};
}

std::string failureReason(std::string_view name, std::error_code error, std::size_t width) {
  // The system's texts follow the locale and may be UTF-8; the screen shows code page 437.
  return fittedReason(name, utf8ToCp437(error.message()), width);
}

std::string fittedReason(std::string_view name, std::string_view reason, std::size_t width) {
  // An empty answer names nothing, so the reason stands alone.
  if (name.empty()) return std::string(reason.substr(0, width));
  const std::string tail = ": " + std::string(reason);
  if (name.size() + tail.size() <= width) return std::string(name) + tail;
  if (tail.size() + kCut.size() >= width) return (std::string(name) + tail).substr(0, width);
  return std::string(kCut) +
         std::string(name.substr(name.size() - (width - tail.size() - kCut.size()))) + tail;
}

}  // namespace zem
