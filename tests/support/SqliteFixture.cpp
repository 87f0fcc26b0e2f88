/*
 * Makes SQLite database files for tests, either by running a script through the backend or by
 * copying a prepared file, always at folder/<name>.sqlite and after deleting any file already
 * there. The connection text builder gives the string that points the program at such a file.
 */
#include "SqliteFixture.h"

#include "platform/recordset/sqlite/SqliteBackend.h"

#include <QFile>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {
struct DbCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
} // namespace

QString SqliteFixture::create(const QString& folder, const QString& name, const QString& script) {
    const QString path = folder + u'/' + name + QStringLiteral(".sqlite");
    // Deleting first means the script always runs on an empty database, never on tables left by an
    // earlier run.
    QFile::remove(path);
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is owned before rc is checked: SQLite can hand back a handle even when opening
    // fails, and it still has to be closed on that throw and on the script's.
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot create " + path.toStdString());
    // Extensions are registered before the script runs, so its statements can already use them.
    SqliteBackend::registerExtensions(db.get());
    try {
        SqliteBackend::executeScript(db.get(), script);
    } catch (const DbFailure& f) {
        // Only the first error's description goes into the message; an empty error list gives
        // "unknown error".
        const std::string message = f.errors.empty() ? "unknown error" : f.errors.front().description.toStdString();
        throw std::runtime_error("fixture script failed: " + message);
    }
    return path;
}

QString SqliteFixture::createFromFile(const QString& folder, const QString& name, const QString& scriptPath) {
    QFile f(scriptPath);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + scriptPath.toStdString());
    return create(folder, name, QString::fromUtf8(f.readAll()));
}

QString SqliteFixture::copy(const QString& templatePath, const QString& folder, const QString& name) {
    const QString path = folder + u'/' + name + QStringLiteral(".sqlite");
    QFile::remove(path);
    if (!QFile::copy(templatePath, path))
        throw std::runtime_error("cannot copy " + templatePath.toStdString());
    // A file copied from a read-only template would stay read-only, so owner read and write are
    // set.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The name fills database, user and password alike: folder "/tmp/t" and name "erp" give
// "Server=sqlite:/tmp/t;Database =erp;UId=erp;Pwd=erp;".
QString SqliteFixture::connectionText(const QString& folder, const QString& name) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite:%1;Database =%2;UId=%2;Pwd=%2;Connect Timeout=5;")
        .arg(folder, name);
}
