#include "CatalogueRows.h"

#include "core/ConfigStore.h"
#include "core/StartupSettings.h"
#include "core/TratamientoErrores.h"
#include "db/DB_Dll.h"
#include "db/SqlQuoting.h"
#include "platform/korvex/ClsHerramientas.h"
#include "platform/recordset/Connection.h"
#include "platform/recordset/RowStream.h"
#include "platform/recordset/TextChecks.h"
#include "platform/util/ProgressThrottle.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"
#include "publisher/BusyBanner.h"

namespace {

/// A text between quotes, its quotes doubled.
QString quoted(const QString& text) {
    return sqlTextLiteral(text, SqlDialect::Default);
}

QString fieldText(const Variant& v) {
    return ClsHerramientas::instance().ValorCampo(v).toString();
}

/// A money value with "." whatever the locale; Null gives the empty text.
QString moneyText(const Variant& v) {
    if (v.isMissing())
        return QString();
    return v.toCurrency().toString();
}

/// Puts the previous batch back unless the build committed.
class BuildTransaction {
public:
    explicit BuildTransaction(Connection& c) : m_connection(c) { m_connection.beginTrans(); }
    ~BuildTransaction() {
        if (m_open) {
            try {
                m_connection.rollbackTrans();
            } catch (...) {
            }
        }
    }
    BuildTransaction(const BuildTransaction&) = delete;
    BuildTransaction& operator=(const BuildTransaction&) = delete;
    void commit() {
        m_open = false;
        m_connection.commitTrans();
    }

private:
    Connection& m_connection;
    bool m_open = true;
};

/// Rows sent to the ERP with one execution of the prepared statement.
constexpr size_t RowsPerExecution = 500;

/// Where a source field is, found by name (letter case ignored) the first time a row reads it, as a field is:
/// a missing one raises 3265 then.
class SourceColumn {
public:
    explicit SourceColumn(QString name) : m_name(std::move(name)) {}
    const Variant& of(const RowStream& rs) {
        if (m_index < 0)
            m_index = rs.column(m_name);
        return rs.value(m_index);
    }

private:
    QString m_name;
    int m_index = -1;
};

/// Runs the prepared statement once for each row of values on the ERP connection; a row the ERP refused
/// raises, so the build's transaction is put back.
void executeRows(const QString& statement, const std::vector<std::vector<Variant>>& rows) {
    try {
        gDB().gCnn().executeBound(statement, rows);
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), e.description(), QStringLiteral("CrearCatalogo"));
    }
}

/// Runs one statement through the database class (its boxes and log); a statement the ERP refused
/// raises, so the build's transaction is put back.
void execute(QString statement) {
    long affected = 0;
    gDB().EjecutaConsultaSQL(statement, affected);
    const Errors& errors = gDB().gCnn().errors();
    if (errors.count() > 0)
        throw RuntimeError(errors.item(0).number, errors.item(0).description, QStringLiteral("CrearCatalogo"));
}

} // namespace

QString catalogueListCode(int32_t catalogue, const QString& listaPr) {
    return catalogue != 0 ? QString::number(catalogue) : listaPr;
}

QString priceClass(const QString& stored) {
    return stored.isEmpty() ? QStringLiteral("1") : stored;
}

QString priceColumn(const QString& priceClass) {
    static const QStringList classes{"1", "2", "3", "4", "5", "6", "7", "8"};
    return QStringLiteral("precio") + (classes.contains(priceClass) ? priceClass : QStringLiteral("1"));
}

QString catalogueSourceQuery(const QString& listCode) {
    if (!listCode.isEmpty())
        return QStringLiteral("SELECT * FROM  V_MA_PRECIOS WHERE  IDLISTA = ") +
               quoted(ClsHerramientas::instance().AjustarAncho(listCode, 4));
    return QStringLiteral("SELECT *,IDTIPO AS TIPO, DESCRIPCION AS DESCRIPCIONARTICULO FROM  V_MA_ARTICULOS WHERE  "
                          "SUSPENDIDO = 0 AND SUSPENDIDOV = 0 ORDER BY IDRUBRO, DESCRIPCION");
}

QString catalogueInsertStatement() {
    return QStringLiteral(" INSERT INTO V_MV_INSERT (FECHACARGA, VigenciaDesde, VigenciaHasta , IdInsert, "
                          "FINALIZADO,presentacion,Cantidad1,Cantidad2,Cantidad3,Cantidad4,Cantidad5,Cantidad6,"
                          "Cantidad7,Cantidad8,Cantidad9,Cantidad10, IdLista,marca, IdArticulo,DescripcionArticulo, "
                          "COSTO, PRECIO ) VALUES  (?, ?, ?,?, 0,'',0,0,0, 0,0,0,0, 0,0, 0,?,?,?,? ,?,?)");
}

std::vector<Variant> catalogueInsertValues(const CatalogueRow& row, bool* droppedCharacters) {
    // A NUL in an ERP text would make the ERP refuse the row, and with it the whole batch, run after run.
    bool dropped = false;
    const auto text = [&](const QString& value) { return Variant(withoutUnsafeCharacters(value, &dropped)); };
    // The dates as a literal wrote them: to the second.
    QDateTime seconds = row.fecha;
    seconds.setTime(QTime(row.fecha.time().hour(), row.fecha.time().minute(), row.fecha.time().second()));
    const Variant fecha(seconds);
    std::vector<Variant> values{fecha,
                                fecha,
                                Variant(QDateTime(QDate(9999, 12, 31), QTime(0, 0))),
                                Variant(row.idInsert),
                                text(row.idLista),
                                text(fieldText(row.marca)),
                                text(fieldText(row.idArticulo)),
                                text(fieldText(row.descripcion)),
                                Variant(moneyText(row.costo)),
                                Variant(moneyText(row.precio))};
    if (droppedCharacters && dropped)
        *droppedCharacters = true;
    return values;
}

CatalogueBuildResult CrearCatalogo(int32_t catalogue) {
    CatalogueBuildResult result;
    BusyBanner& banner = uploadBanner();
    const qlonglong number = catalogue;
    const QString listCode = catalogueListCode(catalogue, Cfg(QStringLiteral("GOUR_LISTAPR")));
    const QString clase = priceClass(Cfg(QStringLiteral("GOUR_ClasePr")));
    const QString column = priceColumn(clase);

    banner.CartelInicio(QStringLiteral("Preparando informacion"), true);
    try {
        CatalogueRow row;
        row.fecha = FechaServidor();
        row.idInsert = number;
        row.idLista = listCode;

        BuildTransaction transaction(gDB().gCnn());
        execute(QStringLiteral("delete from V_MV_INSERT where idinsert =") + QString::number(number));

        // The source is read as its rows come: it may hold every article of the ERP.
        QString query = catalogueSourceQuery(listCode);
        RowStream rs;
        if (!gDB().openRowStream(query, rs))
            throw RuntimeError(3704, QStringLiteral("No se pudieron leer los articulos del catalogo."),
                               QStringLiteral("CrearCatalogo"));
        // One statement prepared for every row, its rows sent a few hundred at a time.
        const QString statement = catalogueInsertStatement();
        std::vector<std::vector<Variant>> pending;
        pending.reserve(RowsPerExecution);
        const auto write = [&] {
            if (!pending.empty())
                executeRows(statement, pending);
            pending.clear();
        };
        // The banner shows the article at hand every few dozen milliseconds, and its cancel button is looked
        // at as often: shown for every row it would cost more than the row.
        ProgressThrottle shown;
        bool any = false;
        SourceColumn idArticulo(QStringLiteral("IdArticulo")), chosenPrice(column), tipo(QStringLiteral("Tipo")),
            descripcion(QStringLiteral("DESCRIPCIONARTICULO")), costo(QStringLiteral("Costo"));
        while (rs.next()) {
            any = true;
            row.idArticulo = idArticulo.of(rs);
            if (shown.due() && banner.CartelMostrar(fieldText(row.idArticulo), QStringLiteral("Espere por favor"))) {
                result.end = CatalogueBuild::Cancelled;
                return result;
            }
            const Variant& price = chosenPrice.of(rs);
            if (price.isNull())
                throw RuntimeError(94, QStringLiteral("Invalid use of Null"), QStringLiteral("CrearCatalogo"));
            // Only rows priced above 0 are published, whatever "Ignorar precio 0" says.
            if (!(price.toCurrency() > Currency()))
                continue;
            row.marca = tipo.of(rs);
            row.descripcion = descripcion.of(rs);
            row.costo = costo.of(rs);
            row.precio = price;
            bool dropped = false;
            pending.push_back(catalogueInsertValues(row, &dropped));
            if (dropped)
                logDroppedCharacters(QStringLiteral("CrearCatalogo"),
                                     QStringLiteral("V_MV_INSERT ") +
                                         withoutUnsafeCharacters(vb::trim(fieldText(row.idArticulo))));
            ++result.rows;
            if (pending.size() >= RowsPerExecution)
                write();
        }
        write();
        transaction.commit();
        if (any) {
            const QString name = gDB()
                                     .DatosTabla(QStringLiteral("V_MA_PRECIOSCAB"), listCode, QStringLiteral("Nombre"),
                                                 QStringLiteral("idlista"), Variant(8), QString(), true, false)
                                     .toString();
            result.title = QStringLiteral("Publicar Catalogo Nro ") + listCode + u' ' + name +
                           QStringLiteral(" Clase de precio ") + clase;
        }
    } catch (...) {
        banner.CartelCerrar();
        throw;
    }
    banner.CartelCerrar();
    return result;
}
