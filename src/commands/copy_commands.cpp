#include "commands/copy_commands.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/messages.h"
#include "commands/typed_numbers.h"
#include "console/console.h"
#include "library/librarian.h"

namespace zem {
namespace {

// The answers accepted so far; the one being checked is the last.
using Answers = std::vector<float>;

struct Question {
  std::string_view text;
  bool (*accepts)(const Answers& answers, const BankStore& store);
};

struct Dialogue {
  int indent;  ///< blanks before the title and every question
  std::string_view title;
  std::span<const Question> questions;
};

bool bankAnswer(const Answers& answers, const BankStore& store) {
  return isBankNumber(answers.back(), store);
}

bool voiceAnswer(const Answers& answers, const BankStore&) {
  return isVoiceNumber(answers.back());
}

// Asks the questions in turn, each only once the answer before it has passed its check, and
// gives the accepted answers: fewer than the questions when one was refused.
Answers askInTurn(Console& console, const BankStore& store, const Dialogue& dialogue) {
  const std::string indent(static_cast<std::size_t>(dialogue.indent), ' ');
  console.clearTextWindow();
  console.writeLine(indent + std::string(dialogue.title));
  console.writeLine();
  Answers answers;
  for (const Question& question : dialogue.questions) {
    answers.push_back(console.readNumber(indent + std::string(question.text), false));
    if (!question.accepts(answers, store)) {
      answers.pop_back();
      break;
    }
  }
  return answers;
}

constexpr std::array kVoiceCopyQuestions = {
    Question{"Bank to Copy From?", bankAnswer},
    Question{"Voice to copy from?", voiceAnswer},
    Question{"Bank to Copy To?", bankAnswer},
    Question{"Voice To Copy To?", voiceAnswer},
};

enum RangeAnswer : std::size_t { FromBank, FirstVoice, LastVoice, ToBank, TargetVoice };

bool lastVoiceAnswer(const Answers& answers, const BankStore&) {
  return answers[LastVoice] > answers[FirstVoice] && answers[LastVoice] <= kVoicesPerBank;
}

// The last target voice must exist both for the numbers as typed and for the voices they
// select, since rounding can push a run that fits as typed past voice 128.
bool targetVoiceAnswer(const Answers& answers, const BankStore&) {
  const double first = answers[FirstVoice];
  const double last = answers[LastVoice];
  const double target = answers[TargetVoice];
  const int selectedRun = selectedNumber(answers[LastVoice]) - selectedNumber(answers[FirstVoice]);
  return target >= 1 && target + (last - first) <= kVoicesPerBank &&
         selectedNumber(answers[TargetVoice]) + selectedRun <= kVoicesPerBank;
}

constexpr std::array kRangeCopyQuestions = {
    Question{"Bank to Copy From?", bankAnswer},
    Question{"Voice to Start from?", voiceAnswer},
    Question{"Last Voice to Copy?", lastVoiceAnswer},
    Question{"Bank to Copy To?", bankAnswer},
    Question{"Voice to Start Copy To?", targetVoiceAnswer},
};

constexpr std::array kBankCopyQuestions = {
    Question{"Bank to Copy From?", bankAnswer},
    Question{"Bank to Copy To?", bankAnswer},
};

}  // namespace

void voiceCopyCommand(Librarian& librarian, Console& console) {
  BankStore& store = librarian.store;
  const Answers answers = askInTurn(console, store, {27, "Voice Copy Option", kVoiceCopyQuestions});
  if (answers.size() < kVoiceCopyQuestions.size()) {
    showMessage(console, {kWrongAnswer});
    return;
  }
  const int fromBank = selectedNumber(answers[0]);
  const int fromVoice = selectedNumber(answers[1]);
  const int toBank = selectedNumber(answers[2]);
  const int toVoice = selectedNumber(answers[3]);
  copyVoice(store.voice(fromBank, fromVoice), store.voice(toBank, toVoice));
  store.markChanged(toBank);
}

void rangeCopyCommand(Librarian& librarian, Console& console) {
  BankStore& store = librarian.store;
  const Answers answers = askInTurn(console, store, {28, "Range Copy Option", kRangeCopyQuestions});
  if (answers.size() < TargetVoice) {
    showMessage(console, {"Unable to Copy - Bank or Voice Out of Range!"});
    return;
  }
  if (answers.size() == TargetVoice) {
    showMessage(console, {"Unable to Copy - Not enough room at end of file!",
                          "Range must be copied to a lower bank position."});
    return;
  }
  const int fromBank = selectedNumber(answers[FromBank]);
  const int first = selectedNumber(answers[FirstVoice]);
  const int toBank = selectedNumber(answers[ToBank]);
  const int target = selectedNumber(answers[TargetVoice]);
  // Read the whole run before writing any of it, so that a target overlapping the source
  // further up still receives the voices as they were.
  std::vector<VoiceRecord> run(
      static_cast<std::size_t>(selectedNumber(answers[LastVoice]) - first + 1));
  for (std::size_t k = 0; k < run.size(); ++k) {
    copyVoice(store.voice(fromBank, first + static_cast<int>(k)), run[k]);
  }
  for (std::size_t k = 0; k < run.size(); ++k) {
    copyVoice(run[k], store.voice(toBank, target + static_cast<int>(k)));
  }
  store.markChanged(toBank);
  showMessage(console, {"Range Copied!"});
}

void bankCopyCommand(Librarian& librarian, Console& console) {
  BankStore& store = librarian.store;
  const Answers answers = askInTurn(console, store, {28, "Bank Copy Option", kBankCopyQuestions});
  if (answers.size() < kBankCopyQuestions.size()) {
    console.writeLine();
    console.writeLine("            Unable to copy - Bank out of Range!:");
    console.pressAnyKey();
    return;
  }
  if (answers[0] == answers[1]) return;
  const int fromBank = selectedNumber(answers[0]);
  const int toBank = selectedNumber(answers[1]);
  for (int number = 1; number <= kVoicesPerBank; ++number) {
    copyVoice(store.voice(fromBank, number), store.voice(toBank, number));
  }
  // Name and flag change before the message, so that a pause broken off by Ctrl-C never
  // leaves the copied bank looking saved at exit; nothing shows them before the redraw.
  store.markChanged(toBank);
  store.setFileName(toBank, store.fileName(fromBank));
  showMessage(console, {"Entire Bank Copied!"});
}

}  // namespace zem
