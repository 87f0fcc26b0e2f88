#pragma once

#include "platform/curl/HttpRequest.h"

#include <QString>
#include <QTime>

// The QR image of the catalogue's address, made by an outside QR-image service whose host is a program
// setting, and the check that the image can be fetched before the browser is sent to it.

namespace qrkeys {
inline const QString ServiceHost = QStringLiteral("QrServiceHost"); ///< host of the QR-image service
} // namespace qrkeys

/// The most the QR image may hold: the largest size offered is a PNG of some kilobytes.
inline constexpr qsizetype QrImageLimit = 1024 * 1024;

/// The size used when no size button is selected.
inline const QString DefaultQrSize = QStringLiteral("300x300");

/// "https://" + host + "/v1/create-qr-code/?size=" + size + "&data=" + the target, percent-encoded as
/// one query value (so the "&op=..." of a legacy link stays part of the data).
QString qrImageAddress(const QString& host, const QString& size, const QString& target);
/// The check file of a click at `time`: the user's temporary folder, the time as "hhmmss", ".png".
QString qrCheckFile(const QTime& time);

/// Fetches `sSourceUrl` into `sLocalFile`. True only when the whole body arrived with a status below
/// 400 and within QrImageLimit; otherwise no file is left, and `failure` (when given) receives why: the transfer's
/// error, or the status the service answered. The event loop runs while it waits.
bool DownloadFile(const QString& sSourceUrl, const QString& sLocalFile, const HttpTimeouts& timeouts = {},
                  const QString& caFile = QString(), QString* failure = nullptr);
