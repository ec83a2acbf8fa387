#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <cstdio>

namespace cli {

// Writes one line of output, made of `pieces` and a line end, straight to `out`'s file: whole or not at all as far
// as the signals that end a program go (SIGINT, SIGTERM, SIGHUP and SIGQUIT wait until the line is written), so a
// file never keeps half a line. False, with errno set, where it could not be written.
bool WriteWholeLine(std::FILE* out, const QByteArrayList& pieces);

// False, with errno set, where `out` has no open file to write to (standard output closed).
bool CanWrite(std::FILE* out);

} // namespace cli
