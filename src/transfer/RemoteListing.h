#pragma once

#include "cDirItem.h"

#include <QByteArray>
#include <QDate>
#include <optional>
#include <vector>

/// Reads the folder listings FTP servers send: MLSD lines ("type=file;size=3;modify=…; name") and
/// LIST lines in the Unix form ("-rw-r--r-- 1 u g 3 Jan 02 10:00 name") or the DOS form
/// ("01-02-26  10:00AM  3 name", "<DIR>" for folders). Folders get attribute 0x10, files 0x80; the
/// modification time (taken as UTC) fills all three times. Names are UTF-8, or Windows-1252 when
/// their bytes are not UTF-8. The entries "." and ".." of a folder are left out.
namespace remotelisting {

/// One MLSD line; nothing for the folder's own entries and for a line that is no entry.
std::optional<cDirItem> parseMlsdLine(const QByteArray& line);
/// One LIST line of either form; `today` dates a Unix line that gives no year (the last such day
/// not later than tomorrow).
std::optional<cDirItem> parseListLine(const QByteArray& line, const QDate& today);

/// Every entry of a whole listing, in the server's order.
std::vector<cDirItem> parseMlsd(const QByteArray& body);
std::vector<cDirItem> parseList(const QByteArray& body, const QDate& today);

} // namespace remotelisting
