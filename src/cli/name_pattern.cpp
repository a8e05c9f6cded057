/*
 * Compiles a regular expression once with PCRE2 and then searches names with it, each search under
 * a limit on backtracking. Compiling gives either a pattern that owns the PCRE2 code or a text
 * saying what is wrong and where. A search makes its own scratch data and frees it on return, so
 * it leaves the pattern itself unchanged.
 */
#include "cli/name_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>

namespace zem {
namespace {

// Far more than a ten-character name needs; a pattern that backtracks without end stops here.
constexpr std::uint32_t kMatchLimit = 100000;

struct MatchData {
  explicit MatchData(const pcre2_code* code)
      : data(pcre2_match_data_create_from_pattern(code, nullptr)),
        context(pcre2_match_context_create(nullptr)) {
    // A null context is accepted by pcre2_match, which then applies the library's default limits,
    // so only missing match data has to stop a search.
    if (context != nullptr) pcre2_set_match_limit(context, kMatchLimit);
  }
  ~MatchData() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
  }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_match_data* data;
  pcre2_match_context* context;
};

}  // namespace

void NamePattern::Free::operator()(pcre2_code* code) const {
  pcre2_code_free(code);
}

Expected<NamePattern, std::string> NamePattern::compile(std::string_view pattern, Case letterCase) {
  // Names are UTF-8; caseless matching then folds every letter, not only ASCII ones.
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP;
  if (letterCase == Case::Ignored) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   options, &error, &offset, nullptr);
  if (code == nullptr) {
    std::array<PCRE2_UCHAR, 256> message{};
    pcre2_get_error_message(error, message.data(), message.size());
    return std::string(reinterpret_cast<const char*>(message.data())) + " (at character " +
           std::to_string(offset + 1) + ")";
  }
  return NamePattern(code);
}

bool NamePattern::matches(std::string_view name) const {
  const MatchData match(code_.get());
  if (match.data == nullptr) throw std::bad_alloc();
  // Negative results cover both "no match" and errors, such as the match limit being reached or a
  // name that is not valid UTF-8; all of them count as no match.
  return pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(name.data()), name.size(), 0, 0,
                     match.data, match.context) >= 0;
}

}  // namespace zem
