#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/bank_state.h"
#include "library/file_pieces.h"

namespace zem {

struct Librarian;

/// The most memory the steps of a history hold together; beyond it the oldest steps go.
inline constexpr std::size_t kHistoryByteLimit = std::size_t{64} << 20;

/// What an undo went back over, or a redo did again.
struct StepReport {
  std::string label;  ///< the command, named as the menu lines name it
  int bank = 0;       ///< the first bank it changed, now the bank on show
};

/// One history of changes across all banks. It keeps a picture of the banks as it last saw
/// them; after each command it compares the banks with that picture and records what differs
/// as one step, sharing every bank that did not change with the picture before.
class EditHistory {
 public:
  explicit EditHistory(std::size_t byteLimit = kHistoryByteLimit) : byteLimit_(byteLimit) {}

  /// Takes the librarian's contents as they stand, with nothing to undo or redo. Each bank's
  /// contents as last loaded or written are given in `saved`, or else are what it holds now.
  void start(const Librarian& librarian, std::vector<BankState> saved = {});

  /// Names the command about to run. The changes of a command that is not undone (Write File
  /// changes only names and flags) are taken in without a step.
  void beginCommand(std::string_view label, bool undoable = true);

  /// After the command, also one abandoned part-way: what it changed becomes one step, and a
  /// bank now marked saved takes its contents as those last loaded or written.
  void endCommand(const Librarian& librarian);

  /// Puts back what the last step changed and shows its first bank; the saved flags of its
  /// banks then say whether they hold what they held when last loaded or written (a step that
  /// changed a flag alone gives that flag back while they do).
  std::optional<StepReport> undo(Librarian& librarian);
  /// Makes the step last undone again, with the flags worked out in the same way.
  std::optional<StepReport> redo(Librarian& librarian);

  std::size_t undoSteps() const { return undo_.size(); }
  std::size_t redoSteps() const { return redo_.size(); }
  /// Memory the steps hold: the voices and pieces they made, and the steps themselves.
  std::size_t heldBytes() const { return heldBytes_; }

  /// Grows whenever anything that a session journal keeps has changed.
  std::uint64_t revision() const { return revision_; }
  /// Each bank's contents as the history last saw them.
  const std::vector<BankState>& banks() const { return banks_; }
  /// Each bank's contents as last loaded or written.
  const std::vector<BankState>& savedContents() const { return saved_; }
  /// The drum kits and kept pieces as the history last saw them.
  const std::shared_ptr<const FilePieces>& pieces() const { return pieces_; }

 private:
  /// A bank's contents, its contents as last loaded or written and its saved flag, at one end
  /// of a step.
  struct BankEnd {
    BankState contents;
    BankState saved;
    bool savedFlag = true;
  };
  struct BankChange {
    int bank;
    BankEnd before;
    BankEnd after;
  };
  struct Step {
    std::string label;
    int bank = 0;
    std::vector<BankChange> banks;
    std::shared_ptr<const FilePieces> piecesBefore;  ///< both empty when the pieces stayed
    std::shared_ptr<const FilePieces> piecesAfter;
    std::size_t bytes = 0;
  };

  void record(Step step);
  StepReport apply(Librarian& librarian, const Step& step, bool forward);

  std::size_t byteLimit_;
  std::size_t budget_ = 0;  ///< the limit less the one picture of every bank the steps share
  std::vector<BankState> banks_;
  std::vector<BankState> saved_;
  std::vector<bool> flags_;
  std::shared_ptr<const FilePieces> pieces_;
  int bankOnShow_ = 0;
  std::deque<Step> undo_;
  std::vector<Step> redo_;
  std::size_t heldBytes_ = 0;
  std::uint64_t revision_ = 0;
  std::string label_;
  bool undoable_ = true;
};

}  // namespace zem
