#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "text/expected.h"

struct pcre2_real_code_8;

namespace zem {

/// A PCRE2 regular expression over voice names (UTF-8), for `find --regex`.
class NamePattern {
 public:
  enum class Case { Ignored, Matched };
  /// The pattern compiled; the reason, with the place in the pattern, when it is no pattern.
  static Expected<NamePattern, std::string> compile(std::string_view pattern, Case letterCase);

  /// True when the pattern matches somewhere in the name; a name the matcher gives up on
  /// (too much backtracking) does not match.
  bool matches(std::string_view name) const;

 private:
  struct Free {
    void operator()(pcre2_real_code_8* code) const;
  };
  explicit NamePattern(pcre2_real_code_8* code) : code_(code) {}
  std::unique_ptr<pcre2_real_code_8, Free> code_;
};

}  // namespace zem
