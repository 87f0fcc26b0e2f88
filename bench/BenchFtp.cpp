// Sends 1,000 thumbnail-sized files (up to the 144,054 bytes of a 200 x 240 BMP) to the test FTP server twice:
// by the FTP job runner's list mode, and by the curl tool in one invocation over one connection (login from a
// netrc file), each into a fresh folder; checks both copies byte-identical and prints the times side by side.
// Needs the EM_TAVELIN_TEST_FTP_* variables that scripts/servers.sh exports (scripts/bench.sh sets everything
// up). Arguments: [files] [rounds].
#include "transfer/SWFTPc.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 LargestThumbnail = 200 * 240 * 3 + 54;

struct Server {
    QString host, user, password, root;
    int port = 0;
};

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files whose sizes spread evenly from a few kilobytes to the largest thumbnail.
QStringList makeFiles(const QString& folder, int count, qint64* totalBytes) {
    QStringList names;
    quint32 x = 2463534242u;
    *totalBytes = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 size = 4096 + (LargestThumbnail - 4096) * i / std::max(1, count - 1);
        QByteArray b(size, Qt::Uninitialized);
        for (qint64 k = 0; k < size; ++k) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b[k] = static_cast<char>(x);
        }
        const QString name = QStringLiteral("%1.bmp").arg(100000 + i);
        writeBytes(folder + u'/' + name, b);
        names << name;
        *totalBytes += size;
    }
    return names;
}

bool sameFiles(const QString& local, const QString& remote, const QStringList& names) {
    for (const QString& n : names)
        if (readBytes(local + u'/' + n) != readBytes(remote + u'/' + n)) {
            fprintf(stderr, "differs: %s\n", qPrintable(remote + u'/' + n));
            return false;
        }
    return true;
}

double runRunner(const Server& s, const QString& local, const QString& programFolder, const QString& remoteFolder) {
    FtpJob job;
    job.download = QStringLiteral("NO");
    job.server = s.host;
    job.user = s.user;
    job.password = s.password;
    job.port = QString::number(s.port);
    job.archivo = QStringLiteral("ComandosI.txt");
    job.dirWeb = remoteFolder;
    job.dirDestino = local + u'/';
    QElapsedTimer t;
    t.start();
    const FtpJobResult r = EjecutarTrabajoFTP(job, programFolder);
    const double seconds = t.nsecsElapsed() / 1e9;
    if (!r.ok()) {
        fprintf(stderr, "the runner failed: %d files failed; %s\n", static_cast<int>(r.failed().size()),
                qPrintable(r.errors.join(u'\n')));
        return -1;
    }
    return seconds;
}

double runCurl(const Server& s, const QString& local, const QString& netrc, const QStringList& names,
               const QString& remoteFolder) {
    QProcess p;
    p.setWorkingDirectory(local);
    p.setStandardOutputFile(QProcess::nullDevice());
    const QString url = QStringLiteral("ftp://%1:%2%3/").arg(s.host).arg(s.port).arg(remoteFolder);
    const QStringList args{
        QStringLiteral("-sS"), QStringLiteral("--netrc-file"), netrc, QStringLiteral("--ftp-create-dirs"),
        QStringLiteral("-T"),  u'{' + names.join(u',') + u'}', url};
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("curl"), args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        fprintf(stderr, "curl failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    Server s;
    s.host = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_HOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_PORT").toInt();
    s.user = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_USER");
    s.password = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_PASSWORD");
    s.root = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_ROOT");
    if (s.port <= 0 || s.user.isEmpty() || s.root.isEmpty()) {
        fprintf(stderr, "no test FTP server: run through scripts/bench.sh\n");
        return 2;
    }
    QTemporaryDir dir;
    qputenv("EM_TAVELIN_HOME", dir.path().toUtf8());
    qputenv("TMPDIR", dir.path().toUtf8());
    const QString local = dir.filePath(QStringLiteral("thumbs3"));
    QDir().mkpath(local);
    qint64 totalBytes = 0;
    const QStringList names = makeFiles(local, files, &totalBytes);
    writeBytes(dir.filePath(QStringLiteral("ComandosI.txt")), (names.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
    const QString netrc = dir.filePath(QStringLiteral("netrc"));
    {
        QFile f(netrc);
        f.open(QIODevice::WriteOnly);
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        f.write(QStringLiteral("machine %1 login %2 password %3\n").arg(s.host, s.user, s.password).toUtf8());
    }
    printf("%d files, %.1f MB, to %s:%d\n", files, totalBytes / 1048576.0, qPrintable(s.host), s.port);

    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    double bestRunner = 1e9, bestCurl = 1e9;
    for (int round = 1; round <= rounds; ++round) {
        const QString runnerFolder = QStringLiteral("/bench-ftp-%1-runner-%2").arg(stamp).arg(round);
        const QString curlFolder = QStringLiteral("/bench-ftp-%1-curl-%2").arg(stamp).arg(round);
        const double runner = runRunner(s, local, dir.path(), runnerFolder);
        const double curl = runCurl(s, local, netrc, names, curlFolder);
        if (runner < 0 || curl < 0)
            return 1;
        if (!sameFiles(local, s.root + runnerFolder, names) || !sameFiles(local, s.root + curlFolder, names))
            return 1;
        QDir(s.root + runnerFolder).removeRecursively();
        QDir(s.root + curlFolder).removeRecursively();
        printf("round %d: runner %7.3f s (%7.1f files/s)   curl %7.3f s (%7.1f files/s)   runner/curl %.2fx\n", round,
               runner, files / runner, curl, files / curl, runner / curl);
        bestRunner = std::min(bestRunner, runner);
        bestCurl = std::min(bestCurl, curl);
    }
    printf("best:    runner %7.3f s   curl %7.3f s   runner/curl %.2fx (goal: within 1.2x)\n", bestRunner, bestCurl,
           bestRunner / bestCurl);
    return 0;
}
