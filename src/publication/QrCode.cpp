#include "QrCode.h"

#include "platform/curl/HttpClient.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

#include <QUrl>

QString qrImageAddress(const QString& host, const QString& size, const QString& target) {
    return QStringLiteral("https://") + vb::trim(host) + QStringLiteral("/v1/create-qr-code/?size=") + size +
           QStringLiteral("&data=") + QString::fromLatin1(QUrl::toPercentEncoding(target));
}

QString qrCheckFile(const QTime& time) {
    QString folder = paths::tempFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + time.toString(QStringLiteral("HHmmss")) + QStringLiteral(".png");
}

bool DownloadFile(const QString& sSourceUrl, const QString& sLocalFile, const HttpTimeouts& timeouts,
                  const QString& caFile) {
    HttpRequest request;
    request.url = sSourceUrl;
    request.timeouts = timeouts;
    request.caFile = caFile;
    request.wait = HttpWait::EventLoop;
    request.maxReplyBytes = QrImageLimit;
    const HttpResult result = HttpClient::download(request, sLocalFile);
    return result.ok() && result.reply().status < 400;
}
