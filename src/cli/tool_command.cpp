/*
 * Holds the plumbing zemtool's subcommands share: error lines on the context's error stream, a
 * size-limited read of standard input, and the choice of the catalogue's file. An explicit db path
 * wins over the default place.
 */
#include "cli/tool_command.h"

#include <array>

#include "catalogue/catalogue_place.h"
#include "text/shown_path.h"

namespace zem {

int toolFailure(const ToolContext& context, std::string_view line) {
  context.err << "zemtool: " << line << '\n';
  return kToolFailed;
}

Expected<std::vector<std::uint8_t>, std::string> readStandardInput(const ToolContext& context,
                                                                   std::size_t most,
                                                                   std::string_view tooLarge) {
  std::vector<std::uint8_t> bytes;
  std::array<char, 65536> chunk{};
  // One byte beyond `most` is enough to know the input is too large, so endless input stops within
  // a chunk of the limit. A short last read ends the loop, but its gcount() bytes are still kept.
  while (context.in && bytes.size() <= most) {
    context.in.read(chunk.data(), chunk.size());
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + context.in.gcount());
  }
  if (bytes.size() > most) return "standard input: " + std::string(tooLarge);
  // Reaching the end sets failbit too, so only bad() tells a real read error.
  if (context.in.bad()) return std::string("standard input: reading failed");
  return bytes;
}

std::string pathFailure(std::string_view path, std::string_view reason) {
  return shownPath(path) + ": " + std::string(reason);
}

std::optional<std::filesystem::path> cataloguePath(const ToolContext& context) {
  if (!context.db.empty()) return std::filesystem::path(context.db);
  if (std::optional<std::filesystem::path> place = defaultCataloguePlace()) return place;
  toolFailure(context,
              "catalogue: no data folder (neither XDG_DATA_HOME nor HOME is an "
              "absolute path); name the catalogue with --db PATH");
  return std::nullopt;
}

}  // namespace zem
