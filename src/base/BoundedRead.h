#pragma once

#include "base/Outcome.h"

#include <QByteArray>

class QFile;

// Reads an open file whole, in pieces, the first as large as the file (a single read of the
// limit would reserve the whole limit up front for every file). Fails when the file holds more
// than `limit` bytes, even if it grew while it was read, or when a read fails.
Outcome<QByteArray> ReadAtMost(QFile& file, qint64 limit);
