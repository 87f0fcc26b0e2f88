#include "SqliteBackend.h"
#include <sqlite3.h>

namespace {
[[noreturn]] void notYet() { AdoError e; e.number = adoerr::Unspecified; e.description = QStringLiteral("not available yet"); throw DbFailure(e); }
}
void SqliteBackend::Closer::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
SqliteBackend::SqliteBackend() = default;
SqliteBackend::~SqliteBackend() = default;
void SqliteBackend::registerExtensions(sqlite3*) {}
void SqliteBackend::open(const ConnectionTarget& target, int loginTimeout, int commandTimeout) { notYet(); }
void SqliteBackend::close() noexcept {  }
bool SqliteBackend::isAlive() { return false; }
void SqliteBackend::setCommandTimeout(int seconds) {  }
ExecResult SqliteBackend::execute(const QString& sql, const std::vector<Variant>& params) { notYet(); }
long SqliteBackend::executeMany(const QString& sql, const std::vector<std::vector<Variant>>& rows) { notYet(); }
void SqliteBackend::beginTrans() { notYet(); }
void SqliteBackend::commitTrans() { notYet(); }
void SqliteBackend::rollbackTrans() { notYet(); }
ResultTable SqliteBackend::tables(const QString& catalog, const QString& schema, const QString& table, const QString& type) { notYet(); }
ResultTable SqliteBackend::columns(const QString& catalog, const QString& schema, const QString& table, const QString& column) { notYet(); }
std::vector<QString> SqliteBackend::primaryKey(const QString& table) { return {}; }
QString SqliteBackend::currentDatabase() { return {}; }
void SqliteBackend::useDatabase(const QString& name) { notYet(); }
void SqliteBackend::setIsolationLevel(long level) {  }
QString SqliteBackend::quoteName(const QString& name) const { return name; }
