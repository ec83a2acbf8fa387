#pragma once

#include <QDate>
#include <QString>
#include <QWebEngineDownloadRequest>

namespace window {

inline constexpr int MaxFileNameBytes = 100;

// The name suggested for a saved list: "淘宝店铺-KEYWORD-DATE.csv", "全部" for every category. Characters that a
// file name cannot hold become "_", and a long keyword is cut at a character so the name stays within
// MaxFileNameBytes bytes of UTF-8.
QString SuggestedCsvName(const QString& keyword, QDate day);

// The path chosen, with ".csv" added where the name has no such ending (the dialog offers CSV files only); empty
// for none.
QString CsvPath(const QString& chosen);

// Why a list cannot be saved under this name, in the window's language; empty when it can. The web view saves a name
// with double quotes as the quoted part alone.
QString FileNameProblem(const QString& name);

// Why a list cannot be saved into the folder (made if it is missing), in the window's language; empty when it can.
// The web view would give up on such a folder as if the user had cancelled.
QString FolderProblem(const QString& folder);

// Why saving the list failed, in the window's language. Only the web view ends a download once it is accepted,
// so a cancelled one failed too.
QString ExportFailureWords(const QWebEngineDownloadRequest& download);

} // namespace window
