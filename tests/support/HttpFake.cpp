#include "HttpFake.h"

#include "StandInProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <gtest/gtest.h>

// The match ignores case and returns the first header of that name; with no match it returns an
// empty array.
QByteArray FakeRequest::header(const QByteArray& name) const {
    for (const FakeHeader& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

QString HttpFake::program() {
    return QStringLiteral(EM_TAVELIN_TEST_SUPPORT "/http_fake.py");
}

QString HttpFake::python() {
    // The system's interpreter, which the install script provides, before any other on the PATH.
    const QString system = QStringLiteral("/usr/bin/python3");
    // If /usr/bin/python3 cannot be executed, plain "python3" is left for QProcess to look up on
    // the PATH.
    return QFileInfo(system).isExecutable() ? system : QStringLiteral("python3");
}

HttpFake::HttpFake(Scheme scheme) : m_scheme(scheme) {
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "no folder for the HTTP fake";
        return;
    }
    QStringList arguments{program(), QStringLiteral("--script"), m_dir.filePath(QStringLiteral("script.json")),
                          QStringLiteral("--log"), m_dir.filePath(QStringLiteral("requests.jsonl"))};
    // For HTTPS, certificates are made in a separate run of the same program first, with up to 30
    // seconds allowed; if that run fails, the server is never started.
    if (scheme == Scheme::Https) {
        QProcess certs;
        certs.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        certs.start(python(), {program(), QStringLiteral("--make-certs"), m_dir.filePath(QStringLiteral("certs"))});
        if (!certs.waitForFinished(30000) || certs.exitStatus() != QProcess::NormalExit || certs.exitCode() != 0) {
            ADD_FAILURE() << "the HTTP fake could not make its test certificates (is openssl installed?)";
            return;
        }
        arguments << QStringLiteral("--cert") << m_dir.filePath(QStringLiteral("certs/server.pem"))
                  << QStringLiteral("--key") << m_dir.filePath(QStringLiteral("certs/server.key"));
    }
    // Writing an empty answer list first ensures that the file named by --script exists when the
    // fake starts.
    setAnswers({});
    endsWithTheTest(m_process);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python(), arguments);
    // Standard output is read until a newline arrives, or until 10 seconds pass with no new data.
    QByteArray line;
    while (!line.contains('\n') && m_process.waitForReadyRead(10000))
        line += m_process.readAll();
    const QList<QByteArray> words = line.trimmed().split(' ');
    // Only a three-word line starting with "listening" is accepted, and its third word is the
    // port: a third word of "43117" gives 43117, while anything else leaves m_port at 0.
    if (words.size() == 3 && words[0] == "listening")
        m_port = words[2].toInt();
    if (m_port <= 0)
        ADD_FAILURE() << "the HTTP fake did not start: " << python().toStdString() << ' ' << program().toStdString()
                      << " said '" << line.toStdString() << "'";
}

HttpFake::~HttpFake() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The process first gets SIGTERM and three seconds to exit, and only then SIGKILL.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString HttpFake::url(const QString& target) const {
    return (m_scheme == Scheme::Https ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(m_port) + target;
}

void HttpFake::setAnswers(const std::vector<FakeAnswer>& answers) {
    QJsonArray rules;
    for (const FakeAnswer& a : answers) {
        QJsonObject rule;
        // Empty or zero fields are left out of the rule, so the fake sees only what the test set.
        // cutAfter is included from 0 upward, which makes a negative value mean "not set".
        if (!a.method.isEmpty())
            rule[QStringLiteral("method")] = QString::fromLatin1(a.method);
        if (!a.path.isEmpty())
            rule[QStringLiteral("path")] = QString::fromUtf8(a.path);
        rule[QStringLiteral("status")] = a.status;
        if (!a.reason.isEmpty())
            rule[QStringLiteral("reason")] = QString::fromLatin1(a.reason);
        QJsonArray headers;
        for (const FakeHeader& h : a.headers)
            headers.append(QJsonArray{QString::fromLatin1(h.first), QString::fromLatin1(h.second)});
        rule[QStringLiteral("headers")] = headers;
        // The body is always sent as base64, even when empty, so binary bytes survive the JSON.
        rule[QStringLiteral("body_base64")] = QString::fromLatin1(a.body.toBase64());
        if (a.delaySeconds > 0)
            rule[QStringLiteral("delay")] = a.delaySeconds;
        if (a.times > 0)
            rule[QStringLiteral("times")] = a.times;
        if (a.cutAfter >= 0)
            rule[QStringLiteral("cut_after")] = a.cutAfter;
        if (a.silent)
            rule[QStringLiteral("silent")] = true;
        if (a.trickleSeconds > 0)
            rule[QStringLiteral("trickle")] = a.trickleSeconds;
        // "tail" and "unsized" are written only together with a positive floodBytes.
        if (a.floodBytes > 0) {
            rule[QStringLiteral("flood")] = a.floodBytes;
            rule[QStringLiteral("tail")] = QString::fromUtf8(a.tail);
            if (a.unsized)
                rule[QStringLiteral("unsized")] = true;
        }
        rules.append(rule);
    }
    // QSaveFile writes a temporary file and swaps it in on commit, so a running fake never reads a
    // half-written script.
    QSaveFile file(m_dir.filePath(QStringLiteral("script.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(rules).toJson()) < 0 || !file.commit())
        ADD_FAILURE() << "the HTTP fake's script could not be written";
}

std::vector<FakeRequest> HttpFake::requests() const {
    std::vector<FakeRequest> out;
    QFile log(m_dir.filePath(QStringLiteral("requests.jsonl")));
    if (!log.open(QIODevice::ReadOnly))
        return out;
    // Blank lines are skipped. A line that is not valid JSON gives an empty object, and so a
    // request with all fields empty.
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        FakeRequest r;
        r.method = o.value(QStringLiteral("method")).toString().toLatin1();
        r.path = o.value(QStringLiteral("path")).toString().toUtf8();
        for (const QJsonValue& h : o.value(QStringLiteral("headers")).toArray())
            r.headers.emplace_back(h.toArray().at(0).toString().toLatin1(), h.toArray().at(1).toString().toLatin1());
        r.body = QByteArray::fromBase64(o.value(QStringLiteral("body_base64")).toString().toLatin1());
        out.push_back(std::move(r));
    }
    return out;
}
