/*
 * Checks that a voice file is written whole or not at all. zem::voiceFileBytes makes a bank's
 * bytes from the librarian, and replaceTypedFile, replaceFile and replaceFileMade put bytes in
 * place of a file by way of a temporary one in the same folder. Their system calls go through a
 * FileLayer, so a test can record the calls or make one of them fail. Each fixture test works in
 * its own ScopedWorkDir, which is why relative paths and listings of "." show only what that test
 * made.
 */
#include "system/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/librarian.h"
#include "library/load_apply.h"
#include "library/voice_file_bytes.h"
#include "library/voice_file_format.h"
#include "support/session.h"
#include "support/test_files.h"
#include "system/file_bytes.h"
#include "system/symbolic_links.h"
#include "testing/fixture_builders.h"

namespace zem::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int kBank = 5;

/// The names in a folder, to see that no temporary file is left behind.
std::set<std::string> namesIn(const fs::path& folder) {
  // A set makes the comparison independent of the order in which the folder is listed.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Holds a librarian with a fresh store and two sample files, one with elements and one without. A
// test calls keep to fill bank kBank and writeBank to write it. writeBank returns an error code,
// which is false on success, so ASSERT_FALSE(writeBank(...)) means the write worked.
class VoiceFileWriterTest : public ::testing::Test {
 protected:
  VoiceFileWriterTest() : librarian(BankStore::createStore()) {}

  // The file's voices in bank kBank, with what the loader keeps of it.
  void keep(const VoiceFileContents& file) { applyVoiceFile(librarian, kBank, file, "KEPT.A1V"); }

  // Writes bank kBank without elements, as Write File does.
  std::error_code writeBank(std::string_view typedPath,
                            const FileLayer& files = FileLayer::system()) const {
    return replaceTypedFile(typedPath, zem::voiceFileBytes(librarian, kBank, false), files);
  }

  // Made anew from the librarian on each call, so it is what a write would give now. A change to
  // the bank after a write changes this too.
  Bytes written() const { return zem::voiceFileBytes(librarian, kBank, false); }

  ScopedWorkDir dir;
  Librarian librarian;
  const VoiceFileContents plain = fixtures::makeVoiceFile("P", 1, false);
  const VoiceFileContents withElements = fixtures::makeVoiceFile("E", 2, true);
};

TEST_F(VoiceFileWriterTest, LayoutWithAndWithoutElements) {
  keep(plain);
  EXPECT_EQ(zem::voiceFileBytes(librarian, kBank, false), fixtures::voiceFileBytes(plain));
  keep(withElements);
  const Bytes full = zem::voiceFileBytes(librarian, kBank, true);
  // The sizes are asserted first because std::equal below reads as many bytes from full as cut
  // has. The elements take the last 53248 - 36864 = 16384 bytes, and leaving them out must change
  // nothing before them.
  ASSERT_EQ(full.size(), 53248u);
  EXPECT_EQ(full, fixtures::voiceFileBytes(withElements));
  const Bytes cut = zem::voiceFileBytes(librarian, kBank, false);
  ASSERT_EQ(cut.size(), 36864u);
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), full.begin()));
}

TEST_F(VoiceFileWriterTest, IndexFollowsTheRecordsAsTheyAreNow) {
  keep(plain);
  setVoiceName(librarian.store.voice(kBank, 3), "NEW NAME 3");
  setVoiceCategory(librarian.store.voice(kBank, 3), 17);
  const Bytes bytes = written();
  // Positions 161 to 171 (index entry of voice 3) and 2689 to 2699 (its record).
  const std::string expected = "NEW NAME 3\x11";
  EXPECT_EQ(std::string(bytes.begin() + 160, bytes.begin() + 171), expected);
  EXPECT_EQ(std::string(bytes.begin() + 2688, bytes.begin() + 2699), expected);
  // Voices are numbered from 1 in the store and from 0 in the parsed file, so voices[2] is voice
  // 3.
  EXPECT_EQ(parseVoiceFile(bytes).set.voices[2], librarian.store.voice(kBank, 3));
}

TEST_F(VoiceFileWriterTest, WithoutAVoiceFileLoadedTheHeaderStillNamesOne) {
  const Bytes bytes = written();
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), "#A0147VCE");
  // The mark takes 9 bytes, and the 119 up to offset 128 must be zero.
  EXPECT_TRUE(std::all_of(bytes.begin() + 9, bytes.begin() + 128, [](auto b) { return b == 0; }));
  EXPECT_EQ(fileKindOf(bytes), FileKind::Voice);
}

TEST_F(VoiceFileWriterTest, WritesNewFileAndReplacesOneWithElements) {
  keep(plain);
  ASSERT_FALSE(writeBank("NEW.A1V"));
  EXPECT_EQ(fileBytes("NEW.A1V"), written());
  // The old file is longer than the new one, 53248 bytes against 36864, so a tail left over from
  // it would show in the comparison.
  putFile("OLD.A1V", fixtures::voiceFileBytes(withElements));
  ASSERT_FALSE(writeBank("OLD.A1V"));
  EXPECT_EQ(fileBytes("OLD.A1V"), written());
  EXPECT_EQ(namesIn("."), (std::set<std::string>{"NEW.A1V", "OLD.A1V"}));
}

TEST_F(VoiceFileWriterTest, NamesDifferingOnlyInCaseMeanTheFileOnDisk) {
  keep(plain);
  fs::create_directory("W5.Dir");
  putFile("W5.Dir/MyBank.a1v", {1});
  // Folder and file name are each matched without regard to case, and the name on disk keeps its
  // spelling.
  ASSERT_FALSE(writeBank("w5.dir/MYBANK.A1V"));
  EXPECT_EQ(namesIn("W5.Dir"), (std::set<std::string>{"MyBank.a1v"}));
  EXPECT_EQ(fileBytes("W5.Dir/MyBank.a1v"), written());
  // No file matches here, so the folder found is used and the new file gets its name as typed.
  ASSERT_FALSE(writeBank("W5.DIR/OTHER.A1V"));
  EXPECT_EQ(namesIn("W5.Dir"), (std::set<std::string>{"MyBank.a1v", "OTHER.A1V"}));

  // This part needs a file system that tells upper and lower case apart, since both files must
  // exist side by side.
  putFile("TWIN.A1V", {1});
  putFile("twin.a1v", {2});
  ASSERT_FALSE(writeBank("twin.a1v"));  // the exact name wins
  EXPECT_EQ(fileBytes("TWIN.A1V"), Bytes{1});
  // Neither name matches exactly. Capitals sort before small letters, so TWIN.A1V is taken, and
  // twin.a1v keeps what the write before gave it.
  ASSERT_FALSE(writeBank("Twin.A1V"));  // else the first sorted
  EXPECT_EQ(fileBytes("TWIN.A1V"), written());
  EXPECT_EQ(fileBytes("twin.a1v"), written());
}

TEST_F(VoiceFileWriterTest, LinkStaysAndTheFileItNamesIsReplaced) {
  keep(plain);
  fs::create_directory("real");
  putFile("real/BANK.A1V", {1, 2, 3});
  fs::create_symlink("real/BANK.A1V", "LINK.A1V");
  // Renaming over the typed path would put a plain file in place of the link, so the link has to
  // be resolved before the temporary file is made.
  ASSERT_FALSE(writeBank("LINK.A1V"));
  EXPECT_TRUE(fs::is_symlink("LINK.A1V"));
  EXPECT_EQ(fileBytes("real/BANK.A1V"), written());
  EXPECT_EQ(namesIn("real"), (std::set<std::string>{"BANK.A1V"}));
}

TEST_F(VoiceFileWriterTest, LinksAreFollowedToTheFileTheyLeadToAndStay) {
  keep(plain);
  fs::create_directory("real");
  fs::create_directory("sub");
  // The work folder is known only at run time, so the contents of the absolute link are put
  // together here.
  const std::string absolute = (dir.path() / "real" / "ABS.A1V").string();
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  ///< link, contents
    const char* typed;
    const char* written;
  } cases[] = {
      {"dangling, its folder there", {{"NEW.A1V", "real/NEW.A1V"}}, "NEW.A1V", "real/NEW.A1V"},
      {"relative to the link's folder",
       {{"sub/UP.A1V", "../real/UP.A1V"}},
       "sub/UP.A1V",
       "real/UP.A1V"},
      {"absolute", {{"ABS.A1V", absolute}}, "ABS.A1V", "real/ABS.A1V"},
      {"a chain",
       {{"FIRST.A1V", "SECOND.A1V"}, {"SECOND.A1V", "real/CHAIN.A1V"}},
       "first.a1v",
       "real/CHAIN.A1V"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [link, contents] : c.links) fs::create_symlink(contents, link);
    ASSERT_FALSE(writeBank(c.typed));
    EXPECT_EQ(fileBytes(c.written), written());
    for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(link.first)) << link.first;
    EXPECT_EQ(fileBytes(c.links.front().first), written()) << "the link now leads to the file";
  }
  EXPECT_EQ(namesIn("real"), (std::set<std::string>{"ABS.A1V", "CHAIN.A1V", "NEW.A1V", "UP.A1V"}));
}

TEST_F(VoiceFileWriterTest, LinksLeadingNowhereToWriteAreRefusedAndStay) {
  keep(plain);
  putFile("BANK.A1V", {1, 2, 3});
  // Unlike the dangling links that can be written through, this one leads into a folder that is
  // not there. The next two links lead to each other and never reach a file.
  fs::create_symlink("missing/GONE.A1V", "GONE.A1V");
  fs::create_symlink("LOOP2.A1V", "LOOP1.A1V");
  fs::create_symlink("LOOP1.A1V", "LOOP2.A1V");
  fs::create_symlink("BANK.A1V", "LINK.A1V");
  EXPECT_EQ(writeBank("GONE.A1V"), std::make_error_code(std::errc::no_such_file_or_directory));
  // LINK.A1V leads to an ordinary file that could be replaced. Only LinkRule::Refuse makes the
  // next call fail, with an error of its own.
  EXPECT_EQ(writeBank("LOOP1.A1V"), std::make_error_code(std::errc::too_many_symbolic_link_levels));
  EXPECT_EQ(replaceFile("LINK.A1V", written(), FileLayer::system(), LinkRule::Refuse),
            linkRefused());
  EXPECT_EQ(linkRefused().message(), "Is a symbolic link");
  EXPECT_EQ(fileBytes("BANK.A1V"), (Bytes{1, 2, 3}));
  for (const char* link : {"GONE.A1V", "LOOP1.A1V", "LOOP2.A1V", "LINK.A1V"}) {
    EXPECT_TRUE(fs::is_symlink(link)) << link;
  }
  EXPECT_EQ(namesIn("."),
            (std::set<std::string>{"BANK.A1V", "GONE.A1V", "LINK.A1V", "LOOP1.A1V", "LOOP2.A1V"}));
}

// linkedPath only joins paths. "sub/../x" must not be shortened to "x", because sub may itself be
// a link and ".." would then lead somewhere else. fs::path compares part by part, so the two forms
// count as different.
TEST(LinkedPath, RelativeContentsAreFromTheLinksFolder) {
  const struct {
    const char* link;
    const char* contents;
    const char* leadsTo;
  } cases[] = {
      {"LINK", "x", "x"},
      {"sub/LINK", "x", "sub/x"},
      {"sub/LINK", "../x", "sub/../x"},
      {"/a/b/LINK", "c/d", "/a/b/c/d"},
      {"sub/LINK", "/abs/x", "/abs/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(linkedPath(c.link, c.contents), fs::path(c.leadsTo)) << c.link << " " << c.contents;
  }
}

TEST_F(VoiceFileWriterTest, AnOwnerTheSystemWillNotGiveIsLeftAsItGives) {
  // These two refusals are put up with and the write goes on. Any old error will not do: EIO from
  // the same call, in kFailures below, stops it.
  for (const int refusal : {EPERM, EINVAL}) {
    putFile("BANK.A1V", {1});
    FileLayer files = FileLayer::system();
    files.chown = [refusal](int, uid_t, gid_t) {
      errno = refusal;
      return -1;
    };
    EXPECT_FALSE(writeBank("BANK.A1V", files)) << refusal;
    EXPECT_EQ(fileBytes("BANK.A1V"), written());
  }
}

// Only root may give a file away, which is when an owner is there to be kept (sudo).
TEST_F(VoiceFileWriterTest, OwnerAndGroupOfTheReplacedFileKeptForRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  putFile("BANK.A1V", {1});
  // chown takes plain numbers, so no account with these ids has to exist.
  ASSERT_EQ(::chown("BANK.A1V", 1234, 5678), 0);
  ASSERT_FALSE(writeBank("BANK.A1V"));
  struct stat info {};
  ASSERT_EQ(::stat("BANK.A1V", &info), 0);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 5678u);
  EXPECT_EQ(fileBytes("BANK.A1V"), written());
}

TEST_F(VoiceFileWriterTest, PermissionBitsOfTheReplacedFileKept) {
  putFile("BANK.A1V", {1});
  ASSERT_EQ(::chmod("BANK.A1V", 0640), 0);
  ASSERT_FALSE(writeBank("BANK.A1V"));
  struct stat info {};
  ASSERT_EQ(::stat("BANK.A1V", &info), 0);
  // The mask drops the bits for the file type and keeps the permission bits together with set-id
  // and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(VoiceFileWriterTest, StepsInOrderTemporaryFileInTheTargetsFolder) {
  fs::create_directory("sub");
  std::vector<std::string> steps;
  FileLayer files = FileLayer::system();
  // The replaced calls pass on to this second layer. Calling through files instead would make each
  // one call itself without end.
  const FileLayer real = FileLayer::system();
  files.open = [&](const char* path, int flags, mode_t mode) {
    // Only the folder is recorded, as the temporary file's name is not part of what is checked.
    // O_DIRECTORY tells the later opening of the folder from that of the file.
    steps.push_back(flags & O_DIRECTORY ? "open folder " + std::string(path)
                                        : "open " + fs::path(path).parent_path().string());
    return real.open(path, flags, mode);
  };
  files.write = [&](int fd, const void* data, std::size_t size) {
    // Calls in a row count as one step, since a write may take several. back() needs an earlier
    // step, and the open has always put one there.
    if (steps.back() != "write") steps.emplace_back("write");
    return real.write(fd, data, size);
  };
  files.fsync = [&](int fd) {
    steps.emplace_back("fsync");
    return real.fsync(fd);
  };
  files.read = [&](int fd, void* data, std::size_t size) {
    if (steps.back() != "read") steps.emplace_back("read");
    return real.read(fd, data, size);
  };
  files.rename = [&](const char* from, const char* to) {
    steps.emplace_back("rename");
    return real.rename(from, to);
  };
  ASSERT_FALSE(writeBank("sub/BANK.A1V", files));
  // The data is synced and read back before the rename, so the target's name never leads to bytes
  // that were not checked. Syncing the folder afterwards makes the rename itself last through a
  // crash. No second open of the file comes before the read, so the same descriptor is used.
  EXPECT_EQ(steps, (std::vector<std::string>{"open sub", "write", "fsync", "read", "rename",
                                             "open folder sub", "fsync"}));
  EXPECT_EQ(fileBytes("sub/BANK.A1V"), written());
}

/// A file layer whose one call fails the way a test wants.
struct Failure {
  const char* what;
  std::errc expected;
  void (*breakIt)(FileLayer&);
};

// Shared by the two tests below. Each entry starts from the system's layer and replaces one call.
// breakIt is a plain function pointer, so these lambdas cannot capture anything.
const Failure kFailures[] = {
    {"disk full after a part was written", std::errc::no_space_on_device,
     [](FileLayer& files) {
       files.write = [](int fd, const void* data, std::size_t size) -> ssize_t {
         // lseek by 0 gives the present offset without moving it. The first write finds 0 and
         // stores at most 1000 bytes; the next finds 1000 and fails, which leaves a partly filled
         // temporary file to be removed.
         if (::lseek(fd, 0, SEEK_CUR) > 0) {
           errno = ENOSPC;
           return -1;
         }
         return ::write(fd, data, std::min<std::size_t>(size, 1000));
       };
     }},
    {"folder read-only", std::errc::permission_denied,
     [](FileLayer& files) {
       files.open = [](const char*, int, mode_t) {
         errno = EACCES;
         return -1;
       };
     }},
    {"file read-only", std::errc::permission_denied,
     [](FileLayer& files) {
       // A rename needs leave to write in the folder, not in the file it replaces, so a read-only
       // file is kept only because of this separate check.
       files.mayWrite = [](const char*) {
         errno = EACCES;
         return -1;
       };
     }},
    {"sync fails", std::errc::io_error,
     [](FileLayer& files) {
       // The first sync comes before the rename, so the old file is still in place when it fails.
       files.fsync = [](int) {
         errno = EIO;
         return -1;
       };
     }},
    {"read-back differs", std::errc::io_error,
     [](FileLayer& files) {
       files.read = [](int fd, void* data, std::size_t size) {
         const ssize_t got = ::read(fd, data, size);
         // Flips one bit of the first byte. At the end of the file, or on an error, nothing was
         // read and there is no byte to change.
         if (got > 0) static_cast<std::uint8_t*>(data)[0] ^= 1;
         return got;
       };
     }},
    {"read-back ends early", std::errc::io_error,
     [](FileLayer& files) {
       files.read = [](int fd, void* data, std::size_t size) {
         // The first read from the start gives at most 100 bytes. After that the offset is above
         // 0, and returning 0 looks like the end of the file.
         return ::lseek(fd, 0, SEEK_CUR) > 0 ? 0
                                             : ::read(fd, data, std::min<std::size_t>(size, 100));
       };
     }},
    {"owner cannot be kept", std::errc::io_error,
     [](FileLayer& files) {
       files.chown = [](int, uid_t, gid_t) {
         errno = EIO;
         return -1;
       };
     }},
    {"rename fails", std::errc::cross_device_link,
     [](FileLayer& files) {
       // The last moment at which the old file can still be kept: by then the temporary file is
       // complete and must be removed.
       files.rename = [](const char*, const char*) {
         errno = EXDEV;
         return -1;
       };
     }},
};

TEST_F(VoiceFileWriterTest, FailureLeavesTheOldFileAndNoTemporaryFile) {
  keep(plain);
  const Bytes old = fixtures::voiceFileBytes(withElements);
  for (const Failure& failure : kFailures) {
    // Put back for each failure. Its content has elements, so it differs from what writeBank would
    // store and a replacement would be noticed.
    putFile("BANK.A1V", old);
    FileLayer files = FileLayer::system();
    failure.breakIt(files);
    EXPECT_EQ(writeBank("BANK.A1V", files), std::make_error_code(failure.expected)) << failure.what;
    EXPECT_EQ(fileBytes("BANK.A1V"), old) << failure.what;
    EXPECT_EQ(namesIn("."), std::set<std::string>{"BANK.A1V"}) << failure.what;
  }
}

// The bytes made piece by piece (an export of marks, say) go in as replaceFile's do: whole once
// made, the old file left as it was when any step fails, or when they could not be made.
TEST_F(VoiceFileWriterTest, BytesMadePieceByPieceReplaceTheFileWholeOrNotAtAll) {
  keep(plain);
  const Bytes bytes = written();
  const auto inPieces = [&bytes](const ByteSink& put) {
    // 36864 bytes make 52 pieces of 700 and a last one of 464, which min keeps from running past
    // the end.
    for (std::size_t at = 0; at < bytes.size(); at += 700) {
      put(std::span(bytes).subspan(at, std::min<std::size_t>(700, bytes.size() - at)));
    }
    return true;
  };
  const Bytes old = fixtures::voiceFileBytes(withElements);
  for (const Failure& failure : kFailures) {
    putFile("BANK.A1V", old);
    FileLayer files = FileLayer::system();
    failure.breakIt(files);
    EXPECT_EQ(replaceFileMade("BANK.A1V", inPieces, files), std::make_error_code(failure.expected))
        << failure.what;
    EXPECT_EQ(fileBytes("BANK.A1V"), old) << failure.what;
    EXPECT_EQ(namesIn("."), std::set<std::string>{"BANK.A1V"}) << failure.what;
  }
  const auto halfMade = [&bytes](const ByteSink& put) {
    put(std::span(bytes).first(bytes.size() / 2));
    // Returning false says that the bytes could not be made. Half of them, 18432, have been handed
    // over by then and must not reach BANK.A1V.
    return false;
  };
  EXPECT_EQ(replaceFileMade("BANK.A1V", halfMade, FileLayer::system()),
            std::make_error_code(std::errc::operation_canceled));
  EXPECT_EQ(fileBytes("BANK.A1V"), old);
  EXPECT_EQ(namesIn("."), std::set<std::string>{"BANK.A1V"});
  // The success comes last, because the checks before it need the old file still in place.
  EXPECT_EQ(replaceFileMade("BANK.A1V", inPieces, FileLayer::system()), std::error_code());
  EXPECT_EQ(fileBytes("BANK.A1V"), bytes);
}

TEST_F(VoiceFileWriterTest, PathsThatNameNoFileToWrite) {
  fs::create_directory("sub");
  ASSERT_EQ(::mkfifo("PIPE.A1V", 0600), 0);
  const struct {
    const char* typed;
    std::errc expected;
  } cases[] = {
      {"", std::errc::no_such_file_or_directory},
      {"missing/BANK.A1V", std::errc::no_such_file_or_directory},
      {"sub", std::errc::is_a_directory},
      {"SUB", std::errc::is_a_directory},
      {"sub/", std::errc::is_a_directory},
      {"PIPE.A1V", std::errc::invalid_argument},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writeBank(c.typed), std::make_error_code(c.expected)) << c.typed;
  }
  EXPECT_EQ(namesIn("."), (std::set<std::string>{"PIPE.A1V", "sub"}));
  EXPECT_TRUE(fs::is_empty("sub"));
  EXPECT_TRUE(fs::is_fifo("PIPE.A1V"));
}

// The permission checks themselves, where the file system enforces them: root passes them all,
// which is why the failures above come through the file layer.
TEST_F(VoiceFileWriterTest, ReadOnlyFileAndFolderRefusedForOrdinaryUsers) {
  // Root is not held back by permission bits, so both writes below would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anything";
  putFile("BANK.A1V", {1});
  ASSERT_EQ(::chmod("BANK.A1V", 0444), 0);
  EXPECT_EQ(writeBank("BANK.A1V"), std::make_error_code(std::errc::permission_denied));
  fs::create_directory("locked");
  ASSERT_EQ(::chmod("locked", 0555), 0);
  // The file does not exist yet; it is the folder, which lets no file be created in it, that
  // refuses.
  EXPECT_EQ(writeBank("locked/BANK.A1V"), std::make_error_code(std::errc::permission_denied));
  EXPECT_EQ(fileBytes("BANK.A1V"), Bytes{1});
}

}  // namespace
}  // namespace zem::test
