#include "ErrorLog.h"

#include "ProgramFolder.h"
#include "TextRules.h"

#include <QFile>

namespace errorlog {

QString errorMessage(int32_t number, const QString& description) {
    return QStringLiteral("Ha ocurrido el Siguiente Error (") + vb::trim(QString::number(number)) +
           QStringLiteral(") ") + vb::trim(description);
}

QString formatLine(const QDateTime& when, const QString& routinePart, const QString& text, const QString& answerLabel,
                   const QString& answerWord) {
    QString message = text;
    message.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    return when.toString(QStringLiteral("MM-dd-yyyy")) + u' ' + when.toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral(" Rutina: ") + vb::trim(routinePart) + QStringLiteral(" Mensaje ") + vb::trim(message) +
           u' ' + answerLabel + answerWord;
}

bool append(const QString& path, const QString& line) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    return f.write(bytes) == bytes.size();
}

QString tempLogPath() {
    return paths::tempFolder() + u'/' + QString::fromLatin1(FileName);
}

QString answerWord(int answer, bool accented) {
    switch (answer) {
    case 4:
        return QStringLiteral("Reintentar");
    case 5:
        return QStringLiteral("Ignorar");
    case 3:
        return QStringLiteral("Abortar");
    case 2:
        return QStringLiteral("Cancelar");
    case 6:
        return accented ? QStringLiteral("Sí") : QStringLiteral("Si");
    case 7:
        return QStringLiteral("No");
    default:
        return QString();
    }
}

} // namespace errorlog
