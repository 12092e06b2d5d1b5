#pragma once
// The streams of a compound file, the container of legacy Office documents (.xls). Only reading,
// and every chain of sectors is checked, so a damaged file is an error and never a loop.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Spreadsheet {

// The first stream named one of the names (compared without regard to case), from the bytes of
// the whole file. Throws Error(damagedFileReason()) for a damaged file or a missing stream.
QByteArray compoundFileStream(const QByteArray &file, const QStringList &names);

}  // namespace Spreadsheet
