/*
 * Builds each code search test on a fresh SQLite ERP, loaded from a SQL file into the test's own
 * folder, and hands the BusquedaCodigo control that database's connection text. The helpers find
 * the control's search box, list and images by object name, so they only work while the control
 * from SetUp exists. Checks run through a second Connection that opens on the first query.
 * TearDown drops the control and that connection before the base teardown runs.
 */
#include "CodeSearchFixture.h"

#include "SqliteFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

void CodeSearchTest::SetUp() {
    PromptTest::SetUp();
    SqliteFixture::createFromFile(folder(), QStringLiteral("ERP"),
                                  QStringLiteral(EM_TAVELIN_TEST_DATA "/codesearch_erp.sql"));
    control = std::make_unique<BusquedaCodigo>();
    control->setConnString(connectionText());
}

void CodeSearchTest::TearDown() {
    control.reset();
    m_check.reset();
    PromptTest::TearDown();
}

QString CodeSearchTest::connectionText() const {
    return SqliteFixture::connectionText(folder(), QStringLiteral("ERP"));
}

Recordset CodeSearchTest::query(const QString& sql) {
    // The check connection opens only on first use, so a test that never queries opens none, and
    // later queries reuse it.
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
    // A recordset in any state other than open counts as zero rows, so its record count is never
    // read.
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
    QTest::keyClicks(box(), text);
}

void CodeSearchTest::key(QWidget* target, Qt::Key k) {
    QTest::keyClick(target, k);
}

QString screenshotPath(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // mkpath also creates missing parent folders and succeeds when the folder already exists, so
    // the returned path can be written at once.
    QDir().mkpath(dir);
    return dir + u'/' + name;
}
