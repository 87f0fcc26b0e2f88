#include "UploadWords.h"

#include "platform/util/TextRules.h"

#include <QStringList>
#include <utility>

namespace {

/// "1 fila anterior", "2 filas anteriores".
QString rows(long n, const char* one, const char* many) {
    return QString::number(n) + u' ' + QLatin1String(n == 1 ? one : many);
}

/// What one table that cannot roll back took: "se borraron 2 filas anteriores y llegaron 99 filas nuevas, y quizas 1
/// mas".
QString lastingInWords(const LastingWebChange& c) {
    QStringList what;
    if (c.deleted > 0)
        what << (c.deleted == 1 ? QStringLiteral("se borro ") : QStringLiteral("se borraron ")) +
                    rows(c.deleted, "fila anterior", "filas anteriores") +
                    (c.maybeDeleted ? QStringLiteral(", y quizas otras") : QString());
    else if (c.maybeDeleted)
        what << QStringLiteral("quizas se borraron sus filas anteriores");
    if (c.stored > 0)
        what << (c.stored == 1 ? QStringLiteral("llego ") : QStringLiteral("llegaron ")) +
                    rows(c.stored, "fila nueva", "filas nuevas") +
                    (c.maybeStored > 0 ? QStringLiteral(", y quizas %1 mas").arg(c.maybeStored) : QString());
    else if (c.maybeStored > 0)
        what << (c.maybeStored == 1 ? QStringLiteral("quizas llego ") : QStringLiteral("quizas llegaron ")) +
                    rows(c.maybeStored, "fila nueva", "filas nuevas");
    return what.join(QStringLiteral(" y "));
}

/// A web table's rows, in a shop owner's words (all plural, as the sentences built from them need).
QString tableInWords(const QString& table) {
    static const std::pair<const char*, const char*> Words[] = {
        {"cuentas", "los datos de la cuenta de la tienda (nombre, telefono, e-mail, direccion y logo)"},
        {"catalogos", "las lineas del catalogo"},
        {"articulos", "los articulos"},
        {"rubros", "los rubros"},
        {"vendedores", "los vendedores"},
        {"clientes", "los clientes"},
        {"precios", "los precios"},
    };
    for (const auto& [name, words] : Words)
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QLatin1String(words);
    return QStringLiteral("las filas de la tabla ") + table;
}

/// "a", "a y b", "a, b y c".
QString listedInWords(const QStringList& tables) {
    QStringList words;
    for (const QString& table : tables)
        words << tableInWords(table);
    const QString last = words.takeLast();
    return words.isEmpty() ? last : words.join(QStringLiteral(", ")) + QStringLiteral(" y ") + last;
}

/// The tables that roll back, each in the one state the run left it in.
struct TableStates {
    QStringList arrived;   ///< its new rows reached the web
    QStringList cleared;   ///< its previous rows were deleted for good, and none of the run's came
    QStringList kept;      ///< it holds what it held before the run
    QStringList either;    ///< the link was lost at its COMMIT: its previous rows or the new ones
    QStringList newOrNone; ///< the same, for a table whose previous rows were deleted for good before
    bool isEmpty() const { return arrived.isEmpty() && cleared.isEmpty() && either.isEmpty() && newOrNone.isEmpty(); }
};

TableStates statesOf(const UploadReport& report) {
    const auto in = [](const QStringList& list, const QString& table) {
        return list.contains(table, Qt::CaseInsensitive);
    };
    const bool unknown = report.commitUnknown;
    TableStates s;
    for (const QString& table : report.committed)
        s.arrived << table;
    for (const QString& table : report.cleared)
        if (!in(report.underWay, table) || !unknown)
            s.cleared << table;
    for (const QString& table : report.underWay) {
        if (in(report.committed, table) || (in(report.cleared, table) && !unknown))
            continue;
        (in(report.cleared, table) ? s.newOrNone : unknown ? s.either : s.kept) << table;
    }
    return s;
}

/// What a stopped upload left of the tables that roll back (see stoppedUploadText), clause by clause. `rest`: what is
/// said of the tables the run had not changed when it stopped, when anything is.
QStringList stoppedUploadChanges(const UploadReport& report, const QString& rest) {
    const TableStates s = statesOf(report);
    QStringList said;
    if (s.isEmpty())
        return said;
    const QString lost = QStringLiteral(": la conexion se perdio durante su confirmacion");
    if (!s.arrived.isEmpty())
        said << QStringLiteral("llegaron a la web ") + listedInWords(s.arrived);
    if (!s.cleared.isEmpty())
        said << QStringLiteral("de ") + listedInWords(s.cleared) +
                    QStringLiteral(" se borro lo publicado antes y no llego lo nuevo");
    if (!s.either.isEmpty())
        said << listedInWords(s.either) + QStringLiteral(" pueden tener lo publicado antes o lo nuevo") + lost;
    if (!s.newOrNone.isEmpty())
        said << listedInWords(s.newOrNone) + QStringLiteral(" pueden tener lo nuevo o ninguna fila") + lost;
    if (!s.kept.isEmpty())
        said << listedInWords(s.kept) + QStringLiteral(" conservan lo publicado antes");
    else if (!rest.isEmpty())
        said << rest;
    return said;
}

/// A sentence of its own: ends with its period.
QString sentence(const QString& text) {
    const QString said = vb::trim(text);
    return said.isEmpty() || said.endsWith(u'.') || said.endsWith(u'!') || said.endsWith(u'?') ? said : said + u'.';
}

} // namespace

QString lastingChangesText(const std::vector<LastingWebChange>& changes) {
    QStringList tables;
    for (const LastingWebChange& c : changes)
        tables << c.table + (c.engine.isEmpty() ? QString() : QStringLiteral(" (") + c.engine + u')') +
                      QStringLiteral(": ") + lastingInWords(c);
    return tables.join(QStringLiteral("; "));
}

QString stoppedUploadText(const UploadReport& report) {
    return stoppedUploadChanges(report, QStringLiteral("lo demas conserva lo publicado antes"))
        .join(QStringLiteral("; "));
}

QString partlyPublishedText(const UploadReport& report) {
    // The tables that cannot roll back are named as they stand; of the others only what the run committed, cleared or
    // kept is said: the web as a whole does not "keep" anything once some of it changed for good.
    const QStringList also = stoppedUploadChanges(report, QString());
    return lastingChangesText(report.lasting) + u'.' +
           (also.isEmpty() ? QString() : u' ' + sentence(QStringLiteral("Ademas, ") + also.join(QStringLiteral("; "))));
}

QString uploadEndText(UploadOutcome outcome, const UploadReport& report) {
    // A cancel that ended a step leaves that step as the reason: said as what happened, not as a bare name.
    const QString why = report.cancelled && !report.reason.isEmpty()
                            ? QStringLiteral("Se cancelo el envio en ") + vb::trim(report.reason)
                            : report.reason;
    const QString because = why.isEmpty() ? QString() : u' ' + sentence(why);
    const QString changed = stoppedUploadText(report);
    const QString webNow = changed.isEmpty() ? QStringLiteral("la web conserva lo publicado antes") : changed;
    switch (outcome) {
    case UploadOutcome::PartlyPublished:
        return QStringLiteral("El envio del catalogo a la web no termino y la web quedo publicada en parte, sin "
                              "poder deshacerlo: ") +
               partlyPublishedText(report) + because;
    case UploadOutcome::Finished:
        return QString();
    case UploadOutcome::NotConnected:
        return QStringLiteral("No se pudo conectar con la base de datos web: no se envio el catalogo.");
    case UploadOutcome::Cancelled:
        return QStringLiteral("El envio del catalogo a la web fue cancelado: ") + webNow + u'.';
    case UploadOutcome::AlreadyRunning:
        return QStringLiteral("Ya hay un envio del catalogo en curso.");
    case UploadOutcome::Left:
        break;
    }
    return QStringLiteral("El envio del catalogo a la web no termino: ") + webNow + u'.' + because;
}
