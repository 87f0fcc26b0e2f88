// sample_erp FILE [ARTICLES] [--without-web-store]: writes the sample ERP (see SampleErp.h).
#include "SampleErp.h"

#include <QCoreApplication>
#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    SampleErp::Options options;
    // removeAll returns how many copies it removed, so the flag may appear anywhere and
    // repeatedly; only the positional arguments stay in args.
    options.webStoreRow = !args.removeAll(QStringLiteral("--without-web-store"));
    // Usage errors exit with 2; a failure while building exits with 1.
    if (args.isEmpty() || args.size() > 2) {
        fprintf(stderr, "usage: sample_erp FILE.sqlite [ARTICLES] [--without-web-store]\n");
        return 2;
    }
    if (args.size() == 2) {
        bool ok = false;
        // toInt rejects text such as "12abc" by leaving ok false.
        options.articles = args[1].toInt(&ok);
        if (!ok || options.articles < 1) {
            fprintf(stderr, "sample_erp: ARTICLES must be a whole number above 0, not \"%s\"\n", qPrintable(args[1]));
            return 2;
        }
    }
    // If the variable is unset, the value is empty, and the program folder becomes the folder of
    // FILE.
    options.programFolder = qEnvironmentVariable("EM_TAVELIN_HOME");
    try {
        SampleErp::create(args[0], options);
    } catch (const std::exception& e) {
        fprintf(stderr, "sample_erp: %s\n", e.what());
        return 1;
    }
    printf("sample ERP: %s (%d articles) and KX_ESTADISTICAS.sqlite beside it\n", qPrintable(args[0]),
           options.articles);
    return 0;
}
