#pragma once

#include "SqliteFixture.h"
#include "db/DB_Dll.h"
#include "platform/recordset/Connection.h"

#include <QString>
#include <gtest/gtest.h>

/// Connects gDB to the SQLite database `name` in `folder` (made beforehand, e.g. by SqliteFixture) as start-up
/// leaves it: server "sqlite:<folder>", database `name`, the program's connection text. A connection gDB held is
/// closed first. The test's ProcessStateGuard closes this one again and puts gDB's parameters back.
/// Use as ASSERT_TRUE(openGDbOnSqlite(folder())).
inline ::testing::AssertionResult openGDbOnSqlite(const QString& folder, const QString& name = QStringLiteral("ERP")) {
    DB_Dll& db = gDB();
    if (db.gCnn().state() == ado::StateOpen)
        db.gCnn().close();
    db.gServidor = QStringLiteral("sqlite:") + folder;
    db.gDBName = name;
    db.OpenServerADODB(false, ado::UseClient, SqliteFixture::connectionText(folder, name), false, false);
    if (!db.gOpenFlag)
        return ::testing::AssertionFailure()
               << "gDB did not open " << name.toStdString() << " in " << folder.toStdString();
    return ::testing::AssertionSuccess();
}
