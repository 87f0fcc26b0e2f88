// The connection and login dialog offscreen: loading, cue texts, Enter, accepting and cancelling, the
// saved connections list, registration against real connections and the desktop shortcut.
#include "LoopbackPorts.h"
#include "SqliteFixture.h"
#include "TestSupport.h"
#include "UserInput.h"
#include "core/ConnectionCommandLine.h"
#include "core/ui/frmAcceso.h"
#include "db/DB_Dll.h"
#include "db/SavedConnections.h"
#include "db/SessionVariables.h"
#include "platform/recordset/Connection.h"
#include "platform/util/ProgramSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <cmath>

namespace {

// The cues the empty boxes show as placeholder text; the password box has none, which
// LoadsWithItsControlsAndCueTexts checks.
const QString CueUser = QStringLiteral("Ingrese el usuario");
const QString CueDb = QStringLiteral("ingrese el nombre de la base de datos");
const QString CueServer = QStringLiteral("ingrese el nombre del servidor e instancia");

// Each test gets a RecordingLauncherGuard and an installed access dialog. Programs the dialog
// starts are read back through starts(), and TearDown drops the guard before the base teardown.
class AccessDialogTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        m_launcher.emplace();
        installAccessDialog();
    }
    void TearDown() override {
        m_launcher.reset();
        PromptTest::TearDown();
    }
    // The cast result is dereferenced unchecked, so this is only called while the installed dialog
    // is a frmAccesoDialog; whenShown copes with the other case itself.
    frmAccesoDialog& dialog() { return *dynamic_cast<frmAccesoDialog*>(&AccessDialog::instance()); }
    frmAcceso& form() { return *dialog().form(); }
    /// Runs `act` on the dialog as soon as it is on screen (loading it lets pending events run, so
    /// a plain zero timer could fire before it shows), then cancels it if it is still open.
    void whenShown(std::function<void(frmAcceso&)> act) {
        // The timer fires every 10 ms. It gives up after 500 ticks with the form still hidden,
        // which is about five seconds, and then reports the failure.
        auto* poll = new QTimer;
        // The counter is held through a shared pointer because the lambda is copied into the
        // connection, and each timeout must see the count the previous one left.
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [this, poll, tries, act] {
            auto* d = dynamic_cast<frmAccesoDialog*>(&AccessDialog::instance());
            // Ticks in which no frmAccesoDialog is installed return before the counter, so they do
            // not use up the 500 tries.
            if (!d)
                return; // set aside while a registration runs
            frmAcceso* f = d->form();
            if (!f->isVisible() && ++*tries < 500)
                return;
            poll->stop();
            // The timer is deleted with deleteLater because this code runs inside its own timeout
            // slot.
            poll->deleteLater();
            if (f->isVisible())
                act(*f);
            else
                ADD_FAILURE() << "the dialog did not show";
            // Whatever act did, a dialog that is still open is cancelled, so the blocking
            // showModal below always returns.
            if (f->isVisible())
                f->bcCancelar->click(); // never leave the test waiting
        });
        poll->start(10);
    }
    /// Shows the dialog as a caller does, acting on it once it is on screen.
    bool showWith(AccessDialog::Values& values, std::function<void(frmAcceso&)> act) {
        // The poll must be armed before showModal, which blocks until the dialog closes. The
        // result is true after Conectar and false after Cancelar or closing, as the tests below
        // expect.
        whenShown(std::move(act));
        return AccessDialog::instance().showModal(values);
    }
    void saveConnection(const QString& db, const QString& server) {
        // The database name fills the three name fields, and the key comes from
        // SavedConnections::key. For example, ("Almacen", "srv01:1500") is listed as "ALMACEN /
        // SRV01" in TheFirstSavedConnectionIsAppliedAtLoad.
        GrabarBaseEnArchivo(SavedConnections::key(db, server), db, db, db, server);
    }
    QString basesFile() const { return path(QStringLiteral("BASES.TXT")); }
    std::vector<RecordingLauncher::Start>& starts() { return m_launcher->launcher().starts; }

    std::optional<RecordingLauncherGuard> m_launcher;
};

/// The words of a desktop entry's Exec value, read as the Desktop Entry format says: string escapes
/// first, then quoted arguments with their backslash escapes.
QStringList splitExec(const QString& value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar c = value[++i];
            text += c == u's'   ? QChar(u' ')
                    : c == u'n' ? QChar(u'\n')
                    : c == u't' ? QChar(u'\t')
                    : c == u'r' ? QChar(u'\r')
                                : c;
        } else {
            text += value[i];
        }
    }
    QStringList words;
    QString word;
    bool inWord = false;
    // The second pass splits on spaces. A double quote opens a run that lasts to the next quote,
    // and inside it a backslash takes the next character literally. For example, srv01 followed by
    // four backslashes in the file becomes two after the first pass and one here.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // A quote sets inWord, so an empty quoted argument still yields an empty word.
            inWord = true;
            for (++i; i < text.size() && text[i] != u'"'; ++i) {
                if (text[i] == u'\\' && i + 1 < text.size())
                    ++i;
                word += text[i];
            }
        } else if (c == u' ') {
            // Only the first of several spaces ends a word, because inWord is false afterwards; no
            // empty words come from runs of spaces.
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    // %% becomes % only after the split. For example, "Almacén 100%%" in the Exec line reads back
    // as "Almacén 100%".
    return words.replaceInStrings(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

TEST_F(AccessDialogTest, LoadsWithItsControlsAndCueTexts) {
    frmAcceso& f = form();
    struct Control {
        const char* name;
        const char* text;
        const char* toolTip;
    } controls[] = {
        {"Label1_2", "Control de Acceso", ""},
        {"Label1_0", "AUTENTICACION", ""},
        {"Label1_1", "Conexiones registradas", ""},
        {"Label2", "Usuario", ""},
        {"Label3", "Contraseña", ""},
        {"Label4", "Base de datos", ""},
        {"Label5", "Servidor", ""},
        {"Label6", "Plataforma", ""},
        {"TxtUserId", "", "Ingrese el nombre de usuario"},
        {"TxtUserPassword", "", "Ingrese la contraseña"},
        {"TxtDbName", "", "ingrese el nombre de la base de datos"},
        {"TxtServidor", "", "ingrese el nombre del servidor e instancia"},
        {"TxtPuerto", "1433", "Ingrese el Puerto "},
        {"bcAceptar", "Conectar", ""},
        {"bcCancelar", "Cancelar", ""},
        {"CmdRegistrar", "Registrar", ""},
        {"CmdLineaComando", "Crear Acceso Directo", ""},
        {"Label7", "Korvex", ""},
    };
    for (const Control& c : controls) {
        QWidget* w = f.findChild<QWidget*>(QString::fromUtf8(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        QString text;
        // Only labels, line edits and push buttons have their text read. Any other widget compares
        // as empty text, so its table entry must give "".
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            text = e->text();
        else if (auto* b = qobject_cast<QPushButton*>(w))
            text = b->text();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.toolTip)) << c.name;
    }
    // These four are checked for presence only.
    for (const char* name : {"framAcceso", "lstBases", "Label8", "Line1"})
        EXPECT_NE(f.findChild<QWidget*>(QString::fromUtf8(name)), nullptr) << name;
    // The empty boxes show their cues.
    EXPECT_EQ(f.TxtUserId->placeholderText(), CueUser);
    EXPECT_EQ(f.TxtUserPassword->placeholderText(), QString());
    EXPECT_EQ(f.TxtDbName->placeholderText(), CueDb);
    EXPECT_EQ(f.TxtServidor->placeholderText(), CueServer);
    ASSERT_EQ(f.CboPlataformaDB->count(), 2);
    EXPECT_EQ(f.CboPlataformaDB->itemText(0), QStringLiteral("SQL Server"));
    EXPECT_EQ(f.CboPlataformaDB->itemText(1), QStringLiteral("ORACLE"));
    EXPECT_EQ(f.TxtUserPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.lstBases->count(), 0);

    // The walk goes once around the focus chain from TxtUserId. It keeps widgets that take Tab
    // focus, are visible within the form and are its descendants, which gives the order that Tab
    // follows.
    QStringList order;
    QWidget* w = f.TxtUserId;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&f) && f.isAncestorOf(w))
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != f.TxtUserId);
    EXPECT_EQ(order,
              (QStringList{"TxtUserId", "TxtUserPassword", "TxtDbName", "TxtServidor", "CboPlataformaDB", "bcAceptar",
                           "bcCancelar", "lstBases", "CmdRegistrar", "TxtPuerto", "CmdLineaComando"}));
    // The form is shown before the screenshot so the grab has a laid-out form.
    f.show();
    saveScreenshot(&f, QStringLiteral("frmAcceso"));
}

TEST_F(AccessDialogTest, TheFirstSavedConnectionIsAppliedAtLoad) {
    // Both servers differ in shape: one carries a port after a colon, the other an instance after
    // a backslash.
    saveConnection(QStringLiteral("Almacen"), QStringLiteral("srv01:1500"));
    saveConnection(QStringLiteral("Ventas"), QStringLiteral("srv02\\sql"));
    frmAcceso& f = form();
    ASSERT_EQ(f.lstBases->count(), 2);
    EXPECT_EQ(f.lstBases->currentRow(), 0);
    EXPECT_EQ(f.lstBases->item(0)->text(), QStringLiteral("ALMACEN / SRV01"));
    // The first entry is applied at load: its server "srv01:1500" is split into SRV01 and port
    // 1500. The user and password boxes stay empty.
    EXPECT_EQ(f.TxtServidor->text(), QStringLiteral("SRV01"));
    EXPECT_EQ(f.TxtPuerto->text(), QStringLiteral("1500"));
    EXPECT_EQ(f.TxtDbName->text(), QStringLiteral("Almacen"));
    EXPECT_EQ(f.TxtUserId->text(), QString());
    EXPECT_EQ(f.TxtUserPassword->text(), QString());

    // An entry without a port keeps the port shown before; its server keeps its letter case.
    f.lstBases->setCurrentRow(1);
    EXPECT_EQ(f.TxtServidor->text(), QStringLiteral("srv02\\sql"));
    EXPECT_EQ(f.TxtDbName->text(), QStringLiteral("Ventas"));
    EXPECT_EQ(f.TxtPuerto->text(), QStringLiteral("1500"));
    f.show();
    saveScreenshot(&f, QStringLiteral("frmAcceso-saved"));
}

TEST_F(AccessDialogTest, EnterWalksToConectarAndAnEmptiedBoxShowsItsCue) {
    // An empty BASES.TXT means no saved entry fills the boxes, so focus and cues start from a
    // blank form.
    writeFile(basesFile(), "");
    frmAcceso& f = form();
    f.show();
    f.activateWindow();
    f.TxtUserId->setFocus();
    // The wait is needed because activation and focus arrive asynchronously once the window is
    // shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f.TxtUserId; }, 5000));
    QWidget* expected[] = {f.TxtUserPassword, f.TxtDbName, f.TxtServidor, f.bcAceptar};
    for (QWidget* next : expected) {
        // Return is sent to whichever widget has focus at the moment, so each step depends on the
        // one before it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    EXPECT_TRUE(f.isVisible()); // no button took the Enter on its way
    EXPECT_FALSE(f.Aceptar);

    f.TxtDbName->setText(QStringLiteral("Demo"));
    f.TxtDbName->setFocus();
    f.TxtDbName->selectAll();
    // Backspace on the whole selection empties the box. The cue stays as placeholder only, and
    // typing X afterwards gives exactly "X".
    QTest::keyClick(f.TxtDbName, Qt::Key_Backspace);
    EXPECT_EQ(f.TxtDbName->text(), QString());
    EXPECT_EQ(f.TxtDbName->placeholderText(), CueDb);
    QTest::keyClicks(f.TxtDbName, QStringLiteral("X"));
    EXPECT_EQ(f.TxtDbName->text(), QStringLiteral("X"));

    // Enter on "Conectar" presses it.
    f.bcAceptar->setFocus();
    // Key_Enter, the keypad key, is used here after Key_Return in the walk above. On the focused
    // Conectar button it sets Aceptar and hides the form.
    QTest::keyClick(f.bcAceptar, Qt::Key_Enter);
    EXPECT_TRUE(f.Aceptar);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(AccessDialogTest, AcceptingHandsTheBoxesBackAsTyped) {
    writeFile(basesFile(), "");
    // The given values fill the boxes, and the password carries spaces at both ends to show that
    // nothing trims it.
    AccessDialog::Values values{QStringLiteral("Almacen"), QStringLiteral("host\\inst:1500"), QStringLiteral("ana"),
                                QStringLiteral(" clave "), 0};
    EXPECT_TRUE(showWith(values, [](frmAcceso& f) {
        f.CboPlataformaDB->setCurrentIndex(1);
        f.bcAceptar->click();
    }));
    EXPECT_EQ(values.TxtDbName, QStringLiteral("Almacen"));
    EXPECT_EQ(values.TxtServidor, QStringLiteral("host\\inst:1500"));
    EXPECT_EQ(values.TxtUserId, QStringLiteral("ana"));
    EXPECT_EQ(values.TxtUserPassword, QStringLiteral(" clave "));
    EXPECT_EQ(values.CboPlataformaDB, 1);
    // Accepting also copies the user and password into gUsuarioSistema and gClaveSistema.
    EXPECT_EQ(gUsuarioSistema, QStringLiteral("ana"));
    EXPECT_EQ(gClaveSistema, QStringLiteral(" clave "));

    // Empty boxes hand back empty texts: their cues are only shown.
    AccessDialog::Values empty;
    EXPECT_TRUE(showWith(empty, [](frmAcceso& f) { f.bcAceptar->click(); }));
    EXPECT_EQ(empty.TxtDbName, QString());
    EXPECT_EQ(empty.TxtServidor, QString());
    EXPECT_EQ(empty.TxtUserId, QString());
    EXPECT_EQ(gUsuarioSistema, QString());
    // BASES.TXT exists, though empty, so accepting writes nothing.
    // TheDatabaseClassAsksForItsParametersInTheDialog starts with no file and sees the typed
    // connection registered.
    EXPECT_EQ(readAll(basesFile()), QString()); // accepting registers nothing while the file exists
}

// A local database folder ("sqlite:") has neither a platform nor a port: the dialog shows that row for a server
// only, whether the server comes with the dialog (again after a wrong password) or the person types it.
TEST_F(AccessDialogTest, ThePlatformAndPortShowOnlyForAServer) {
    writeFile(basesFile(), "");
    // Each case gives a server of one kind and then types one of the other kind, so the row must
    // change both ways.
    const struct Case {
        const char* given;
        bool serverRow;
        const char* typed; ///< of the other kind
    } cases[] = {
        {"sqlite:/datos/erp", false, "host\\inst"},
        {" SQLite:/datos", false, "tcp/host:1433"},
        {"host\\inst", true, "sqlite:/datos/erp"},
        {"tcp/host:1433", true, "sqlite:/otra"},
    };
    // rowShown fails the test when the label, combo and port disagree, then returns the combo's
    // visibility as the row's.
    const auto rowShown = [](frmAcceso& f) {
        const bool label = f.Label6->isVisible(), platform = f.CboPlataformaDB->isVisible();
        const bool port = f.TxtPuerto->isVisible();
        EXPECT_TRUE(label == platform && platform == port) << "half a row";
        return platform;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        AccessDialog::Values values{QStringLiteral("ERP"), QLatin1String(c.given), QStringLiteral("ana"),
                                    QStringLiteral("mal"), 0};
        // These stay empty if act never ran, and an empty optional does not compare equal to a
        // bool, so the expectations below fail.
        std::optional<bool> shownGiven, shownTyped;
        showWith(values, [&](frmAcceso& f) {
            shownGiven = rowShown(f);
            // Ctrl+A selects the whole given server, so the typed text replaces it as a person's
            // would.
            userinput::click(f.TxtServidor);
            userinput::press(f.TxtServidor, Qt::Key_A, Qt::ControlModifier);
            userinput::typeKeys(f.TxtServidor, QLatin1String(c.typed));
            shownTyped = rowShown(f);
        });
        EXPECT_EQ(shownGiven, c.serverRow);
        EXPECT_EQ(shownTyped, !c.serverRow);
    }
}

TEST_F(AccessDialogTest, WhatTheOperatorTypesIsTheWholeTextOfABox) {
    writeFile(basesFile(), "");
    AccessDialog::Values values; // a first start: nothing known yet
    EXPECT_TRUE(showWith(values, [](frmAcceso& f) {
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f.TxtUserId; }, 5000));
        // Every cue reads whole in its box, from its first letter.
        for (QLineEdit* box : {f.TxtUserId, f.TxtDbName, f.TxtServidor}) {
            EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
            // Each cue must fit in the box's contents width less 4 pixels, so none is cut off at
            // either end.
            EXPECT_GE(box->contentsRect().width() - 4, box->fontMetrics().horizontalAdvance(box->placeholderText()))
                << box->objectName().toStdString();
        }
        saveScreenshot(&f, QStringLiteral("frmAcceso-cues"));
        // A click into the middle of the user's cue, then the user's name.
        QTest::mouseClick(f.TxtUserId, Qt::LeftButton, {}, f.TxtUserId->rect().center());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("SUPERVISOR"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("clave"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("DEMO"));
        // The server's box entered by a click at the end of its cue.
        QTest::mouseClick(f.TxtServidor, Qt::LeftButton, {},
                          QPoint(f.TxtServidor->width() - 6, f.TxtServidor->height() / 2));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("srv01"));
        // From the server box, Return moves to Conectar, as
        // EnterWalksToConectarAndAnEmptiedBoxShowsItsCue shows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // to "Conectar"
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // presses it
    }));
    EXPECT_EQ(values.TxtUserId, QStringLiteral("SUPERVISOR"));
    EXPECT_EQ(values.TxtUserPassword, QStringLiteral("clave"));
    EXPECT_EQ(values.TxtDbName, QStringLiteral("DEMO"));
    EXPECT_EQ(values.TxtServidor, QStringLiteral("srv01"));
    EXPECT_EQ(gUsuarioSistema, QStringLiteral("SUPERVISOR"));
}

TEST_F(AccessDialogTest, TabbingThroughTheListKeepsTheTypedUserAndPort) {
    // The test runs once with no saved entry and once with one. unload makes the form read the
    // rewritten file, so the list count matches the case.
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "one saved connection" : "no saved connection");
        writeFile(basesFile(), "");
        if (saved)
            saveConnection(QStringLiteral("Almacen"), QStringLiteral("srv01"));
        dialog().unload(); // loads afresh from the file
        AccessDialog::Values values;
        // act leaves the dialog open, so whenShown cancels it and showModal returns false.
        EXPECT_FALSE(showWith(values, [saved](frmAcceso& f) {
            f.activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f.TxtUserId; }, 5000));
            EXPECT_EQ(f.lstBases->count(), saved ? 1 : 0);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ana"));
            // The double-click selects the port's default text, so typing 1500 replaces 1433
            // instead of adding to it.
            QTest::mouseDClick(f.TxtPuerto, Qt::LeftButton, {}, f.TxtPuerto->rect().center());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1500"));
            ASSERT_EQ(f.TxtPuerto->text(), QStringLiteral("1500"));
            // From the user's box, Tab by Tab into the list and out of it again.
            f.TxtUserId->setFocus(Qt::MouseFocusReason);
            // Seven Tabs from the user box pass the password, database, server, platform, Conectar
            // and Cancelar to reach the list, following the order checked in
            // LoadsWithItsControlsAndCueTexts.
            for (int i = 0; i < 7; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), f.lstBases);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), f.CmdRegistrar);
            // Two Backtabs from Registrar go back through the list to Cancelar. The typed user and
            // port must survive focus passing through the list in both directions.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), f.bcCancelar);
            EXPECT_EQ(f.TxtUserId->text(), QStringLiteral("ana"));
            EXPECT_EQ(f.TxtPuerto->text(), QStringLiteral("1500"));
        }));
    }
}

TEST_F(AccessDialogTest, CancellingOrClosingGivesFalseAndTheFormStaysLoaded) {
    writeFile(basesFile(), "");
    frmAcceso* first = &form();
    AccessDialog::Values values{QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("u"), QStringLiteral("p"), 0};
    // The same values are shown three times, and each closing path gives its own result.
    EXPECT_TRUE(showWith(values, [](frmAcceso& f) { f.bcAceptar->click(); }));
    EXPECT_FALSE(showWith(values, [](frmAcceso& f) { f.bcCancelar->click(); }));
    EXPECT_FALSE(showWith(values, [](frmAcceso& f) { f.close(); }));
    // The form object is the same after all three shows, so showing the dialog again does not
    // rebuild it.
    EXPECT_EQ(&form(), first);
}

TEST_F(AccessDialogTest, ADoubleClickAcceptsTheEntryWithEmptyUserAndPassword) {
    saveConnection(QStringLiteral("Almacen"), QStringLiteral("srv01:1500"));
    saveConnection(QStringLiteral("Ventas"), QStringLiteral("srv02"));
    AccessDialog::Values values{QStringLiteral("Otra"), QStringLiteral("otro"), QStringLiteral("ana"),
                                QStringLiteral("pw"), 0};
    EXPECT_TRUE(showWith(values, [](frmAcceso& f) {
        QListWidgetItem* item = f.lstBases->item(1);
        const QRect r = f.lstBases->visualItemRect(item);
        // A click selects the second entry before the double-click, which accepts it.
        QTest::mouseClick(f.lstBases->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(f.lstBases->viewport(), Qt::LeftButton, {}, r.center());
    }));
    // The accepted values are the entry's database and server, and the user and password passed in
    // Values are cleared.
    EXPECT_EQ(values.TxtDbName, QStringLiteral("Ventas"));
    EXPECT_EQ(values.TxtServidor, QStringLiteral("srv02"));
    EXPECT_EQ(values.TxtUserId, QString());
    EXPECT_EQ(values.TxtUserPassword, QString());
}

TEST_F(AccessDialogTest, TheDatabaseClassAsksForItsParametersInTheDialog) {
    // No saved connections yet: "Conectar" registers the typed one first.
    SqliteFixture::create(folder(), QStringLiteral("ERP"), QStringLiteral("CREATE TABLE T (A INT);"));
    DB_Dll& db = gDB();
    whenShown([](frmAcceso& f) { f.bcCancelar->click(); });
    // Cancelling leaves the database closed and creates no file.
    db.OpenServerADODB(true, ado::UseClient, QString(), false, false);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_FALSE(QFile::exists(basesFile()));

    // With no saved connections, Conectar first registers the typed folder connection and then
    // opens it.
    whenShown([this](frmAcceso& f) {
        f.TxtServidor->setText(QStringLiteral("sqlite:") + folder());
        f.TxtDbName->setText(QStringLiteral("ERP"));
        f.TxtUserId->setText(QStringLiteral("ana"));
        f.bcAceptar->click();
    });
    db.OpenServerADODB(true, ado::UseClient, QString(), false, false);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().state(), ado::StateOpen);
    EXPECT_EQ(db.gServidor, QStringLiteral("sqlite:") + folder());
    EXPECT_EQ(db.gUsuario, QStringLiteral("ana")); // the registration on the way changed no box
    const std::vector<SavedConnection> saved = SavedConnections::read(basesFile());
    ASSERT_EQ(saved.size(), 1u);
    // The saved key is the database and server, upper-cased and joined by " / ".
    EXPECT_EQ(saved[0].clave, QStringLiteral("ERP / SQLITE:") + folder().toUpper());
}

namespace {

/// Registration with gDB open on a database of its own, which no registration may touch.
class RegistrationTest : public AccessDialogTest {
protected:
    // gDB is opened on its own database, with PROPIA for every name, and its connection string is
    // recorded. expectDbUntouched compares against these after each registration.
    void SetUp() override {
        AccessDialogTest::SetUp();
        SqliteFixture::create(folder(), QStringLiteral("PROPIA"), QStringLiteral("CREATE TABLE T (A INT);"));
        SqliteFixture::create(folder(), QStringLiteral("ERP"), QStringLiteral("CREATE TABLE T (A INT);"));
        DB_Dll& db = gDB();
        db.gServidor = QStringLiteral("sqlite:") + folder();
        db.gDBName = QStringLiteral("PROPIA");
        db.gUsuario = QStringLiteral("PROPIA");
        db.gUserPassWord = QStringLiteral("PROPIA");
        db.OpenServerADODB(false, ado::UseClient, QString(), false, false);
        ASSERT_TRUE(db.gOpenFlag);
        m_connString = db.gConnString;
    }
    // The texts are set directly, not typed, because these tests are about what Registrar does
    // with them.
    void type(const QString& server, const QString& database, const QString& user, const QString& password) {
        frmAcceso& f = form();
        f.TxtServidor->setText(server);
        f.TxtDbName->setText(database);
        f.TxtUserId->setText(user);
        f.TxtUserPassword->setText(password);
    }
    void expectDbUntouched() {
        DB_Dll& db = gDB();
        EXPECT_TRUE(db.gOpenFlag);
        EXPECT_EQ(db.gCnn().state(), ado::StateOpen);
        EXPECT_EQ(db.gDBName, QStringLiteral("PROPIA"));
        EXPECT_EQ(db.gUsuario, QStringLiteral("PROPIA"));
        EXPECT_EQ(db.gConnString, m_connString);
    }
    QString m_connString;
};

} // namespace

TEST_F(RegistrationTest, AConnectionThatOpensIsSavedAndHandedToTheTool) {
    writeFile(path(QStringLiteral("odbc.EXE")), "#!/bin/sh\n");
    // The server and database carry surrounding spaces, and the saved entry holds them trimmed.
    type(QStringLiteral("  sqlite:") + folder() + u' ', QStringLiteral(" erp "), QStringLiteral("ana"),
         QStringLiteral("x"));
    form().TxtPuerto->setText(QStringLiteral("0"));
    form().CmdRegistrar->click();
    expectDbUntouched();
    const std::vector<SavedConnection> saved = SavedConnections::read(basesFile());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].clave, QStringLiteral("ERP / SQLITE:") + folder().toUpper());
    EXPECT_EQ(saved[0].dbName, QStringLiteral("erp"));
    // The saved user is the database name, not the typed "ana".
    EXPECT_EQ(saved[0].usuario, QStringLiteral("erp"));
    EXPECT_EQ(saved[0].servidor, QStringLiteral("sqlite:") + folder());
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].program, path(QStringLiteral("odbc.EXE")));
    // The tool gets a single argument made of the server and the database name as typed after
    // trimming.
    EXPECT_EQ(starts()[0].arguments,
              QStringList{QStringLiteral("Server=sqlite:") + folder() + QStringLiteral(";DB=erp;")});
    // The list is read again and its first entry applied.
    ASSERT_EQ(form().lstBases->count(), 1);
    EXPECT_EQ(form().TxtDbName->text(), QStringLiteral("erp"));
    EXPECT_EQ(form().TxtUserId->text(), QString());

    // The same key again, in other letters: refused, nothing written.
    const QString before = readAll(basesFile());
    // Each queued answer is taken by the next message box in order, and records() lists the boxes
    // shown.
    prompts().answer(mb::Ok);
    // The same key in upper case must match the saved one, so nothing new is written and the tool
    // is not started again.
    type(QStringLiteral("SQLITE:") + folder(), QStringLiteral("ERP"), QStringLiteral("ana"), QString());
    form().CmdRegistrar->click();
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("La conexion que intenta registrar ya existe "));
    EXPECT_EQ(prompts().records()[0].style, mb::Information);
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Atencion"));
    EXPECT_EQ(readAll(basesFile()), before);
    EXPECT_EQ(starts().size(), 1u);
}

TEST_F(RegistrationTest, AServerThatRefusesIsToldAndNothingIsWritten) {
    ClosedPort closed;
    // The server is a loopback address on a port from ClosedPort, so the connection attempt fails.
    const QString server = QStringLiteral("127.0.0.1:%1").arg(closed.port());
    saveConnection(QStringLiteral("Otra"), QStringLiteral("srv9"));
    const QString before = readAll(basesFile());
    type(server, QStringLiteral("ERP2"), QStringLiteral("sa"), QStringLiteral("x"));

    // The connection error box names the typed server and user; "try again" cannot open the dialog a
    // second time while it is on screen, so it ends the test as "No" does.
    prompts().answer(mb::Yes).answer(mb::Ok);
    form().CmdRegistrar->click();
    const auto& r = prompts().records();
    ASSERT_EQ(r.size(), 2u);
    // The first box names the typed server with a fixed instance name appended after a backslash,
    // and names the typed user.
    EXPECT_TRUE(r[0].text.contains(server + QStringLiteral("\\KORVEX"))) << r[0].text.toStdString();
    EXPECT_TRUE(r[0].text.contains(QStringLiteral("para el usuario sa existe")));
    EXPECT_EQ(r[1].text, QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + server +
                             QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO"));
    EXPECT_EQ(r[1].title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(readAll(basesFile()), before);
    EXPECT_TRUE(starts().empty());
    // While registering, the dialog is set aside as the instance, and it must be installed again
    // afterwards.
    EXPECT_EQ(&AccessDialog::instance(), &dialog()); // the dialog is back in place
    expectDbUntouched();
}

TEST_F(RegistrationTest, AValueWithADoubleQuoteIsRefused) {
    prompts().answer(mb::Ok);
    // No BASES.TXT is written before this, so the file's absence shows that the refusal comes
    // before any write.
    type(QStringLiteral("sqlite:") + folder(), QStringLiteral("E\"RP"), QString(), QString());
    form().CmdRegistrar->click();
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records()[0].text.contains(QStringLiteral("comillas dobles")));
    EXPECT_FALSE(QFile::exists(basesFile()));
}

namespace {

class ShortcutTest : public AccessDialogTest {
protected:
    void SetUp() override {
        AccessDialogTest::SetUp();
        // HOME and XDG_CONFIG_HOME point into the test folder, so the desktop is looked up there.
        // The guards restore them in TearDown, in reverse order.
        m_home.emplace("HOME", QFile::encodeName(path(QStringLiteral("home"))));
        m_config.emplace("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("home/.config"))));
        m_name = QCoreApplication::applicationName();
        // The application name is set here because it names both the shortcut file and its Name
        // line.
        QCoreApplication::setApplicationName(QStringLiteral("EM_Tavelin"));
    }
    void TearDown() override {
        QCoreApplication::setApplicationName(m_name);
        m_config.reset();
        m_home.reset();
        AccessDialogTest::TearDown();
    }
    QString shortcut() const { return path(QStringLiteral("home/Escritorio/EM_Tavelin.desktop")); }
    void desktopAt(const QString& folder) {
        // user-dirs.dirs under XDG_CONFIG_HOME is where XDG_DESKTOP_DIR is read from, so this
        // chooses the folder the shortcut goes to.
        writeFile(path(QStringLiteral("home/.config/user-dirs.dirs")),
                  "XDG_DESKTOP_DIR=\"" + QFile::encodeName(folder) + "\"\n");
    }
    std::optional<EnvGuard> m_home;
    std::optional<EnvGuard> m_config;
    QString m_name;
};

} // namespace

TEST_F(ShortcutTest, TheShortcutStartsTheProgramOnTheTypedConnection) {
    desktopAt(path(QStringLiteral("home/Escritorio")));
    writeFile(basesFile(), "");
    frmAcceso& f = form();
    f.TxtServidor->setText(QStringLiteral("srv01\\sql:1500"));
    f.TxtDbName->setText(QStringLiteral("Almacén 100%"));
    f.TxtUserPassword->setText(QStringLiteral("secreto"));
    // Two Ok answers are queued: the first click creates the shortcut, the second finds it and
    // only reports that it exists.
    prompts().answer(mb::Ok).answer(mb::Ok);
    f.CmdLineaComando->click(); // the user box is empty, showing its cue
    f.CmdLineaComando->click();
    const auto& r = prompts().records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].text, QStringLiteral("Acceso directo creado correctamente en el escritorio."));
    EXPECT_EQ(r[0].title, QStringLiteral("Acceso Directo"));
    EXPECT_EQ(r[1].text, QStringLiteral("El acceso directo ya existe."));

    const QString exe = QCoreApplication::applicationFilePath();
    const QString text = readAll(shortcut());
    // The typed password must not reach the file; only the empty user from the cue-only box is
    // written.
    EXPECT_FALSE(text.contains(QStringLiteral("secreto")));
    const QStringList lines = text.split(u'\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("[Desktop Entry]"));
    EXPECT_EQ(lines[1], QStringLiteral("Type=Application"));
    EXPECT_EQ(lines[2], QStringLiteral("Name=EM_Tavelin"));
    EXPECT_EQ(lines[3],
              QStringLiteral("Icon=") + QCoreApplication::applicationDirPath() + QStringLiteral("/EM_Tavelin.png"));
    ASSERT_TRUE(lines[4].startsWith(QStringLiteral("Exec=")));
    const QString arguments = ConnectionCommandLine::shortcutArguments(QStringLiteral("srv01\\sql:1500"),
                                                                       QStringLiteral("Almacén 100%"), QString());
    // In the Exec line, each backslash of the server appears four times (doubled once for quoted
    // arguments and again for string escapes), and % is doubled. splitExec undoes both.
    EXPECT_EQ(lines[4], QStringLiteral("Exec=\"env\" \"EM_TAVELIN_HOME=") + folder() + QStringLiteral("\" \"") + exe +
                            QStringLiteral("\" \" ; @server=srv01\\\\\\\\sql:1500; @dbname=Almacén 100%%; ") +
                            QStringLiteral("@usuario=; @Password=; @ParametroAdicional=; orvo@ ; ") +
                            QStringLiteral("@UsuarioLogeado = ; @Caja=;\""));
    const QStringList words = splitExec(lines[4].mid(5));
    EXPECT_EQ(words,
              (QStringList{QStringLiteral("env"), QStringLiteral("EM_TAVELIN_HOME=") + folder(), exe, arguments}));
    // Reading the fourth word back must give the server and database as typed, with an empty user.
    const ConnectionCommandLine::Values v = ConnectionCommandLine::read(words.value(3));
    EXPECT_EQ(v.servidor, QStringLiteral("srv01\\sql:1500"));
    EXPECT_EQ(v.dbName, QStringLiteral("Almacén 100%"));
    EXPECT_EQ(v.usuarioSistema, QString());
    // The entry is written executable by its owner.
    EXPECT_TRUE(QFileInfo(shortcut()).permissions() & QFileDevice::ExeOwner);
}

TEST_F(ShortcutTest, AFailedWriteIsShownAndNotReportedAsSuccess) {
    // The desktop folder named below is an existing file, so creating the shortcut inside it
    // fails.
    writeFile(path(QStringLiteral("home/no-es-carpeta")), "x");
    desktopAt(path(QStringLiteral("home/no-es-carpeta")));
    writeFile(basesFile(), "");
    prompts().answer(mb::Ok);
    form().CmdLineaComando->click();
    ASSERT_EQ(prompts().records().size(), 1u);
    // The failure shows one critical box and no success box.
    EXPECT_TRUE(prompts().records()[0].text.startsWith(QStringLiteral("Se ha producido un error: ")));
    EXPECT_EQ(prompts().records()[0].style, mb::Critical);
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Error"));
}

TEST_F(AccessDialogTest, TheMakersAddressOpensFromItsLabel) {
    // The address comes from ProgramSettings under MakerAddressKey; the label shows it with a hand
    // cursor.
    ASSERT_TRUE(ProgramSettings::instance().setValue(QString::fromLatin1(frmAcceso::MakerAddressKey),
                                                     QStringLiteral("https://fabricante.example/")));
    writeFile(basesFile(), "");
    frmAcceso& f = form();
    EXPECT_EQ(f.Label8->text(), QStringLiteral("https://fabricante.example/"));
    EXPECT_EQ(f.Label8->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(f.Label8, Qt::LeftButton);
    ASSERT_EQ(starts().size(), 1u);
    // A click opens the address with xdg-open, and starts() records the call.
    EXPECT_EQ(starts()[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(starts()[0].arguments, QStringList{QStringLiteral("https://fabricante.example/")});
}

// Without an address the label's place is blank: no hand over it, and a click there opens nothing and asks
// nothing.
TEST_F(AccessDialogTest, WithoutTheMakersAddressItsLabelOffersNothingToClick) {
    writeFile(basesFile(), "");
    frmAcceso& f = form();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_TRUE(f.Label8->text().isEmpty());
    EXPECT_NE(f.Label8->cursor().shape(), Qt::PointingHandCursor);
    // Where the address would stand: the right end of the dialog's foot.
    const QPoint foot = f.Label7->mapTo(&f, f.Label7->rect().center());
    QWidget* there = f.childAt(QPoint(f.width() - 12, foot.y()));
    // childAt gives null over a bare spot of the form, so the cursor is checked only when a widget
    // is there.
    if (there) {
        EXPECT_NE(there->cursor().shape(), Qt::PointingHandCursor) << there->objectName().toStdString();
    }
    // One click goes to the window at that point and one to Label8 itself. Neither may prompt,
    // start a program or close the dialog.
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(f.width() - 12, foot.y()));
    userinput::click(f.Label8);
    EXPECT_TRUE(prompts().records().empty());
    EXPECT_TRUE(starts().empty());
    EXPECT_TRUE(f.isVisible());
}

// The focus shows plainly on the dialog's coloured buttons: tabbing onto "Conectar" or "Cancelar" draws a ring
// around the face that stands out from it as the caption does.
TEST_F(AccessDialogTest, TheFocusShowsPlainlyOnTheColouredButtons) {
    writeFile(basesFile(), "");
    frmAcceso& f = form();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.TxtServidor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f.TxtServidor; }, 5000));
    // Both buttons are grabbed before any of them has focus, as the baseline for the ring.
    const QImage before[] = {f.bcAceptar->grab().toImage(), f.bcCancelar->grab().toImage()};
    // Relative luminance and contrast ratio, as accessibility guidelines measure them.
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            // This is the sRGB channel decoding. For example, 255 gives s = 1 and 1.0, while 0
            // gives 0.
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const auto contrast = [&](QRgb a, QRgb b) {
        const double la = luminance(a), lb = luminance(b);
        // The ratio runs from 1 to 21. For example, white against black gives (1 + 0.05) / (0 +
        // 0.05) = 21.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    userinput::press(f.TxtServidor, Qt::Key_Tab); // the platform
    int i = 0;
    for (QPushButton* b : {f.bcAceptar, f.bcCancelar}) {
        SCOPED_TRACE(b->text().toStdString());
        // Each Tab is expected to land on the next button, Conectar and then Cancelar.
        userinput::press(b, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), b);
        const QImage after = b->grab().toImage();
        ASSERT_EQ(after.size(), before[i].size());
        // The band along the edge, three pixels deep: the ring must run around most of it.
        int plain = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                const bool band = x < 3 || y < 3 || x >= after.width() - 3 || y >= after.height() - 3;
                // A band pixel counts when it changed from the unfocused grab by a contrast ratio
                // of at least 3.
                if (band && contrast(after.pixel(x, y), before[i].pixel(x, y)) >= 3.0)
                    ++plain;
            }
        const int perimeter = 2 * (after.width() + after.height());
        // The count must reach 80% of the perimeter 2 × (w + h). For a 100 by 30 button that is
        // 208 of the 260-pixel perimeter, out of the band's 744 pixels (3000 − 94 × 24).
        EXPECT_GE(plain, perimeter * 8 / 10) << plain << " of " << perimeter;
        ++i;
    }
    saveScreenshot(&f, QStringLiteral("frmAcceso-focus"));
}
