// Sends 1,000 thumbnail-sized files (up to the 144,054 bytes of a 200 x 240 BMP) to the test FTP server three times
// a round: by the FTP job runner's list mode (the files on one connection, their renames on a second), and by
// libcurl over one connection (bench_curl_peer, which says why it stands in for the curl tool), plainly and with the
// runner's hidden names and renames, each into a fresh folder; checks every copy byte-identical and prints the
// times side by side. Needs the EM_TAVELIN_TEST_FTP_* variables that scripts/servers.sh exports
// (scripts/bench.sh sets everything up). Arguments: [files] [rounds].
#include "transfer/SWFTPc.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Three bytes a pixel for 200 x 240 pixels plus a 54-byte header: 144,000 + 54 = 144,054, the size
// of the last and largest file made.
constexpr qint64 LargestThumbnail = 200 * 240 * 3 + 54;

// The test FTP server; root is the folder on local disk that the server serves, so every uploaded
// copy is read back from root + remote folder.
struct Server {
    QString host, user, password, root;
    int port = 0;
};

// True only if the file opens and every byte goes out; a short write counts as a failure.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An empty array when the file cannot be opened; since every made file has at least 4096 bytes, a
// missing copy never compares equal to its original.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files whose sizes spread evenly from a few kilobytes to the largest thumbnail.
QStringList makeFiles(const QString& folder, int count, qint64* totalBytes) {
    QStringList names;
    // A xorshift generator's state, carried from file to file so each file continues one stream;
    // the fixed seed makes the same files on every run, and it must not be zero, or every byte
    // would be zero.
    quint32 x = 2463534242u;
    *totalBytes = 0;
    for (int i = 0; i < count; ++i) {
        // Sizes grow linearly from 4096 for the first file to LargestThumbnail for the last; with
        // 1000 files, file 500 gets 4096 + 139958 * 500 / 999 = 74,145 bytes, and the max keeps
        // one file (4096 bytes) from dividing by zero.
        const qint64 size = 4096 + (LargestThumbnail - 4096) * i / std::max(1, count - 1);
        QByteArray b(size, Qt::Uninitialized);
        for (qint64 k = 0; k < size; ++k) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // Each byte is the low byte of the state after one xorshift step.
            b[k] = static_cast<char>(x);
        }
        // The names run 100000.bmp, 100001.bmp and so on, the same width for up to 900,000 files.
        const QString name = QStringLiteral("%1.bmp").arg(100000 + i);
        writeBytes(folder + u'/' + name, b);
        names << name;
        *totalBytes += size;
    }
    return names;
}

// Compares each named file's bytes in the two folders, stopping at the first that differs and
// naming it; extra files in the remote folder are not seen here, so the caller counts entries too.
bool sameFiles(const QString& local, const QString& remote, const QStringList& names) {
    for (const QString& n : names)
        if (readBytes(local + u'/' + n) != readBytes(remote + u'/' + n)) {
            fprintf(stderr, "differs: %s\n", qPrintable(remote + u'/' + n));
            return false;
        }
    return true;
}

// Uploads the local folder to remoteFolder by the runner, which takes its file list from
// ComandosI.txt, written by main into the folder passed as programFolder; only the call itself is
// timed, and the result is -1 when any file failed.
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
    // Read before the result is checked, so printing the errors is not timed.
    const double seconds = t.nsecsElapsed() / 1e9;
    if (!r.ok()) {
        fprintf(stderr, "the runner failed: %d files failed; %s\n", static_cast<int>(r.failed().size()),
                qPrintable(r.errors.join(u'\n')));
        return -1;
    }
    return seconds;
}

/// The peer's time, and how often libcurl left it a data connection unstarted (see bench_curl_peer).
struct PeerRun {
    double seconds = -1;
    int unstarted = 0;
};

PeerRun runPeer(const Server& s, const QString& local, const QString& netrc, const QStringList& names,
                const QString& remoteFolder, const QString& listFile, bool renames) {
    {
        QFile list(listFile);
        if (!list.open(QIODevice::WriteOnly))
            return {};
        for (const QString& n : names)
            list.write(QStringLiteral("%1/%2\tftp://%3:%4%5/%2\n")
                           .arg(local, n, s.host)
                           .arg(s.port)
                           .arg(remoteFolder)
                           .toUtf8());
    }
    QProcess p;
    QElapsedTimer t;
    // Started before the process is launched, so the peer's time includes its start-up and the
    // reading of its list.
    t.start();
    QStringList args{netrc, listFile};
    if (renames)
        args.prepend(QStringLiteral("--rename"));
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_curl_peer"), args);
    // Ten minutes at most; a time-out, a crash or a non-zero exit returns a PeerRun whose seconds
    // of -1 end main.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        fprintf(stderr, "the peer failed: %s\n", p.readAllStandardError().constData());
        return {};
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    // The count comes from the peer's closing line; -1 when that line is missing.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("unstarted (\\d+) times"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    return {seconds, m.hasMatch() ? m.captured(1).toInt() : -1};
}

/// "1.23x (1.10-1.40x)": the median of the rounds' ratios and their range.
QString medianAndRange(std::vector<double> v) {
    // Taken by value, so sorting leaves the caller's order; an even count averages the middle two,
    // for example 1.10, 1.20, 1.30, 1.40 gives 1.25. The vector is never empty, since there is at
    // least one round.
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return QStringLiteral("%1x (%2-%3x over %4 rounds)")
        .arg(median, 0, 'f', 2)
        .arg(v.front(), 0, 'f', 2)
        .arg(v.back(), 0, 'f', 2)
        .arg(n);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument reads as 0 and becomes 1.
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    Server s;
    s.host = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_HOST", QStringLiteral("127.0.0.1"));
    // An unset port reads as 0 and is rejected below; an empty password is allowed.
    s.port = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_PORT").toInt();
    s.user = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_USER");
    s.password = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_PASSWORD");
    s.root = qEnvironmentVariable("EM_TAVELIN_TEST_FTP_ROOT");
    if (s.port <= 0 || s.user.isEmpty() || s.root.isEmpty()) {
        fprintf(stderr, "no test FTP server: run through scripts/bench.sh\n");
        return 2;
    }
    QTemporaryDir dir;
    // Both point at the temporary folder, so anything written under them goes with it when dir is
    // destroyed.
    qputenv("EM_TAVELIN_HOME", dir.path().toUtf8());
    qputenv("TMPDIR", dir.path().toUtf8());
    const QString local = dir.filePath(QStringLiteral("thumbs3"));
    QDir().mkpath(local);
    qint64 totalBytes = 0;
    const QStringList names = makeFiles(local, files, &totalBytes);
    // The runner's file list: one name a line, each ending in CRLF, the last included.
    writeBytes(dir.filePath(QStringLiteral("ComandosI.txt")), (names.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
    const QString netrc = dir.filePath(QStringLiteral("netrc"));
    {
        QFile f(netrc);
        f.open(QIODevice::WriteOnly);
        // Owner-only permissions are set before the password is written into the file.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        f.write(QStringLiteral("machine %1 login %2 password %3\n").arg(s.host, s.user, s.password).toUtf8());
    }
    printf("%d files, %.1f MB, to %s:%d\n", files, totalBytes / 1048576.0, qPrintable(s.host), s.port);

    printf("each round: the runner, on two connections (the files on one, each file's RNFR and RNTO on a second while\n"
           "the next file travels); libcurl on one connection sending plain STORs; libcurl on one connection taking\n"
           "the runner's protocol steps (a hidden name, then RNFR and RNTO) one after the other. Ratios: the runner's\n"
           "time over each peer's, so two connections against one.\n");
    // Milliseconds since the epoch keep folder names apart between runs; the round number keeps
    // them apart within one.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString list = dir.filePath(QStringLiteral("peer-list"));
    std::vector<double> runnerTimes, plainRatios, renameRatios;
    // Any real time is below 1e9 s, so the first round's times become the best.
    double bestPlain = 1e9, bestRenames = 1e9;
    for (int round = 1; round <= rounds; ++round) {
        const QString runnerFolder = QStringLiteral("/bench-ftp-%1-runner-%2").arg(stamp).arg(round);
        const QString plainFolder = QStringLiteral("/bench-ftp-%1-libcurl-%2").arg(stamp).arg(round);
        const QString renameFolder = QStringLiteral("/bench-ftp-%1-libcurl-renames-%2").arg(stamp).arg(round);
        const double runner = runRunner(s, local, dir.path(), runnerFolder);
        const PeerRun plain = runPeer(s, local, netrc, names, plainFolder, list, false);
        const PeerRun renames = runPeer(s, local, netrc, names, renameFolder, list, true);
        if (runner < 0 || plain.seconds < 0 || renames.seconds < 0)
            return 1;
        for (const QString& folder : {runnerFolder, plainFolder, renameFolder}) {
            // Hidden files are counted too, so a ".NAME.part" left behind by a rename that did not
            // happen makes the count differ from the number of names.
            if (!sameFiles(local, s.root + folder, names) ||
                QDir(s.root + folder).entryList(QDir::Files | QDir::Hidden).size() != names.size()) {
                fprintf(stderr, "%s does not hold exactly the files sent\n", qPrintable(s.root + folder));
                return 1;
            }
            // Each folder is removed once checked, so rounds do not pile files up on the server.
            QDir(s.root + folder).removeRecursively();
        }
        printf("round %d: runner (2 connections) %6.3f s (%6.1f files/s)   libcurl (1) %6.3f s (%.2fx)   libcurl with "
               "renames (1) %6.3f s (%.2fx)   [data connections libcurl left unstarted: %d, %d]\n",
               round, runner, files / runner, plain.seconds, runner / plain.seconds, renames.seconds,
               runner / renames.seconds, plain.unstarted, renames.unstarted);
        fflush(stdout);
        runnerTimes.push_back(runner);
        // A ratio above 1 means the runner was slower than the peer.
        plainRatios.push_back(runner / plain.seconds);
        renameRatios.push_back(runner / renames.seconds);
        bestPlain = std::min(bestPlain, plain.seconds);
        bestRenames = std::min(bestRenames, renames.seconds);
    }
    // There is at least one round, so the vector is never empty.
    const double bestRunner = *std::min_element(runnerTimes.begin(), runnerTimes.end());
    printf("best: runner (2 connections) %.3f s, libcurl (1) %.3f s, libcurl with renames (1) %.3f s\n", bestRunner,
           bestPlain, bestRenames);
    printf("runner on 2 connections / libcurl's plain STORs on 1          %s (goal: within 1.2x)\n",
           qPrintable(medianAndRange(plainRatios)));
    printf("runner on 2 connections / libcurl's same steps on 1          %s\n",
           qPrintable(medianAndRange(renameRatios)));
    return 0;
}
