#include "cli/voice_rows.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "text/cp437.h"
#include "text/shown_path.h"

namespace zem {
namespace {

// The table's file column is as wide as its longest place up to this; a longer place stands
// whole and moves only the columns after it in its own row.
constexpr std::size_t kWidestPlace = 100;

template <typename Number>
std::string optionalNumber(const std::optional<Number>& number) {
  return number ? std::to_string(*number) : "";
}

// The sound's tags, between blanks.
std::string tagsText(const VoiceRow& row) {
  std::string text;
  if (!row.marks) return text;
  for (const std::string& tag : row.marks->tags) text += (text.empty() ? "" : " ") + tag;
  return text;
}

// The marks' columns: a star for a favourite in the table ("true" or "false" in CSV, a boolean
// in JSON), the tags (an array in JSON) and the rating.
void addMarkColumns(const std::function<const VoiceRow&(std::size_t)>& rowAt, RowForm form,
                    std::vector<RowColumn>& columns) {
  const auto favourite = [rowAt](std::size_t row) {
    return rowAt(row).marks && rowAt(row).marks->favourite;
  };
  const bool table = form == RowForm::Table;
  columns.push_back({"Fav", "fav", [favourite, table](std::size_t row) {
                       if (table) return std::string(favourite(row) ? "*" : "");
                       return std::string(favourite(row) ? "true" : "false");
                     }});
  columns.back().json = [favourite](std::size_t row) {
    return std::string(favourite(row) ? "true" : "false");
  };
  columns.push_back({"Tags", "tags", [rowAt](std::size_t row) { return tagsText(rowAt(row)); }});
  columns.back().json = [rowAt](std::size_t row) {
    const VoiceRow& at = rowAt(row);
    return nlohmann::json(at.marks ? at.marks->tags : std::vector<std::string>()).dump();
  };
  columns.push_back({"Rating", "rating",
                     [rowAt](std::size_t row) {
                       const VoiceRow& at = rowAt(row);
                       return at.marks ? optionalNumber(at.marks->rating) : std::string();
                     },
                     true, true});
}

// The shown form of the last path asked for, kept: the voices of one file come one after
// another, and showing a path looks at every byte of it.
class ShownPaths {
 public:
  const std::string& of(const std::string& path) {
    if (!known_ || path != path_) {
      path_ = path;
      shown_ = shownPath(path);
      known_ = true;
    }
    return shown_;
  }

 private:
  bool known_ = false;
  std::string path_;
  std::string shown_;
};

// The columns the rows need in a form, in the order they stand: the table shows the place as
// one path, the CSV and JSON forms give the file and the path inside the image fields of their
// own. A JSON object gives null for a value the row lacks (no set outside song and all files,
// no image path outside images). A new column is one entry here, and every form has it.
// The rows are those of rowAt, which gives the row of an index.
std::vector<RowColumn> columnsFor(const RowStream& has,
                                  const std::function<const VoiceRow&(std::size_t)>& rowAt,
                                  RowForm form) {
  const auto of = [rowAt](auto text) {
    return [rowAt, text](std::size_t row) { return std::string(text(rowAt(row))); };
  };
  std::vector<RowColumn> columns;
  if (has.groups) {
    columns.push_back({"Group", "group",
                       of([](const VoiceRow& r) { return optionalNumber(r.group); }), true, true});
  }
  if (has.ids) {
    columns.push_back(
        {"Id", "id", of([](const VoiceRow& r) { return optionalNumber(r.id); }), true, true});
  }
  if (has.differences) {
    columns.push_back({"Diff", "diff",
                       of([](const VoiceRow& r) { return optionalNumber(r.difference); }), true,
                       true});
  }
  columns.push_back({"Name", "name", of(nameText)});
  columns.push_back(
      {"Cat", "category", of([](const VoiceRow& r) { return categoryCode(r.category); })});
  if (form == RowForm::Table) {
    columns.push_back({"File", "file", of(placeText), false, false, kWidestPlace});
  } else {
    auto files = std::make_shared<ShownPaths>();
    columns.push_back(
        {"File", "file", of([files](const VoiceRow& r) { return files->of(r.file); })});
    columns.push_back({"Image path", "image_path",
                       of([](const VoiceRow& r) { return shownPath(r.inImage); }), false, true});
  }
  columns.push_back({"Set", "set", of([](const VoiceRow& r) {
                       return r.set > 0 ? std::to_string(r.set) : std::string();
                     }),
                     true, true});
  columns.push_back({"Voice", "position",
                     of([](const VoiceRow& r) { return std::to_string(r.position); }), true});
  if (has.marks) addMarkColumns(rowAt, form, columns);
  return columns;
}

}  // namespace

std::string nameText(const VoiceRow& row) {
  std::string text = cp437Glyphs(
      std::string_view(reinterpret_cast<const char*>(row.name.data()), row.name.size()));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string placeText(const VoiceRow& row) {
  if (row.inImage.empty()) return shownPath(row.file);
  return shownPath(row.file) + "/" + shownPath(row.inImage);
}

void writeVoiceRows(std::ostream& out, std::span<const VoiceRow> rows, RowForm form) {
  const auto any = [rows](auto has) { return std::any_of(rows.begin(), rows.end(), has); };
  const RowStream has{any([](const VoiceRow& r) { return r.id.has_value(); }),
                      any([](const VoiceRow& r) { return r.group.has_value(); }),
                      any([](const VoiceRow& r) { return r.difference.has_value(); }),
                      any([](const VoiceRow& r) { return r.marks.has_value(); }),
                      {}};
  writeRows(out,
            columnsFor(
                has, [rows](std::size_t row) -> const VoiceRow& { return rows[row]; }, form),
            rows.size(), form);
}

std::uint64_t writeVoiceRows(std::ostream& out, const RowStream& rows, RowForm form) {
  // The columns read the row at hand, whatever the index.
  const VoiceRow* current = nullptr;
  const std::vector<RowColumn> columns = columnsFor(
      rows, [&current](std::size_t) -> const VoiceRow& { return *current; }, form);
  return writeRows(
      out, columns,
      [&](const std::function<void(std::size_t)>& write) {
        rows.each([&](const VoiceRow& row) {
          current = &row;
          write(0);
        });
      },
      form);
}

}  // namespace zem
