#include "DesktopShortcut.h"

#include "core/ConnectionCommandLine.h"
#include "platform/prompt/Prompter.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString Title = QStringLiteral("Acceso Directo");

/// A desktop entry's string value: backslashes and control characters escaped.
QString stringValue(const QString& text) {
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

/// One argument of the Exec key, quoted.
QString execArgument(const QString& argument) {
    QString out = QStringLiteral("\"");
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        if (c == u'%')
            out += u'%'; // a literal percent sign, not a field code
        out += c;
    }
    return out + u'"';
}

/// The shortcut's name: the application's title, or the executable's name when it has none.
QString shortcutName() {
    const QString title = vb::trim(QCoreApplication::applicationName());
    return title.isEmpty() ? paths::executableName() : title;
}

} // namespace

QString programIcon() {
    // A desktop draws pictures, not executables: the build puts the program's icon beside it.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/EM_Tavelin.png");
}

QString desktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString desktopExec(const QStringList& commandLine) {
    QStringList quoted;
    for (const QString& argument : commandLine)
        quoted << execArgument(argument);
    return stringValue(quoted.join(u' '));
}

void CmdLineaComando(const QString& servidor, const QString& dbName, const QString& usuario) {
    const QString folder = desktopFolder();
    const QString file = folder + u'/' + shortcutName() + QStringLiteral(".desktop");
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        msgBox(QStringLiteral("El acceso directo ya existe."), mb::Information, Title);
        return;
    }
    const QString target = QCoreApplication::applicationFilePath();
    QStringList commandLine;
    // A program folder chosen by the environment must be the shortcut's too.
    if (qEnvironmentVariableIsSet("EM_TAVELIN_HOME"))
        commandLine << QStringLiteral("env") << QStringLiteral("EM_TAVELIN_HOME=") + paths::programFolder();
    commandLine << target << ConnectionCommandLine::shortcutArguments(servidor, dbName, usuario);
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + stringValue(shortcutName()) +
                          QStringLiteral("\nIcon=") + stringValue(programIcon()) + QStringLiteral("\nExec=") +
                          desktopExec(commandLine) + QStringLiteral("\nTerminal=false\n");

    auto fail = [](const QString& description) {
        msgBox(QStringLiteral("Se ha producido un error: ") + description, mb::Critical, QStringLiteral("Error"));
    };
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("No se pudo crear la carpeta del escritorio ") + folder);
        return;
    }
    QFile out(file);
    // NewOnly: never over a file or link that appeared meanwhile.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(out.errorString());
        return;
    }
    const QByteArray bytes = entry.toUtf8();
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        const QString why = out.errorString();
        out.close();
        out.remove();
        fail(why);
        return;
    }
    out.close();
    if (!out.setPermissions(out.permissions() | QFileDevice::ExeOwner)) {
        fail(out.errorString());
        return;
    }
    msgBox(QStringLiteral("Acceso directo creado correctamente en el escritorio."), mb::Information, Title);
}
