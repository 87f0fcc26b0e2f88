// Starting menu entries: web modules and the browser, suite programs of the program folder, the local
// web service, addresses and plain commands.
#include "core/ProgramLauncher.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/WebModule.h"
#include "db/DB_Dll.h"
#include "platform/util/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace {

/// Takes the entries that ask for its sign-on ("directo=1").
class DirectModules : public WebModuleOpener {
public:
    // Records each entry in the order offered and accepts only those containing "directo=1". A
    // false return lets MenuExes go on to the browser, so every web entry reaches this opener
    // first.
    bool AbrirModuloWeb(const QString& entry, bool showMessages) override {
        offered.push_back(entry);
        EXPECT_TRUE(showMessages);
        return entry.contains(QStringLiteral("directo=1"));
    }
    std::vector<QString> offered;
};

// Each test starts with recorded process starts instead of real ones, and with a fixed session of
// server, database, user, password and till.
class Launcher : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        // The recording guard is made before anything is launched, so each start in a test lands
        // in starts() with its program, arguments and folder instead of running.
        m_guard.emplace();
        DB_Dll& db = gDB();
        // These session values are the ones Tail expects to find in the session line given to
        // started programs.
        db.gServidor = QStringLiteral("SRV01\\KORVEX");
        db.gDBName = QStringLiteral("DEMO");
        gUsuarioSistema = QStringLiteral("ana");
        gClaveSistema = QStringLiteral("pw");
        gCaja = QStringLiteral("2");
    }
    void TearDown() override {
        // Resetting the optional ends recording before the base fixture tears down.
        m_guard.reset();
        PromptTest::TearDown();
    }
    /// An executable in the test's folder.
    QString program(const QString& name, const QByteArray& body = "#!/bin/sh\n") {
        // Writes the body and leaves the file readable, writable and executable by its owner only,
        // so lookups that need an executable find it; the default body is a bare shell line.
        const QString file = path(name);
        writeFile(file, body);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return file;
    }
    // MenuExes takes the entry, parametro and result by reference and may rewrite them. The copies
    // in m_entry and m_parametro let a test check the rewritten forms: "uno dos tres" comes back
    // as "dos tres". When nothing starts, the result passed in comes back, as the 9 in the browser
    // test shows.
    int32_t menu(QString entry, QString parametro = QString(), int32_t result = 0) {
        MenuExes(entry, parametro, result);
        m_entry = entry;
        m_parametro = parametro;
        return result;
    }
    // Both give references into the recording launcher, so a test can clear the recorded starts or
    // set the pid the next start reports; both need m_guard to hold a value.
    std::vector<RecordingLauncher::Start>& starts() { return m_guard->launcher().starts; }
    qint64& nextPid() { return m_guard->launcher().pid; }

    std::optional<RecordingLauncherGuard> m_guard;
    QString m_entry;
    QString m_parametro;
};

// The session line a suite program gets as its single argument: server, database, user, password,
// the parameter without its first word, then the logged-in user and the till.
const QString Tail = QStringLiteral("; @server=SRV01\\KORVEX; @dbname=DEMO; @usuario=ana; @Password=pw; "
                                    "@ParametroAdicional=dos tres; orvo@ ; @UsuarioLogeado = ana; @Caja=2;");

} // namespace

TEST_F(Launcher, WebEntriesGoToTheModuleOpenerThenToTheBrowser) {
    const QString browser = program(QStringLiteral("navegador"));
    // With the browser setting pointing at an executable, entries the module opener refuses start
    // that file.
    ASSERT_TRUE(ProgramSettings::instance().setValue(QString::fromLatin1(BrowserCommandKey), browser));
    auto* modules = new DirectModules;
    // The seam takes ownership through the unique_ptr; the raw pointer is kept only to read the
    // offered entries.
    SeamOverride<WebModuleOpener> opener(WebModuleOpener::seam(), std::unique_ptr<WebModuleOpener>(modules));

    // A "shell:" prefix in any case and after blanks is cut before the entry is offered. Only an
    // --app address or a bare address reaches the browser, with its quotes removed; other switches
    // are dropped, and an entry with no address passes no arguments.
    struct Case {
        const char* entry;
        QStringList browserArgs; ///< empty with `module`
        bool module;
    } cases[] = {
        {"shell:msedge --app=https://web/x?directo=1", {}, true},
        {"  SHELL: msedge --app=\"https://web/a b\" --renderer-cmd-prefix=evil", {"--app=https://web/a b"}, false},
        {"msedge --app='https://web/c'", {"--app=https://web/c"}, false},
        {"MSEDGE https://web/d", {"https://web/d"}, false},
        {"msedge", {}, false},
        {"msedge --disable-web-security", {}, false},
    };
    for (const Case& c : cases) {
        starts().clear();
        // Each entry gives 1, whether the module opener took it or the browser started.
        EXPECT_EQ(menu(QString::fromUtf8(c.entry)), 1) << c.entry;
        if (c.module) {
            EXPECT_TRUE(starts().empty()) << c.entry;
            EXPECT_EQ(modules->offered.back(), QStringLiteral("msedge --app=https://web/x?directo=1"));
            continue;
        }
        ASSERT_EQ(starts().size(), 1u) << c.entry;
        EXPECT_EQ(starts()[0].program, browser) << c.entry;
        EXPECT_EQ(starts()[0].arguments, c.browserArgs) << c.entry;
    }
    // Entries that ended at the browser were offered to the module opener as well, so there is one
    // offer for each case.
    EXPECT_EQ(modules->offered.size(), std::size(cases));
}

TEST_F(Launcher, WithoutABrowserAddressesGoToTheUrlHandlerAndABareEntryFails) {
    ASSERT_TRUE(
        ProgramSettings::instance().setValue(QString::fromLatin1(BrowserCommandKey), path(QStringLiteral("falta"))));
    EXPECT_EQ(RutaEdge(), QString());
    // With no browser found, the --app address alone goes to xdg-open.
    EXPECT_EQ(menu(QStringLiteral("msedge --app=https://web/x")), 1);
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(starts()[0].arguments, QStringList{QStringLiteral("https://web/x")});

    prompts().answer(mb::Ok);
    // An entry with no address has nothing to open: the critical message shows, and the 9 passed
    // in comes back unchanged.
    EXPECT_EQ(menu(QStringLiteral("shell:msedge"), QString(), 9), 9);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("No se pudo abrir Microsoft Edge.\r\nmsedge"));
    EXPECT_EQ(prompts().records()[0].style, mb::Critical);
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Atencion"));
}

TEST_F(Launcher, RutaEdgeTakesTheSettingElseTheFirstCandidateOnThePath) {
    // Both candidates are on PATH, yet chromium is the one picked without a setting; with the
    // setting, a bare name is resolved on PATH to its full path.
    program(QStringLiteral("bin/google-chrome"));
    const QString chromium = program(QStringLiteral("bin/chromium"));
    EnvGuard pathGuard("PATH", QFile::encodeName(path(QStringLiteral("bin"))));
    EXPECT_EQ(RutaEdge(), chromium);
    ASSERT_TRUE(
        ProgramSettings::instance().setValue(QString::fromLatin1(BrowserCommandKey), QStringLiteral("google-chrome")));
    EXPECT_EQ(RutaEdge(), path(QStringLiteral("bin/google-chrome")));
}

TEST_F(Launcher, ProgramsComeFromTheProgramFolderWithTheSessionLineAsOneArgument) {
    const QString stock = program(QStringLiteral("Stock"));
    struct Case {
        const char* entry;
        QString argument;
    } cases[] = {
        {"stock.exe", Tail},
        {"shell:C:\\KORVEX\\STOCK.EXE", Tail},
        // Without the "shell:" prefix nothing is cut from a path: the program and its own argument stay.
        {"Stock.exe C:\\datos", QStringLiteral("C:\\datos ") + Tail},
        {"SHELL:stock", Tail},
        {"../../bin/stock", Tail}, // a path only names the program: it is still the program folder's
    };
    int32_t pid = 4000;
    for (const Case& c : cases) {
        starts().clear();
        // Each case gets a fresh pid (4001 for the first), so a match shows that MenuExes returns
        // the started process's pid.
        nextPid() = ++pid;
        EXPECT_EQ(menu(QString::fromUtf8(c.entry), QStringLiteral("uno dos tres")), pid) << c.entry;
        EXPECT_EQ(m_parametro, QStringLiteral("dos tres"));
        ASSERT_EQ(starts().size(), 1u) << c.entry;
        EXPECT_EQ(starts()[0].program, stock) << c.entry;
        EXPECT_EQ(starts()[0].arguments, QStringList{c.argument}) << c.entry;
        // The child starts in the test's folder, the one program() wrote Stock into.
        EXPECT_EQ(starts()[0].folder, folder()) << c.entry;
    }
}

TEST_F(Launcher, TheLocalWebServiceOpensOnTheDatabaseServer) {
    for (const char* server : {"SRVSQL\\KORVEX", "SRVSQL/x", "SRVSQL"}) {
        starts().clear();
        gDB().gServidor = QString::fromUtf8(server);
        EXPECT_EQ(menu(QStringLiteral("shell:HTTP://LocalHost:5055/menu?id=1")), 1) << server;
        EXPECT_EQ(m_entry, QStringLiteral("HTTP://SRVSQL:5055/menu?id=1")) << server;
        ASSERT_EQ(starts().size(), 1u);
        EXPECT_EQ(starts()[0].program, QStringLiteral("xdg-open"));
        EXPECT_EQ(starts()[0].arguments, QStringList{m_entry});
    }
}

TEST_F(Launcher, AMissingProgramGoesToTheErrorBoxThenToNotImplemented) {
    // Answers are used in order: Ignore closes the error box that names MenuExes and the missing
    // program, then Ok closes the not-implemented message. The result stays 0 because nothing
    // started.
    prompts().answer(mb::Ignore).answer(mb::Ok);
    EXPECT_EQ(menu(QStringLiteral("NoExiste.exe")), 0);
    ASSERT_EQ(prompts().records().size(), 2u);
    EXPECT_TRUE(prompts().records()[0].title.contains(QStringLiteral("MenuExes")));
    EXPECT_TRUE(prompts().records()[0].text.contains(QStringLiteral("NoExiste")));
    EXPECT_EQ(prompts().records()[1].text,
              QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"));
    EXPECT_EQ(prompts().records()[1].title, QStringLiteral("Atencion"));

    // Retry tries again; Abort leaves at once, without the second message.
    prompts().answer(mb::Retry).answer(mb::Abort);
    EXPECT_EQ(menu(QStringLiteral("NoExiste.exe")), 0);
    // Retry shows the error box again and Abort closes it, adding two records to the earlier two
    // without the not-implemented message.
    EXPECT_EQ(prompts().records().size(), 4u);
    EXPECT_TRUE(starts().empty());
}

TEST_F(Launcher, AbrirUrlSaysWhatItCouldNotOpen) {
    // One Ok is queued for each of the three messages. A blank URL gets an exclamation. The
    // missing file is reported with code 2, and once nextPid is 0 the web address is reported as
    // not opened with code 0.
    prompts().answer(mb::Ok).answer(mb::Ok).answer(mb::Ok);
    AbrirURL(QStringLiteral("   "));
    AbrirURL(path(QStringLiteral("falta.pdf")));
    nextPid() = 0;
    AbrirURL(QStringLiteral("https://web/x"));
    const auto& r = prompts().records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].text, QStringLiteral("URL vacia"));
    EXPECT_EQ(r[0].style, mb::Exclamation);
    EXPECT_EQ(r[1].text, QStringLiteral("No se pudo abrir la URL: ") + path(QStringLiteral("falta.pdf")) +
                             QStringLiteral("\r\nCodigo: 2"));
    EXPECT_EQ(r[1].style, mb::Critical);
    EXPECT_EQ(r[2].text, QStringLiteral("No se pudo abrir la URL: https://web/x\r\nCodigo: 0"));
}

TEST_F(Launcher, OnlyWebAddressesAreOpenedAndOnlyByTheUrlHandler) {
    const QString script = program(QStringLiteral("ver-catalogo.sh"));
    const struct Case {
        QString address;
        bool web;
    } cases[] = {
        {QStringLiteral("https://catalogos.example/c/abc?x=1#top"), true},
        {QStringLiteral("HTTP://catalogos.example:8080/c"), true},
        {QStringLiteral("https://shop.example?catalogo=1237&op=articulos&idrubro=ALL"), true},
        {QStringLiteral("catalogos.example/c/abc"), false},
        {QStringLiteral("www.catalogos.example/c"), false},
        {QStringLiteral("file://") + script, false},
        {script, false},
        {QStringLiteral("ver-catalogo.sh"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("mailto:ventas@example.com"), false},
        {QStringLiteral("ftp://catalogos.example/c"), false},
        {QStringLiteral("https://"), false},
        {QStringLiteral("http:///etc/passwd"), false},
        {QStringLiteral("https://catalogos.example/c\nsegunda"), false},
        {QStringLiteral("https://catalogos.example/c\r"), false},
        {QStringLiteral("https://catalogos.example/c") + QChar(u'\0') + QStringLiteral(".sh"), false},
        {QStringLiteral("https://catalogos.example/c\t"), false},
        {QStringLiteral("https://catalogos.example/c") + QChar(0x7f), false},
        {QStringLiteral("https://catalogos.example/c") + QChar(0x9b) + QStringLiteral("2J"), false},
        {QStringLiteral(" https://catalogos.example/c"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(isWebLink(c.address), c.web);
        starts().clear();
        if (!c.web)
            prompts().answer(mb::Ok);
        // The count is taken just before the call, so the checks below see only this case's
        // message.
        const size_t before = prompts().records().size();
        EXPECT_EQ(openWebLink(c.address), c.web);
        if (c.web) {
            ASSERT_EQ(starts().size(), 1u);
            EXPECT_EQ(starts()[0].program, QStringLiteral("xdg-open"));
            EXPECT_EQ(starts()[0].arguments, QStringList{c.address});
            EXPECT_EQ(prompts().records().size(), before);
        } else {
            EXPECT_TRUE(starts().empty());
            ASSERT_EQ(prompts().records().size(), before + 1);
            EXPECT_EQ(prompts().records().back().text,
                      QStringLiteral("El enlace no es una direccion web (http o https) y no se abrio."));
        }
    }
}

TEST_F(Launcher, EjecutaComandoTakesACommandWithBlanksAsOneFile) {
    const QString spaced = program(QStringLiteral("mi programa"));
    // Both the unquoted path with a blank and the quoted one start the same single file; the
    // second argument does not change which program is started.
    EjecutaComando(spaced, true);
    EjecutaComando(u'"' + spaced + u'"', false); // already quoted: passed as it is
    ASSERT_EQ(starts().size(), 2u);
    EXPECT_EQ(starts()[0].program, spaced);
    EXPECT_EQ(starts()[1].program, spaced);
}

TEST_F(Launcher, ARealChildReceivesTheSessionLineAsWritten) {
    // With the guard gone, MenuExes really starts the script and returns its pid.
    m_guard.reset(); // the real launcher
    // The script writes the argument count and then each argument on its own line to a temporary
    // file and renames it, so args.txt only appears once complete.
    program(QStringLiteral("eco"), "#!/bin/sh\n"
                                   "out=\"$(dirname \"$0\")/args.txt\"\n"
                                   "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
                                   "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
                                   "mv \"$out.tmp\" \"$out\"\n");
    const int32_t pid = menu(QStringLiteral("ECO.EXE"), QStringLiteral("uno dos tres"));
    EXPECT_GT(pid, 0);
    const QString out = path(QStringLiteral("args.txt"));
    // The test polls up to 200 times at 25 ms, about five seconds, for the child to finish
    // writing.
    for (int i = 0; i < 200 && !QFile::exists(out); ++i)
        QThread::msleep(25);
    // "ECO.EXE" found the script "eco" in the program folder, and the child got exactly one
    // argument: the session line as written, blanks included.
    EXPECT_EQ(readAll(out), QStringLiteral("1\n") + Tail + u'\n');
}
