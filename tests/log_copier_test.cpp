#include "catalogue/log_copier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "support/session.h"

namespace zem::sqlite {
namespace {

constexpr int kCommits = 24;
constexpr std::int64_t kRowsACommit = 64;
constexpr std::int64_t kRowBytes = 4000;  // about a page a row

class LogCopierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writer.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
    writer.exec("CREATE TABLE rows(id INTEGER PRIMARY KEY, bytes BLOB NOT NULL)");
  }

  // Commits one transaction of kRowsACommit rows.
  void commitRows() {
    Transaction transaction(writer);
    Statement add = writer.prepare("INSERT INTO rows(bytes) VALUES (zeroblob(?1))");
    for (std::int64_t r = 0; r < kRowsACommit; ++r) add.bind(1, kRowBytes).run();
    transaction.commit();
  }

  std::uintmax_t logBytes() const {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path.native() + "-wal", error);
    return error ? 0 : size;
  }

  test::ScopedWorkDir work;
  std::filesystem::path path = work.path() / "copied.sqlite";
  Database writer{path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE};
};

TEST_F(LogCopierTest, TheLogStaysShortAndEveryCommitEndsInTheFile) {
  const std::int64_t ownPages = writer.number("PRAGMA wal_autocheckpoint");
  std::uintmax_t longestLog = 0;
  {
    LogCopier copier(writer, path);
    EXPECT_EQ(writer.number("PRAGMA wal_autocheckpoint"), 0);
    for (int c = 0; c < kCommits; ++c) {
      commitRows();
      copier.committed();
      longestLog = std::max(longestLog, logBytes());
    }
  }
  const auto written = static_cast<std::uintmax_t>(kCommits * kRowsACommit * kRowBytes);
  // A log that kept every commit until the end would hold all that was written.
  EXPECT_LT(longestLog, written / 3);
  EXPECT_EQ(writer.number("PRAGMA wal_autocheckpoint"), ownPages);
  // The last copy emptied the log: the rows are in the file itself.
  EXPECT_EQ(logBytes(), 0U);
  EXPECT_GE(std::filesystem::file_size(path), written);
  const Database reader(path, SQLITE_OPEN_READONLY);
  EXPECT_EQ(reader.number("SELECT count(*) FROM rows"), kCommits * kRowsACommit);
}

TEST_F(LogCopierTest, AReaderInTheLogHoldsTheWriterNotUpAndLosesNothing) {
  commitRows();
  Database reader(path, SQLITE_OPEN_READONLY);
  std::optional<ReadTransaction> reading(std::in_place, reader);
  EXPECT_EQ(reader.number("SELECT count(*) FROM rows"), kRowsACommit);
  {
    // The reader's pages may not be copied over while it reads: the copies stop short of
    // them, and the writer goes on.
    LogCopier copier(writer, path);
    for (int c = 0; c < kCommits; ++c) {
      commitRows();
      copier.committed();
    }
    EXPECT_EQ(reader.number("SELECT count(*) FROM rows"), kRowsACommit);
  }
  reading.reset();
  EXPECT_EQ(reader.number("SELECT count(*) FROM rows"), (kCommits + 1) * kRowsACommit);
}

}  // namespace
}  // namespace zem::sqlite
