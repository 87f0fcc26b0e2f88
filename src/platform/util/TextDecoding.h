#pragma once

#include <QByteArray>
#include <QString>

// Text the program reads: UTF-8, or Windows-1252 (the original's code page) when the bytes are not valid
// UTF-8.
namespace textcodec {
/// Decodes a file's bytes as UTF-8, falling back to Windows-1252; a leading UTF-8 BOM is dropped.
QString decode(const QByteArray& bytes);
/// Text as a database hands it over: plain ASCII as it is (the common case, without a copy through a
/// decoder), anything else as UTF-8 falling back to Windows-1252. Nothing is dropped: a U+FEFF at the
/// start of a value is part of the value.
QString decodeStored(const char* data, qsizetype size);
} // namespace textcodec
