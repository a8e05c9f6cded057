#include "cli/row_writer.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "system/spill_file.h"
#include "text/cp437.h"

namespace zem {
namespace {

// The cells of the table's rows, kept in an unnamed temporary file until the widths of the
// columns are known: each cell's length, then its bytes.
class CellSpill {
 public:
  void put(const std::string& cell) {
    const auto size = static_cast<std::uint32_t>(cell.size());
    file_.write(std::as_bytes(std::span(&size, 1)));
    file_.write(std::as_bytes(std::span(cell)));
  }
  void rewind() { file_.rewind(); }
  std::string take() {
    std::uint32_t size = 0;
    file_.read(std::as_writable_bytes(std::span(&size, 1)));
    std::string cell(size, '\0');
    file_.read(std::as_writable_bytes(std::span(cell)));
    return cell;
  }

 private:
  SpillFile file_;
};

std::uint64_t writeTable(std::ostream& out, std::span<const RowColumn> columns,
                         const RowFeed& feed) {
  std::vector<std::size_t> widths(columns.size());
  std::transform(columns.begin(), columns.end(), widths.begin(),
                 [](const RowColumn& column) { return column.heading.size(); });
  CellSpill cells;
  std::uint64_t count = 0;
  feed([&](std::size_t row) {
    ++count;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::string text = columns[c].text(row);
      widths[c] = std::max(widths[c], utf8CharacterCount(text));
      cells.put(text);
    }
  });
  if (count == 0) return 0;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    widths[c] = std::min(widths[c], columns[c].widest);
  }
  const auto line = [&](const std::function<std::string(const RowColumn&)>& cell) {
    std::string text;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::string content = cell(columns[c]);
      const std::size_t length = utf8CharacterCount(content);
      const std::string padding(widths[c] > length ? widths[c] - length : 0, ' ');
      if (c > 0) text += "  ";
      text += columns[c].numeric ? padding + content : content + padding;
    }
    // Nothing stands after the last column's text.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << '\n';
  };
  line([](const RowColumn& c) { return std::string(c.heading); });
  cells.rewind();
  for (std::uint64_t row = 0; row < count; ++row) {
    line([&cells](const RowColumn&) { return cells.take(); });
  }
  return count;
}

// One CSV record: a field of each column.
// A record goes out whole, in one write to the stream.
void writeCsvRecord(std::ostream& out, std::span<const RowColumn> columns,
                    const std::function<std::string(const RowColumn&)>& field) {
  std::string record;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (c > 0) record += ',';
    appendCsvField(record, field(columns[c]));
  }
  record += "\r\n";
  out << record;
}

// The CSV header record alone.
void writeCsvHeader(std::ostream& out, std::span<const RowColumn> columns) {
  writeCsvRecord(out, columns, [](const RowColumn& c) { return std::string(c.key); });
}

std::uint64_t writeCsv(std::ostream& out, std::span<const RowColumn> columns, const RowFeed& feed) {
  std::uint64_t count = 0;
  feed([&](std::size_t row) {
    if (count++ == 0) writeCsvHeader(out, columns);
    writeCsvRecord(out, columns, [row](const RowColumn& c) { return c.text(row); });
  });
  return count;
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
std::uint64_t writeJson(std::ostream& out, std::span<const RowColumn> columns,
                        const RowFeed& feed) {
  std::uint64_t count = 0;
  feed([&](std::size_t row) {
    std::string text = jsonObject(columns, row).dump(2);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 3)) {
      text.insert(at + 1, "  ");
    }
    out << (count++ == 0 ? "[\n" : ",\n") << "  " << text;
  });
  if (count > 0) out << "\n]\n";
  return count;
}

// One object a line, nothing else.
std::uint64_t writeJsonLines(std::ostream& out, std::span<const RowColumn> columns,
                             const RowFeed& feed) {
  std::uint64_t count = 0;
  feed([&](std::size_t row) {
    ++count;
    out << jsonObject(columns, row).dump() << '\n';
  });
  return count;
}

}  // namespace

void appendCsvField(std::string& record, std::string_view text) {
  const bool quoted = std::any_of(text.begin(), text.end(), [](char c) {
    return c == ',' || c == '"' || c == '\r' || c == '\n';
  });
  if (!quoted) {
    record += text;
    return;
  }
  record += '"';
  for (const char c : text) {
    if (c == '"') record += '"';
    record += c;
  }
  record += '"';
}

std::uint64_t writeRows(std::ostream& out, std::span<const RowColumn> columns, const RowFeed& feed,
                        RowForm form) {
  switch (form) {
    case RowForm::Table:
      return writeTable(out, columns, feed);
    case RowForm::Csv:
      return writeCsv(out, columns, feed);
    case RowForm::Json:
      return writeJson(out, columns, feed);
    case RowForm::JsonLines:
      return writeJsonLines(out, columns, feed);
  }
  return 0;
}

void writeRows(std::ostream& out, std::span<const RowColumn> columns, std::size_t rowCount,
               RowForm form) {
  const RowFeed everyRow = [rowCount](const std::function<void(std::size_t)>& write) {
    for (std::size_t row = 0; row < rowCount; ++row) write(row);
  };
  if (writeRows(out, columns, everyRow, form) > 0) return;
  // No rows: an empty array, or the CSV header alone.
  if (form == RowForm::Json) out << "[]\n";
  if (form == RowForm::Csv) writeCsvHeader(out, columns);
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
