#pragma once

#include "TestSupport.h"
#include "codesearch/ui/BusquedaCodigo.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <memory>

/// A code search control on a fresh copy of a small SQLite ERP (tests/data/codesearch_erp.sql) in the
/// test's own folder, with a second connection to the same file for checking what was written.
class CodeSearchTest : public PromptTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The connection text of the fixture ERP ("sqlite:" server).
    QString connectionText() const;
    /// Runs a statement on the fixture file through a connection of the test's own.
    Recordset query(const QString& sql);
    void exec(const QString& sql);
    /// Number of rows a query gives.
    long count(const QString& sql);

    /// The control's parts, found by name.
    QLineEdit* box() const;
    QListWidget* list() const;
    QLabel* image(const char* name) const;
    /// The texts of the list's entries.
    QStringList entries() const;
    /// Types into the search box as a user would.
    void type(const QString& text);
    void key(QWidget* target, Qt::Key key);

    std::unique_ptr<BusquedaCodigo> control;

private:
    std::unique_ptr<Connection> m_check;
};

/// Where tests leave the pictures of the control (under the build folder, not committed).
QString screenshotPath(const QString& name);
