#pragma once

#include "TestSupport.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/Recordset.h"
#include "suitecontrols/codesearch/ui/BusquedaCodigo.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <memory>

/// A code search control on a fresh copy of a small SQLite ERP (tests/data/codesearch_erp.sql) in the
/// test's own folder, with a second connection to the same file for checking what was written. The control
/// stands on a host form that is shown and in front: keys and clicks reach it through the window.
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
    /// Types into the search box as a user would: a click into it first when it has not the focus.
    void type(const QString& text);
    /// A key pressed while `target` has the focus (the test has put it there).
    void key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// A click on a control, or on a list entry, through the window.
    void click(QWidget* target);
    void clickEntry(int row);
    void doubleClickEntry(int row);

    /// A fresh control in place of the old one, on the same host form.
    void newControl();

    std::unique_ptr<QWidget> host; ///< the form the control stands on
    std::unique_ptr<BusquedaCodigo> control;

private:
    std::unique_ptr<Connection> m_check;
};

/// Where tests leave the pictures of the control (under the build folder, not committed).
QString screenshotPath(const QString& name);
