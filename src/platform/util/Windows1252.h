#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

/// Windows-1252, the one-byte code page of the suite's fixed-width files: one byte per character, so
/// field widths counted in bytes are widths in characters.
namespace cp1252 {

/// Every byte becomes one character.
QString decode(QByteArrayView bytes);
/// Every character becomes one byte; a character the code page lacks becomes `replacement`.
QByteArray encode(QStringView text, char replacement = '?');

} // namespace cp1252
