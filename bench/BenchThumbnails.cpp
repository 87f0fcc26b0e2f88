// The thumbnail maker at work: 500 photos (made before any timing) through GenerarMiniaturas, beside a
// plain QImage loop doing the least the same result needs (load, five smooth scales, five BMP saves) and
// ImageMagick's `convert` writing the same five sizes. Each figure is the best of three runs.
//   bench_thumbnails [photos] [width] [height]
#include "platform/prompt/Prompter.h"
#include "publisher/Rt_ImgThumbs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Repeats = 3;

QImage photo(int n, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x + n * 13) & 255, (y * 3 + n) & 255, ((x ^ y) + n * 7) & 255);
    }
    return image;
}

double best(const std::function<void(int round)>& run) {
    double seconds = 1e30;
    for (int r = 0; r < Repeats; ++r) {
        QElapsedTimer t;
        t.start();
        run(r);
        seconds = std::min(seconds, t.nsecsElapsed() / 1e9);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int photos = args.size() > 1 ? args[1].toInt() : 500;
    const int width = args.size() > 2 ? args[2].toInt() : 1024;
    const int height = args.size() > 3 ? args[3].toInt() : 768;
    QTemporaryDir dir;
    qputenv("EM_TAVELIN_HOME", QFile::encodeName(dir.path()));
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    Prompter::seam().install(std::make_unique<UnattendedPrompter>());

    const QString sources = dir.path() + QStringLiteral("/fotos/");
    QDir().mkpath(sources);
    for (int n = 0; n < photos; ++n)
        photo(n, width, height).save(sources + QString::number(n) + QStringLiteral(".jpg"), "JPG", 90);
    printf("%d photos of %dx%d (JPEG) made\n", photos, width, height);

    // (a) the thumbnail maker: the copy and the five thumbnails of each photo.
    int failures = 0;
    const double a = best([&](int round) {
        for (int n = 0; n < photos; ++n) {
            QString folder = dir.path() + QStringLiteral("/a%1").arg(round);
            QString copy;
            if (!GenerarMiniaturas(folder, sources + QString::number(n) + QStringLiteral(".jpg"), QString::number(n),
                                   copy))
                ++failures;
        }
    });

    // (b) the plain loop: load, five smooth scales, five BMP saves.
    const double b = best([&](int round) {
        const QString out = dir.path() + QStringLiteral("/b%1/").arg(round);
        for (const ThumbnailSize& s : ThumbnailSizes)
            QDir().mkpath(out + QLatin1String(s.folder));
        for (int n = 0; n < photos; ++n) {
            const QImage image(sources + QString::number(n) + QStringLiteral(".jpg"));
            for (const ThumbnailSize& s : ThumbnailSizes)
                image.scaled(s.width, s.height, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB888)
                    .save(out + QLatin1String(s.folder) + u'/' + QString::number(n) + QStringLiteral(".bmp"), "BMP");
        }
    });

    // (c) ImageMagick: one convert per photo writing the five sizes (">": never enlarged).
    // ImageMagick's own convert (Debian's package puts it in /usr/bin; another "convert" may come first).
    QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"), {QStringLiteral("/usr/bin")});
    if (!convert.isEmpty()) {
        QProcess version;
        version.start(convert, {QStringLiteral("-version")});
        if (!version.waitForFinished(10000) || !version.readAllStandardOutput().contains("ImageMagick"))
            convert.clear();
    }
    double c = -1;
    if (!convert.isEmpty()) {
        c = best([&](int round) {
            const QString out = dir.path() + QStringLiteral("/c%1/").arg(round);
            QDir().mkpath(out);
            for (int n = 0; n < photos; ++n) {
                QStringList command{sources + QString::number(n) + QStringLiteral(".jpg")};
                for (const ThumbnailSize& s : ThumbnailSizes)
                    command << QStringLiteral("(") << QStringLiteral("+clone") << QStringLiteral("-resize")
                            << QStringLiteral("%1x%2>").arg(s.width).arg(s.height) << QStringLiteral("-type")
                            << QStringLiteral("TrueColor") << QStringLiteral("-write")
                            << QStringLiteral("BMP3:%1%2_%3.bmp").arg(out, QLatin1String(s.folder)).arg(n)
                            << QStringLiteral("+delete") << QStringLiteral(")");
                command << QStringLiteral("null:");
                QProcess::execute(convert, command);
            }
        });
    }

    printf("(a) GenerarMiniaturas      %8.2f s  %7.1f images/s%s\n", a, photos / a, failures ? "  (some failed!)" : "");
    printf("(b) plain QImage loop      %8.2f s  %7.1f images/s\n", b, photos / b);
    if (c > 0)
        printf("(c) ImageMagick convert    %8.2f s  %7.1f images/s\n", c, photos / c);
    else
        printf("(c) ImageMagick convert    not found (scripts/bench.sh installs imagemagick)\n");
    printf("a/b %.2f (goal: at most 1.5)%s\n", a / b,
           c > 0 ? qPrintable(QStringLiteral("   c/a %1").arg(c / a, 0, 'f', 2)) : "");
    return failures ? 1 : 0;
}
