#include "ProgramLauncher.h"

#include "core/ConnectionCommandLine.h"
#include "core/Globals.h"
#include "core/TratamientoErrores.h"
#include "core/WebModule.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/ProcessLauncher.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/ProgramSettings.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString Atencion = QStringLiteral("Atencion");

enum class StepResult { Done, Ignored, Leave };

/// Runs one step of MenuExes under its error box: Retry runs the step again, Ignore goes on as if it
/// had ended, any other answer leaves the routine.
template <class Step> StepResult guarded(Step&& step) {
    for (;;) {
        try {
            step();
            return StepResult::Done;
        } catch (const RuntimeError& e) {
            const int answer = TratamientoErrores(e.info(), Variant(), Variant(QStringLiteral("MenuExes")));
            if (answer == mb::Retry)
                continue;
            return answer == mb::Ignore ? StepResult::Ignored : StepResult::Leave;
        }
    }
}

bool startsWithCi(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

/// Starts a suite program from a command: the program is the text up to the first blank, found by its
/// bare name in the program folder; the rest of the command is its one argument, so that the program
/// reads it back as it was written. Raises when there is no such program or it cannot start.
qint64 startSuiteProgram(const QString& command) {
    const qsizetype blank = command.indexOf(u' ');
    const QString programText = blank < 0 ? command : command.left(blank);
    const QString rest = blank < 0 ? QString() : command.mid(blank + 1);
    QString name = paths::toUnixPath(programText);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    const QFileInfo program(name.isEmpty() ? QString() : paths::findCaseBlind(paths::programFolder(), name));
    if (name.isEmpty() || !program.isFile() || !program.isExecutable())
        throw RuntimeError(errnum::FileNotFound, QStringLiteral("No se encontro el programa \"%1\" en la carpeta del "
                                                                "programa (%2).")
                                                     .arg(name, paths::programFolder()));
    const qint64 pid = ProcessLauncher::instance().startDetached(
        program.absoluteFilePath(), rest.isEmpty() ? QStringList() : QStringList{rest}, paths::programFolder());
    if (pid <= 0)
        throw RuntimeError(errnum::InvalidProcedureCall,
                           QStringLiteral("No se pudo iniciar el programa \"%1\".").arg(program.absoluteFilePath()));
    return pid;
}

/// The address an entry's browser parameters name: the value of "--app=" (up to its closing quote
/// when quoted, else up to the first blank), else their first word. `appMode` tells which.
QString browserAddress(const QString& parametros, bool* appMode) {
    const QString key = QStringLiteral("--app=");
    const qsizetype at = parametros.indexOf(key, 0, Qt::CaseInsensitive);
    *appMode = at >= 0;
    QString rest = at >= 0 ? parametros.mid(at + key.size()) : vb::trim(parametros);
    if (!rest.isEmpty() && (rest.front() == u'"' || rest.front() == u'\'')) {
        const qsizetype close = rest.indexOf(rest.front(), 1);
        return close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
    }
    const qsizetype blank = rest.indexOf(u' ');
    return blank < 0 ? rest : rest.left(blank);
}

} // namespace

void MenuExes(QString& entry, QString& parametro, int32_t& result) {
    const qsizetype blank = parametro.indexOf(u' ');
    if (blank >= 0)
        parametro = parametro.mid(blank + 1);
    DB_Dll& db = gDB();
    const QString tail =
        ConnectionCommandLine::launcherTail(db.gServidor, db.gDBName, gUsuarioSistema, gClaveSistema, parametro, gCaja);

    const QString shellPrefix = QStringLiteral("shell:");
    QString target = vb::trim(entry);
    if (startsWithCi(target, shellPrefix))
        target = vb::trim(target.mid(shellPrefix.size()));

    if (startsWithCi(target, QStringLiteral("msedge ")) || vb::equals(target, QStringLiteral("msedge"))) {
        // A step that fails and is ignored counts as handled.
        bool taken = false;
        StepResult step = guarded([&] { taken = AbrirModuloWeb(target, true); });
        if (step == StepResult::Leave)
            return;
        if (taken || step == StepResult::Ignored) {
            result = 1;
            return;
        }
        step = guarded([&] { taken = AbrirEnEdge(target); });
        if (step == StepResult::Leave)
            return;
        if (taken || step == StepResult::Ignored) {
            result = 1;
            return;
        }
        msgBox(QStringLiteral("No se pudo abrir Microsoft Edge.\r\n") + target, mb::Critical, Atencion);
        return;
    }

    const ClsHerramientas& h = ClsHerramientas::instance();
    QString command;
    if (entry.contains(u'\\')) {
        // Only the "shell:" prefix is dropped: a path given without it keeps its first characters.
        command = (startsWithCi(entry, shellPrefix) ? entry.mid(shellPrefix.size()) : entry) + tail;
    } else if (vb::contains(entry, QStringLiteral("http://localhost:5055/"))) {
        const StepResult step = guarded([&] {
            entry = h.Reemplazar(entry, shellPrefix);
            // The page opens from the database server: its bare name, without instance or path.
            QString server = db.gServidor;
            server = server.left(server.indexOf(u'/') < 0 ? server.size() : server.indexOf(u'/'));
            server = server.left(server.indexOf(u'\\') < 0 ? server.size() : server.indexOf(u'\\'));
            entry = h.Reemplazar(entry, QStringLiteral("localhost"), server);
            AbrirURL(entry);
        });
        if (step != StepResult::Leave)
            result = 1;
        return;
    } else if (vb::contains(entry, QStringLiteral("SHELL"))) {
        command = entry.mid(6) + tail;
    } else {
        command = entry + tail;
    }

    if (guarded([&] { result = static_cast<int32_t>(startSuiteProgram(command)); }) == StepResult::Leave)
        return;
    if (result == 0)
        msgBox(QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"), mb::Critical,
               Atencion);
}

bool AbrirEnEdge(const QString& entry) {
    const QString target = vb::trim(entry);
    const QString parametros = startsWithCi(target, QStringLiteral("msedge ")) ? vb::trim(target.mid(7)) : QString();
    bool appMode = false;
    QString address = browserAddress(parametros, &appMode);
    // The address is data from a menu: it goes to the browser as an address, never as an option.
    if (address.startsWith(u'-'))
        address.clear();
    const QString browser = RutaEdge();
    if (!browser.isEmpty()) {
        QStringList args;
        if (!address.isEmpty())
            args << (appMode ? QStringLiteral("--app=") + address : address);
        return ProcessLauncher::instance().startDetached(browser, args, QString()) > 0;
    }
    return !address.isEmpty() && ClsEquipo::instance().openWithHandler(address) > 32;
}

QString RutaEdge() {
    const QString setting = vb::trim(ProgramSettings::instance().value(QString::fromLatin1(BrowserCommandKey)));
    if (!setting.isEmpty()) {
        if (!setting.contains(u'/'))
            return QStandardPaths::findExecutable(setting);
        const QFileInfo info(setting);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    for (const char* candidate : {"microsoft-edge", "chromium", "google-chrome"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(candidate));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

void AbrirURL(const QString& address) {
    const QString url = vb::trim(address);
    if (url.isEmpty()) {
        msgBox(QStringLiteral("URL vacia"), mb::Exclamation, defaultPromptTitle());
        return;
    }
    const qint64 code = ClsEquipo::instance().openWithHandler(url);
    if (code <= 32)
        msgBox(QStringLiteral("No se pudo abrir la URL: ") + url + QStringLiteral("\r\nCodigo: ") +
                   QString::number(code),
               mb::Critical, defaultPromptTitle());
}

bool isWebLink(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    if (!startsWithCi(text, QStringLiteral("http://")) && !startsWithCi(text, QStringLiteral("https://")))
        return false;
    const QUrl url(text);
    return url.isValid() && !url.host().isEmpty();
}

bool openWebLink(const QString& address) {
    if (!isWebLink(address)) {
        msgBox(QStringLiteral("El enlace no es una direccion web (http o https) y no se abrio."), mb::Exclamation,
               QStringLiteral("Aviso"));
        return false;
    }
    const qint64 code = ClsEquipo::instance().openWithHandler(address);
    if (code > 32)
        return true;
    msgBox(QStringLiteral("No se pudo abrir la URL: ") + address + QStringLiteral("\r\nCodigo: ") +
               QString::number(code),
           mb::Critical, defaultPromptTitle());
    return false;
}

void EjecutaComando(const QString& command, bool minimised) {
    QString file = command;
    if (!file.contains(u'"') && file.contains(u' '))
        file = u'"' + file + u'"';
    ClsEquipo::instance().EjecutarProceso(nullptr, QString(), file, QString(), QString(), minimised ? 6 : 1);
}
