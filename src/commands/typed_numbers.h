#pragma once

#include <optional>
#include <string_view>

namespace zem {

class BankStore;
class Console;

/// A typed voice number from 1 to 128, compared as typed.
bool isVoiceNumber(float typed);
/// A typed bank number from 0 to topBank, compared as typed.
bool isBankNumber(float typed, const BankStore& store);
/// The bank, voice or category a typed number selects: the nearest whole number, halves even.
int selectedNumber(float typed);

/// The indent of the questions Find asks below its listing, and of their kin.
inline constexpr std::string_view kQuestionIndent = "                           ";

/// Asks "Most Bytes That May Differ (1 - 32)?": the number typed (8 for Enter alone), or
/// nothing once a number outside 1 to 32 has been refused with the message for it.
std::optional<int> askMostDifference(Console& console);

}  // namespace zem
