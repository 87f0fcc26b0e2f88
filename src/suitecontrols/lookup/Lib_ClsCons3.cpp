/*
 * Composes and runs the suite's lookups and pickers. ConsultaSearch picks the statement: a text
 * holding SELECT is the caller's, and a bare name goes through tableStatement, which uses the
 * definition file when enabled and otherwise defaultWayStatement. showList or showTree then runs a
 * fresh modal dialog and copies its results into ValorDevuelto, Valores and Cantidades, and
 * endLookup clears the one-shot state. The pickers reuse the list dialog without a statement, and
 * gConsultas holds the single object that ConsultasService exposes to start-up.
 */
#include "Lib_ClsCons3.h"

#include "ListLookupDialog.h"
#include "LookupStatements.h"
#include "SqlClauses.h"
#include "TreeLookupDialog.h"
#include "core/ConfigStore.h"
#include "core/FileUtilities.h"
#include "core/LookupDefinitionFile.h"
#include "core/LookupService.h"
#include "db/DB_Dll.h"
#include "platform/prompt/Prompter.h"
#include "platform/recordset/Recordset.h"
#include "platform/util/ProgramFolder.h"
#include "platform/util/TextRules.h"

#include <QFileInfo>
#include <memory>

namespace {

// An empty setting becomes colour 0; any other is kept as its text.
Variant stockColour(const QString& key) {
    const QString value = Cfg(key);
    return value.isEmpty() ? Variant(0) : Variant(value);
}

/// A file the program names, found without regard to the letter case of its name.
QString caseBlind(const QString& path) {
    // Splits the path so findCaseBlind looks for the file name inside its folder.
    const QFileInfo info(path);
    return paths::findCaseBlind(info.path(), info.fileName());
}

} // namespace

Lib_ClsCons3::Lib_ClsCons3() {
    CmpsDevueltos = QStringList();
    Valores = QStringList();
    MuestraStock = Cfg(QStringLiteral("MostrarStockenConsultas"));
    StkNivel1 = stockColour(QStringLiteral("Stk_Nivel1"));
    StkNivel2 = stockColour(QStringLiteral("Stk_Nivel2"));
    StkNivel3 = stockColour(QStringLiteral("Stk_Nivel3"));
    StkNivel4 = stockColour(QStringLiteral("Stk_Nivel4"));
    // Like searches are on only when "UsaConsultaLike" equals "SI" under vb::equals.
    m_usaLike = vb::equals(Cfg(QStringLiteral("UsaConsultaLike")), QStringLiteral("SI"));
}

void Lib_ClsCons3::ConsultaSearch(const QString& sql, std::optional<QStringList>& callerColumns, const QString& Clave,
                                  QString& CampoBusqueda, QString& Where, const QString& SentenciaOpcional,
                                  bool TreeView, const QString& ValoresDefault) {
    // Where is framed before anything else, so the caller gets it back framed even when the lookup
    // ends early.
    Where = LookupStatements::wrapCondition(Where);
    const int rowCap = LookupStatements::rowCap(Cfg(QStringLiteral("TopConsArt")));

    std::optional<QString> statement;
    // A text holding SELECT is taken as a whole statement; anything else is taken as a table or
    // view name.
    if (!vb::contains(sql, QStringLiteral("SELECT"))) {
        bool definitionMissing = false;
        statement = tableStatement(sql, CampoBusqueda, Where, SentenciaOpcional, rowCap, definitionMissing);
        // Without a usable definition the lookup ends after the message, with no dialog.
        if (definitionMissing) {
            // The one-shot settings are spent by this lookup too.
            Checks = false;
            CampoDevuelto.clear();
            return;
        }
    } else {
        statement = LookupStatements::callerStatement(sql, Where);
    }

    if (!statement) {
        // The column scan failed and the database layer has said why: no choice was made.
        Checks = false;
        ValorDevuelto = QString();
        Valores.reset();
        Cantidades.reset();
        endLookup(callerColumns);
        return;
    }
    // The tree receives only the statement; Clave, CampoBusqueda, ValoresDefault and the caller's
    // columns are used only by the list.
    if (TreeView)
        showTree(*statement);
    else
        showList(*statement, callerColumns, Clave, CampoBusqueda, ValoresDefault);
    endLookup(callerColumns);
}

std::optional<QString> Lib_ClsCons3::tableStatement(const QString& sql, QString& CampoBusqueda, const QString& Where,
                                                    const QString& SentenciaOpcional, int rowCap,
                                                    bool& definitionMissing) {
    // With definitions off, or a name the file does not hold or cannot be read, the statement
    // comes from defaultWayStatement.
    if (!gUsarMascarasConsultas)
        return defaultWayStatement(sql, CampoBusqueda, Where, SentenciaOpcional, rowCap);
    const QString file = caseBlind(gRutaMascaraConsultas);
    if (gRutaMascaraConsultas.isEmpty() || !QFileInfo(file).isFile())
        return sql; // no definitions: the bare name goes to the dialog
    const auto records = LookupDefinitionFile::read(file);
    const auto record = records ? LookupDefinitionFile::find(*records, sql) : std::nullopt;
    if (!record)
        return defaultWayStatement(sql, CampoBusqueda, Where, SentenciaOpcional, rowCap);

    const LookupStatements::Definition d = LookupStatements::definition(record->tabla, record->campos);
    // A search column the caller passed wins; otherwise the definition's columns supply it.
    if (CampoBusqueda.isEmpty()) {
        const std::optional<QString> column = LookupStatements::definitionSearchColumn(d.columns);
        if (!column) {
            msgBox(QStringLiteral("Debe configurar la consulta para esta tabla"), mb::OkOnly | mb::Information,
                   QStringLiteral("Aviso al operador"));
            definitionMissing = true;
            return std::nullopt;
        }
        CampoBusqueda = *column;
    }
    // A condition of the definition wins over the caller's.
    QString condition = vb::trim(record->condicion);
    // The caller's Where is used only when the definition has none, with its leading WHERE
    // stripped.
    if (condition.isEmpty() && !vb::trim(Where).isEmpty())
        condition = SqlClauses::withoutLeadingWhere(Where);
    QString table = d.table;
    LookupStatements::applyTableDefaults(table, condition);
    return LookupStatements::definitionStatement(rowCap, d.columns, table, condition, CampoBusqueda);
}

std::optional<QString> Lib_ClsCons3::defaultWayStatement(const QString& sql, QString& CampoBusqueda,
                                                         const QString& Where, const QString& SentenciaOpcional,
                                                         int rowCap) {
    // A caller's ready statement replaces the built one, so no column scan runs.
    if (!SentenciaOpcional.isEmpty())
        return SentenciaOpcional;
    QString columns;
    // For some names fixedColumns gives a known column list and search column, and that search
    // column overwrites the caller's.
    if (const auto fixed = LookupStatements::fixedColumns(sql)) {
        columns = fixed->first;
        CampoBusqueda = fixed->second;
    } else {
        // One row is read only to learn the table's columns.
        DB_Dll& db = gDB();
        QString scan = QStringLiteral("select top 1 * from ") + sql;
        Recordset rs;
        db.AbrirRecordset(scan, rs, nullptr, ado::OpenForwardOnly, ado::LockReadOnly, ado::CmdUnspecified, true);
        // A failed open returns nothing, and ConsultaSearch ends the lookup without a choice.
        if (rs.state() != ado::StateOpen)
            return std::nullopt;
        QStringList names;
        const Fields fields = rs.fields();
        for (int i = 0; i < fields.count(); ++i)
            names << fields.item(i).name();
        columns = LookupStatements::scannedColumns(names, sql, CampoBusqueda);
        db.CierraRecordset(rs);
    }
    return LookupStatements::defaultStatement(rowCap, columns, sql, Where, CampoBusqueda);
}

void Lib_ClsCons3::showList(const QString& statement, std::optional<QStringList>& callerColumns, const QString& Clave,
                            const QString& CampoBusqueda, const QString& ValoresDefault) {
    std::unique_ptr<ListLookupDialog> d = ListLookupDialog::create();
    d->StkNivel1 = StkNivel1;
    d->StkNivel2 = StkNivel2;
    d->StkNivel3 = StkNivel3;
    d->StkNivel4 = StkNivel4;
    d->MuestraStock = MuestraStock;
    d->CfgUsaConsultaLIKE = m_usaLike;
    // A statement with its own order keeps it; otherwise the list sorts itself.
    d->OrdenarPorLwv = !vb::contains(statement, QStringLiteral("ORDER BY"));
    d->FiltroInicial = Clave;
    d->CampoBusqueda = CampoBusqueda;
    // An empty connection text is filled from gDB and kept in the member, so later lookups reuse
    // it.
    if (gConnString.isEmpty())
        gConnString = gDB().gConnString;
    d->sql = statement;
    d->gConnString = gConnString;
    d->CampoDevuelto = CampoDevuelto;
    d->CheckBoxes = Checks;
    d->UsaCantidades = UsaCantidades;
    d->ValoresDefault = ValoresDefault;
    // Results are cleared before the dialog opens, so a cancelled or failed lookup hands back
    // nothing from an earlier one.
    Valores.reset();
    Cantidades.reset();
    d->CmpsDevueltos = callerColumns;
    d->Valores.reset();
    d->Cantidades.reset();

    // The rows the caller listed stay checked on the first display.
    if (d->load() == LoadOutcome::Loaded) {
        d->showModal();
    } else {
        // The statement could not be opened (the database layer has said why): nothing to choose from.
        d->ValorDevuelto = QString();
        d->Valores.reset();
    }
    // Results are copied out before the dialog's own copies are cleared and it is unloaded; the
    // unique_ptr frees it when the method returns.
    Checks = false;
    Valores = d->Valores;
    Cantidades = d->Cantidades;
    ValorDevuelto = d->ValorDevuelto;
    d->CampoDevuelto.clear();
    d->Valores.reset();
    d->Cantidades.reset();
    d->unload();
}

void Lib_ClsCons3::showTree(const QString& statement) {
    std::unique_ptr<TreeLookupDialog> t = TreeLookupDialog::create();
    t->sql = statement;
    t->CampoDevuelto = CampoDevuelto;
    t->CheckBoxes = Checks;
    // Unlike the list, the tree leaves Cantidades alone and is shown without a load check.
    Valores.reset();
    t->showModal();
    ValorDevuelto = t->ValorDevuelto;
    Valores = t->Valores;
    Checks = false;
}

// Runs at the end of ConsultaSearch after a dialog or a failed open: CampoDevuelto is emptied and
// the caller's column list is released.
void Lib_ClsCons3::endLookup(std::optional<QStringList>& callerColumns) {
    CampoDevuelto.clear();
    callerColumns.reset();
}

QString Lib_ClsCons3::MenuOpciones(const QString& Titulo, const QStringList& opciones) {
    return pick(Picker::Menu, Titulo, opciones, QString());
}

QString Lib_ClsCons3::CheckOpciones(const QString& Titulo, const Variant&, const QStringList& opciones) {
    return pick(Picker::Check, Titulo, opciones, QString());
}

QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo, const QString&) {
    return pick(Picker::File, Titulo, QStringList(), QueArchivo);
}

void Lib_ClsCons3::GrabaConsultaDefault() {}

QString Lib_ClsCons3::pick(Picker kind, const QString& Titulo, const QStringList& opciones, const QString& QueArchivo) {
    QStringList lines;
    if (kind == Picker::File) {
        if (!ExisteArchivo(QueArchivo)) {
            msgBox(QStringLiteral("No existe el archivo ") + QueArchivo +
                       QStringLiteral(" que desea consultar consulta "),
                   mb::OkOnly, QString());
            return QString();
        }
        QString text;
        // Double quotes are removed from the name before reading.
        paths::readTextFile(QString(QueArchivo).remove(u'"'), &text);
        lines = text.split(u'\n');
        // Lines lose a trailing CR; a text ending in a line break splits into an extra empty last
        // entry, which the next step drops.
        for (QString& line : lines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
        // A line break after the last line ends that line; it starts no further one.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }

    std::unique_ptr<ListLookupDialog> d = ListLookupDialog::create();
    d->load();
    d->setCaption(Titulo);
    d->hideNewSearch();
    d->OrdenarPorLwv = true;
    // No statement or connection: rows come only from addRow below.
    d->sql.clear();
    d->gConnString.clear();
    d->CampoDevuelto = Titulo;
    d->CheckBoxes = kind == Picker::Check;
    d->setListCheckBoxes(d->CheckBoxes);
    d->useSingleColumn(Titulo);

    qsizetype longest = Titulo.size();
    if (kind == Picker::File) {
        for (const QString& line : lines) {
            d->addRow(line, false);
            longest = std::max(longest, line.size());
        }
    } else {
        // Every option is listed, a single one too.
        for (const QString& option : opciones) {
            // A check option's first character is its state and the rest its text: "1Caja" lists
            // "Caja" checked, while any other first character leaves it unchecked.
            if (kind == Picker::Check)
                d->addRow(option.mid(1), option.startsWith(u'1'));
            else
                d->addRow(option, false);
            longest = std::max(longest, option.size());
        }
    }
    // Width is 120 per character of the longest text, title included, capped at the screen width:
    // 30 characters give 3600.
    const double width = static_cast<double>(longest) * 120;
    d->setWindowWidth(width < d->screenWidth() ? width : d->screenWidth());
    d->showModal();

    QString result;
    // The check picker returns the empty text and leaves its choices in Valores; the others return
    // the chosen value's text.
    if (kind == Picker::Check)
        Valores = d->Valores;
    else
        result = d->ValorDevuelto.toString();
    d->unload();
    return result;
}

// Created on the first call, so the constructor's settings are read only then.
Lib_ClsCons3& gConsultas() {
    static std::unique_ptr<Lib_ClsCons3> instance;
    if (!instance)
        instance = std::make_unique<Lib_ClsCons3>();
    return *instance;
}

namespace {

/// Start-up's view of gConsultas.
class ConsultasService : public LookupService {
public:
    // Each accessor goes through gConsultas, so the first call also creates the lookup object.
    QString connString() const override { return gConsultas().gConnString; }
    void setConnString(const QString& text) override { gConsultas().gConnString = text; }
    bool usarMascarasConsultas() const override { return gConsultas().gUsarMascarasConsultas; }
    void setUsarMascarasConsultas(bool on) override { gConsultas().gUsarMascarasConsultas = on; }
    QString rutaMascaraConsultas() const override { return gConsultas().gRutaMascaraConsultas; }
    void setRutaMascaraConsultas(const QString& path) override { gConsultas().gRutaMascaraConsultas = path; }
};

} // namespace

void installLookupService() {
    // Each service the factory makes is new, but all of them read and write the same gConsultas
    // object.
    LookupService::seam().setFactory([] { return std::make_unique<ConsultasService>(); });
}
