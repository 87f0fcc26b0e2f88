/*
 * Maps the table name the host passes to the code and description columns, the table and the extra
 * condition the code search uses. Through ColumnChoice it also reports whether the name can be
 * searched, opens the calendar, refuses articles or needs a salesman filter. choose runs two
 * passes. The first is an else-if chain on the name that sets the columns and may rewrite both the
 * caller's name and c.tabla. The second is keyed on the table the first pass left; it clears
 * condicionExtra and may set it or replace the table or columns. derivedCode and derivedCodeFrom
 * build the "ID..." column names the first pass uses.
 */
#include "ColumnMap.h"

#include "platform/util/TextRules.h"

#include <initializer_list>

namespace {

// True when name matches any listed name by vb::equals; false otherwise.
bool isOneOf(const QString& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (vb::equals(name, QLatin1String(n)))
            return true;
    return false;
}

// Removes one trailing "S" or "s": "IDRubros" becomes "IDRubro". A code ending in any other letter
// is returned as given.
QString dropFinalS(QString code) {
    if (code.endsWith(u'S', Qt::CaseInsensitive))
        code.chop(1);
    return code;
}

void set(SearchColumns& c, const QString& code, const QString& description) {
    c.campoCodigo = code;
    c.campoDescripcion = description;
}

} // namespace

QString ColumnMap::derivedCode(const QString& name, const QString& prefix, bool dropS) {
    const int at = vb::inStr(name, prefix);
    // The rest starts just after the first match of the prefix. "V_TA_Rubros" with "V_TA_" gives
    // at 1 and rest "Rubros", hence "IDRubro". "VT_MA_ARTICULOS" with "MA_" gives at 4 and
    // "IDARTICULO". With no match, the whole name follows "ID".
    const QString rest = at > 0 ? vb::mid(name, at + static_cast<int>(prefix.size())) : name;
    const QString code = QStringLiteral("ID") + rest;
    return dropS ? dropFinalS(code) : code;
}

QString ColumnMap::derivedCodeFrom(const QString& name, int from, bool dropS) {
    // from is 1-based: "P_TA_EstadoCivil" from 6 gives "IDEstadoCivil", and "P_MA_Empresas" gives
    // "IDEmpresa".
    const QString code = QStringLiteral("ID") + vb::mid(name, from);
    return dropS ? dropFinalS(code) : code;
}

ColumnChoice ColumnMap::choose(QString& name, SearchColumns& c, bool articlesDisabled, const QString& telephoneSource) {
    ColumnChoice choice;
    // The table starts as the trimmed name and searchable as true. In the first pass, only the
    // final else and the refused-articles branch turn searchable off.
    c.tabla = vb::trim(name);
    choice.searchable = true;
    const QString head3 = vb::upper(vb::left(name, 3));
    const QString head6 = vb::upper(vb::left(name, 6));

    // First pass: the name as passed; the first row that matches applies.
    if (isOneOf(name, {"vt_clientes", "vt_proveedores"})) {
        set(c, QStringLiteral("Codigo"), QStringLiteral("Razon_Social"));
    } else if (isOneOf(name, {"VT_CLIENTES_TEL"})) {
        set(c, QStringLiteral("CODIGO"), QStringLiteral("TELEFONO"));
        // The telephone search reads a derived table rather than a stored one, so both the
        // caller's name and the table become the telephoneSource text.
        name = telephoneSource;
        c.tabla = telephoneSource;
    } else if (isOneOf(name, {"V_TA_Cpte", "TA_COMPROBANTES"})) {
        set(c, QStringLiteral("Codigo"), QStringLiteral("Descripcion"));
        // Only the caller's name changes here. c.tabla keeps the trimmed name as passed, so
        // "TA_COMPROBANTES" is still searched under that table.
        name = QStringLiteral("VT_TA_Cpte");
    } else if (isOneOf(name, {"V_TA_PERCEPCION"})) {
        set(c, QStringLiteral("IDPERCEPCION"), QStringLiteral("DESCRIPCION"));
    } else if (isOneOf(name, {"V_TA_RETENCIONES"})) {
        set(c, QStringLiteral("IDRETENCION"), QStringLiteral("DESCRIPCION"));
    } else if (isOneOf(name, {"V_TA_UNIDADNEGOCIO"})) {
        set(c, QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
    } else if (isOneOf(name, {"V_ta_PoliticaPrecios"})) {
        set(c, QStringLiteral("codigo"), QStringLiteral("Descripcion"));
    } else if (isOneOf(name, {"V_TA_CATEGORIAARTICULO"})) {
        set(c, QStringLiteral("idcategoria"), QStringLiteral("DESCRIPCION"));
    } else if (isOneOf(name, {"V_TA_ORIGEN", "V_TA_DESTINO", "V_TA_CATEGORIA", "V_TA_CPRA_VTA", "V_TA_MotivoStock",
                              "V_TA_Rubros", "V_TA_TipoArticulo", "V_TA_Unidad", "V_TA_Tareas", "V_TA_Tecnicos",
                              "V_TA_Deposito", "V_TA_MotivoCpra", "V_TA_MotivoVta", "V_TA_Bancos", "V_TA_Cajas"})) {
        // Most of these views get "ID" plus the rest of the name without a final S, so
        // "V_TA_Bancos" gives "IDBanco". The three names below are set outright instead.
        QString code = derivedCode(name, QStringLiteral("V_TA_"));
        if (vb::equals(name, QStringLiteral("V_TA_CPRA_VTA")))
            code = QStringLiteral("IDCOND_CPRA_VTA");
        else if (vb::equals(name, QStringLiteral("V_TA_TipoArticulo")))
            code = QStringLiteral("IDTIPO");
        else if (vb::equals(name, QStringLiteral("V_TA_Cajas")))
            code = QStringLiteral("IDCajas");
        set(c, code,
            vb::equals(name, QStringLiteral("V_TA_Tecnicos")) ? QStringLiteral("NOMBRE")
                                                              : QStringLiteral("DESCRIPCION"));
    } else if (isOneOf(name, {"P_TA_EstadoCivil", "P_TA_Parentesco", "P_TA_ESTADOPOSTULANTE", "P_TA_TITULOs",
                              "P_TA_IDIOMAS", "P_TA_Areas", "P_TA_EstadoBusqueda", "P_TA_Grupos", "P_TA_MotivoEgreso",
                              "P_TA_ObraSocial", "P_TA_ZONARESIDENCIA", "P_MA_Empresas", "P_TA_FormasDePago",
                              "P_TA_CentroMedico", "P_TA_Categorizacion", "P_TA_CONOCIMIENTOS", "P_TA_NIVELESTUDIO"})) {
        // P_TA_Areas keeps its final S and gives "IDAreas". The others drop it: "P_TA_TITULOs"
        // gives "IDTITULO".
        const bool areas = vb::equals(name, QStringLiteral("P_TA_Areas"));
        set(c, derivedCodeFrom(name, 6, !areas),
            vb::equals(name, QStringLiteral("P_MA_Empresas")) ? QStringLiteral("NombreEmpresa")
                                                              : QStringLiteral("Descripcion"));
    } else if (isOneOf(name, {"P_SINDICATOS"})) {
        set(c, QStringLiteral("IdSindicato"), QStringLiteral("Descripcion"));
    } else if (isOneOf(name, {"P_TA_Funciones"})) {
        set(c, derivedCodeFrom(name, 6, false), QStringLiteral("DESCRIPCION"));
    } else if (isOneOf(name, {"TA_Rubros", "TA_TipoArticulo", "TA_MotivoStock", "TA_Deposito", "TA_Categoria"})) {
        set(c,
            vb::equals(name, QStringLiteral("TA_TipoArticulo")) ? QStringLiteral("IDTIPO")
                                                                : derivedCode(name, QStringLiteral("TA_")),
            QStringLiteral("DESCRIPCION"));
    } else if (isOneOf(name, {"P_MA_Clientes"})) {
        set(c, QStringLiteral("IDCLIENTE"), QStringLiteral("RAZON_SOCIAL"));
    } else if (isOneOf(name, {"TA_Cpte"})) {
        set(c, QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
    } else if (isOneOf(name, {"V_MA_MANTENIMIENTOS"})) {
        set(c, QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
    } else if (isOneOf(name, {"V_TA_VENDEDORES"})) {
        set(c, QStringLiteral("idvendedor"), QStringLiteral("NOMBRE"));
    } else if (isOneOf(name, {"V_MA_ARTICULOS"})) {
        set(c, derivedCode(name, QStringLiteral("V_MA_")), QStringLiteral("DESCRIPCION"));
        // This returns before the second pass, so condicionExtra is not cleared on this path and
        // the columns just set stay in c.
        if (articlesDisabled) {
            choice.searchable = false;
            choice.articlesRefused = true;
            return choice;
        }
    } else if (isOneOf(name, {"V_MV_COTIZAR"})) {
        set(c, QStringLiteral("IDARTICULO"), QStringLiteral("COT_OBSERVACIONES"));
    } else if (isOneOf(name, {"MA_ARTICULOS", "VT_MA_ARTICULOS"})) {
        // The table behind the article view searches the article columns too.
        set(c, derivedCode(name, QStringLiteral("MA_")), QStringLiteral("DESCRIPCION"));
    } else if (isOneOf(name, {"MA_MODELOS"})) {
        set(c, QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"));
    } else if (isOneOf(name, {"MA_CHOFERES"})) {
        set(c, QStringLiteral("CODIGO"), QStringLiteral("APELLIDO"));
    } else if (isOneOf(name, {"MA_DESTINATARIOS"})) {
        set(c, QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"));
    } else if (isOneOf(name, {"MA_VEHICULOS"})) {
        set(c, QStringLiteral("PATENTE"), QStringLiteral("PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO"));
    } else if (isOneOf(name, {"MV_EJERCICIOS"})) {
        set(c, QStringLiteral("PERIODO"), QStringLiteral("DESCRIPCION"));
    } else if (isOneOf(name, {"TA_USUARIOS"})) {
        set(c, QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"));
    } else if (head3 == u"TA_" || vb::upper(vb::mid(name, 5, 3)) == u"TA_") {
        set(c, QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
        // A name such as "FIS_TA_X" reaches this branch through the test on characters 5 to 7.
        // Both the name and the table then lose the first four characters, leaving "TA_X".
        if (vb::upper(vb::left(name, 4)) == u"FIS_") {
            name = vb::mid(name, 5);
            c.tabla = vb::mid(c.tabla, 5);
        }
        // TA_COMPROBANTES_1 is searched as TA_COMPROBANTES, both for the caller and in c.
        if (vb::equals(name, QStringLiteral("TA_COMPROBANTES_1"))) {
            name = QStringLiteral("TA_COMPROBANTES");
            c.tabla = name;
        }
    } else if (head3 == u"MA_") {
        // Names under the six listed six-character prefixes get Razon_Social as description; any
        // other MA_ name gets Descripcion.
        const bool named = isOneOf(head6, {"MA_PRO", "MA_VEN", "MA_TRA", "MA_CON", "MA_AGE", "MA_CLI"});
        set(c, QStringLiteral("Codigo"), named ? QStringLiteral("Razon_Social") : QStringLiteral("Descripcion"));
    } else if (head3 == u"[MA") {
        // A "[MA" name other than "[MA_CA..." stays searchable but keeps whatever columns c
        // already held. The same holds for MV_ names other than "MV_PRO..." below.
        if (head6 == u"[MA_CA")
            set(c, QStringLiteral("Codigo"), QStringLiteral("nombre"));
    } else if (head3 == u"MV_") {
        if (head6 == u"MV_PRO")
            set(c, QStringLiteral("ID"), QStringLiteral("ASUNTO"));
    } else if (isOneOf(name, {"SERIE", "MPAGO"})) {
        set(c, QStringLiteral("CodigoOpcional"), QStringLiteral("Descripcion"));
        // Only the table changes; the caller's name stays SERIE or MPAGO.
        c.tabla = QStringLiteral("VT_MP_PAGOS");
    } else if (isOneOf(name, {"TC"})) {
        set(c, QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
        name = QStringLiteral("TA_COMPROBANTES");
        c.tabla = name;
    } else if (isOneOf(name, {"V_TA_MOTIVOS"})) {
        set(c, QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
        c.tabla = name;
    } else if (isOneOf(name, {"FECHA"})) {
        // The calendar takes the place of the list. searchable stays true and c's columns are left
        // as they were.
        choice.openCalendar = true;
    } else {
        // An unknown name leaves c's code and description columns from the previous call.
        choice.searchable = false;
    }

    // Second pass: the table the first pass left.
    c.condicionExtra.clear();
    // The second pass tests the table, not the caller's name. "V_TA_Cpte" arrives as itself, while
    // "VT_CLIENTES_TEL" arrives as the telephone source text and matches no branch.
    const QString t = c.tabla;
    // Both MA_CUENTAS variants are searched in MA_CUENTAS with their own filter, and searchable is
    // set true whatever the first pass decided.
    if (vb::equals(t, QStringLiteral("MA_CUENTAS_CAJAYBANCO"))) {
        c.tabla = QStringLiteral("MA_CUENTAS");
        c.condicionExtra =
            QStringLiteral("and (MEDIODEPAGO='' or MEDIODEPAGO IS NULL) and titulo = 0 AND CAJAYBANCO = 1");
        choice.searchable = true;
    } else if (vb::equals(t, QStringLiteral("MA_CUENTAS"))) {
        c.condicionExtra = QStringLiteral(" and Dada_De_Baja = 0 ");
        choice.searchable = true;
    } else if (vb::equals(t, QStringLiteral("MA_CUENTAS/SOLOIMPUTABLES"))) {
        c.tabla = QStringLiteral("MA_CUENTAS");
        c.condicionExtra = QStringLiteral(
            " and (TIPOVISTA IS NULL OR TIPOVISTA = '') AND (MEDIODEPAGO IS NULL OR MEDIODEPAGO = '' OR "
            "MEDIODEPAGO = 'RI' OR MEDIODEPAGO = 'RG' OR MEDIODEPAGO = 'RB')  AND TITULO = 0 AND Dada_De_Baja = 0 ");
        choice.searchable = true;
    } else if (isOneOf(t, {"VT_PROVEEDORES", "VT_CLIENTES"})) {
        // searchable is left as the first pass set it; salesmanRestriction only asks for the extra
        // salesman filter.
        c.condicionExtra = QStringLiteral("and Dada_De_Baja = 0");
        choice.salesmanRestriction = true;
    } else if (isOneOf(t, {"V_MA_ARTICULOS", "VT_MA_ARTICULOS"})) {
        c.condicionExtra = QStringLiteral("and SUSPENDIDO = 0");
        choice.searchable = true;
    } else if (vb::equals(t, QStringLiteral("MA_CONTACTOS"))) {
        set(c, QStringLiteral("IdContacto"), QStringLiteral("Nombre_y_Apellido"));
        choice.searchable = true;
    } else if (vb::equals(t, QStringLiteral("V_TA_FAMILIAS"))) {
        set(c, QStringLiteral("IDFAMILIA"), QStringLiteral("DESCRIPCION"));
        // V_TA_FAMILIAS falls to the first pass's final else. Here it is made searchable, and the
        // table becomes the name as the caller passed it, untrimmed.
        c.tabla = name;
        choice.searchable = true;
    }
    return choice;
}
