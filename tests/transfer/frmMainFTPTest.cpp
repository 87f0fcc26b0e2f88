// The interactive FTP window against the test FTP server: connecting, listing, moving through folders,
// transfers, the file operations, and the job runner showing and closing it.
#include "transfer/ui/frmMainFTP.h"

#include "FtpTestSupport.h"

#include "platform/korvex/ClsHerramientas.h"
#include "transfer/SWFTPc.h"
#include "transfer/cFTP.h"
#include "transfer/ui/ImageList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimeZone>
#include <QTreeWidget>
#include <algorithm>
#include <climits>

namespace {

/// One row of the list as the user sees it; `image` is the ImageList1 picture beside it (0 for none).
struct Row {
    // Columns 0 to 3 of a tree item, in the order rows() reads them.
    QString name, size, date, attributes;
    int image = 0;
    // The defaulted comparison checks all five fields, so EXPECT_EQ can compare single rows and
    // whole vectors of rows.
    bool operator==(const Row&) const = default;
};
// googletest finds this PrintTo by argument-dependent lookup and uses it to print a Row in failure
// messages.
void PrintTo(const Row& r, std::ostream* os) {
    *os << '[' << r.name.toStdString() << " | " << r.size.toStdString() << " | " << r.date.toStdString() << " | "
        << r.attributes.toStdString() << " | image " << r.image << ']';
}

// The attribute column text with every one of its nine cells a dash.
const QString NoAttributes = QStringLiteral(" - ").repeated(9);

// Each test gets its own settings folder, the FTP port in the environment, a fixed clock and a
// shown window, and cleans them up again.
class FtpWindowTest : public FtpTest {
protected:
    void SetUp() override {
        FtpTest::SetUp();
        // When the base fixture skipped or failed, no guards or form are built, and the FtpTest
        // base reports the result.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The remembered connection lives in a settings folder of the test's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path(QStringLiteral("config")));
        // Sets EM_TAVELIN_FTP_PORT to the test server's port until the guard is reset; a test that
        // starts another server overrides it with a guard of its own.
        m_port.emplace("EM_TAVELIN_FTP_PORT", QByteArray::number(m_server.port));
        // Pins the clock so the time written into the connected window title is always the same.
        m_clock.emplace();
        // Built after the settings path and guards because a new window loads the remembered
        // connection when it is constructed.
        m_form = std::make_unique<frmMainFTP>();
        m_form->show();
    }
    void TearDown() override {
        // Reverse order of SetUp: the form closes its connection while the port and clock are
        // still in place, then each guard restores what it replaced.
        m_form.reset();
        m_clock.reset();
        m_port.reset();
        FtpTest::TearDown();
    }

    // The proxy fields are left as they are.
    void connectAs(const QString& password) {
        m_form->txtServer->setText(m_server.host);
        m_form->txtUser->setText(m_server.user);
        m_form->txtPassword->setText(password);
        QTest::mouseClick(m_form->cmdConnect, Qt::LeftButton);
    }
    /// Connects and enters the test's own remote folder.
    void openOwnFolder() {
        // A fatal assertion inside a helper ends only the helper; the calling test goes on after
        // it returns.
        connectAs(m_server.password);
        enterFolder(remote());
        ASSERT_EQ(m_form->TxtDir->text(), remote());
    }
    // Typing a path and pressing Return asks the client to change folder; a folder that is refused
    // leaves TxtDir unchanged.
    void enterFolder(const QString& folder) {
        m_form->TxtDir->setText(folder);
        QTest::keyClick(m_form->TxtDir, Qt::Key_Return);
    }

    // Reads every top-level item as the user sees it. The picture is found by comparing the icon's
    // cacheKey with each ImageList1 image. ImageList1 is counted from 1 here, so image 0 means no
    // match.
    std::vector<Row> rows() const {
        std::vector<Row> out;
        for (int i = 0; i < m_form->lv->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = m_form->lv->topLevelItem(i);
            Row r{item->text(0), item->text(1), item->text(2), item->text(3), 0};
            // If several images match, the last one wins.
            for (int image = 1; image <= m_form->ImageList1->count(); ++image)
                if (item->icon(0).cacheKey() == m_form->ImageList1->image(image).cacheKey())
                    r.image = image;
            out.push_back(r);
        }
        return out;
    }
    QStringList names() const {
        QStringList out;
        for (const Row& r : rows())
            out << r.name;
        return out;
    }
    // findItems searches column 0 by default; the first exact match is returned, and nullptr when
    // there is none.
    QTreeWidgetItem* item(const QString& name) const {
        const QList<QTreeWidgetItem*> found = m_form->lv->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    void select(const QString& name) {
        QTreeWidgetItem* it = item(name);
        ASSERT_NE(it, nullptr) << name.toStdString();
        // The rename, download and delete buttons act on the current item, so selecting one sets
        // it.
        m_form->lv->setCurrentItem(it);
    }
    void doubleClick(const QString& name) {
        QTreeWidgetItem* it = item(name);
        ASSERT_NE(it, nullptr) << name.toStdString();
        // The point is in viewport coordinates, which is the widget the mouse events are sent to.
        const QPoint at = m_form->lv->visualItemRect(it).center();
        // A click comes before the double click, as with a real mouse, so the item is current when
        // the double click arrives.
        QTest::mouseClick(m_form->lv->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(m_form->lv->viewport(), Qt::LeftButton, {}, at);
    }
    /// The texts of the message boxes shown so far.
    QStringList boxes() {
        QStringList out;
        // Only message boxes are kept; file and input dialogs are left out.
        for (const PromptRecord& r : prompts().records())
            if (r.kind == PromptRecord::Kind::Message)
                out << r.text;
        return out;
    }
    /// A value of the remembered connection; nullopt when it is not stored.
    static std::optional<QString> remembered(const QString& key) {
        // Opens the same application and section that the form writes, so the test sees exactly
        // what a later window would load.
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(frmMainFTP::SettingsApplication));
        s.beginGroup(QString::fromLatin1(frmMainFTP::SettingsSection));
        // contains() tells an absent key apart from one that is stored empty.
        if (!s.contains(key))
            return std::nullopt;
        return s.value(key).toString();
    }

    // These are optional so SetUp can leave them unset on a skip, and TearDown can reset them in a
    // chosen order.
    std::optional<EnvGuard> m_port;
    std::optional<TestClockGuard> m_clock;
    std::unique_ptr<frmMainFTP> m_form;
};

TEST_F(FtpWindowTest, ConnectListsTheRootAndRemembersTheServerAndAWrongPasswordRemembersNothing) {
    // The starting state is not connected, passive mode, binary mode, the bar hidden and an empty
    // list; the focus chain follows the connection fields.
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("No Conectado."));
    EXPECT_TRUE(m_form->optPassive->isChecked());
    EXPECT_TRUE(m_form->optBin->isChecked());
    EXPECT_FALSE(m_form->pb->isVisible());
    EXPECT_EQ(m_form->lv->topLevelItemCount(), 0);
    EXPECT_EQ(m_form->txtServer->nextInFocusChain(), m_form->txtUser);
    EXPECT_EQ(m_form->txtUser->nextInFocusChain(), m_form->txtPassword);
    EXPECT_EQ(m_form->txtPassword->nextInFocusChain(), m_form->TxtProxy);
    EXPECT_EQ(m_form->TxtProxy->nextInFocusChain(), m_form->TxtProxyPass);

    // Queues the reply for the one box that the failed connect shows.
    prompts().answer(mb::Ok);
    connectAs(QStringLiteral("wrong"));
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("No se pudo conectar"));
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(prompts().records()[0].style, mb::Critical);
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("No Conectado."));
    // A failed connect stores nothing.
    EXPECT_EQ(remembered(QStringLiteral("Server")), std::nullopt);

    connectAs(m_server.password);
    // The title joins the host, the user and the pinned clock's time.
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("Conectado a ") + m_server.host + QStringLiteral(" como ") +
                                         m_server.user + QStringLiteral(" a la hora: 12/12/2026 10:30:00"));
    EXPECT_EQ(m_form->TxtDir->text(), QStringLiteral("/"));
    // remote() begins with a slash; mid(1) drops it to give the folder's name as the root lists
    // it.
    EXPECT_TRUE(names().contains(remote().mid(1))) << "the root holds the test's folder";
    EXPECT_EQ(rows().front(), (Row{QStringLiteral(".."), {}, {}, {}, 1}));

    EXPECT_EQ(remembered(QStringLiteral("Server")), m_server.host);
    EXPECT_EQ(remembered(QStringLiteral("User")), m_server.user);
    // value_or turns a missing key into an empty string, so the checks below fail instead of
    // throwing.
    const QString password = remembered(QStringLiteral("Password")).value_or(QString());
    EXPECT_FALSE(password.contains(m_server.password)) << "the password is kept encrypted";
    // The stored value must round-trip through the toolkit's Decodificar back to the plain
    // password.
    EXPECT_EQ(ClsHerramientas::instance().Decodificar(password), m_server.password);

    // The next window starts with the remembered connection; a password that does not decrypt loads empty.
    frmMainFTP next;
    EXPECT_EQ(next.txtServer->text(), m_server.host);
    EXPECT_EQ(next.txtUser->text(), m_server.user);
    EXPECT_EQ(next.txtPassword->text(), m_server.password);
    // Writes text that was never encoded into the password key, to check how the next window loads
    // it.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("VARADCliente"))
        .setValue(QStringLiteral("Settings/Password"), QStringLiteral("not-encrypted"));
    frmMainFTP tampered;
    // Only the password is dropped; the server field still loads.
    EXPECT_EQ(tampered.txtPassword->text(), QString());
    EXPECT_EQ(tampered.txtServer->text(), m_server.host);
}

TEST_F(FtpWindowTest, AFolderShowsItsFoldersAndFilesWithTheirCells) {
    // onServer maps a remote path to the server's own folder on disk, so the test can build the
    // listing directly.
    QDir().mkpath(onServer(remote(QStringLiteral("sub"))));
    writeFile(onServer(remote(QStringLiteral("a.txt"))), patternBytes(1234));
    // The time is given in UTC, and the expected cell is built from its local time, so the check
    // holds in any time zone.
    const QDateTime written(QDate(2024, 3, 4), QTime(0, 0), QTimeZone::utc());
    {
        QFile f(onServer(remote(QStringLiteral("a.txt"))));
        // setFileTime needs an open file; both the open and the time change must succeed.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    openOwnFolder();
    const std::vector<Row> expected{
        {QStringLiteral(".."), {}, {}, {}, 1},
        {QStringLiteral("sub"), QStringLiteral("< DIRECTORIO >"), {}, {}, 1},
        {QStringLiteral("a.txt"), QStringLiteral("1234"), Variant(written.toLocalTime()).toString(),
         QStringLiteral(" -  -  -  -  N  -  -  -  - "), 2},
    };
    std::vector<Row> shown = rows();
    // The first row (the parent entry) stays in place; the rest are ordered by picture. With one
    // folder and one file, this removes any dependence on the server's listing order.
    std::sort(shown.begin() + 1, shown.end(), [](const Row& a, const Row& b) { return a.image < b.image; });
    EXPECT_EQ(shown, expected);
    // Writes the screenshot through the test support's saveScreenshot.
    saveScreenshot(m_form.get(), QStringLiteral("frmMainFTP"));
}

TEST_F(FtpWindowTest, DoubleClickAndEnterMoveThroughFolders) {
    writeFile(onServer(remote(QStringLiteral("sub/inner.txt"))), "x");
    writeFile(onServer(remote(QStringLiteral("f.txt"))), patternBytes(700));
    openOwnFolder();

    // Double-clicking a folder enters it; the new listing holds the parent entry and the folder's
    // one file.
    doubleClick(QStringLiteral("sub"));
    EXPECT_EQ(m_form->TxtDir->text(), remote(QStringLiteral("sub")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral(".."), QStringLiteral("inner.txt")}));

    doubleClick(QStringLiteral(".."));
    EXPECT_EQ(m_form->TxtDir->text(), remote());

    // A file is downloaded, and the list stays where it was.
    const QString local = path(QStringLiteral("f-local.txt"));
    // Supplies the path for the save dialog and the reply to the completion box.
    prompts().file(local).answer(mb::Ok);
    doubleClick(QStringLiteral("f.txt"));
    EXPECT_EQ(fileBytes(local), patternBytes(700));
    // Bajada completada en with its trailing space is 21 characters; the rest of the message is
    // the elapsed time, which varies from run to run.
    EXPECT_EQ(prompts().records().back().text.left(21), QStringLiteral("Bajada completada en "));
    EXPECT_EQ(m_form->TxtDir->text(), remote());

    // The cases run in order, and each one starts in the folder the one before left: the first
    // moves into sub, and the others must leave it there.
    struct Case {
        const char* typed;
        int key;
        QString folderAfter;
    } cases[] = {
        {"sub", Qt::Key_Return, remote(QStringLiteral("sub"))},             // relative to the current folder
        {"/no/such/folder", Qt::Key_Return, remote(QStringLiteral("sub"))}, // refused: nothing changes
        {"/", Qt::Key_A, remote(QStringLiteral("sub"))},                    // other keys do nothing
        {"", Qt::Key_Enter, remote(QStringLiteral("sub"))},                 // no folder typed
    };
    // Counted before the loop to check that no case shows a box.
    const size_t promptsBefore = prompts().records().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_form->TxtDir->setText(QString::fromLatin1(c.typed));
        // The key is stored as an int so Key_Return and Key_Enter sit in one table; it is cast
        // back for keyClick.
        QTest::keyClick(m_form->TxtDir, static_cast<Qt::Key>(c.key));
        // The listing shows the folder the client is in.
        m_form->TxtDir->setText(QString());
        QTest::mouseClick(m_form->cmdRefresh, Qt::LeftButton);
        EXPECT_EQ(m_form->TxtDir->text(), c.folderAfter);
    }
    EXPECT_EQ(prompts().records().size(), promptsBefore) << "a folder that cannot be entered shows nothing";
    // Goes back to the test's folder to show the client still moves after the refused entries.
    enterFolder(remote());
    EXPECT_TRUE(names().contains(QStringLiteral("f.txt")));
}

TEST_F(FtpWindowTest, TransfersAreByteIdenticalAndKeepTheWindowBusyWhileTheyRun) {
    openOwnFolder();
    // The space in the name checks that such names survive both the upload and the download.
    const QString local = path(QStringLiteral("up load.bin"));
    const QByteArray bytes = patternBytes(300 * 1024, 3);
    writeFile(local, bytes);

    QStringList whileShown;
    // Runs as each prompt is shown, so it records the window's state while the completion box of
    // the transfer is up.
    prompts().onPrompt = [&](const PromptRecord& r) {
        if (r.kind == PromptRecord::Kind::Message)
            whileShown << QStringLiteral("pb %1 max %2 upload %3 list %4")
                              .arg(m_form->pb->isVisible())
                              .arg(m_form->pb->maximum())
                              .arg(m_form->cmdUpload->isEnabled())
                              .arg(m_form->lv->isEnabled());
    };
    prompts().file(local).answer(mb::Ok);
    QTest::mouseClick(m_form->cmdUpload, Qt::LeftButton);
    EXPECT_EQ(fileBytes(onServer(remote(QStringLiteral("up load.bin")))), bytes);
    // Accepts a dot or a comma before the two decimals, since the separator depends on the locale.
    const QRegularExpression uploaded(QStringLiteral("^Subida de archivos completa en \\d+[.,]\\d\\d segundos\\.$"));
    EXPECT_TRUE(uploaded.match(prompts().records().back().text).hasMatch())
        << prompts().records().back().text.toStdString();
    // Exactly one message was shown during the upload. At that moment the bar was visible with its
    // maximum at the file size, and both the upload button and the list were disabled.
    EXPECT_EQ(whileShown, QStringList{QStringLiteral("pb 1 max %1 upload 0 list 0").arg(bytes.size())});
    EXPECT_FALSE(m_form->pb->isVisible());
    EXPECT_TRUE(m_form->cmdUpload->isEnabled());
    EXPECT_TRUE(names().contains(QStringLiteral("up load.bin")));

    select(QStringLiteral("up load.bin"));
    const QString back = path(QStringLiteral("back.bin"));
    prompts().file(back).answer(mb::Ok);
    QTest::mouseClick(m_form->cmdDownload, Qt::LeftButton);
    EXPECT_EQ(fileBytes(back), bytes);
    // Searches backward for the most recent save dialog, which is the one the download opened.
    const auto saved = std::find_if(prompts().records().rbegin(), prompts().records().rend(),
                                    [](const PromptRecord& r) { return r.kind == PromptRecord::Kind::SaveFile; });
    ASSERT_NE(saved, prompts().records().rend());
    EXPECT_EQ(QFileInfo(saved->initialPath).fileName(), QStringLiteral("up load.bin"))
        << "the save dialog proposes the remote file's name";
    // The download message writes Segundos in capitals and the upload message does not; each
    // pattern matches its own message exactly.
    const QRegularExpression downloaded(QStringLiteral("^Bajada completada en \\d+[.,]\\d\\d Segundos\\.$"));
    EXPECT_TRUE(downloaded.match(prompts().records().back().text).hasMatch())
        << prompts().records().back().text.toStdString();
    // Clears the hook so later prompts are not recorded into whileShown.
    prompts().onPrompt = nullptr;

    // Cancelled dialogs transfer nothing, and the list is refreshed all the same.
    const size_t shown = prompts().records().size();
    // The file appears only on a new listing, so seeing it proves that the cancelled upload still
    // refreshed the list.
    writeFile(onServer(remote(QStringLiteral("arrived-1.txt"))), "1");
    // nullopt makes the next file dialog return as cancelled.
    prompts().file(std::nullopt);
    QTest::mouseClick(m_form->cmdUpload, Qt::LeftButton);
    EXPECT_TRUE(names().contains(QStringLiteral("arrived-1.txt")));
    writeFile(onServer(remote(QStringLiteral("arrived-2.txt"))), "2");
    select(QStringLiteral("up load.bin"));
    // Removed first, so its absence afterwards shows that the cancelled download wrote nothing.
    QFile::remove(back);
    prompts().file(std::nullopt);
    QTest::mouseClick(m_form->cmdDownload, Qt::LeftButton);
    EXPECT_TRUE(names().contains(QStringLiteral("arrived-2.txt")));
    EXPECT_FALSE(QFile::exists(back));
    // Each cancelled action adds only its dialog record, and no message.
    EXPECT_EQ(prompts().records().size(), shown + 2) << "the two dialogs and no message";

    // Closing the window while a transfer runs waits for it to end: the client outlives the transfer.
    bool openWhileBusy = false;
    // Asks the window to close from inside the completion box, and notes whether it is still open
    // and connected at that moment.
    prompts().onPrompt = [&](const PromptRecord& r) {
        if (r.kind != PromptRecord::Kind::Message)
            return;
        m_form->close();
        openWhileBusy = m_form->isVisible() && m_form->connected();
    };
    prompts().file(local).answer(mb::Ok);
    QTest::mouseClick(m_form->cmdUpload, Qt::LeftButton);
    prompts().onPrompt = nullptr;
    EXPECT_TRUE(openWhileBusy);
    // The deferred close finishes once the upload has returned and events are processed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_FALSE(m_form->connected());
}

TEST_F(FtpWindowTest, TheBarFollowsTheTransferButNotItsLastReport) {
    // The cases share one bar and run in order: the third case expects 255 because the second one
    // set it.
    struct Case {
        int64_t current, total;
        int min, max, value;
    } cases[] = {
        {0, 1000, 0, 1000, 0},
        {255, 1000, 0, 1000, 255},
        {1000, 1000, 0, 1000, 255}, // the closing report leaves the bar where it was
        {0, 0, 0, 1, 1},            // an empty file is drawn whole
        {int64_t(3) << 32, int64_t(5) << 32, 0, int((int64_t(5) << 32) / ((int64_t(5) << 32) / INT_MAX + 1)),
         int((int64_t(3) << 32) / ((int64_t(5) << 32) / INT_MAX + 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // Calls the progress handler directly, with no transfer running.
        m_form->mFTP_FileTransferProgress(c.current, c.total);
        EXPECT_EQ(m_form->pb->minimum(), c.min);
        EXPECT_EQ(m_form->pb->maximum(), c.max);
        EXPECT_EQ(m_form->pb->value(), c.value);
    }
}

TEST_F(FtpWindowTest, RenameCreateAndDeleteFollowTheServer) {
    writeFile(onServer(remote(QStringLiteral("f.txt"))), "data");
    writeFile(onServer(remote(QStringLiteral("full/keep.txt"))), "k");
    openOwnFolder();

    // Folders and ".." are not renamed or downloaded, ".." is not deleted: no question is put.
    for (const QString& name : {QStringLiteral(".."), QStringLiteral("full")}) {
        select(name);
        QTest::mouseClick(m_form->cmdRename, Qt::LeftButton);
        QTest::mouseClick(m_form->cmdDownload, Qt::LeftButton);
    }
    select(QStringLiteral(".."));
    QTest::mouseClick(m_form->cmdDelete, Qt::LeftButton);
    EXPECT_TRUE(prompts().records().empty());

    select(QStringLiteral("f.txt"));
    // The spaces around the answer are trimmed; the file arrives as g.txt.
    prompts().input(QStringLiteral("  g.txt  ")).answer(mb::Ok);
    QTest::mouseClick(m_form->cmdRename, Qt::LeftButton);
    EXPECT_EQ(boxes().back(), QStringLiteral("Se ha renombrado al archivo correctamente"));
    EXPECT_TRUE(QFile::exists(onServer(remote(QStringLiteral("g.txt")))));
    EXPECT_TRUE(names().contains(QStringLiteral("g.txt")));

    prompts().input(QStringLiteral("nueva")).answer(mb::Ok);
    QTest::mouseClick(m_form->cmdCreateDir, Qt::LeftButton);
    EXPECT_EQ(prompts().records().back().text, QStringLiteral("El Directorio nueva fue creado correctamente"));
    EXPECT_EQ(prompts().records().back().style, mb::Information);
    EXPECT_TRUE(QFileInfo(onServer(remote(QStringLiteral("nueva")))).isDir());
    // names() and rows() share one order, so the index of a name picks out its row.
    EXPECT_EQ(rows()[static_cast<size_t>(names().indexOf(QStringLiteral("nueva")))].size,
              QStringLiteral("< DIRECTORIO >"));

    // A name the server refuses shows its reply.
    prompts().input(QStringLiteral("nueva")).answer(mb::Ok);
    QTest::mouseClick(m_form->cmdCreateDir, Qt::LeftButton);
    EXPECT_TRUE(boxes().back().startsWith(QStringLiteral("550"))) << boxes().back().toStdString();

    // Each case gives the answer to the question, the start of the box that follows, and whether
    // the entry is removed.
    struct Case {
        const char* name;
        int answer;
        const char* message; ///< the start of the box after the question; empty for none
        bool gone;
    } cases[] = {
        {"g.txt", mb::No, "", false},
        {"g.txt", mb::Yes, "El Archivo g.txt fue eliminado correctamente.", true},
        {"nueva", mb::Yes, "El directorio nueva fue eliminado correctamente", true},
        {"full", mb::Yes, "550", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // Appears on the next listing: shows whether the list was refreshed.
        const QString marker = QStringLiteral("marker-%1-%2.txt").arg(name).arg(c.answer);
        writeFile(onServer(remote(marker)), "m");
        select(name);
        prompts().answer(c.answer);
        // A box follows only when the delete went ahead or was refused, so Ok is queued just for
        // those cases.
        if (*c.message)
            prompts().answer(mb::Ok);
        const size_t before = prompts().records().size();
        QTest::mouseClick(m_form->cmdDelete, Qt::LeftButton);
        // The delete question is the first record added by the click.
        const PromptRecord& question = prompts().records()[before];
        EXPECT_EQ(question.title, QStringLiteral("Delete?"));
        EXPECT_EQ(question.style, mb::Question | mb::YesNo);
        EXPECT_EQ(question.text, QStringLiteral("Esta usted seguro que desea eliminar ") + name + u'?');
        if (*c.message)
            EXPECT_TRUE(prompts().records().back().text.startsWith(QString::fromLatin1(c.message)))
                << prompts().records().back().text.toStdString();
        else
            EXPECT_EQ(prompts().records().size(), before + 1);
        EXPECT_EQ(!QFileInfo::exists(onServer(remote(name))), c.gone);
        // The folder that still holds a file is refused with 550, and a declined question changes
        // nothing; neither case refreshes the list.
        EXPECT_EQ(names().contains(marker), c.gone) << "only a removal refreshes the list";
    }
}

TEST_F(FtpWindowTest, DisconnectEmptiesTheListAndClosingEndsTheConnection) {
    // Before a connect a refresh shows the parent entry alone.
    QTest::mouseClick(m_form->cmdRefresh, Qt::LeftButton);
    EXPECT_EQ(names(), QStringList{QStringLiteral("..")});

    openOwnFolder();
    QTest::mouseClick(m_form->cmdDisconnect, Qt::LeftButton);
    // Unlike the starting title, this one has no final period.
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("No Conectado"));
    EXPECT_EQ(m_form->lv->topLevelItemCount(), 0);
    EXPECT_FALSE(m_form->connected());
    // Disconnecting keeps the typed server.
    EXPECT_EQ(m_form->txtServer->text(), m_server.host);

    openOwnFolder();
    ASSERT_TRUE(m_form->connected());
    // Closing the window ends the connection without a separate disconnect.
    m_form->close();
    EXPECT_FALSE(m_form->connected());
}

TEST_F(FtpWindowTest, TheOptionsChooseActiveConnectionsAndAsciiTransfers) {
    // Active-mode data connections run on a server of their own.
    OwnFtpServer own;
    ASSERT_TRUE(own.start());
    m_server = own.server();
    // Overrides the fixture's port setting for the rest of the test body, and restores it when the
    // test ends.
    EnvGuard port("EM_TAVELIN_FTP_PORT", QByteArray::number(m_server.port));
    // A lone carriage return: the two ends of an ASCII transfer each write their own line end for it.
    writeFile(onServer(remote(QStringLiteral("lines.txt"))), "a\rb");

    // The options are chosen before connecting, so the listing itself runs over an active data
    // connection.
    QTest::mouseClick(m_form->optActive, Qt::LeftButton);
    QTest::mouseClick(m_form->optAscii, Qt::LeftButton);
    EXPECT_FALSE(m_form->optPassive->isChecked());
    EXPECT_FALSE(m_form->optBin->isChecked());
    openOwnFolder();
    EXPECT_TRUE(names().contains(QStringLiteral("lines.txt"))) << "listed over an active data connection";

    struct Case {
        QRadioButton* option;
        QByteArray arrived;
    } cases[] = {
        {m_form->optAscii, "a\nb"},
        {m_form->optBin, "a\rb"},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(c.option, Qt::LeftButton);
        select(QStringLiteral("lines.txt"));
        // The option's object name gives each case its own local file.
        const QString local = path(c.option->objectName());
        prompts().file(local).answer(mb::Ok);
        QTest::mouseClick(m_form->cmdDownload, Qt::LeftButton);
        EXPECT_EQ(fileBytes(local), c.arrived) << c.option->objectName().toStdString();
    }
}

TEST_F(FtpWindowTest, AnEmptyJobShowsTheWindowAndTheNextJobClosesIt) {
    installFtpWindow();
    // Deferred deletes are flushed first, so a window closed and scheduled for deletion is no
    // longer among the top-level widgets.
    auto shownWindow = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmMainFTP") && w->isVisible())
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    // The fixture's own window is destroyed so the search finds only the one the job runner shows.
    m_form.reset();
    EjecutarTrabajoFTP(QString());
    QWidget* window = shownWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("No Conectado."));
    EjecutarTrabajoFTP(QString());
    // A second empty job keeps the same window instead of opening another.
    EXPECT_EQ(shownWindow(), window) << "one window";

    writeFile(path(QStringLiteral("pics/1.bmp")), "b");
    const QString job =
        QStringLiteral("DOWNLOAD=NO;SERVER=%1;USUARIO=%2;PASSWORD=%3;ARCHIVO=1.bmp;DIRWEB=%4;DIRDESTINO=%5;")
            .arg(m_server.host, m_server.user, m_server.password, remote(), path(QStringLiteral("pics/")));
    // A job with its fields filled runs, and afterwards no window is left shown.
    EXPECT_TRUE(EjecutarTrabajoFTP(job).ok());
    EXPECT_EQ(shownWindow(), nullptr);
}

} // namespace
