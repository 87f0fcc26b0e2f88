// The values the upload computes: prices with VAT, and an article's sale price by the configured class.
#include "UploadFixture.h"

#include "db/DB_Dll.h"
#include "platform/prompt/Prompter.h"
#include "publisher/CatalogosLinesPhase.h"
#include "publisher/ObtenerPrecioVenta.h"
#include "publisher/PreciosPhase.h"
#include "publisher/SalePrices.h"

using namespace Qt::StringLiterals;

namespace {

Currency money(const char* text) {
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(text), c)) << text;
    return c;
}

TEST(VatStep, ListsWithoutVatGetTheArticleRate) {
    struct Case {
        const char* price;
        const char* rate;
        QString conIva;
        const char* expected;
    };
    const Case cases[] = {
        // The yes words leave the price as listed.
        {"100", "21", u"S"_s, "100"},
        {"100", "21", u"si"_s, "100"},
        {"100", "21", u"1"_s, "100"},
        {"100", "21", u"-1"_s, "100"},
        {"100", "21", u"TRUE"_s, "100"},
        {"100", "21", u"Verdadero"_s, "100"},
        // Anything else adds the rate.
        {"100", "21", u"N"_s, "121"},
        {"100", "21", QString(), "121"},
        {"100", "21", u"0"_s, "121"},
        {"100", "21", u"x"_s, "121"},
        {"100", "10.5", u"N"_s, "110.5"},
        // No rate is 21; nothing is added to 0 or below.
        {"100", "0", u"N"_s, "121"},
        {"0", "21", u"N"_s, "0"},
        {"-5", "21", u"N"_s, "-5"},
        // The product in four decimals, the share rounded to four: 0.3333 * 21 = 6.9993, / 100 = 0.069993.
        {"0.3333", "21", u"N"_s, "0.4033"},
        {"12.5", "21", u"N"_s, "15.125"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreciosPhase::withVat(money(c.price), money(c.rate), c.conIva).toString(),
                  QString::fromLatin1(c.expected))
            << c.price << " at " << c.rate << " with ConIva '" << c.conIva.toStdString() << "'";
}

TEST(CurrencyForms, TextIsTheShortestPointForm) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},
        {125000, "12.5"},
        {12340000, "1234"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {1001000, "100.1"},
        {-2500, "-0.25"},
        {INT64_MAX, "922337203685477.5807"},
        {INT64_MIN, "-922337203685477.5808"},
    };
    for (const auto& [scaled, text] : cases)
        EXPECT_EQ(Currency::fromScaled(scaled).toString(), QString::fromLatin1(text)) << scaled;
}

TEST(CurrencyForms, ProductRoundsHalfToEvenAtFourDecimals) {
    EXPECT_EQ(Currency::product(money("0.3333"), money("21")).toString(), u"6.9993"_s);
    EXPECT_EQ(Currency::product(money("0.0001"), money("0.5")).toString(), u"0"_s);
    EXPECT_EQ(Currency::product(money("0.0003"), money("0.5")).toString(), u"0.0002"_s);
    EXPECT_EQ(Currency::product(money("-0.0003"), money("0.5")).toString(), u"-0.0002"_s);
    EXPECT_EQ(Currency::product(money("1234567.89"), money("100")).toString(), u"123456789"_s);
    EXPECT_THROW(Currency::product(money("900000000000000"), money("100")), RuntimeError);
}

class SalePrice : public ErpTest {
protected:
    void SetUp() override {
        ErpTest::SetUp();
        makeErp(1);
        erp(u"DELETE FROM VT_MA_PRECIOS_ARTICULOS"_s);
        // The ERP keeps article codes padded on the left to 25; this one holds a quote.
        const QString code = QString(22, u' ') + u"7''B"_s;
        erp(u"INSERT INTO VT_MA_PRECIOS_ARTICULOS (IDARTICULO, IDLISTA, TIPOLISTA, PRECIO1, PRECIO2, PRECIO3, PRECIO4, "
            "PRECIO5, PRECIO6, PRECIO7, PRECIO8) VALUES ('%1', '   3', 'V', 1, 2, 3, 4.5, 5, 6, 7, 8), "
            "('%1', '   3', 'C', 9, 9, 9, 9, 9, 9, 9, 9)"_s.arg(code));
    }
    void setClass(const QString& value) {
        erp(u"DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'CLASEPRECIOVENTA'"_s);
        if (!value.isNull())
            erp(u"INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'CLASEPRECIOVENTA', '%1')"_s.arg(
                value));
    }
};

TEST_F(SalePrice, TheClassChoosesTheColumn) {
    struct Case {
        QString clase; ///< null: no row
        QString article, list;
        const char* expected;
    };
    const Case cases[] = {
        {QString(), u"7'B"_s, u"3"_s, "4.5"}, // no setting: class 4
        {u" "_s, u"7'B"_s, u" 3 "_s, "4.5"},  // blank: class 4; codes are brought to the ERP's width
        {u"2"_s, u"7'B"_s, u"3"_s, "2"},
        {u"7 mayorista"_s, u"7'B"_s, u"3"_s, "7"}, // the number the text starts with
        {u"2"_s, u"8"_s, u"3"_s, "0"},             // no such article in the list
        {u"2"_s, u"7'B"_s, u"4"_s, "0"},
    };
    for (const Case& c : cases) {
        setClass(c.clase);
        EXPECT_EQ(ObtenerPrecioVenta(c.article, c.list).toString(), QString::fromLatin1(c.expected))
            << "class '" << c.clase.toStdString() << "' " << c.article.toStdString() << " in " << c.list.toStdString();
    }
    EXPECT_TRUE(prompts().records().empty());
}

TEST_F(SalePrice, NoQueryForTheEmptyListMark) {
    erp(u"DROP TABLE VT_MA_PRECIOS_ARTICULOS"_s); // a query would fail with a box
    setClass(u"2"_s);
    EXPECT_EQ(ObtenerPrecioVenta(u"7'B"_s, u" |||| "_s), Currency());
    EXPECT_TRUE(prompts().records().empty());
}

TEST_F(SalePrice, ALookupThatFailsRaisesInsteadOfGivingNoPrice) {
    // A class that names no column is refused before any query.
    for (const QString& clase : {u"-1"_s, u"1.5"_s, u"abc"_s}) {
        setClass(clase);
        const RuntimeError e = raised([] { ObtenerPrecioVenta(u"7'B"_s, u"3"_s); });
        EXPECT_TRUE(e.description().contains(u"ClasePrecioVenta = "_s + clase)) << e.description().toStdString();
    }
    EXPECT_TRUE(prompts().records().empty());

    // A class whose column the ERP lacks: the database class shows its box, then the error comes back to the
    // caller with the database's own text.
    setClass(u"9"_s);
    prompts().answer(mb::Abort);
    const RuntimeError e = raised([] { ObtenerPrecioVenta(u"7'B"_s, u"3"_s); });
    EXPECT_TRUE(e.description().contains(u"PRECIO9"_s, Qt::CaseInsensitive)) << e.description().toStdString();
    EXPECT_EQ(prompts().records().size(), 1u);
}

TEST_F(SalePrice, AListReadAtOnceGivesWhatTheLookupGivesForEveryArticle) {
    const auto padded = [](const QString& code) { return QString(25 - code.size(), u' ') + code; };
    const struct Row {
        QString code, list;
        const char* price; ///< PRECIO4
    } rows[] = {
        {padded(u"1001"_s), u"   3"_s, "10"},
        {padded(u"abc"_s), u"   3"_s, "11"}, // another letter case: the ERP's collation takes it for ABC
        {u"X1"_s, u"   3"_s, "12"},          // not padded: not the code asked for, padded
        {padded(u"D2"_s), u"   3"_s, "13"},  // twice: the lookup takes the first it finds
        {padded(u"D2"_s), u"   3"_s, "14"},
        {padded(u"CAFÉ"_s), u"   3"_s, "15"},         // an accent
        {padded(u"N1"_s), u"   3"_s, "NULL"},         // no price
        {padded(u"T1"_s) + u"  "_s, u"   3"_s, "16"}, // trailing blanks
        {padded(u"1001"_s), u"   4"_s, "20"},
    };
    for (const Row& r : rows)
        erp(u"INSERT INTO VT_MA_PRECIOS_ARTICULOS (IDARTICULO, IDLISTA, TIPOLISTA, PRECIO4) VALUES ('%1', '%2', 'V', "
            "%3)"_s.arg(r.code, r.list, QLatin1String(r.price)));
    setClass(u"4"_s);
    const struct Case {
        QString article, list;
        const char* expected;
    } cases[] = {
        {u"1001"_s, u"3"_s, "10"}, {padded(u"1001"_s), u"   3"_s, "10"},
        {u"ABC"_s, u"3"_s, "11"},  {u"abc"_s, u"3"_s, "11"},
        {u"X1"_s, u"3"_s, "0"},    {u"D2"_s, u"3"_s, "13"},
        {u"CAFÉ"_s, u"3"_s, "15"}, {u"CAFE"_s, u"3"_s, "0"},
        {u"N1"_s, u"3"_s, "0"},    {u"T1"_s, u"3"_s, "16"},
        {u"9999"_s, u"3"_s, "0"},  {u"1001"_s, u"4"_s, "20"},
        {u"1001"_s, u"5"_s, "0"},  {u"1001"_s, u"||||"_s, "0"},
        {u"7'B"_s, u"3"_s, "4.5"},
    };
    SalePrices prices(Cfg(u"ClasePrecioVenta"_s));
    for (const Case& c : cases) {
        const QString what = c.article + u" in "_s + c.list;
        EXPECT_EQ(prices.price(c.article, c.list).toString(), QString::fromLatin1(c.expected)) << what.toStdString();
        EXPECT_EQ(prices.price(c.article, c.list), ObtenerPrecioVenta(c.article, c.list)) << what.toStdString();
    }
    EXPECT_TRUE(prompts().records().empty());

    // Each list was read once: the articles its rows settle need the ERP no more.
    erp(u"DROP TABLE VT_MA_PRECIOS_ARTICULOS"_s);
    EXPECT_EQ(prices.price(u"1001"_s, u"4"_s).toString(), u"20"_s);
    EXPECT_EQ(prices.price(u"9999"_s, u"3"_s).toString(), u"0"_s);
    EXPECT_TRUE(prompts().records().empty());
}

TEST_F(SalePrice, AListsTaxesReadAtOnceGiveWhatTheLookupGives) {
    const auto padded = [](const QString& code) { return QString(25 - code.size(), u' ') + code; };
    const struct Row {
        QString code;
        const char* taxes;
    } rows[] = {
        {padded(u"1001"_s), "10"}, {padded(u"abc"_s), "11"},  {u"X1"_s, "12"},   {padded(u"D2"_s), "13"},
        {padded(u"D2"_s), "14"},   {padded(u"N1"_s), "NULL"}, {u"T1  "_s, "16"},
    };
    for (const Row& r : rows)
        erp(u"INSERT INTO VT_MA_PRECIOS_ARTICULOS (IDARTICULO, IDLISTA, TIPOLISTA, Impuestos) VALUES ('%1', '   3', "
            "'V', %2)"_s.arg(r.code, QLatin1String(r.taxes)));
    CatalogosLinesPhase::ListTaxes taxes;
    ASSERT_TRUE(CatalogosLinesPhase::readListTaxes(u"3"_s, taxes));
    for (const QString& article : {u"1001"_s, padded(u"1001"_s), u"ABC"_s, u"abc"_s, u"X1"_s, u"  X1"_s, u"D2"_s,
                                   u"N1"_s, u"T1"_s, u"9999"_s, u"7'B"_s}) {
        const Variant lookedUp =
            gDB().DatosTabla(u"VT_MA_PRECIOS_ARTICULOS"_s, article, u"Impuestos"_s, u"IdArticulo"_s, Variant(8),
                             u" IDLISTA='   3' and TIPOLISTA='V' "_s, true, false);
        const std::optional<Variant> known = taxes.find(article);
        if (known) {
            EXPECT_EQ(*known, lookedUp) << article.toStdString();
        }
    }
    // The rows settle an article spelt as the list spells it, and one the list has no row near.
    EXPECT_EQ(taxes.find(u"1001"_s), std::optional<Variant>(Variant(u"10"_s)));
    EXPECT_EQ(taxes.find(u"X1"_s), std::optional<Variant>(Variant(u"12"_s)));
    EXPECT_EQ(taxes.find(u"9999"_s), std::optional<Variant>(Variant(QString())));
    EXPECT_FALSE(taxes.find(u"ABC"_s)) << "another letter case: asked of the database";
    EXPECT_FALSE(taxes.find(u"D2"_s)) << "two rows: asked of the database";
    EXPECT_TRUE(prompts().records().empty());
}

TEST_F(SalePrice, AListThatCannotBeReadFailsEachLineThatAsksForIt) {
    SalePrices wrongClass(u"abc"_s);
    EXPECT_EQ(raised([&] { wrongClass.price(u"7'B"_s, u"3"_s); }).number(), errnum::InvalidProcedureCall);
    EXPECT_EQ(wrongClass.price(u"7'B"_s, u"||||"_s), Currency()) << "the empty list mark needs no class";
    EXPECT_TRUE(prompts().records().empty());

    // The column the class names is missing: the database class's box, then the error, for every line, as
    // when each line asked on its own.
    SalePrices prices(u"9"_s);
    for (int line = 1; line <= 2; ++line) {
        prompts().answer(mb::Abort);
        const RuntimeError e = raised([&] { prices.price(u"7'B"_s, u"3"_s); });
        EXPECT_TRUE(e.description().contains(u"PRECIO9"_s, Qt::CaseInsensitive)) << e.description().toStdString();
        EXPECT_EQ(prompts().records().size(), size_t(line));
    }
}

} // namespace
