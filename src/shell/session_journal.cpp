#include "shell/session_journal.h"

#include <string>
#include <variant>

#include "library/journal_format.h"
#include "library/librarian.h"
#include "library/session_contents.h"
#include "shell/restore_question.h"
#include "system/file_bytes.h"
#include "system/system_clock.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAnotherKeepsOne =
    "No session journal: another Zemi-Brava keeps one in this folder";

std::string because(const std::error_code& error) {
  return " (" + error.message() + ")";
}

// Why a journal left behind cannot be restored, as the line that says so puts it.
std::string_view whyNotRestored(const JournalReading& reading) {
  if (std::holds_alternative<SessionContents>(reading)) return "holds another number of banks";
  if (std::get<JournalProblem>(reading) == JournalProblem::OtherVersion) {
    return "comes from another version";
  }
  return "is damaged";
}

}  // namespace

void SessionJournal::start(Librarian& librarian, Console& console) {
  librarian.history.start(librarian);
  std::error_code error;
  folder_ = fs::current_path(error);
  if (error) {
    librarian.addStatusNote("No session journal: the working folder is unknown" + because(error));
    return;
  }
  lock_.emplace(folder_);
  if (lock_->state() != JournalLock::State::Held) {
    librarian.addStatusNote(lock_->state() == JournalLock::State::Busy
                                ? std::string(kAnotherKeepsOne)
                                : "No session journal: " + std::string(kJournalLockFileName) +
                                      " cannot be made" + because(lock_->error()));
    lock_.reset();
    return;
  }
  if (!takeOverLeftJournal(librarian, console)) return;
  writer_.emplace(folder_, files_);
  // A journal restored stays where it is until the first change; any other is gone by now.
  holdsUnsaved(librarian.store.anyBankUnsaved());
  // Nothing needs writing yet: a journal restored holds these banks already, its time of the
  // last change included, and a session that changes nothing never waits for the disk.
  written_ = librarian.history.revision();
}

// A journal left in the folder is offered, set aside or kept out of the way before this
// session writes its own; false when it had to stay where it is, and then this session keeps
// none, so as never to write over it.
bool SessionJournal::takeOverLeftJournal(Librarian& librarian, Console& console) {
  const fs::path path = folder_ / kJournalFileName;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(path, error))) return true;
  const FileBytes file = readWholeFile(path, journal::kMostBytes);
  const JournalReading reading =
      file.status == FileBytes::Status::Read ? decodeJournal(file.bytes) : JournalProblem::Damaged;
  const auto* session = std::get_if<SessionContents>(&reading);
  if (session != nullptr && session->banks.size() == librarian.history.banks().size()) {
    const int unsaved = unsavedBanks(*session);
    if (unsaved == 0) {
      removeJournal(folder_);
    } else if (askToRestore(console, unsaved, localDateAndTime(session->lastChange))) {
      restoreSession(librarian, *session);
    } else if (const std::error_code aside = setJournalAside(folder_)) {
      stopKeeping(librarian, "No session journal: the old " + std::string(kJournalFileName) +
                                 " is kept" + because(aside));
      return false;
    }
    return true;
  }
  const std::optional<fs::path> kept = keepUnreadableJournal(folder_);
  reportJournalNotRestored(console, whyNotRestored(reading), kept.value_or(path));
  if (!kept) {
    stopKeeping(librarian, "No session journal: the old " + std::string(kJournalFileName) +
                               " is kept where it is");
    return false;
  }
  return true;
}

void SessionJournal::stopKeeping(Librarian& librarian, std::string_view note) {
  librarian.addStatusNote(note);
  removeOnSignal_.reset();
  lock_->removeAndRelease();
  lock_.reset();
}

// A journal with nothing unsaved is of no use to the next start, so a signal that ends the
// program takes it. It stops doing so before a write with unsaved banks begins; one without
// them may begin first, since the journal it replaces is no longer needed either.
void SessionJournal::holdsUnsaved(bool unsaved) {
  unsaved_ = unsaved;
  if (unsaved) {
    removeOnSignal_.reset();
  } else if (!removeOnSignal_) {
    removeOnSignal_.emplace(folder_ / kJournalFileName);
  }
}

void SessionJournal::afterCommand(Librarian& librarian) {
  librarian.history.endCommand(librarian);
  if (writer_ && librarian.history.revision() != written_) write(librarian);
}

void SessionJournal::write(Librarian& librarian) {
  written_ = librarian.history.revision();
  const SessionContents session = sessionOf(librarian, secondsSinceEpoch());
  holdsUnsaved(unsavedBanks(session) > 0);
  const std::error_code error = writer_->write(encodeJournal(session));
  // The write before this one: said once for a run of failures; a write that works again goes
  // on quietly.
  if (error && !failing_) {
    librarian.addStatusNote("No session journal: " + std::string(kJournalFileName) +
                            " cannot be written" + because(error));
  }
  failing_ = static_cast<bool>(error);
}

void SessionJournal::end() {
  finish(true);
}

SessionJournal::~SessionJournal() {
  finish(false);
}

// Without a writer the journal in the folder is one left by another session, which stays.
void SessionJournal::finish(bool unsavedWorkGoesToo) {
  if (!lock_) return;
  const bool keptOne = writer_.has_value();
  writer_.reset();
  removeOnSignal_.reset();
  if (keptOne && (unsavedWorkGoesToo || !unsaved_)) removeJournal(folder_);
  lock_->removeAndRelease();
  lock_.reset();
}

void SessionJournal::waitForWrite() const {
  if (writer_) writer_->wait();
}

}  // namespace zem
