/*
 * Builds the QR service's image address, names the file a click's check is saved to, and fetches
 * that image to test it.
 */
#include "QrCode.h"

#include "platform/curl/HttpClient.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

#include <QUrl>

QString qrImageAddress(const QString& host, const QString& size, const QString& target) {
    // The host is trimmed but the size goes in as given; only the target is percent-encoded.
    return QStringLiteral("https://") + vb::trim(host) + QStringLiteral("/v1/create-qr-code/?size=") + size +
           QStringLiteral("&data=") + QString::fromLatin1(QUrl::toPercentEncoding(target));
}

QString qrCheckFile(const QTime& time) {
    QString folder = paths::tempFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // Only the time of day names the file, so two clicks in the same second share one file.
    return folder + time.toString(QStringLiteral("HHmmss")) + QStringLiteral(".png");
}

bool DownloadFile(const QString& sSourceUrl, const QString& sLocalFile, const HttpTimeouts& timeouts,
                  const QString& caFile, QString* failure) {
    HttpRequest request;
    request.url = sSourceUrl;
    request.timeouts = timeouts;
    request.caFile = caFile;
    request.wait = HttpWait::EventLoop;
    request.maxReplyBytes = QrImageLimit;
    const HttpResult result = HttpClient::download(request, sLocalFile);
    QString why;
    // A transfer error wins over the status; for 404 with an empty status text the reason reads
    // "HTTP 404".
    if (!result.ok())
        why = result.error().message();
    else if (result.reply().status >= 400)
        why = vb::trim(QStringLiteral("HTTP %1 %2").arg(result.reply().status).arg(result.reply().statusText));
    if (failure)
        *failure = why;
    return why.isEmpty();
}
