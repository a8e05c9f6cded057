#include "cli/voice_rows.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "text/cp437.h"
#include "text/shown_path.h"

namespace zem {
namespace {

// The table's file column is as wide as its longest place up to this; a longer place stands
// whole and moves only the columns after it in its own row.
constexpr std::size_t kWidestPlace = 100;

// A column of the table and of the CSV form: its heading in each, its text for a row, whether
// it stands right-aligned in the table and how wide it may grow there.
struct Column {
  std::string_view heading;
  std::string_view key;  // the CSV form's heading, also the JSON form's key
  std::function<std::string(const VoiceRow&)> text;
  bool numeric = false;
  std::size_t widest = std::numeric_limits<std::size_t>::max();
};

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

// The columns the rows need in a form, in the order they stand: the table shows the place as
// one path, the CSV form gives the file and the path inside the image fields of their own.
std::vector<Column> columnsFor(std::span<const VoiceRow> rows, RowForm form) {
  const auto any = [rows](auto has) { return std::any_of(rows.begin(), rows.end(), has); };
  std::vector<Column> columns;
  if (any([](const VoiceRow& r) { return r.group.has_value(); })) {
    columns.push_back(
        {"Group", "group", [](const VoiceRow& r) { return optionalNumber(r.group); }, true});
  }
  if (any([](const VoiceRow& r) { return r.id.has_value(); })) {
    columns.push_back({"Id", "id", [](const VoiceRow& r) { return optionalNumber(r.id); }, true});
  }
  if (any([](const VoiceRow& r) { return r.difference.has_value(); })) {
    columns.push_back(
        {"Diff", "diff", [](const VoiceRow& r) { return optionalNumber(r.difference); }, true});
  }
  columns.push_back({"Name", "name", nameText});
  columns.push_back(
      {"Cat", "category", [](const VoiceRow& r) { return categoryCode(r.category); }});
  if (form == RowForm::Table) {
    columns.push_back({"File", "file", placeText, false, kWidestPlace});
  } else {
    columns.push_back({"File", "file", [](const VoiceRow& r) { return shownPath(r.file); }});
    columns.push_back(
        {"Image path", "image_path", [](const VoiceRow& r) { return shownPath(r.inImage); }});
  }
  columns.push_back({"Set", "set",
                     [](const VoiceRow& r) { return r.set > 0 ? std::to_string(r.set) : ""; },
                     true});
  columns.push_back(
      {"Voice", "position", [](const VoiceRow& r) { return std::to_string(r.position); }, true});
  if (any([](const VoiceRow& r) { return r.marks.has_value(); })) {
    const bool table = form == RowForm::Table;
    columns.push_back({"Fav", "fav", [table](const VoiceRow& r) {
                         const bool favourite = r.marks && r.marks->favourite;
                         if (table) return std::string(favourite ? "*" : "");
                         return std::string(favourite ? "true" : "false");
                       }});
    columns.push_back({"Tags", "tags", [](const VoiceRow& r) { return tagsText(r); }});
    columns.push_back({"Rating", "rating",
                       [](const VoiceRow& r) {
                         return r.marks ? optionalNumber(r.marks->rating) : std::string();
                       },
                       true});
  }
  return columns;
}

// The characters of a UTF-8 text: its bytes that begin one.
std::size_t characterCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  }));
}

// The table is made in two passes over the rows, the widths first, so that a long list (a
// million duplicates) never stands in memory as text.
void writeTable(std::ostream& out, std::span<const VoiceRow> rows) {
  if (rows.empty()) return;
  const std::vector<Column> columns = columnsFor(rows, RowForm::Table);
  std::vector<std::size_t> widths(columns.size());
  std::transform(columns.begin(), columns.end(), widths.begin(),
                 [](const Column& column) { return column.heading.size(); });
  for (const VoiceRow& row : rows) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      widths[c] = std::max(widths[c], characterCount(columns[c].text(row)));
    }
  }
  for (std::size_t c = 0; c < columns.size(); ++c) {
    widths[c] = std::min(widths[c], columns[c].widest);
  }
  const auto line = [&](const std::function<std::string(const Column&)>& cell) {
    std::string text;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::string content = cell(columns[c]);
      const std::size_t length = characterCount(content);
      const std::string padding(widths[c] > length ? widths[c] - length : 0, ' ');
      if (c > 0) text += "  ";
      text += columns[c].numeric ? padding + content : content + padding;
    }
    // Nothing stands after the last column's text.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << '\n';
  };
  line([](const Column& c) { return std::string(c.heading); });
  for (const VoiceRow& row : rows) line([&row](const Column& c) { return c.text(row); });
}

void writeCsv(std::ostream& out, std::span<const VoiceRow> rows) {
  const std::vector<Column> columns = columnsFor(rows, RowForm::Csv);
  const auto record = [&](const std::function<std::string(const Column&)>& field) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) out << ',';
      out << csvField(field(columns[c]));
    }
    out << "\r\n";
  };
  record([](const Column& c) { return std::string(c.key); });
  for (const VoiceRow& row : rows) record([&row](const Column& c) { return c.text(row); });
}

// An array of objects, laid out as nlohmann's dump(2) lays out the whole array, written object
// by object. JSON text holds no line end of its own, so each of the object's lines is indented.
void writeJson(std::ostream& out, std::span<const VoiceRow> rows) {
  if (rows.empty()) {
    out << "[]\n";
    return;
  }
  out << "[\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const VoiceRow& row = rows[i];
    // Keys in the order of the table's columns.
    nlohmann::ordered_json voice = nlohmann::ordered_json::object();
    if (row.group) voice["group"] = *row.group;
    if (row.id) voice["id"] = *row.id;
    if (row.difference) voice["diff"] = *row.difference;
    voice["name"] = nameText(row);
    voice["category"] = categoryCode(row.category);
    voice["file"] = shownPath(row.file);
    if (!row.inImage.empty()) voice["image_path"] = shownPath(row.inImage);
    if (row.set > 0) voice["set"] = row.set;
    voice["position"] = row.position;
    if (row.marks) {
      voice["fav"] = row.marks->favourite;
      voice["tags"] = row.marks->tags;
      if (row.marks->rating) voice["rating"] = *row.marks->rating;
    }
    std::string text = voice.dump(2);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 3)) {
      text.insert(at + 1, "  ");
    }
    out << "  " << text << (i + 1 < rows.size() ? ",\n" : "\n");
  }
  out << "]\n";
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

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

void writeVoiceRows(std::ostream& out, std::span<const VoiceRow> rows, RowForm form) {
  switch (form) {
    case RowForm::Table:
      writeTable(out, rows);
      break;
    case RowForm::Csv:
      writeCsv(out, rows);
      break;
    case RowForm::Json:
      writeJson(out, rows);
      break;
  }
}

void addRowFormOptions(CLI::App& command, RowForm& form) {
  CLI::Option* csv = command.add_flag_callback(
      "--csv", [&form] { form = RowForm::Csv; }, "write CSV (RFC 4180) with a header record");
  CLI::Option* json = command.add_flag_callback(
      "--json", [&form] { form = RowForm::Json; }, "write a JSON array of objects");
  csv->excludes(json);
}

}  // namespace zem
