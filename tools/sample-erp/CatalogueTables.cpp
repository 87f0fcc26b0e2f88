// The catalogue tables: categories, articles, price lists, sale prices, related articles, clients,
// salespeople, points of sale, a catalogue ready to publish and its detail. Texts carry what web
// statements must survive: quotes, backslashes (one at the end too), the two characters \n, accents
// and emoji; columns hold NULLs where the ERP allows them.
#include "SampleErp.h"

#include "platform/korvex/ClsHerramientas.h"
#include "platform/util/Currency.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// Shared NULL cell value for every nullable column in the rows below.
const Variant Null = Variant::null();

// Every id column goes through this helper, so ids that must match across tables (idRubro,
// IdLista, IdVendedor, client codigo) come out the same when given the same number and width.
QString code(int n, int width) {
    return ClsHerramientas::instance().AjustarAncho(QString::number(n), width);
}

// Takes hundredths; Currency's scaled form holds four decimals (see the 0.3333 price below), so
// money(150) is fromScaled(15000), that is 1.50, and money(2100) is 21.00.
Currency money(int64_t cents) {
    return Currency::fromScaled(cents * 100);
}

/// Salts for SampleErp::pick, one per kind of choice, so that choices do not move together.
enum Salt : uint64_t {
    // Starts at 1 and each later salt takes the next value; adding a salt at the end leaves the
    // earlier values, and so the sample's existing choices, unchanged, while inserting one in the
    // middle shifts every salt after it.
    SaltWord = 1,
    SaltAdjective,
    SaltPresentation,
    SaltCategory,
    SaltPrice,
    SaltRate,
    SaltQuantity,
    SaltDate,
    SaltType,
    SaltTaxes,
    SaltClient,
    SaltStreet,
    SaltTown,
    SaltIva,
    SaltClass,
    SaltDiscount,
    SaltSeller,
    SaltPassword,
    SaltConIva,
    SaltOffer,
};

// Ordinary descriptions join one word and one adjective, picked independently under SaltWord and
// SaltAdjective, then the article number.
const QStringList Words{u"Tornillo"_s,       u"Tuerca"_s,  u"Arandela"_s, u"Clavo"_s,   u"Martillo"_s,
                        u"Destornillador"_s, u"Pinza"_s,   u"Llave"_s,    u"Cinta"_s,   u"Pegamento"_s,
                        u"Pintura"_s,        u"Lija"_s,    u"Broca"_s,    u"Taladro"_s, u"Sierra"_s,
                        u"Cable"_s,          u"Enchufe"_s, u"Lámpara"_s,  u"Foco"_s,    u"Caño"_s};
const QStringList Adjectives{u"acero"_s,     u"galvanizado"_s, u"cromado"_s, u"plástico"_s,
                             u"de bronce"_s, u"niñera"_s,      u"grande"_s,  u"chico"_s};
/// Descriptions that break statements built carelessly; every eleventh article takes one.
const QStringList HardTexts{u"Tornillo 1/4\" O'Brien"_s, u"Ruta C:\\Catálogo\\Fotos\\"_s, u"Texto con \\n literal"_s,
                            u"Pizza 🍕 de ñandú"_s,       u"Comillas '' dobles"_s,         u"Barra final\\"_s,
                            u"Ángulo de 90° «ES»"_s,     u"Cierre ' OR '1'='1"_s};
// Category k takes entry (k - 1) modulo the eleven names; past the eleventh a number is appended
// so descriptions stay distinct.
const QStringList CategoryNames{u"Ferretería"_s, u"Pinturería"_s,   u"Electricidad"_s,  u"Plomería"_s,
                                u"Jardín"_s,     u"Herramientas"_s, u"Bazar & Hogar"_s, u"Iluminación"_s,
                                u"O'Higgins"_s,  u"Varios\\"_s,     u"Ofertas 🔥"_s};
// Used both for client names (picked under SaltClient) and for salesperson names (indexed by k
// modulo eight).
const QStringList ClientNames{u"Pérez Hnos."_s, u"O'Connor S.A."_s, u"Muñoz\\Díaz"_s,  u"Café Ñandú"_s,
                              u"Émile 🚀 SRL"_s, u"Línea\\nDoble"_s, u"Gómez y Cía."_s, u"Hernández \"El Tano\""_s};
const QStringList Streets{u"Av. Córdoba"_s, u"San Martín"_s, u"Güemes"_s, u"O'Brien"_s, u"Calle 9\\B"_s};
const QStringList Towns{u"Córdoba"_s, u"Rosario"_s, u"San Nicolás"_s, u"Ñorquín"_s, u"Tres Arroyos"_s};
/// Client passwords as the ERP keeps them: leading and trailing blanks, quotes, backslashes, emoji.
const QStringList Passwords{u"clave1"_s, u"  conBlancos"_s, u"fin  "_s, u"p'ss\\wörd"_s, u"🔑secreta"_s, u"a;b=c"_s};
/// ConIva as the ERP's lists hold it: the yes words, the no words and others.
const std::vector<Variant> ConIvaValues{
    Variant("S"), Variant("si"), Variant("1"), Variant("-1"), Variant("TRUE"), Variant("Verdadero"),
    Variant("N"), Variant(""),   Variant("0"), Null,          Variant("no"),   Variant("x")};

// One article's column values, built by article() and kept in memory so the price lists, related
// articles and catalogue reuse the same code, prices, type, description and cost that
// V_MA_ARTICULOS holds.
struct Article {
    QString code; ///< width 25
    QString description;
    Variant presentation;
    QString category; ///< width 4
    Variant exento;
    // prices[0] to prices[7] fill precio1 to precio8, in order.
    Currency prices[8];
    Variant quantity;
    Variant lastCost;
    Variant barcode;
    Variant rate;
    bool suspended = false;
    bool suspendedSales = false;
    Variant type;
    // Written to Costo; unlike the other money fields it is never null.
    Currency cost;
};

// Derives every field from i alone, through remainders of i and SampleErp::pick, so the same i and
// category count always give the same article. i starts at 1; categories must be at least 1
// because pick takes it as the number of choices.
Article article(int i, int categories) {
    Article a;
    // One code in 97 holds a quote: codes reach statements too.
    QString plain = QString::number(1000 + i);
    // For example i = 13 gives "1013'B", and so does the next hit, i = 110, give "1110'B".
    if (i % 97 == 13)
        plain += u"'B"_s;
    a.code = ClsHerramientas::instance().AjustarAncho(plain, 25);
    // i = 11 takes HardTexts[1], i = 22 takes HardTexts[2], and i = 88 wraps back to HardTexts[0].
    if (i % 11 == 0)
        a.description = HardTexts[(i / 11) % HardTexts.size()];
    else
        a.description = Words[SampleErp::pick(SaltWord, i, Words.size())] + u' ' +
                        Adjectives[SampleErp::pick(SaltAdjective, i, Adjectives.size())] + u' ' + QString::number(i);
    // Includes an empty string and a null, which a reader must keep apart, beside texts with
    // quotes and a trailing backslash.
    const std::vector<Variant> presentations{Variant(u"x 100 u."_s),      Variant(""),         Null,
                                             Variant(u"Caja 'grande'"_s), Variant(u"1/2\""_s), Variant(u"Bolsa\\"_s)};
    a.presentation = presentations[SampleErp::pick(SaltPresentation, i, int(presentations.size()))];
    // Picks a category number from 1 to categories, the same range V_TA_RUBROS is filled with, so
    // every idRubro here has a category row.
    a.category = code(1 + SampleErp::pick(SaltCategory, i, categories), 4);
    // The 23 test comes first: i = 230 is null, while i = 10 is true and i = 7 is false.
    a.exento = i % 23 == 0 ? Null : Variant(i % 10 == 0);
    // Base runs from 100 to 99999 cents, that is 1.00 to 999.99.
    const int64_t base = 100 + SampleErp::pick(SaltPrice, i, 99900); // cents
    // Price k adds k tenths of the base with integer division: base 1000 gives 10.00, 11.00, up to
    // 17.00; base 105 gives 105, 115, 126 cents and so on.
    for (int k = 0; k < 8; ++k)
        a.prices[k] = money(base + base * k / 10);
    // Gives precio1 four decimals, a value that hundredths cannot hold.
    if (i % 17 == 0)
        a.prices[0] = Currency::fromScaled(3333); // 0.3333
    // Runs after the 17 test, so i = 493 (17 × 29) ends at zero; the catalogue below skips
    // articles whose precio1 is zero or less.
    if (i % 29 == 0)
        a.prices[0] = Currency();
    // Suggested quantities of 1.00, 6.00, 12.00 or 0.50, or null.
    const std::vector<Variant> quantities{Variant(money(100)), Variant(money(600)), Variant(money(1200)),
                                          Variant(money(50)), Null};
    a.quantity = quantities[SampleErp::pick(SaltQuantity, i, int(quantities.size()))];
    // Every 19th article has no last-cost date; the others get a day among 700 from a fixed start,
    // with a time of day only when i is a multiple of 3.
    if (i % 19 == 0) {
        a.lastCost = Null;
    } else {
        const QDate day = QDate(2024, 1, 1).addDays(SampleErp::pick(SaltDate, i, 700));
        a.lastCost = Variant(QDateTime(day, i % 3 == 0 ? QTime(14, 35, 7) : QTime(0, 0)));
    }
    // i = 1 gives "779" followed by 1000007919, thirteen characters in all; every 13th article has
    // none.
    a.barcode = i % 13 == 0 ? Null : Variant(u"779"_s + QString::number(1000000000LL + i * 7919LL));
    const std::vector<Variant> rates{Variant(money(2100)), Variant(money(1050)), Variant(money(2700)),
                                     Variant(Currency())};
    // Rates of 21.00, 10.50, 27.00 or zero; every 31st article is null whatever the pick would
    // give.
    a.rate = i % 31 == 0 ? Null : rates[SampleErp::pick(SaltRate, i, int(rates.size()))];
    // Suspended at i = 7, 27, 47 and so on; suspended for sales at i = 3, 53, 103 and so on.
    a.suspended = i % 20 == 7;
    a.suspendedSales = i % 50 == 3;
    const std::vector<Variant> types{Variant("A"), Variant("B"), Null};
    a.type = types[SampleErp::pick(SaltType, i, int(types.size()))];
    // Sixty percent of the base, truncated: base 1005 gives 603 cents, that is 6.03.
    a.cost = money(base * 6 / 10);
    return a;
}

// A list holds every article for which holds(i) is true, each of the eight prices scaled by
// percent; number becomes the four-wide IdLista through code().
struct PriceList {
    int number;
    QString name;
    QString kind; ///< 'V' sale, 'C' purchase
    int percent;  ///< of the article's prices
    bool (*holds)(int article);
};

// Static, so all calls share the same four lists; lists 1 to 3 are sale lists and also feed
// VT_MA_PRECIOS_ARTICULOS, list 9 is the purchase list.
const std::vector<PriceList>& priceLists() {
    static const std::vector<PriceList> lists{
        {1, u"Lista General"_s, u"V"_s, 100, [](int) { return true; }},
        {2, u"Mayorista 'A'"_s, u"V"_s, 85, [](int i) { return i % 2 == 0; }},
        {3, u"Ofertas\\Web"_s, u"V"_s, 90, [](int i) { return i % 3 == 0; }},
        {9, u"Compras"_s, u"C"_s, 60, [](int) { return true; }},
    };
    return lists;
}

// Truncates on the scaled value: 0.3333 at 85 percent is 3333 × 85 / 100 = 2833, that is 0.2833.
Currency percentOf(Currency c, int percent) {
    return Currency::fromScaled(c.scaled() * percent / 100);
}

} // namespace

// Creates and fills each table in turn through the ERP connection. Sizes follow the article count
// n: categories = max(4, n / 25), so 1000 articles give 40 categories and 50 give 4.
void makeCatalogueTables(SampleErp& sample) {
    const int n = sample.articles();
    const int categories = sample.scaled(25, 4);

    // ---- categories ----
    sample.erp(u"CREATE TABLE V_TA_RUBROS (idRubro VARCHAR(4) NOT NULL, Descripcion VARCHAR(60) NULL)"_s);
    {
        std::vector<std::vector<Variant>> rows;
        for (int k = 1; k <= categories; ++k) {
            // Category 3 has no description; k = 12 becomes "Ferretería 12", since (12 - 1) mod 11
            // is 0 and 12 is past the eleventh name.
            Variant name = k == 3 ? Null
                                  : Variant(CategoryNames[(k - 1) % CategoryNames.size()] +
                                            (k > CategoryNames.size() ? u' ' + QString::number(k) : QString()));
            rows.push_back({Variant(code(k, 4)), name});
        }
        sample.insert(u"V_TA_RUBROS"_s, {u"idRubro"_s, u"Descripcion"_s}, rows);
        // Made after the rows are in, so duplicate idRubro values would make this statement fail
        // rather than the insert.
        sample.erp(u"CREATE UNIQUE INDEX PK_V_TA_RUBROS ON V_TA_RUBROS (idRubro)"_s);
    }

    // ---- articles ----
    sample.erp(u"CREATE TABLE V_MA_ARTICULOS (IdArticulo VARCHAR(25) NOT NULL, Descripcion VARCHAR(100) NULL, "
               "Presentacion VARCHAR(50) NULL, idRubro VARCHAR(4) NULL, Exento BIT NULL, "
               "precio1 MONEY NULL, precio2 MONEY NULL, precio3 MONEY NULL, precio4 MONEY NULL, "
               "precio5 MONEY NULL, precio6 MONEY NULL, precio7 MONEY NULL, precio8 MONEY NULL, "
               "cantidadpropuesta MONEY NULL, fhultimocosto DATETIME NULL, codigobarra VARCHAR(30) NULL, "
               "tasaiva MONEY NULL, suspendido BIT NOT NULL, suspendidoV BIT NOT NULL, IDTIPO VARCHAR(4) NULL, "
               "Costo MONEY NULL, SexoDefault VARCHAR(1) NULL, ModificoImagen BIT NULL)"_s);
    // articles[i - 1] holds article i; the later sections read articles back from here instead of
    // building them again.
    std::vector<Article> articles;
    articles.reserve(n);
    {
        std::vector<std::vector<Variant>> rows;
        rows.reserve(n);
        for (int i = 1; i <= n; ++i) {
            const Article a = article(i, categories);
            // Values must follow the 23 column names given to insert below, in the same order:
            // five leading columns, the eight prices, then the rest.
            std::vector<Variant> r{Variant(a.code), Variant(a.description), a.presentation, Variant(a.category),
                                   a.exento};
            for (const Currency& p : a.prices)
                r.push_back(Variant(p));
            // SexoDefault is null every 4th article and "U" otherwise; ModificoImagen is true on
            // multiples of 5.
            r.insert(r.end(),
                     {a.quantity, a.lastCost, a.barcode, a.rate, Variant(a.suspended), Variant(a.suspendedSales),
                      a.type, Variant(a.cost), i % 4 == 0 ? Null : Variant("U"), Variant(i % 5 == 0)});
            rows.push_back(std::move(r));
            articles.push_back(a);
        }
        sample.insert(u"V_MA_ARTICULOS"_s,
                      {u"IdArticulo"_s, u"Descripcion"_s,       u"Presentacion"_s,  u"idRubro"_s,
                       u"Exento"_s,     u"precio1"_s,           u"precio2"_s,       u"precio3"_s,
                       u"precio4"_s,    u"precio5"_s,           u"precio6"_s,       u"precio7"_s,
                       u"precio8"_s,    u"cantidadpropuesta"_s, u"fhultimocosto"_s, u"codigobarra"_s,
                       u"tasaiva"_s,    u"suspendido"_s,        u"suspendidoV"_s,   u"IDTIPO"_s,
                       u"Costo"_s,      u"SexoDefault"_s,       u"ModificoImagen"_s},
                      rows);
        sample.erp(u"CREATE UNIQUE INDEX PK_V_MA_ARTICULOS ON V_MA_ARTICULOS (IdArticulo)"_s);
    }

    // ---- price lists: headers, rows per list and article, sale prices per class ----
    sample.erp(u"CREATE TABLE V_MA_PRECIOSCAB (IdLista VARCHAR(4) NOT NULL, Nombre VARCHAR(60) NULL, "
               "TIPOLISTA VARCHAR(1) NULL)"_s);
    sample.erp(u"CREATE TABLE V_MA_PRECIOS (IdLista VARCHAR(4) NOT NULL, Nombre VARCHAR(60) NULL, "
               "IdArticulo VARCHAR(25) NOT NULL, TIPOLISTA VARCHAR(1) NULL, precio1 MONEY NULL, precio2 MONEY NULL, "
               "precio3 MONEY NULL, precio4 MONEY NULL, precio5 MONEY NULL, precio6 MONEY NULL, precio7 MONEY NULL, "
               "precio8 MONEY NULL, precio9 MONEY NULL, precio10 MONEY NULL, ConIva VARCHAR(10) NULL, "
               "Tipo VARCHAR(4) NULL, DescripcionArticulo VARCHAR(100) NULL, Costo MONEY NULL)"_s);
    sample.erp(u"CREATE TABLE VT_MA_PRECIOS_ARTICULOS (IDARTICULO VARCHAR(25) NOT NULL, IDLISTA VARCHAR(4) NOT NULL, "
               "TIPOLISTA VARCHAR(1) NULL, PRECIO1 MONEY NULL, PRECIO2 MONEY NULL, PRECIO3 MONEY NULL, "
               "PRECIO4 MONEY NULL, PRECIO5 MONEY NULL, PRECIO6 MONEY NULL, PRECIO7 MONEY NULL, PRECIO8 MONEY NULL, "
               "Impuestos MONEY NULL)"_s);
    {
        // heads fill V_MA_PRECIOSCAB, rows fill V_MA_PRECIOS and sale fills
        // VT_MA_PRECIOS_ARTICULOS.
        std::vector<std::vector<Variant>> heads, rows, sale;
        // Zero appears twice, so about half the sale rows get a zero tax, a quarter 1.50 and a
        // quarter null.
        const std::vector<Variant> taxes{Variant(Currency()), Variant(money(150)), Null, Variant(Currency())};
        // Counts price rows across all four lists, so ConIva and the tax differ from row to row
        // and not only from article to article.
        uint64_t row = 0;
        for (const PriceList& list : priceLists()) {
            const QString id = code(list.number, 4);
            heads.push_back({Variant(id), Variant(list.name), Variant(list.kind)});
            for (int i = 1; i <= n; ++i) {
                if (!list.holds(i))
                    continue;
                // Same article object as the V_MA_ARTICULOS row, so codes, descriptions and costs
                // agree between tables.
                const Article& a = articles[i - 1];
                std::vector<Variant> r{Variant(id), Variant(list.name), Variant(a.code), Variant(list.kind)};
                for (const Currency& p : a.prices)
                    r.push_back(Variant(percentOf(p, list.percent)));
                // The list's own precio9 and precio10 differ from precio8: the web takes precio8 for both.
                r.push_back(Variant(money(9)));
                // precio9 is 0.09 and precio10 is 0.10.
                r.push_back(Variant(money(10)));
                // Pre-increment makes the first row use 1; the sale row below picks its tax with
                // the same counter value under SaltTaxes.
                r.push_back(ConIvaValues[SampleErp::pick(SaltConIva, ++row, int(ConIvaValues.size()))]);
                r.insert(r.end(), {a.type, Variant(a.description), Variant(a.cost)});
                rows.push_back(std::move(r));
                // Only sale lists get a VT_MA_PRECIOS_ARTICULOS row. With 100 articles, lists 1,
                // 2, 3 and 9 hold 100, 50, 33 and 100 rows: 283 in V_MA_PRECIOS plus three orphan
                // rows, and 183 sale rows.
                if (list.kind == u"V") {
                    std::vector<Variant> s{Variant(a.code), Variant(id), Variant(list.kind)};
                    for (const Currency& p : a.prices)
                        s.push_back(Variant(percentOf(p, list.percent)));
                    s.push_back(taxes[SampleErp::pick(SaltTaxes, row, int(taxes.size()))]);
                    sale.push_back(std::move(s));
                }
            }
            // A price row whose article is not in the ERP: its VAT rate reads as empty.
            if (list.kind == u"V")
                rows.push_back({Variant(id), Variant(list.name), Variant(u"ZZ-HUERFANO"_s), Variant(list.kind),
                                Variant(money(10000)), Variant(money(10000)), Variant(money(10000)),
                                Variant(money(10000)), Variant(money(10000)), Variant(money(10000)),
                                Variant(money(10000)), Variant(money(10000)), Null, Null, Variant("N"), Null, Null,
                                Null});
        }
        sample.insert(u"V_MA_PRECIOSCAB"_s, {u"IdLista"_s, u"Nombre"_s, u"TIPOLISTA"_s}, heads);
        sample.insert(u"V_MA_PRECIOS"_s,
                      {u"IdLista"_s, u"Nombre"_s, u"IdArticulo"_s, u"TIPOLISTA"_s, u"precio1"_s, u"precio2"_s,
                       u"precio3"_s, u"precio4"_s, u"precio5"_s, u"precio6"_s, u"precio7"_s, u"precio8"_s, u"precio9"_s,
                       u"precio10"_s, u"ConIva"_s, u"Tipo"_s, u"DescripcionArticulo"_s, u"Costo"_s},
                      rows);
        sample.insert(u"VT_MA_PRECIOS_ARTICULOS"_s,
                      {u"IDARTICULO"_s, u"IDLISTA"_s, u"TIPOLISTA"_s, u"PRECIO1"_s, u"PRECIO2"_s, u"PRECIO3"_s,
                       u"PRECIO4"_s, u"PRECIO5"_s, u"PRECIO6"_s, u"PRECIO7"_s, u"PRECIO8"_s, u"Impuestos"_s},
                      sale);
        sample.erp(u"CREATE UNIQUE INDEX PK_V_MA_PRECIOSCAB ON V_MA_PRECIOSCAB (IdLista)"_s);
        // Not unique: an article appears once per list holding it.
        sample.erp(u"CREATE INDEX IX_V_MA_PRECIOS ON V_MA_PRECIOS (IdLista, IdArticulo)"_s);
        sample.erp(u"CREATE INDEX IX_V_MA_PRECIOS_ARTICULO ON V_MA_PRECIOS (IdArticulo)"_s);
        sample.erp(u"CREATE INDEX IX_VT_MA_PRECIOS_ARTICULOS ON VT_MA_PRECIOS_ARTICULOS (IDARTICULO, IDLISTA)"_s);
    }

    // ---- related articles ----
    sample.erp(u"CREATE TABLE V_MA_ARTICULOS_REL (IDARTICULO VARCHAR(25) NOT NULL, "
               "IDARTICULOREL VARCHAR(25) NULL, observaciones VARCHAR(50) NULL)"_s);
    {
        std::vector<std::vector<Variant>> rows;
        // Every tenth article from 1 is related to the next one: articles[i % n] is article i + 1,
        // wrapping to article 1 when i equals n. observaciones cycles "1" to "4": i = 1 gives "1",
        // i = 11 gives "2", i = 41 gives "1" again.
        for (int i = 1; i <= n; i += 10)
            rows.push_back({Variant(articles[i - 1].code), Variant(articles[(i % n)].code),
                            Variant(QString::number(1 + (i / 10) % 4))});
        sample.insert(u"V_MA_ARTICULOS_REL"_s, {u"IDARTICULO"_s, u"IDARTICULOREL"_s, u"observaciones"_s}, rows);
    }

    // ---- salespeople ----
    const int sellers = sample.scaled(100, 4);
    // There are max(4, n / 100) salespeople, the same count the clients pick their seller codes
    // from.
    sample.erp(u"CREATE TABLE OrvoOnLineVendedores (IdVendedor VARCHAR(4) NULL, Nombre VARCHAR(60) NULL, "
               "Clave VARCHAR(30) NULL)"_s);
    {
        std::vector<std::vector<Variant>> rows;
        const std::vector<Variant> keys{Variant(u"vende1"_s), Variant(""), Null, Variant(u"  conBlancos  "_s),
                                        Variant(u"v'1\\"_s)};
        // Seller 4 has a null IdVendedor, so clients picking code 4 match no seller id; every
        // third seller has a null name. Keys cycle through five entries: seller 1 "vende1", 2
        // empty, 3 null, 4 blank-padded, 5 quote and backslash, 6 "vende1" again.
        for (int k = 1; k <= sellers; ++k)
            rows.push_back({k == 4 ? Null : Variant(code(k, 4)),
                            k % 3 == 0 ? Null : Variant(u"Vendedor "_s + ClientNames[k % ClientNames.size()]),
                            keys[(k - 1) % keys.size()]});
        sample.insert(u"OrvoOnLineVendedores"_s, {u"IdVendedor"_s, u"Nombre"_s, u"Clave"_s}, rows);
    }

    // ---- clients ----
    sample.erp(u"CREATE TABLE Vt_Clientes (codigo VARCHAR(6) NOT NULL, codigoopcional VARCHAR(20) NULL, "
               "razon_social VARCHAR(100) NULL, calle VARCHAR(60) NULL, numero INT NULL, piso VARCHAR(10) NULL, "
               "departamento VARCHAR(10) NULL, localidad VARCHAR(60) NULL, numero_documento VARCHAR(20) NULL, "
               "iva VARCHAR(2) NULL, clase INT NULL, descuento MONEY NULL, idvendedor VARCHAR(4) NULL, "
               "TELEFONO VARCHAR(30) NULL, mail VARCHAR(60) NULL, idlista VARCHAR(4) NULL, "
               "idvendedor1 VARCHAR(4) NULL, idvendedor2 VARCHAR(4) NULL, idvendedor3 VARCHAR(4) NULL, "
               "idvendedor4 VARCHAR(4) NULL, idvendedor5 VARCHAR(4) NULL, clave VARCHAR(30) NULL, "
               "dada_de_baja BIT NOT NULL, BLOQUEO BIT NOT NULL)"_s);
    {
        // At least 20 clients, otherwise half the article count.
        const int clients = sample.scaled(2, 20);
        std::vector<std::vector<Variant>> rows;
        rows.reserve(clients);
        for (int k = 1; k <= clients; ++k) {
            // Null on every multiple of every, else v: sometimes(4, v) is null at k = 4, 8, 12.
            auto sometimes = [k](int every, const Variant& v) { return k % every == 0 ? Null : v; };
            // A code from 1 to sellers; it fills idvendedor and idvendedor1 to idvendedor3, each
            // nulled on its own schedule except idvendedor1, which always keeps it.
            const Variant seller = Variant(code(1 + SampleErp::pick(SaltSeller, k, sellers), 4));
            const std::vector<Variant> discounts{Variant(Currency()), Variant(money(500)), Variant(money(1250)), Null};
            // Values follow the 24 columns named in the insert below. idlista is list 1, 2 or 3
            // from k mod 3, idvendedor4 is always null and idvendedor5 three blanks. k = 12, for
            // example, gets null codigoopcional, piso, departamento, clase, idlista, idvendedor2
            // and idvendedor3.
            rows.push_back({
                Variant(code(k, 6)),
                sometimes(4, Variant(u"C-"_s + QString::number(k))),
                sometimes(17, Variant(ClientNames[SampleErp::pick(SaltClient, k, ClientNames.size())] + u' ' +
                                      QString::number(k))),
                sometimes(9, Variant(Streets[SampleErp::pick(SaltStreet, k, Streets.size())])),
                sometimes(7, Variant(100 + k)),
                sometimes(3, Variant(QString::number(k % 12))),
                sometimes(3, Variant(u"B"_s)),
                sometimes(11, Variant(Towns[SampleErp::pick(SaltTown, k, Towns.size())])),
                Variant(u"20-"_s + QString::number(10000000 + k) + u"-1"_s),
                sometimes(5, Variant(QString::number(1 + SampleErp::pick(SaltIva, k, 6)))),
                sometimes(6, Variant(1 + SampleErp::pick(SaltClass, k, 4))),
                discounts[SampleErp::pick(SaltDiscount, k, int(discounts.size()))],
                sometimes(8, seller),
                Variant(u"+54 9 341 "_s + QString::number(4000000 + k)),
                sometimes(10, Variant(u"cliente"_s + QString::number(k) + u"@example.com"_s)),
                sometimes(4, Variant(code(1 + k % 3, 4))),
                seller,
                sometimes(2, seller),
                sometimes(3, seller),
                Null,
                Variant(u"   "_s),
                sometimes(7, Variant(Passwords[SampleErp::pick(SaltPassword, k, Passwords.size())])),
                Variant(k % 20 == 5),
                Variant(k % 20 == 9),
            });
        }
        sample.insert(u"Vt_Clientes"_s, {u"codigo"_s,       u"codigoopcional"_s, u"razon_social"_s,
                                         u"calle"_s,        u"numero"_s,         u"piso"_s,
                                         u"departamento"_s, u"localidad"_s,      u"numero_documento"_s,
                                         u"iva"_s,          u"clase"_s,          u"descuento"_s,
                                         u"idvendedor"_s,   u"TELEFONO"_s,       u"mail"_s,
                                         u"idlista"_s,      u"idvendedor1"_s,    u"idvendedor2"_s,
                                         u"idvendedor3"_s,  u"idvendedor4"_s,    u"idvendedor5"_s,
                                         u"clave"_s,        u"dada_de_baja"_s,   u"BLOQUEO"_s},
                      rows);
        sample.erp(u"CREATE UNIQUE INDEX PK_Vt_Clientes ON Vt_Clientes (codigo)"_s);
    }

    // ---- points of sale, with the web shop's row ----
    sample.erp(
        u"CREATE TABLE V_TA_TPV (CODIGO VARCHAR(4) NOT NULL, Sucursal VARCHAR(4) NULL, UNegocio VARCHAR(4) NULL, "
        "Descripcion VARCHAR(60) NULL, internet BIT NULL, Server VARCHAR(100) NULL, Dbname VARCHAR(100) NULL, "
        "Usuario VARCHAR(100) NULL, Password VARCHAR(100) NULL, Puerto VARCHAR(10) NULL)"_s);
    {
        // Two ordinary points of sale with internet false; only the second has a server and port.
        std::vector<std::vector<Variant>> rows{
            {Variant(code(1, 4)), Variant(code(1, 4)), Variant(code(1, 4)), Variant(u"Caja 1"_s), Variant(false), Null,
             Null, Null, Null, Null},
            {Variant(code(2, 4)), Variant(code(1, 4)), Variant(code(1, 4)), Variant(u"Balanza"_s), Variant(false),
             Variant(u"192.0.2.10"_s), Null, Null, Null, Variant(u"9100"_s)},
        };
        // The web shop row has internet true and an empty, not null, Password.
        if (sample.options().webStoreRow)
            rows.push_back({Variant(u"9999"_s), Variant(u"9999"_s), Variant(code(1, 4)), Variant(u"Tienda Catalogo"_s),
                            Variant(true), Variant(u"127.0.0.1"_s), Variant(u"tienda"_s), Variant(u"tienda"_s),
                            Variant(QString()), Variant(u"3306"_s)});
        sample.insert(u"V_TA_TPV"_s,
                      {u"CODIGO"_s, u"Sucursal"_s, u"UNegocio"_s, u"Descripcion"_s, u"internet"_s, u"Server"_s,
                       u"Dbname"_s, u"Usuario"_s, u"Password"_s, u"Puerto"_s},
                      rows);
    }

    // ---- a catalogue ready to publish (number 1, from list 1), and its detail ----
    sample.erp(
        u"CREATE TABLE V_MV_INSERT (FECHACARGA DATETIME NULL, VigenciaDesde DATETIME NULL, "
        "VigenciaHasta DATETIME NULL, IdInsert INT NOT NULL, FINALIZADO INT NULL, presentacion VARCHAR(50) NULL, "
        "Cantidad1 INT NULL, Cantidad2 INT NULL, Cantidad3 INT NULL, Cantidad4 INT NULL, Cantidad5 INT NULL, "
        "Cantidad6 INT NULL, Cantidad7 INT NULL, Cantidad8 INT NULL, Cantidad9 INT NULL, Cantidad10 INT NULL, "
        "IdLista VARCHAR(4) NULL, marca VARCHAR(20) NULL, IdArticulo VARCHAR(25) NOT NULL, "
        "DescripcionArticulo VARCHAR(100) NULL, COSTO MONEY NULL, PRECIO MONEY NULL, "
        "Observaciones VARCHAR(100) NULL, PrecioOferta MONEY NULL)"_s);
    sample.erp(u"CREATE TABLE CATALOGOS_DETALLE (IDCATALOGO INT NOT NULL, IDARTICULO VARCHAR(25) NOT NULL, "
               "Precio MONEY NULL)"_s);
    {
        const QDateTime loaded(QDate(2026, 3, 2), QTime(9, 15, 0));
        // VigenciaHasta far in the future, so the catalogue has no end.
        const QDateTime openEnded(QDate(9999, 12, 31), QTime(0, 0));
        std::vector<std::vector<Variant>> rows, detail;
        // Every third article: i = 1, 4, 7 and so on.
        for (int i = 1; i <= n; i += 3) {
            const Article& a = articles[i - 1];
            // Drops zero-priced articles, for example i = 58, which is both 1 mod 3 and a multiple
            // of 29; the 0.3333 prices stay.
            if (a.prices[0] <= Currency())
                continue;
            const int offer = SampleErp::pick(SaltOffer, i, 4);
            // Pick 0 gives no offer price, 1 a zero one, 2 and 3 eighty percent of precio1: 12.34
            // becomes 123400 × 80 / 100 = 98720, that is 9.872.
            const Variant offerPrice = offer == 0   ? Null
                                       : offer == 1 ? Variant(Currency())
                                                    : Variant(percentOf(a.prices[0], 80));
            // IdInsert 1, FINALIZADO 0 and an empty presentacion, followed by ten zero quantities.
            std::vector<Variant> r{Variant(loaded), Variant(loaded), Variant(openEnded),
                                   Variant(1),      Variant(0),      Variant("")};
            for (int q = 0; q < 10; ++q)
                r.push_back(Variant(0));
            // Observaciones is set only for the 80 percent offers.
            r.insert(r.end(), {Variant("1"), ClsHerramientas::instance().ValorCampo(a.type), Variant(a.code),
                               Variant(a.description), Variant(a.cost), Variant(a.prices[0]),
                               offer >= 2 ? Variant(u"Oferta 'semana'"_s) : Null, offerPrice});
            rows.push_back(std::move(r));
            // The detail carries the same precio1 as the PRECIO column, one detail row per
            // catalogue row.
            detail.push_back({Variant(1), Variant(a.code), Variant(a.prices[0])});
        }
        sample.insert(u"V_MV_INSERT"_s,
                      {u"FECHACARGA"_s, u"VigenciaDesde"_s, u"VigenciaHasta"_s, u"IdInsert"_s,
                       u"FINALIZADO"_s, u"presentacion"_s,  u"Cantidad1"_s,     u"Cantidad2"_s,
                       u"Cantidad3"_s,  u"Cantidad4"_s,     u"Cantidad5"_s,     u"Cantidad6"_s,
                       u"Cantidad7"_s,  u"Cantidad8"_s,     u"Cantidad9"_s,     u"Cantidad10"_s,
                       u"IdLista"_s,    u"marca"_s,         u"IdArticulo"_s,    u"DescripcionArticulo"_s,
                       u"COSTO"_s,      u"PRECIO"_s,        u"Observaciones"_s, u"PrecioOferta"_s},
                      rows);
        sample.insert(u"CATALOGOS_DETALLE"_s, {u"IDCATALOGO"_s, u"IDARTICULO"_s, u"Precio"_s}, detail);
        sample.erp(u"CREATE INDEX IX_V_MV_INSERT ON V_MV_INSERT (IdInsert)"_s);
    }
}
