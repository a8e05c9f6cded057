/*
 * Wraps SQLite's C handles in owners that release them when they go, and turns failing result
 * codes into SqliteError. A Database hands out Statements, which are bound, stepped and reset for
 * reuse, and whose column views point into SQLite's own memory. Transaction and ReadTransaction
 * bracket statements on a connection they only refer to, so it must outlive them. BlobReader goes
 * past SQL and moves one open blob handle from row to row.
 */
#include "catalogue/sqlite_db.h"

#include <utility>

namespace zem::sqlite {
namespace {

void check(sqlite3* db, int result) {
  // The code and message come from the connection, which holds those of its latest failed call, so
  // this must directly follow the call it checks.
  if (result != SQLITE_OK) throw SqliteError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

sqlite3_destructor_type destructorFor(Holding holding) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the bind; SQLITE_STATIC makes it keep the
  // caller's pointer.
  return holding == Holding::Copied ? SQLITE_TRANSIENT : SQLITE_STATIC;
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement will be kept and reused for long.
  check(db, sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &statement_, nullptr));
}

Statement::~Statement() {
  sqlite3_finalize(statement_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The statement held so far would leak if overwritten; finalizing a null one does nothing.
    sqlite3_finalize(statement_);
    db_ = other.db_;
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  check(db_, sqlite3_bind_int64(statement_, index, value));
  return *this;
}

Statement& Statement::bindBlob(int index, std::span<const std::uint8_t> bytes, Holding holding) {
  // An empty blob is still a blob, never NULL: a zero length with a valid pointer.
  static constexpr std::uint8_t kNothing = 0;
  check(db_, sqlite3_bind_blob64(statement_, index, bytes.empty() ? &kNothing : bytes.data(),
                                 bytes.size(), destructorFor(holding)));
  return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes, Holding holding) {
  return bindBlob(
      index, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), holding);
}

Statement& Statement::bindText(int index, std::string_view text, Holding holding) {
  check(db_, sqlite3_bind_text64(statement_, index, text.data(), text.size(),
                                 destructorFor(holding), SQLITE_UTF8));
  return *this;
}

bool Statement::step() {
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  // Code and message are taken before the reset, a further call on the same connection that could
  // change them.
  const int code = sqlite3_extended_errcode(db_);
  const std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(statement_);
  throw SqliteError(code, message);
}

void Statement::run() {
  while (step()) {
  }
  reset();
}

void Statement::reset() {
  sqlite3_reset(statement_);
  // A reset alone keeps the old values. Clearing them makes a parameter left unbound NULL in the
  // next run, and drops pointers to borrowed bytes.
  sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string_view Statement::blob(int column) const {
  // The view lasts only until the next step or reset, so a caller that needs the bytes longer
  // copies them. NULL and an empty blob both come out as an empty view; isNull tells them apart.
  const void* data = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  if (data == nullptr) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

std::string_view Statement::text(int column) const {
  const unsigned char* data = sqlite3_column_text(statement_, column);
  // Asked after the text: fetching the text may convert the value to UTF-8, and the size must be
  // that of the converted bytes.
  const int size = sqlite3_column_bytes(statement_, column);
  if (data == nullptr) return {};
  return {reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)};
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

Database::Database(const std::filesystem::path& path, int flags) {
  const int result = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_EXRESCODE, nullptr);
  if (result != SQLITE_OK) {
    // A connection that failed to open still holds its message and must be closed.
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(result, message);
  }
}

Database::~Database() {
  // The v2 close accepts statements not yet finalized: the connection then lingers until the last
  // of them is gone.
  sqlite3_close_v2(db_);
}

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

void Database::exec(const std::string& sql) {
  char* message = nullptr;
  const int result = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  if (result != SQLITE_OK) {
    // Copied first, because the message is SQLite's allocation and is freed on the next line.
    const std::string text = message != nullptr ? message : sqlite3_errstr(result);
    sqlite3_free(message);
    throw SqliteError(sqlite3_extended_errcode(db_), text);
  }
}

Statement Database::prepare(std::string_view sql) const {
  return {db_, sql};
}

std::int64_t Database::number(std::string_view sql) const {
  Statement statement(db_, sql);
  // No row gives 0, and so does NULL, as from max() over an empty table.
  return statement.step() ? statement.integer(0) : 0;
}

std::int64_t Database::changes() const {
  return sqlite3_changes64(db_);
}

std::int64_t Database::lastInsertId() const {
  return sqlite3_last_insert_rowid(db_);
}

Transaction::Transaction(Database& db) : db_(db) {
  // IMMEDIATE asks for the write lock now, so a busy database fails here and not at a later write.
  db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!open_) return;
  // A rollback that fails leaves SQLite to roll back when the connection closes.
  sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db_.exec("COMMIT");
  // Reached only when COMMIT succeeded; if it throws, the destructor still rolls back.
  open_ = false;
}

ReadTransaction::ReadTransaction(const Database& db) : db_(db) {
  // Run through number because exec is not const; BEGIN gives no row, and the 0 is dropped.
  db.number("BEGIN");
}

ReadTransaction::~ReadTransaction() {
  // Nothing was written: the end of a reading cannot lose anything.
  sqlite3_exec(db_.handle(), "COMMIT", nullptr, nullptr, nullptr);
}

BlobReader::BlobReader(const Database& db, std::string table, std::string column)
    : db_(db.handle()), table_(std::move(table)), column_(std::move(column)) {}

BlobReader::~BlobReader() {
  sqlite3_blob_close(blob_);
}

bool BlobReader::read(std::int64_t row, std::size_t offset, std::span<std::uint8_t> into) {
  // The first read opens the handle, read-only by the 0 flag; later reads move it to another row,
  // which is cheaper than opening it anew.
  const int opened = blob_ == nullptr ? sqlite3_blob_open(db_, "main", table_.c_str(),
                                                          column_.c_str(), row, 0, &blob_)
                                      : sqlite3_blob_reopen(blob_, row);
  if (opened == SQLITE_ERROR) return false;  // no such row
  check(db_, opened);
  // The whole span must fit: 10 bytes at offset 95 of a 100-byte BLOB would end at 105, so nothing
  // is read.
  if (offset + into.size() > static_cast<std::size_t>(sqlite3_blob_bytes(blob_))) return false;
  check(db_, sqlite3_blob_read(blob_, into.data(), static_cast<int>(into.size()),
                               static_cast<int>(offset)));
  return true;
}

}  // namespace zem::sqlite
