#pragma once

#include <string>

namespace zem {

/// The librarian's settings from ZEMBRAVA.ACF.
struct Settings {
  std::string defaultVoiceFile = "ZEMBRAVA.A1V";
  double nameColour = 2;
  double numberColour = 7;
  double borderColour = 3;
  bool operator==(const Settings&) const = default;
};

}  // namespace zem
