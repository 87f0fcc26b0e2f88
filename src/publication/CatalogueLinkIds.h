#pragma once

#include <QString>
#include <cstdint>

// How the identifiers of the catalogue's public link are derived from the settings: the web's Id and
// the database Id from the public web path, and the service's base address.

/// The number at the start of the text (blanks skipped, a sign, digits and a decimal point), brought to
/// the nearest 32-bit whole number, halves to even; no number gives 0. Raises run-time error 6 when the
/// number does not fit.
int32_t leadingWholeNumber(const QString& text);

/// The web's Id: the last segment of the path part of the public web path (without query or fragment),
/// or the one before it when the last is a number. Empty for an empty path or one that names only a
/// host.
QString ObtenerIdWeb(const QString& rutaWeb);
/// The database Id: the last segment of the path part when there are at least two segments and it is a
/// number; otherwise `respaldo` (the configured Id) read as a leading number.
int32_t ObtenerIdBase(const QString& rutaWeb, const QString& respaldo);
/// Scheme, "://", host and port of a URL (trimmed, without trailing "/"). A text without "://" comes
/// back without its trailing "/" characters.
QString ObtenerBaseUrl(const QString& url);
