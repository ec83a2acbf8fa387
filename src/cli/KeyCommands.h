#pragma once

#include "settings/AppSettings.h"

#include <QString>

// The application key on the command line: stored from standard input, forgotten, and where it is read from.
// The key itself is never printed.

inline constexpr int KeyNotStored = 4;

// --set-key: one line from standard input, without echo on a terminal. 0, 2 for an empty key, or KeyNotStored.
int SetKeyFromInput(settings::AppSettings& settings);
// --forget-key: 0, or KeyNotStored when the store or the file could not be rid of it.
int ForgetKeyEverywhere(const settings::AppSettings& settings);

// "the desktop's secret store", the file's path, or "nowhere".
QString KeyPlaceWords(const settings::AppSettings& settings);
// One line on stderr when the key comes from a file that other accounts can read.
void WarnAboutAnOpenKeyFile(const settings::AppSettings& settings);
