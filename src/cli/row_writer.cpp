#include "cli/row_writer.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace zem {
namespace {

// The characters of a UTF-8 text: its bytes that begin one.
std::size_t characterCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  }));
}

void writeTable(std::ostream& out, std::span<const RowColumn> columns, std::size_t rowCount) {
  if (rowCount == 0) return;
  std::vector<std::size_t> widths(columns.size());
  std::transform(columns.begin(), columns.end(), widths.begin(),
                 [](const RowColumn& column) { return column.heading.size(); });
  for (std::size_t row = 0; row < rowCount; ++row) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      widths[c] = std::max(widths[c], characterCount(columns[c].text(row)));
    }
  }
  for (std::size_t c = 0; c < columns.size(); ++c) {
    widths[c] = std::min(widths[c], columns[c].widest);
  }
  const auto line = [&](const std::function<std::string(const RowColumn&)>& cell) {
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
  line([](const RowColumn& c) { return std::string(c.heading); });
  for (std::size_t row = 0; row < rowCount; ++row) {
    line([row](const RowColumn& c) { return c.text(row); });
  }
}

void writeCsv(std::ostream& out, std::span<const RowColumn> columns, std::size_t rowCount) {
  const auto record = [&](const std::function<std::string(const RowColumn&)>& field) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) out << ',';
      out << csvField(field(columns[c]));
    }
    out << "\r\n";
  };
  record([](const RowColumn& c) { return std::string(c.key); });
  for (std::size_t row = 0; row < rowCount; ++row) {
    record([row](const RowColumn& c) { return c.text(row); });
  }
}

// A row as a JSON object, its keys in the order of the columns.
nlohmann::ordered_json jsonObject(std::span<const RowColumn> columns, std::size_t row) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const RowColumn& column : columns) {
    if (column.json) {
      object[std::string(column.key)] = nlohmann::ordered_json::parse(column.json(row));
      continue;
    }
    const std::string text = column.text(row);
    nlohmann::ordered_json& value = object[std::string(column.key)];
    if (text.empty() && column.nullWhenEmpty) continue;  // stays null
    if (column.numeric && !text.empty()) {
      value = std::stoll(text);
    } else {
      value = text;
    }
  }
  return object;
}

// An array of objects, laid out as nlohmann's dump(2) lays out the whole array, written object
// by object. JSON text holds no line end of its own, so each of the object's lines is indented.
void writeJson(std::ostream& out, std::span<const RowColumn> columns, std::size_t rowCount) {
  if (rowCount == 0) {
    out << "[]\n";
    return;
  }
  out << "[\n";
  for (std::size_t row = 0; row < rowCount; ++row) {
    std::string text = jsonObject(columns, row).dump(2);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 3)) {
      text.insert(at + 1, "  ");
    }
    out << "  " << text << (row + 1 < rowCount ? ",\n" : "\n");
  }
  out << "]\n";
}

// One object a line, nothing else.
void writeJsonLines(std::ostream& out, std::span<const RowColumn> columns, std::size_t rowCount) {
  for (std::size_t row = 0; row < rowCount; ++row) out << jsonObject(columns, row).dump() << '\n';
}

}  // namespace

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

void writeRows(std::ostream& out, std::span<const RowColumn> columns, std::size_t rowCount,
               RowForm form) {
  switch (form) {
    case RowForm::Table:
      writeTable(out, columns, rowCount);
      break;
    case RowForm::Csv:
      writeCsv(out, columns, rowCount);
      break;
    case RowForm::Json:
      writeJson(out, columns, rowCount);
      break;
    case RowForm::JsonLines:
      writeJsonLines(out, columns, rowCount);
      break;
  }
}

void addRowFormOptions(CLI::App& command, RowForm& form) {
  CLI::Option* csv = command.add_flag_callback(
      "--csv", [&form] { form = RowForm::Csv; }, "write CSV (RFC 4180) with a header record");
  CLI::Option* json = command.add_flag_callback(
      "--json", [&form] { form = RowForm::Json; }, "write a JSON array of objects");
  CLI::Option* jsonLines = command.add_flag_callback(
      "--jsonl", [&form] { form = RowForm::JsonLines; }, "write JSON objects, one a line");
  csv->excludes(json)->excludes(jsonLines);
  json->excludes(jsonLines);
}

}  // namespace zem
