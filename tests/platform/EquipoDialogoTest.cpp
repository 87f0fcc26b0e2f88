/*
 * Checks how ClsEquipo starts programs and opens files and addresses, and how ClsDialogo and
 * ClsHerramientas put their questions. The process tests run under RecordingLauncherGuard, whose
 * launcher keeps each start's program, arguments and working folder, and whose pid decides what a
 * start returns. The dialog tests queue answers on the prompt layer from PromptTest and then read
 * back what each prompt was asked. Parameters are expected as a list of arguments with shell
 * characters left as text, and results keep the numbers of the contract the tests name.
 */
#include "TestSupport.h"
#include "platform/korvex/ClsDialogo.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/korvex/ClsHerramientas.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {
class EjecutarProceso : public PromptTest {
protected:
    // Fixes every argument except the command, its parameters and its folder, so each test varies
    // only those.
    qint64 run(const QString& file, const QString& params = QString(), const QString& folder = QString()) {
        return ClsEquipo::instance().EjecutarProceso(nullptr, QString(), file, params, folder, 1);
    }
    // Declared before the two references below because members are built in declaration order, and
    // the references bind into this guard's launcher.
    RecordingLauncherGuard m_guard;
    std::vector<RecordingLauncher::Start>& m_launches = m_guard.launcher().starts;
    qint64& m_pid = m_guard.launcher().pid;
};
} // namespace

TEST_F(EjecutarProceso, AddressesAndDocumentsGoToXdgOpenAsOneArgument) {
    const QString doc = path(QStringLiteral("lista de precios.pdf"));
    writeFile(doc, "%PDF");
    EXPECT_EQ(run(QStringLiteral("https://example.com/a?b=1;rm -rf /")), 4242);
    EXPECT_EQ(run(QStringLiteral("www.example.com")), 4242);
    EXPECT_EQ(run(doc), 4242);
    ASSERT_EQ(m_launches.size(), 3u);
    EXPECT_EQ(m_launches[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(m_launches[0].arguments, QStringList{QStringLiteral("https://example.com/a?b=1;rm -rf /")});
    EXPECT_EQ(m_launches[1].arguments, QStringList{QStringLiteral("http://www.example.com")});
    EXPECT_EQ(m_launches[2].arguments, QStringList{doc});
}

TEST_F(EjecutarProceso, ProgramsGetTheirParametersAsAnArgumentList) {
    const QString prog = path(QStringLiteral("Catalogo"));
    writeFile(prog, "#!/bin/sh\n");
    QFile::setPermissions(prog, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The parameters are split at spaces. The double quotes group DEMO DB and are then dropped,
    // the semicolons stay on their words, and $(id) is passed as plain text.
    EXPECT_EQ(run(prog, QStringLiteral("; @server=srv; @dbname=\"DEMO DB\"; $(id)"), folder()), 4242);
    ASSERT_EQ(m_launches.size(), 1u);
    EXPECT_EQ(m_launches[0].program, prog);
    EXPECT_EQ(m_launches[0].arguments, (QStringList{QStringLiteral(";"), QStringLiteral("@server=srv;"),
                                                    QStringLiteral("@dbname=DEMO DB;"), QStringLiteral("$(id)")}));
    EXPECT_EQ(m_launches[0].folder, folder());
    EXPECT_EQ(run(QStringLiteral("sh")), 4242); // found on the PATH
    EXPECT_TRUE(m_launches.back().program.endsWith(QStringLiteral("/sh")));
}

TEST_F(EjecutarProceso, ResultKeepsTheShellExecuteContract) {
    // A missing file, an unknown program and an empty command each return 2 and record no start.
    EXPECT_EQ(run(path(QStringLiteral("no-existe.exe"))), 2);
    EXPECT_EQ(run(QStringLiteral("programa-que-no-existe-xyz")), 2);
    EXPECT_EQ(run(QString()), 2);
    EXPECT_TRUE(m_launches.empty());
    m_pid = 7; // a small process id still reads as success
    // A small pid comes back as 33, above the range the contract keeps for errors, while a pid of
    // 0 gives 0.
    EXPECT_EQ(run(QStringLiteral("https://example.com")), 33);
    m_pid = 0;
    EXPECT_EQ(run(QStringLiteral("https://example.com")), 0);
}

TEST_F(EjecutarProceso, QuotedCommandLosesItsQuotes) {
    const QString doc = path(QStringLiteral("manual de uso.pdf"));
    writeFile(doc, "%PDF");
    // The surrounding double quotes are removed, so the path with its spaces still arrives as one
    // argument.
    EXPECT_EQ(run(u'"' + doc + u'"'), 4242);
    ASSERT_EQ(m_launches.size(), 1u);
    EXPECT_EQ(m_launches[0].arguments, QStringList{doc});
}

TEST_F(EjecutarProceso, HandlerOpensDocumentsButNeverRunsThem) {
    const QString prog = path(QStringLiteral("Catalogo"));
    writeFile(prog, "#!/bin/sh\n");
    QFile::setPermissions(prog, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Even an executable file goes to xdg-open as a document; a missing file or blank text returns
    // 2 and starts nothing.
    EXPECT_EQ(ClsEquipo::instance().openWithHandler(prog), 4242);
    EXPECT_EQ(ClsEquipo::instance().openWithHandler(path(QStringLiteral("falta.pdf"))), 2);
    EXPECT_EQ(ClsEquipo::instance().openWithHandler(QStringLiteral("  ")), 2);
    ASSERT_EQ(m_launches.size(), 1u);
    EXPECT_EQ(m_launches[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(m_launches[0].arguments, QStringList{prog});
}

TEST(ClsEquipo, NamesTheMachineUserAndTemporaryFolder) {
    EXPECT_FALSE(ClsEquipo::instance().NombreEquipo().isEmpty());
    EXPECT_FALSE(ClsEquipo::instance().NombreUsuarioSesion().isEmpty());
    // EnvGuard sets TMPDIR for this scope only, and CarpetaTemporal returns it exactly as given.
    EnvGuard tmp("TMPDIR", "/tmp/kx-propio");
    EXPECT_EQ(ClsEquipo::instance().CarpetaTemporal(), QStringLiteral("/tmp/kx-propio"));
}

using Dialogo = PromptTest;

TEST_F(Dialogo, MostrarAbrirAsksThroughThePromptLayer) {
    ClsDialogo& d = ClsDialogo::instance();
    d.Titulo = QStringLiteral("Buscar Base de Datos");
    d.Filtro = QStringLiteral("Base de Datos de Microsoft Access |*.MDB");
    // The first prompt answers with a file; the second answers with nothing, as a cancelled dialog
    // would.
    prompts().file(QStringLiteral("/data/erp.sqlite")).file(std::nullopt);
    d.MostrarAbrir();
    EXPECT_FALSE(d.Cancelado);
    EXPECT_EQ(d.NombreArchivo, QStringLiteral("/data/erp.sqlite"));
    d.MostrarAbrir();
    EXPECT_TRUE(d.Cancelado);
    // A cancel also clears the name left by the previous call.
    EXPECT_EQ(d.NombreArchivo, QString());
    ASSERT_EQ(prompts().records().size(), 2u);
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Buscar Base de Datos"));
    // The filter reaches the prompt as its text.
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("Base de Datos de Microsoft Access |*.MDB"));
}

TEST_F(Dialogo, MostrarErrorAsksAbortRetryIgnore) {
    prompts().answer(mb::Retry).answer(mb::Ignore);
    const ErrorInfo e{3704, QStringLiteral(" La operación no está permitida "), QStringLiteral("ADODB")};
    // Each call returns the queued answer. The title is the error's source, followed by " - " and
    // the procedure name when one is given.
    EXPECT_EQ(ClsHerramientas::instance().MostrarError(e, QStringLiteral("AbrirRecordset")), mb::Retry);
    EXPECT_EQ(ClsHerramientas::instance().MostrarError(e), mb::Ignore);
    const auto& r = prompts().records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].style, 18);
    // The error number and its description both appear in the prompt's text.
    EXPECT_TRUE(r[0].text.contains(QStringLiteral("3704")));
    EXPECT_TRUE(r[0].text.contains(QStringLiteral("La operación no está permitida")));
    EXPECT_EQ(r[0].title, QStringLiteral("ADODB - AbrirRecordset"));
    EXPECT_EQ(r[1].title, QStringLiteral("ADODB"));
}
