#pragma once

#include <QDate>
#include <QString>

namespace window {

inline constexpr int MaxFileNameBytes = 100;

// The name suggested for a saved list: "淘宝店铺-KEYWORD-DATE.csv", "全部" for every category. Characters that a
// file name cannot hold become "_", and a long keyword is cut at a character so the name stays within
// MaxFileNameBytes bytes of UTF-8.
QString SuggestedCsvName(const QString& keyword, QDate day);

// The path chosen, with ".csv" added where the name has no such ending (the dialog offers CSV files only); empty
// for none.
QString CsvPath(const QString& chosen);

// Why a list cannot be saved into the folder (made if it is missing), in the window's language; empty when it can.
QString FolderProblem(const QString& folder);

// Writes the CSV text (UTF-8) to `path` whole or not at all: an earlier file there stays until the new one is
// complete. Empty when it is saved; else why not, in the window's language.
QString SaveCsv(const QString& path, const QString& csv);

} // namespace window
