#pragma once

#include <stdexcept>
#include <string>

namespace zem {

/// Why a slot command could not do its work: one line naming the file and the reason. Every
/// image is as it was when it is thrown (or, in a renumbering, under its old or new name).
class SlotError : public std::runtime_error {
 public:
  explicit SlotError(const std::string& line) : std::runtime_error(line) {}
};

}  // namespace zem
