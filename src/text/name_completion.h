#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

/// An entry a typed name can be completed to.
struct NameCandidate {
  std::string name;  ///< code page 437
  bool folder = false;
};

/// A typed answer after completion, and the names to show when several entries fit.
struct Completion {
  std::string text;                     ///< the answer as completed, code page 437
  std::vector<std::string> candidates;  ///< the fitting entries, folders with "/" behind them
};

/// Where completion finds names: the entries of the folder that the folder part of a typed
/// path names. The file system stands behind it, and so may anything else that holds names in
/// folders.
class NameSource {
 public:
  virtual ~NameSource() = default;
  /// The entries of the folder a typed folder part names: "" for the working folder, otherwise
  /// text ending in "/", matched without regard to case; none when it cannot be read.
  virtual std::vector<NameCandidate> entries(std::string_view typedFolder) const = 0;
};

/// Completes the name after the last "/" of a typed path against the entries of its folder,
/// without regard to case. One entry fits: its whole name ("/" behind a folder). Several: the
/// part they share, each character in the entries' case where they agree on it, otherwise as
/// typed (past the typed text: in small letters after a name typed in small letters, else in
/// capitals), and the list of them. None: the text as typed.
/// Names beginning with "." fit only a typed name that does too.
Completion completeName(std::string_view typed, const NameSource& source);

/// The candidates two blanks apart on one line of at most `width` columns; when not all fit,
/// as many as do and then "...".
std::string candidateLine(std::span<const std::string> candidates, std::size_t width);

}  // namespace zem
