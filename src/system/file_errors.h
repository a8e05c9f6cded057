#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace zem {

/// The error errno holds now, as the system calls set it.
std::error_code lastError();

/// The error of an entry that is there but is neither a plain file nor a folder (a device, a
/// pipe): "not a regular file".
std::error_code notRegularFileError();

/// "NAME: reason", the line that tells why a file failed: the name as typed (code page 437) and
/// the system's reason, with the front of a long name cut so that the reason stays in `width`.
std::string failureReason(std::string_view name, std::error_code error, std::size_t width = 80);

/// "NAME: reason" in `width`, the front of a long name giving way first so that the reason
/// stays; an empty name gives the reason alone.
std::string fittedReason(std::string_view name, std::string_view reason, std::size_t width = 80);

}  // namespace zem
