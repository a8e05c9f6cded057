#pragma once

namespace zem {

class BankStore;

/// A typed voice number from 1 to 128, compared as typed.
bool isVoiceNumber(float typed);
/// A typed bank number from 0 to topBank, compared as typed.
bool isBankNumber(float typed, const BankStore& store);
/// The bank, voice or category a typed number selects: the nearest whole number, halves even.
int selectedNumber(float typed);

}  // namespace zem
