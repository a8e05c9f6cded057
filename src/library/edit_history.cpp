#include "library/edit_history.h"

#include <algorithm>
#include <utility>

#include "library/librarian.h"

namespace zem {
namespace {

std::shared_ptr<const FilePieces> piecesOf(const Librarian& librarian) {
  return std::make_shared<const FilePieces>(FilePieces{librarian.drumKits, librarian.kept});
}

std::size_t bankCount(const BankStore& store) {
  return static_cast<std::size_t>(store.topBank()) + 1;
}

bool sameState(const BankState& a, const BankState& b) {
  return a.voices == b.voices && a.fileName == b.fileName;
}

}  // namespace

void EditHistory::start(const Librarian& librarian, std::vector<BankState> saved) {
  const BankStore& store = librarian.store;
  const std::size_t count = bankCount(store);
  banks_.clear();
  flags_.clear();
  for (int b = 0; b <= store.topBank(); ++b) {
    banks_.push_back(bankStateOf(store, b));
    flags_.push_back(store.savedFlag(b));
  }
  saved_ = saved.size() == count ? std::move(saved) : banks_;
  pieces_ = piecesOf(librarian);
  bankOnShow_ = librarian.currentBank;
  undo_.clear();
  redo_.clear();
  heldBytes_ = 0;
  // The steps never hold the banks as they were before the oldest step: those are one picture
  // of every bank at most, set aside from the limit.
  const std::size_t picture = count * sizeof(BankVoices) + sizeof(FilePieces);
  budget_ = byteLimit_ > picture ? byteLimit_ - picture : 0;
  label_.clear();
  undoable_ = true;
  ++revision_;
}

void EditHistory::beginCommand(std::string_view label, bool undoable) {
  label_ = label;
  undoable_ = undoable;
}

void EditHistory::endCommand(const Librarian& librarian) {
  const BankStore& store = librarian.store;
  if (banks_.size() != bankCount(store)) {
    start(librarian);
    return;
  }
  Step step{label_, librarian.currentBank, {}, {}, {}, sizeof(Step) + label_.size()};
  bool changed = false;
  for (int b = 0; b <= store.topBank(); ++b) {
    const auto at = static_cast<std::size_t>(b);
    BankState& now = banks_[at];
    const bool voicesChanged = store.voices(b) != *now.voices;
    const bool flag = store.savedFlag(b);
    // A command that only marks a bank changed (a sort that moves nothing) is a step too, so
    // that Undo gives the Y back.
    if (!voicesChanged && store.fileName(b) == now.fileName && flag == flags_[at]) continue;
    BankState after{
        voicesChanged ? std::make_shared<const BankVoices>(store.voices(b)) : now.voices,
        store.fileName(b)};
    const BankState& saved = saved_[at];
    step.banks.push_back({b, {now, saved, flags_[at]}, {after, saved, flag}});
    step.bytes += sizeof(BankChange) + (voicesChanged ? sizeof(BankVoices) : 0);
    now = std::move(after);
    changed = true;
  }
  for (int b = 0; b <= store.topBank(); ++b) {
    const auto at = static_cast<std::size_t>(b);
    const bool flag = store.savedFlag(b);
    if (flag != flags_[at]) {
      flags_[at] = flag;
      changed = true;
    }
    // A bank marked saved holds what its file holds: it was loaded or written just now.
    if (!flag || sameContents(saved_[at], banks_[at])) continue;
    saved_[at] = banks_[at];
    const auto change = std::find_if(step.banks.begin(), step.banks.end(),
                                     [b](const BankChange& c) { return c.bank == b; });
    if (change != step.banks.end()) change->after.saved = saved_[at];
    changed = true;
  }
  if (librarian.drumKits != pieces_->drumKits || !(librarian.kept == pieces_->kept)) {
    step.piecesBefore = pieces_;
    pieces_ = piecesOf(librarian);
    step.piecesAfter = pieces_;
    step.bytes += sizeof(FilePieces);
    changed = true;
  }
  if (librarian.currentBank != bankOnShow_) {
    bankOnShow_ = librarian.currentBank;
    changed = true;
  }
  if (undoable_ && (!step.banks.empty() || step.piecesAfter)) {
    if (!step.banks.empty()) step.bank = step.banks.front().bank;
    record(std::move(step));
  }
  if (changed) ++revision_;
  label_.clear();
  undoable_ = true;
}

void EditHistory::record(Step step) {
  for (const Step& undone : redo_) heldBytes_ -= undone.bytes;
  redo_.clear();
  heldBytes_ += step.bytes;
  undo_.push_back(std::move(step));
  while (heldBytes_ > budget_ && undo_.size() > 1) {
    heldBytes_ -= undo_.front().bytes;
    undo_.pop_front();
  }
}

std::optional<StepReport> EditHistory::undo(Librarian& librarian) {
  if (undo_.empty()) return std::nullopt;
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return apply(librarian, redo_.back(), false);
}

std::optional<StepReport> EditHistory::redo(Librarian& librarian) {
  if (redo_.empty()) return std::nullopt;
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return apply(librarian, undo_.back(), true);
}

// Only what the step itself changed is put back, field by field: a write since then has given
// the bank another file name and other saved contents, and a step that did not touch those
// leaves them as the write made them.
StepReport EditHistory::apply(Librarian& librarian, const Step& step, bool forward) {
  BankStore& store = librarian.store;
  for (const BankChange& change : step.banks) {
    const BankEnd& from = forward ? change.before : change.after;
    const BankEnd& to = forward ? change.after : change.before;
    const auto at = static_cast<std::size_t>(change.bank);
    BankState& now = banks_[at];
    if (from.contents.voices != to.contents.voices) {
      now.voices = to.contents.voices;
      store.setVoices(change.bank, *now.voices);
    }
    if (from.contents.fileName != to.contents.fileName) {
      now.fileName = to.contents.fileName;
      store.setFileName(change.bank, now.fileName);
    }
    if (!sameState(from.saved, to.saved)) saved_[at] = to.saved;
    // The flag follows the contents; a step that changed the flag alone puts back its flag,
    // as long as the bank still holds what it held when last loaded or written.
    flags_[at] =
        sameContents(now, saved_[at]) && (!sameState(from.contents, to.contents) || to.savedFlag);
    store.setSavedFlag(change.bank, flags_[at]);
  }
  if (step.piecesAfter) {
    pieces_ = forward ? step.piecesAfter : step.piecesBefore;
    librarian.drumKits = pieces_->drumKits;
    librarian.kept = pieces_->kept;
  }
  librarian.currentBank = step.bank;
  bankOnShow_ = step.bank;
  ++revision_;
  return {step.label, step.bank};
}

}  // namespace zem
