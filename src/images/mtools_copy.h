#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "system/program_runner.h"

namespace zem {

/// How long mcopy may take over one file on a floppy image; it needs milliseconds.
inline constexpr double kMtoolsSeconds = 10;

/// The mcopy run that puts the bytes (fed on its standard input) into the image file as the
/// file at imagePath ("SUB/LEAD.A1V", names mtools may be given as they stand), replacing a
/// file of that name. mcopy is run without a shell and sees only the configuration in
/// emptyConfig: no inherited environment (so no MTOOLS_* setting and no MTOOLSRC of the user's),
/// and HOME naming that file too, so that the ~/.mtoolsrc mtools reads cannot exist. The image
/// and the configuration must be absolute paths, so that neither can read as an option.
ProgramRequest mcopyRequest(const std::filesystem::path& image, std::string_view imagePath,
                            std::span<const std::uint8_t> bytes,
                            const std::filesystem::path& emptyConfig);

/// What a finished mtools run means for the write: none when it succeeded.
std::error_code mtoolsError(const ProgramResult& result);

}  // namespace zem
