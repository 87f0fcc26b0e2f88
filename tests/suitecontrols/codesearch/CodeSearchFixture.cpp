/*
 * These helpers set up each code search test. The SQLite ERP is built from its data script into
 * the test's own folder, a host form is shown, and a control connected to that copy is placed on
 * it. Checks go through a second connection that opens on the first query and is dropped at
 * TearDown. Helpers find the box, list and images by object name and send clicks and keys through
 * the window, so focus matters: key() expects its target to hold the focus, and type() clicks into
 * the box first when it lacks it.
 */
#include "CodeSearchFixture.h"

#include "SqliteFixture.h"
#include "UserInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTest>

void CodeSearchTest::SetUp() {
    PromptTest::SetUp();
    SqliteFixture::createFromFile(folder(), QStringLiteral("ERP"),
                                  QStringLiteral(EM_TAVELIN_TEST_DATA "/codesearch_erp.sql"));
    host = std::make_unique<QWidget>();
    host->setObjectName(QStringLiteral("FrmHost"));
    host->resize(420, 420);
    newControl();
    host->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
}

void CodeSearchTest::newControl() {
    // Assigning the pointer deletes the previous control after the new one is built on the same
    // host.
    control = std::make_unique<BusquedaCodigo>(host.get());
    control->move(10, 10);
    control->setConnString(connectionText());
    // The host may already be visible when a test calls this, and a child added to a visible
    // widget stays hidden until it is shown.
    control->show();
}

void CodeSearchTest::TearDown() {
    // The control is reset before its parent host for the same reason as in the MariaDB fixture,
    // and the check connection is reset before the base teardown runs.
    control.reset();
    host.reset();
    m_check.reset();
    PromptTest::TearDown();
}

QString CodeSearchTest::connectionText() const {
    return SqliteFixture::connectionText(folder(), QStringLiteral("ERP"));
}

Recordset CodeSearchTest::query(const QString& sql) {
    // The check connection opens lazily on first use, after SetUp has created the database file.
    if (!m_check) {
        m_check = std::make_unique<Connection>();
        m_check->open(connectionText());
    }
    return m_check->execute(sql);
}

void CodeSearchTest::exec(const QString& sql) {
    query(sql);
}

long CodeSearchTest::count(const QString& sql) {
    Recordset rs = query(sql);
    // A statement that leaves the recordset closed counts as zero rows.
    return rs.state() == ado::StateOpen ? rs.recordCount() : 0;
}

QLineEdit* CodeSearchTest::box() const {
    return control->findChild<QLineEdit*>(QStringLiteral("TxtBusqueda"));
}

QListWidget* CodeSearchTest::list() const {
    return control->findChild<QListWidget*>(QStringLiteral("LstBusqueda"));
}

QLabel* CodeSearchTest::image(const char* name) const {
    return control->findChild<QLabel*>(QLatin1String(name));
}

QStringList CodeSearchTest::entries() const {
    QStringList out;
    for (int i = 0; i < list()->count(); ++i)
        out << list()->item(i)->text();
    return out;
}

void CodeSearchTest::type(const QString& text) {
    // Clicked near its right end, the caret goes after the text there is.
    if (QApplication::focusWidget() != box())
        userinput::click(box(), QPoint(box()->width() - 2, box()->height() / 2));
    userinput::typeKeys(box(), text);
}

void CodeSearchTest::key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers modifiers) {
    EXPECT_EQ(QApplication::focusWidget(), target) << "the key goes where the focus is";
    userinput::press(target, k, modifiers);
}

void CodeSearchTest::click(QWidget* target) {
    userinput::click(target);
}

void CodeSearchTest::clickEntry(int row) {
    // The click lands at the centre of the entry's rectangle in viewport coordinates, where the
    // list receives mouse input.
    userinput::click(list()->viewport(), list()->visualItemRect(list()->item(row)).center());
}

void CodeSearchTest::doubleClickEntry(int row) {
    userinput::doubleClick(list()->viewport(), list()->visualItemRect(list()->item(row)).center());
}

QString screenshotPath(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // mkpath creates the screenshots folder when it does not exist yet, so the save in the picture
    // test doesn't fail on a missing folder.
    QDir().mkpath(dir);
    return dir + u'/' + name;
}
