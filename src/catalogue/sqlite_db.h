#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// A thin owner of a SQLite connection and its statements. A failing call throws SqliteError
// with SQLite's own code and message; the catalogue turns it into its one-line reasons.
namespace zem::sqlite {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  /// The primary result code (SQLITE_BUSY, SQLITE_NOTADB...).
  int code() const { return code_ & 0xFF; }

 private:
  int code_;
};

/// How a statement holds the bytes of a blob or text bound to it: a copy of its own, or the
/// caller's, who keeps them as they are until the statement has run and binds the parameter
/// anew before it runs again (which spares a copy of every name of a million voices).
enum class Holding { Copied, Borrowed };

/// A prepared statement; reset and reused for every row it handles.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  /// Parameters count from 1.
  Statement& bind(int index, std::int64_t value);
  Statement& bindBlob(int index, std::span<const std::uint8_t> bytes,
                      Holding holding = Holding::Copied);
  Statement& bindBlob(int index, std::string_view bytes, Holding holding = Holding::Copied);
  Statement& bindText(int index, std::string_view text, Holding holding = Holding::Copied);
  /// True while a row is at hand; false once the statement is done.
  bool step();
  /// Runs a statement that gives no rows, then resets it for the next use.
  void run();
  /// Ready to run again with new parameters.
  void reset();

  /// Columns count from 0, as SQLite counts them.
  std::int64_t integer(int column) const;
  std::string_view blob(int column) const;
  std::string_view text(int column) const;
  bool isNull(int column) const;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

/// One connection.
class Database {
 public:
  /// Opens with sqlite3_open_v2's flags; the file itself is first read by the first statement.
  Database(const std::filesystem::path& path, int flags);
  ~Database();
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// Runs statements that give no rows.
  void exec(const std::string& sql);
  Statement prepare(std::string_view sql) const;
  /// The first column of the first row of a query that gives one number.
  std::int64_t number(std::string_view sql) const;
  std::int64_t lastInsertId() const;
  /// The rows the last statement inserted, changed or deleted.
  std::int64_t changes() const;
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

/// BEGIN IMMEDIATE at once; rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool open_ = true;
};

/// BEGIN, deferred: the statements until it ends read one state of the database, whatever other
/// connections commit meanwhile. It ends when it goes.
class ReadTransaction {
 public:
  explicit ReadTransaction(const Database& db);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  const Database& db_;
};

/// Reads a few bytes of one column's BLOB at a time, row after row, without reading the rest of
/// the row's pages.
class BlobReader {
 public:
  BlobReader(const Database& db, std::string table, std::string column);
  ~BlobReader();
  BlobReader(const BlobReader&) = delete;
  BlobReader& operator=(const BlobReader&) = delete;
  /// Fills `into` from the bytes at `offset` of the BLOB in the row; false when the row or the
  /// bytes are not there.
  bool read(std::int64_t row, std::size_t offset, std::span<std::uint8_t> into);

 private:
  sqlite3* db_;
  std::string table_, column_;
  sqlite3_blob* blob_ = nullptr;
};

}  // namespace zem::sqlite
