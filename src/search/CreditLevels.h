#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

namespace search {

// Seller credit levels in ascending order; the index is also the badge index in the selectors.
inline constexpr std::array<const char*, 20> CreditLevels = {
    "1heart",   "2heart",       "3heart",       "4heart",       "5heart",       "1diamond",    "2diamond",
    "3diamond", "4diamond",     "5diamond",     "1crown",       "2crown",       "3crown",      "4crown",
    "5crown",   "1goldencrown", "2goldencrown", "3goldencrown", "4goldencrown", "5goldencrown"};

// Four kinds of badge (hearts, diamonds, blue crowns, golden crowns), each shown one to five times.
inline constexpr int CreditKinds = 4;
inline constexpr int SymbolsPerKind = 5;
static_assert(CreditLevels.size() == CreditKinds * SymbolsPerKind);

inline constexpr int DefaultLowestLevel = 4;   // "5heart"
inline constexpr int DefaultHighestLevel = 19; // "5goldencrown"

// A level given by its name ("3diamond") or by its index ("7").
std::optional<int> ParseCreditLevel(QByteArrayView text);

// Puts a credit range in order by exchanging its ends; true when they were exchanged.
bool OrderCreditRange(int& lowest, int& highest);

} // namespace search
