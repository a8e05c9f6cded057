#include "system/file_errors.h"

#include "text/cp437.h"

namespace zem {
namespace {

class FileErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "zembrava file"; }
  std::string message(int) const override { return "not a regular file"; }
};

constexpr std::string_view kCut = "...";

// The name and its reason in the width, the front of a long name giving way first.
std::string fitted(std::string_view name, const std::string& reason, std::size_t width) {
  if (name.size() + reason.size() <= width) return std::string(name) + reason;
  if (reason.size() + kCut.size() >= width) return (std::string(name) + reason).substr(0, width);
  return std::string(kCut) +
         std::string(name.substr(name.size() - (width - reason.size() - kCut.size()))) + reason;
}

}  // namespace

std::error_code notRegularFileError() {
  static const FileErrorCategory category;
  return {1, category};
}

std::string failureReason(std::string_view name, std::error_code error, std::size_t width) {
  // The system's texts follow the locale and may be UTF-8; the screen shows code page 437.
  const std::string reason = utf8ToCp437(error.message());
  // An empty answer names nothing, so the reason stands alone.
  if (name.empty()) return reason.substr(0, width);
  return fitted(name, ": " + reason, width);
}

}  // namespace zem
