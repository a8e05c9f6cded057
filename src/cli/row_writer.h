#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace zem {

/// The forms rows are written in.
enum class RowForm {
  Table,      ///< aligned columns under a heading line
  Csv,        ///< RFC 4180: a header record, fields quoted where they must be, CR LF line ends
  Json,       ///< an array of objects, one per row
  JsonLines,  ///< the same objects, one a line (JSON Lines)
};

/// A column of rows: its heading in the table, its key in the CSV header and the JSON objects,
/// and its text for the row of an index.
struct RowColumn {
  std::string_view heading;
  std::string_view key;
  std::function<std::string(std::size_t row)> text;
  /// Right-aligned in the table, a number in JSON.
  bool numeric = false;
  /// A JSON object gives null where the text is empty (a value the row lacks); every object has
  /// every key.
  bool nullWhenEmpty = false;
  /// The table's column is as wide as its longest text up to this; a longer text stands whole
  /// and moves only the columns after it in its own row.
  std::size_t widest = std::numeric_limits<std::size_t>::max();
  /// The JSON forms' value as JSON text where it is more than a string or a number (true,
  /// ["pad","warm"]); none for the others.
  std::function<std::string(std::size_t row)> json = nullptr;
};

/// One CSV field after the record so far: as it is, or in double quotes (doubled inside) when
/// it holds a comma, a double quote, a carriage return or a line feed.
void appendCsvField(std::string& record, std::string_view text);

/// Hands on rows one at a time, once each: calls `write` with the index of each row, by which
/// the columns' texts know it, as the rows come (from a query, say).
using RowFeed = std::function<void(const std::function<void(std::size_t row)>& write)>;

/// Writes the rows the feed hands on in a form, each as it comes, so that a long list never
/// stands in memory: the table keeps its cells in an unnamed temporary file until the widths
/// of its columns are known. Writes nothing at all when there are none; gives their number.
std::uint64_t writeRows(std::ostream& out, std::span<const RowColumn> columns, const RowFeed& feed,
                        RowForm form);

/// Writes rows 0 to rowCount - 1 in a form; without rows, the JSON form is an empty array and the
/// CSV form its header alone.
void writeRows(std::ostream& out, std::span<const RowColumn> columns, std::size_t rowCount,
               RowForm form);

/// Adds --csv, --json and --jsonl (one at most) to a subcommand, setting the form it chose.
void addRowFormOptions(CLI::App& command, RowForm& form);

}  // namespace zem
