#include "CronLine.h"
#include "MainWindowFixture.h"
#include "UserInput.h"

#include "core/ConnectionCommandLine.h"
#include "core/ScheduledTaskFile.h"
#include "db/SessionVariables.h"
#include "publication/ScheduledTaskRegistration.h"
#include "publisher/ImageUploadScript.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <sys/stat.h>

namespace {

class ScheduledTaskFrame : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(writeScript(path(QStringLiteral("crontab")), FakeCrontabScript));
        gUsuarioSistema = QStringLiteral("ventas");
        gClaveSistema = QStringLiteral("s3cr3t-pw");
    }
    RecordingForm& loadWithFakeCrontab() {
        RecordingForm& f = load();
        f.crontabProgram = path(QStringLiteral("crontab"));
        f.scheduledExecutable = path(QStringLiteral("EM_Tavelin"));
        return f;
    }
    QString table() { return readAll(path(QStringLiteral("table"))); }
    /// Clicks "Aceptar", expects the one message of a registration that went through, and returns the table's lines.
    QStringList aceptarRegisters(RecordingForm& f) {
        prompts().answer(mb::Ok);
        child<QPushButton>(f, "CmdAceptar")->click();
        EXPECT_EQ(prompts().records().size(), 1u);
        if (!prompts().records().empty()) {
            EXPECT_EQ(prompts().records().back().text,
                      QStringLiteral("Proceso ejecutado. Por favor verifique con \"crontab -l\" la tarea CATALOGO"));
        }
        return table().split(u'\n', Qt::SkipEmptyParts);
    }
};

// The window publishes through the ports of its environment (a shop behind a tunnel); cron gives the run none of it,
// so the entry carries them.
TEST_F(ScheduledTaskFrame, CrearTareaThenAceptarWritesTheEntryAndAPrivateTaskFile) {
    const EnvGuard mysqlPort("EM_TAVELIN_MYSQL_PORT", "13306");
    const EnvGuard ftpPort("EM_TAVELIN_FTP_PORT", "2121");
    RecordingForm& f = loadWithFakeCrontab();
    child<QPushButton>(f, "cmdCrearTarea")->click();
    EXPECT_TRUE(child<QGroupBox>(f, "frmTareaProgramada")->isVisibleTo(&f));
    EXPECT_EQ(f.width(), FrmSubirWeb::TaskFrameWidth);
    EXPECT_EQ(f.campoTexto(QStringLiteral("Nombre")), QStringLiteral("CATALOGO"));
    EXPECT_EQ(f.campoTexto(QStringLiteral("Parametros")), QStringLiteral("0"));
    field(QStringLiteral("Parametros"))->setText(QStringLiteral("12"));
    saveScreenshot(&f, QStringLiteral("FrmSubirWeb-Tarea-Programada"));

    const QStringList lines = aceptarRegisters(f);
    ASSERT_EQ(lines.size(), 2) << table().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("# EM_Tavelin tarea programada: CATALOGO"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("@reboot ")));
    EXPECT_TRUE(lines[1].contains(path(QStringLiteral("TAREA_CATALOGO.txt"))));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("EM_TAVELIN_HOME='") + folder() + u'\''));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" EM_TAVELIN_MYSQL_PORT='13306' "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" EM_TAVELIN_FTP_PORT='2121' "))) << lines[1].toStdString();
    EXPECT_FALSE(table().contains(QStringLiteral("s3cr3t-pw")));

    const QString taskFile = path(QStringLiteral("TAREA_CATALOGO.txt"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(taskFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(readAll(taskFile).contains(QStringLiteral("s3cr3t-pw")));
    const ScheduledTaskFile::Contents read = ScheduledTaskFile::read(taskFile);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    const ConnectionCommandLine::Values values = ConnectionCommandLine::read(read.commandLine);
    EXPECT_EQ(values.password, QStringLiteral("s3cr3t-pw"));
    EXPECT_EQ(values.usuario, QStringLiteral("ventas"));
    EXPECT_EQ(values.dbName, QStringLiteral("ERP"));
    EXPECT_EQ(values.parametroAdicional, QStringLiteral("12|AUTOMATICO"));

    // Registering again under the same name replaces its entry, ports and all, and only that: a tag left over above
    // the user's own line keeps the line.
    const QString backup = QStringLiteral("0 3 * * * /usr/local/bin/nightly-backup\n");
    writeFile(path(QStringLiteral("table")),
              (QStringLiteral("# EM_Tavelin tarea programada: CATALOGO\n") + backup + table()).toUtf8());
    field(QStringLiteral("Parametros"))->setText(QStringLiteral("13"));
    prompts().answer(mb::Ok);
    child<QPushButton>(f, "CmdAceptar")->click();
    EXPECT_EQ(table().count(QStringLiteral("@reboot")), 1);
    EXPECT_EQ(table().count(QStringLiteral("EM_TAVELIN_MYSQL_PORT='13306'")), 1);
    EXPECT_TRUE(table().startsWith(backup)) << table().toStdString();
    EXPECT_EQ(table().count(QStringLiteral("# EM_Tavelin tarea programada: CATALOGO")), 1);
    EXPECT_EQ(ConnectionCommandLine::read(ScheduledTaskFile::read(taskFile).commandLine).parametroAdicional,
              QStringLiteral("13|AUTOMATICO"));
}

// Typing the task's catalogue and clicking "Aceptar" at once registers the task: the field's lost-focus save
// does not take the click's place.
TEST_F(ScheduledTaskFrame, AceptarRightAfterTypingRegistersAtTheFirstClick) {
    RecordingForm& f = loadWithFakeCrontab();
    ASSERT_NO_FATAL_FAILURE(showOnConfigureTab(f));
    userinput::click(child<QPushButton>(f, "cmdCrearTarea"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QPushButton>(f, "CmdAceptar")->isVisible(); }));

    userinput::click(field(QStringLiteral("Parametros")));
    userinput::press(&f, Qt::Key_A, Qt::ControlModifier);
    userinput::typeKeys(&f, QStringLiteral("12"));
    prompts().answer(mb::Ok);
    ASSERT_TRUE(userinput::quickClick(child<QPushButton>(f, "CmdAceptar")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts().records().empty(); }, 5000));

    EXPECT_EQ(table().count(QStringLiteral("@reboot")), 1) << table().toStdString();
    EXPECT_EQ(prompts().records()[0].text,
              QStringLiteral("Proceso ejecutado. Por favor verifique con \"crontab -l\" la tarea CATALOGO"));
}

TEST_F(ScheduledTaskFrame, WhatCannotBeRegisteredIsSaidAndLeavesTheTableAlone) {
    RecordingForm& f = loadWithFakeCrontab();
    child<QPushButton>(f, "cmdCrearTarea")->click();
    struct Case {
        const char* name;
        QString nombre;
        QString parametros;
        QString crontab; // empty: the fake
        QString says;
        const char* ftpPort = nullptr; // EM_TAVELIN_FTP_PORT of the registering program; nullptr: unset
        QString home{};                // the program folder (EM_TAVELIN_HOME); empty: the test's
    } cases[] = {
        {"catalogue with more after it", QStringLiteral("CATALOGO"), QStringLiteral("12; @Menu=x"), QString(),
         QStringLiteral("El catalogo de la tarea debe ser un numero entero.")},
        {"catalogue not a number", QStringLiteral("CATALOGO"), QStringLiteral("doce"), QString(),
         QStringLiteral("El catalogo de la tarea debe ser un numero entero.")},
        {"name with a line break", QStringLiteral("A\n* * * * * x"), QStringLiteral("12"), QString(),
         QStringLiteral("El nombre de la tarea no puede estar vacio")},
        {"crontab refuses", QStringLiteral("CATALOGO"), QStringLiteral("12"), QStringLiteral("refusing-crontab"),
         QStringLiteral("No se pudo registrar la tarea CATALOGO: crontab: your UID isn't in the passwd file.")},
        {"a port that would end the line", QStringLiteral("CATALOGO"), QStringLiteral("12"), QString(),
         QStringLiteral("La variable de entorno EM_TAVELIN_FTP_PORT tiene saltos de linea"),
         "21\n* * * * * touch /tmp/pwned"},
        {"a program folder too long for crontab", QStringLiteral("CATALOGO"), QStringLiteral("12"), QString(),
         QStringLiteral("No se pudo registrar la tarea CATALOGO: su orden en el crontab ocuparia "), nullptr,
         path(QString(120, u'a') + u'/' + QString(120, u'b'))},
    };
    ASSERT_TRUE(writeScript(path(QStringLiteral("refusing-crontab")),
                            "#!/bin/sh\necho \"crontab: your UID isn't in the passwd file.\" >&2\nexit 1\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<EnvGuard> ftpPort;
        if (c.ftpPort)
            ftpPort.emplace("EM_TAVELIN_FTP_PORT", c.ftpPort);
        std::optional<EnvGuard> home;
        if (!c.home.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.home));
            home.emplace("EM_TAVELIN_HOME", QFile::encodeName(c.home));
        }
        f.crontabProgram = path(c.crontab.isEmpty() ? QStringLiteral("crontab") : c.crontab);
        field(QStringLiteral("Nombre"))->setText(c.nombre);
        field(QStringLiteral("Parametros"))->setText(c.parametros);
        prompts().answer(mb::Ok);
        child<QPushButton>(f, "CmdAceptar")->click();
        EXPECT_TRUE(prompts().records().back().text.startsWith(c.says))
            << prompts().records().back().text.toStdString();
        EXPECT_EQ(prompts().records().back().style, mb::Exclamation);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("table"))));
    }
}

// Debian's crontab refuses, in its own words, a whole table one of whose commands (what follows the time field) is
// longer than 998 bytes, and the stand-in refuses as it does. The program refuses such a task itself, before crontab
// runs, and names what makes the command long: the program folder's path, which it holds several times.
TEST_F(ScheduledTaskFrame, ACommandOneByteLongerThanCrontabTakesIsRefusedInTheProgramsWords) {
    RecordingForm& f = loadWithFakeCrontab();
    child<QPushButton>(f, "cmdCrearTarea")->click();
    field(QStringLiteral("Parametros"))->setText(QStringLiteral("12"));
    const QStringList first = aceptarRegisters(f);
    ASSERT_EQ(first.size(), 2) << table().toStdString();
    const QString time = QStringLiteral("@reboot ");
    ASSERT_TRUE(first[1].startsWith(time));
    const qsizetype shortest = first[1].toUtf8().size() - time.size();
    const struct Case {
        qsizetype bytes;
        bool registers;
    } cases[] = {{998, true}, {999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The command holds the executable's path once: each character more of its name is a byte more.
        f.scheduledExecutable = path(QStringLiteral("EM_Tavelin") + QString(c.bytes - shortest, u'x'));
        const QString before = table();
        prompts().answer(mb::Ok);
        child<QPushButton>(f, "CmdAceptar")->click();
        const QString said = prompts().records().back().text;
        if (c.registers) {
            EXPECT_EQ(said,
                      QStringLiteral("Proceso ejecutado. Por favor verifique con \"crontab -l\" la tarea CATALOGO"));
            const QStringList lines = table().split(u'\n', Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 2) << table().toStdString();
            EXPECT_EQ(lines[1].toUtf8().size() - time.size(), c.bytes);
            continue;
        }
        EXPECT_EQ(said,
                  QStringLiteral("No se pudo registrar la tarea CATALOGO: su orden en el crontab ocuparia %1 bytes "
                                 "y crontab no acepta mas de 998. La orden lleva varias veces la ruta de la "
                                 "carpeta del programa, de %2 bytes, y el nombre de la tarea: instale el programa "
                                 "en una carpeta de ruta mas corta o use un nombre de tarea mas corto.")
                      .arg(c.bytes)
                      .arg(folder().toUtf8().size()));
        EXPECT_EQ(prompts().records().back().style, mb::Exclamation);
        EXPECT_EQ(table(), before);
    }
}

// A port of blanks is no port to the window, which then uses the default one; the run, given the same value, does the
// same. The entry carries it as the window had it instead of refusing it.
TEST_F(ScheduledTaskFrame, APortOfBlanksReachesTheRunAsTheWindowHadIt) {
    const EnvGuard mysqlPort("EM_TAVELIN_MYSQL_PORT", "   ");
    const EnvGuard ftpPort("EM_TAVELIN_FTP_PORT", " ");
    RecordingForm& f = loadWithFakeCrontab();
    ASSERT_TRUE(writeScript(f.scheduledExecutable,
                            "#!/bin/sh\nprintf '[%s][%s]' \"$EM_TAVELIN_MYSQL_PORT\" \"$EM_TAVELIN_FTP_PORT\" > "
                            "\"$(dirname \"$0\")/got\"\n"));
    child<QPushButton>(f, "cmdCrearTarea")->click();
    field(QStringLiteral("Parametros"))->setText(QStringLiteral("12"));
    const QStringList lines = aceptarRegisters(f);
    ASSERT_EQ(lines.size(), 2) << table().toStdString();
    std::unique_ptr<QProcess> cron(startAsCron(lines[1], folder()));
    ASSERT_TRUE(cron->waitForFinished(20000));
    EXPECT_EQ(cron->exitCode(), 0) << cron->readAllStandardError().toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("got"))), QStringLiteral("[   ][ ]"));
}

// In web-catalogue mode the tab shows an Id Base it derived from the web path, which is not stored until
// "Grabar": the image buttons, which use the stored values, say so instead of asking for what is shown.
TEST_F(MainWindowTest, TheImageButtonsSayWhatTheTabShowsButIsNotStored) {
    setting(QStringLiteral("CATALOGOS-ConfigurarWeb"), QStringLiteral("SI"));
    setting(QStringLiteral("CATALOGOS-RutaWeb"), QStringLiteral("https://tienda.example/tienda/miweb/45/"));
    setting(QStringLiteral("FTP_CODIGOCTA"), QStringLiteral("DEMO01"));
    RecordingForm& f = load(QStringLiteral("1"));
    ASSERT_EQ(f.campoTexto(QStringLiteral("IDBASE")), QStringLiteral("45"));
    const QString says = QStringLiteral("'Id Base' (45) se muestra en Configurar pero no esta grabado. Pulse "
                                        "\"Grabar\" en \"Configurar Catalogo web\" antes de continuar.");
    prompts().answer(mb::Ok).answer(mb::Ok);
    child<QPushButton>(f, "cmdPublicarImagenes")->click();
    child<QPushButton>(f, "cmdGenerarScriptImagenes")->click();
    ASSERT_EQ(prompts().records().size(), 2u);
    EXPECT_EQ(prompts().records()[0].text, says);
    EXPECT_EQ(prompts().records()[1].text, says);
    EXPECT_FALSE(QFile::exists(path(ImageUploadScriptName)));

    // Saved, the script is written with what the tab showed.
    ProgramSettings::instance().setValue(QStringLiteral("ImageFtpServer"), QStringLiteral("imagenes.example"));
    child<QPushButton>(f, "cmdGrabar")->click();
    EXPECT_EQ(stored(QStringLiteral("ORVOCORE_IDBASE")), QStringLiteral("45"));
    prompts().answer(mb::Ok);
    child<QPushButton>(f, "cmdGenerarScriptImagenes")->click();
    EXPECT_TRUE(readAll(path(ImageUploadScriptName)).contains(QStringLiteral("IDBASE='45'")))
        << prompts().records().back().text.toStdString();
}

TEST_F(MainWindowTest, TheImageButtonsRunTheirWork) {
    RecordingForm& f = load(); // catalogue 0: an empty parameter
    prompts().answer(mb::Ok).answer(mb::Ok);
    child<QPushButton>(f, "cmdPublicarImagenes")->click();
    child<QPushButton>(f, "cmdGenerarScriptImagenes")->click();
    ASSERT_EQ(prompts().records().size(), 2u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("Debe seleccionar un catalogo."));
    EXPECT_EQ(prompts().records()[1].text,
              QStringLiteral("Debe completar 'Codigo Orvo' e 'Id Base' antes de generar el script."));
}

} // namespace
