// Table lookups, maximum/minimum lookups and schema inspection through gDB, on both backends.
#include "DbFixture.h"

#include "db/SessionVariables.h"

// Fixture for the lookup tests: each test gets a table built from the name CLI through table(),
// with four rows chosen for the edge cases. The rows hold a code padded with two leading blanks, a
// name with a quote inside it, a Null name and an empty name.
class Lookups : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // When the base fixture skipped this backend or failed fatally, the table is not built, so
        // the test reports that state and not a second failure.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_t = table(QStringLiteral("CLI"));
        // Only Codigo is NOT NULL, so the third and fourth rows can hold a Null name and Null
        // dates.
        run(QStringLiteral("CREATE TABLE %1 (Codigo %2 NOT NULL, Nombre %3 NULL, Numero INT NULL, Alta DATETIME NULL)")
                .arg(m_t, text(10), text(40)));
        // Each text is appended after VALUES. The doubled quote is SQL escaping for one quote in
        // the stored name. The blanks in the first code let the tests tell trimmed comparison from
        // comparison as written.
        const char* rows[] = {
            "('  A1', 'Con blancos', 1, '2024-12-31 00:00:00')",
            "('B2', 'O''Brien', 12, '2025-01-15 08:30:00')",
            "('C3', NULL, 3, NULL)",
            "('D4', '', 4, NULL)",
        };
        for (const char* f : rows)
            run(QStringLiteral("INSERT INTO %1 (Codigo, Nombre, Numero, Alta) VALUES ").arg(m_t) + QLatin1String(f));
    }
    // The table name returned by table(), used in every statement and lookup below.
    QString m_t;
};
// Runs each test of this fixture once per backend.
INSTANTIATE_DB_BACKENDS(Lookups);

TEST_P(Lookups, ExistenceTests) {
    // Each case calls ExisteEnTabla, or ExisteEnTablaST when st is set, with no recordset. For
    // example, "A1" finds the row stored as "  A1" in the plain lookup, but in the ST lookup only
    // "  A1" matches. Under type number 3, "12,5" is cut at the comma to 12 and matches the second
    // row's Numero.
    const struct {
        bool st;
        const char* valor;
        const char* column;
        Variant typeNumber;
        const char* condition;
        bool rowExists;
    } cases[] = {
        {false, "A1", "Codigo", Variant(8), "", true}, // column and value trimmed
        {true, "A1", "Codigo", Variant(8), "", false}, // ST compares as written
        {true, "  A1", "Codigo", Variant(8), "", true},
        {false, " B2 ", "Codigo", Variant(8), "", true},
        {false, "O'Brien", "Nombre", Variant(8), "", true}, // a quote in the value stays data
        {false, "x' OR '1'='1", "Nombre", Variant(8), "", false},
        {false, "12,5", "Numero", Variant(3), "", true},        // the leading number: 12
        {false, "abc", "Numero", Variant(5), "", false},        // no number: 0
        {true, "zz", "Codigo", Variant(8), "Numero = 3", true}, // a condition replaces the value test
        {false, "zz", "Codigo", Variant(8), " WHERE Numero = 99", false},
        {false, "ZZ", "Codigo", Variant(8), "", false},
    };
    for (const auto& c : cases) {
        const QString valor = QString::fromUtf8(c.valor);
        // The recordset pointer is null, so only the boolean result is checked. In the last
        // condition case no row has Numero 99, so the result is false although the value test is
        // replaced.
        const bool r = c.st ? gDB().ExisteEnTablaST(m_t, valor, QLatin1String(c.column), nullptr, c.typeNumber,
                                                    QString::fromUtf8(c.condition))
                            : gDB().ExisteEnTabla(m_t, valor, QLatin1String(c.column), nullptr, c.typeNumber,
                                                  QString::fromUtf8(c.condition));
        EXPECT_EQ(r, c.rowExists) << (c.st ? "ST " : "") << c.valor << " / " << c.condition;
    }
    // prompts() records the message boxes raised; an empty list means none of the lookups reported
    // an error.
    EXPECT_TRUE(prompts().records().empty());
}

// When a recordset is passed, a hit leaves it open on the found row so its fields can be read. A
// miss leaves it at bof, with no row current.
TEST_P(Lookups, ExistenceTestLeavesTheCallersRecordsetOnTheRow) {
    Recordset rs;
    ASSERT_TRUE(gDB().ExisteEnTabla(m_t, QStringLiteral("B2"), QStringLiteral("Codigo"), &rs));
    ASSERT_EQ(rs.state(), ado::StateOpen);
    EXPECT_EQ(rs.value(QStringLiteral("Nombre")).toString(), QStringLiteral("O'Brien"));
    EXPECT_FALSE(gDB().ExisteEnTabla(m_t, QStringLiteral("ZZ"), QStringLiteral("Codigo"), &rs));
    EXPECT_TRUE(rs.bof());
}

// DatosTabla reads the returned column from the row whose column matches the value, and always
// hands back a String. The "A1" case with a quote as its type still finds the padded row and gives
// "1". Under type 3, "12,9" is read as 12 and finds B2. Day-first date text, with or without a
// time, matches the stored DATETIME.
TEST_P(Lookups, DatosTablaTellsNullEmptyAndMissingApartOnlyAsText) {
    const struct {
        const char* valor;
        const char* returned;
        const char* column;
        Variant typeNumber;
        const char* condition;
        const char* expected;
    } cases[] = {
        {"B2", "Nombre", "Codigo", Variant(8), "", "O'Brien"},
        {"C3", "Nombre", "Codigo", Variant(8), "", ""}, // Null comes back as the empty text
        {"D4", "Nombre", "Codigo", Variant(8), "", ""},
        {"ZZ", "Nombre", "Codigo", Variant(8), "", ""}, // no row
        {"A1", "Numero", "Codigo", Variant(QStringLiteral("'")), "", "1"},
        {"B2", "Numero", "Codigo", Variant(8), "Numero = 12", "12"},
        {"B2", "Numero", "Codigo", Variant(8), "Numero = 13", ""}, // the condition narrows the value test
        {"12,9", "Codigo", "Numero", Variant(3), "", "B2"},
        {"31/12/2024", "Codigo", "Alta", Variant(7), "", "  A1"}, // dates reach the server in a form it reads
        {"15/01/2025 08:30:00", "Codigo", "Alta", Variant(7), "", "B2"},
    };
    for (const auto& c : cases) {
        const Variant r = gDB().DatosTabla(m_t, QString::fromUtf8(c.valor), QLatin1String(c.returned),
                                           QLatin1String(c.column), c.typeNumber, QString::fromUtf8(c.condition));
        // The type is checked apart from the text because toString alone would hide an Empty or
        // Null result behind the same empty text.
        EXPECT_EQ(r.type(), Variant::Type::String) << c.valor;
        EXPECT_EQ(r.toString(), QString::fromUtf8(c.expected)) << c.valor << " " << c.returned;
    }
    EXPECT_TRUE(prompts().records().empty());
}

TEST_P(Lookups, DatosTablaFailingAsksOnceOrIgnoresSilently) {
    // A bad column fails in the lookup itself, a missing table in the opening of its recordset: either way
    // one box (none when told to ignore errors), never a second one about a closed recordset.
    const struct {
        // titleContains is the part of the box title that shows which path failed: the lookup
        // itself or the opening of its recordset.
        const char* scenario;
        QString table;
        QString column;
        QString titleContains;
    } cases[] = {
        {"bad column", m_t, QStringLiteral("NoHay"), QStringLiteral("Aviso al Operador")},
        {"missing table", QStringLiteral("NO_EXISTE_") + m_suffix, QStringLiteral("Codigo"),
         QStringLiteral("AbrirRecordset")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        // The count is taken per scenario, so each pass of the loop counts only its own boxes.
        const size_t before = prompts().records().size();
        // The two trailing true arguments make the failure silent: the result is still empty
        // String text and no box is added.
        const Variant ignored = gDB().DatosTabla(c.table, QStringLiteral("B2"), c.column, QStringLiteral("Codigo"),
                                                 Variant(8), QString(), true, true);
        EXPECT_EQ(ignored.type(), Variant::Type::String);
        EXPECT_EQ(ignored.toString(), QString());
        EXPECT_EQ(prompts().records().size(), before);

        // The next box is answered with Abort. With default arguments the failure is reported, and
        // exactly one box must appear.
        prompts().answer(mb::Abort);
        EXPECT_TRUE(gDB().DatosTabla(c.table, QStringLiteral("B2"), c.column).isEmpty());
        ASSERT_EQ(prompts().records().size(), before + 1);
        const PromptRecord& cashBox = prompts().records().back();
        EXPECT_TRUE(cashBox.title.contains(c.titleContains)) << cashBox.title.toStdString();
        // The expected style is the abort/retry/ignore button set plus the critical icon.
        EXPECT_EQ(cashBox.style, mb::AbortRetryIgnore + mb::Critical);
    }
}

TEST_P(Lookups, AnAdministratorIsAUserWhoseBitIsSet) {
    // The user table of its own database (a file of its own here, a database of its own on the server).
    QString connText;
    // On SQLite the user table lives in a separate file named ADM in the test folder. On MariaDB
    // it lives in a fresh database named with m_suffix, which is dropped first in case it is still
    // there.
    QString base;
    if (sqlite()) {
        base = QStringLiteral("ADM");
        SqliteFixture::create(folder(), base, QString());
        connText = SqliteFixture::connectionText(folder(), base);
    } else {
        base = QStringLiteral("em_tavelin_adm_") + m_suffix;
        run(QStringLiteral("DROP DATABASE IF EXISTS ") + base);
        run(QStringLiteral("CREATE DATABASE ") + base);
        MariaDbServer other = m_server;
        other.database = base;
        connText = other.connectionText();
    }
    DB_Dll& db = gDB();
    // The first opening, with the last two flags false, only connects to the new base; the user
    // table is created after it.
    db.OpenServerADODB(false, ado::UseClient, connText, false, false);
    ASSERT_TRUE(db.gOpenFlag);
    // Named as the lookup writes it: MariaDB tells table names apart by letter case.
    run(QStringLiteral("CREATE TABLE ta_usuarios (Nombre %1 NOT NULL, Administrador BIT NOT NULL)").arg(text(20)));
    run(QStringLiteral("INSERT INTO ta_usuarios (Nombre, Administrador) VALUES ('ana', 1)"));
    run(QStringLiteral("INSERT INTO ta_usuarios (Nombre, Administrador) VALUES ('pepe', 0)"));

    // gDBName names the new base before the reopenings that look up the administrator bit.
    db.gDBName = base;
    const struct {
        const char* usuario;
        bool admin;
    } cases[] = {{"ana", true}, {"pepe", false}, {"nadie", false}};
    for (const auto& c : cases) {
        gUsuarioSistema = QString::fromUtf8(c.usuario);
        // gEsAdmin is preset to the opposite of the expected answer, so the check proves the
        // opening wrote it.
        db.gEsAdmin = !c.admin;
        // With the last two flags true, each reopening reads the bit for gUsuarioSistema. A name
        // with no row, as in the third case, ends as a non-administrator.
        db.OpenServerADODB(false, ado::UseClient, connText, true, true);
        EXPECT_TRUE(db.gOpenFlag) << c.usuario;
        EXPECT_EQ(db.gEsAdmin, c.admin) << c.usuario;
    }
    EXPECT_TRUE(prompts().records().empty());
    if (!sqlite())
        run(QStringLiteral("DROP DATABASE ") + base);
    // Back on the test database, where the fixture drops its tables.
    db.gDBName = QStringLiteral("ERP");
    db.OpenServerADODB(false, ado::UseClient, m_text, false, false);
}

TEST_P(Lookups, MaximumMinimumAndLastCode) {
    // Numero holds 1, 12, 3 and 4, so the last code is 12. Under "Numero < 4" it is 3, and with no
    // matching row it is 0, not Empty.
    EXPECT_EQ(gDB().BuscaUltimoCodigo(m_t, QStringLiteral("Numero")).toDouble(), 12.0);
    EXPECT_EQ(
        gDB().BuscaUltimoCodigo(m_t, QStringLiteral("Numero"), Variant(8), QStringLiteral("Numero < 4")).toDouble(),
        3.0);
    EXPECT_EQ(
        gDB().BuscaUltimoCodigo(m_t, QStringLiteral("Numero"), Variant(8), QStringLiteral("Numero > 100")).toDouble(),
        0.0);
    // BuscaMinimo takes its condition by pointer, so a named variable is needed. With no matching
    // row the result is Empty.
    EXPECT_EQ(gDB().BuscaMinimo(m_t, QStringLiteral("Numero")).toDouble(), 1.0);
    QString condition = QStringLiteral("Numero > 100");
    EXPECT_TRUE(gDB().BuscaMinimo(m_t, QStringLiteral("Numero"), Variant(), &condition).isEmpty());
    // Without a type the highest name is read as a number and gives 0. With type 7 the text
    // maximum comes back: the second row's name, which sorts above the blank-led, empty and Null
    // names.
    EXPECT_EQ(gDB().BuscaMaximo(m_t, QStringLiteral("Nombre")).toDouble(), 0.0); // a text column is read as a number
    EXPECT_EQ(gDB().BuscaMaximo(m_t, QStringLiteral("Nombre"), Variant(7)).toString(), QStringLiteral("O'Brien"));
}

TEST_P(Lookups, HighestArticleCodeSkipsCodesStartingWithZero) {
    // Any leftover table is dropped first; the RuntimeError raised when it does not exist is
    // swallowed.
    try {
        run(QStringLiteral("DROP TABLE V_MA_ARTICULOS"));
    } catch (const RuntimeError&) {
    }
    run(QStringLiteral("CREATE TABLE V_MA_ARTICULOS (idarticulo %1 NOT NULL)").arg(text(25)));
    // The table name carries no suffix, so it is registered for dropping at the end.
    m_dropAtEnd.push_back(QStringLiteral("V_MA_ARTICULOS"));
    // Codes padded on the left as the ERP keeps them; one typed with a leading zero sorts highest.
    for (const char* c : {"  0999", "   120", "    87", "   555"})
        run(QStringLiteral("INSERT INTO V_MA_ARTICULOS (idarticulo) VALUES ('%1')").arg(QLatin1String(c)));
    // BuscaMaximo extends this condition in place. After "   555" is excluded by the condition and
    // "  0999" by the added leading-zero clause, "   120" beats "    87": at the fourth character
    // '1' sorts above a blank.
    QString condition = QStringLiteral("idarticulo <> '   555'");
    const Variant highest =
        gDB().BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("idarticulo"), Variant(7), &condition);
    EXPECT_EQ(highest.toString(), QStringLiteral("   120"));
    EXPECT_EQ(condition, QStringLiteral("idarticulo <> '   555' and substring(ltrim(idarticulo),1,1)<>'0'"));
    // Even with no type or condition the zero-led code is left out: the highest is 555, not 999,
    // read as a number.
    EXPECT_EQ(gDB().BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("idarticulo")).toDouble(), 555.0);
    // With no row at all the answer is Empty, not 0.
    run(QStringLiteral("DELETE FROM V_MA_ARTICULOS"));
    // With no rows, the maximum and minimum are Empty while BuscaUltimoCodigo still gives 0.
    EXPECT_TRUE(gDB().BuscaMaximo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("idarticulo")).isEmpty());
    EXPECT_TRUE(gDB().BuscaMinimo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("idarticulo")).isEmpty());
    EXPECT_EQ(gDB().BuscaUltimoCodigo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("idarticulo")).toDouble(), 0.0);
}

TEST_P(Lookups, SchemaInspection) {
    // The table name is found despite surrounding blanks and lower case.
    EXPECT_TRUE(gDB().ExisteTablaDB(QStringLiteral("  ") + m_t.toLower() + QStringLiteral(" ")));
    EXPECT_FALSE(gDB().ExisteTablaDB(QStringLiteral("NO_EXISTE_") + m_suffix));
    // ExisteCampoDB is called only after gDBName names the schema: main for SQLite, the test
    // database on MariaDB.
    gDB().gDBName = sqlite() ? QStringLiteral("main") : m_server.database;
    EXPECT_TRUE(gDB().ExisteCampoDB(m_t, QStringLiteral(" nombre ")));
    EXPECT_FALSE(gDB().ExisteCampoDB(m_t, QStringLiteral("Descuento")));
    // A missing table is neither created nor reported.
    EXPECT_TRUE(
        gDB().VerCampoDB(QStringLiteral("NO_EXISTE_") + m_suffix, QStringLiteral("X"), true, QStringLiteral("INT")));
    // With the create flag false, VerCampoDB returns true but adds nothing, as the next check
    // shows.
    EXPECT_TRUE(gDB().VerCampoDB(m_t, QStringLiteral("Descuento"), false, QStringLiteral("INT")));
    EXPECT_FALSE(gDB().ExisteCampoDB(m_t, QStringLiteral("Descuento")));
    // On SQLite the column is added with a default of 0, so the existing row reads back "0"
    // through DatosTabla.
    if (sqlite()) {
        EXPECT_TRUE(gDB().VerCampoDB(m_t, QStringLiteral("Descuento"), true, QStringLiteral("INT"), true, Variant(0)));
        EXPECT_TRUE(gDB().ExisteCampoDB(m_t, QStringLiteral("Descuento")));
        EXPECT_EQ(gDB().DatosTabla(m_t, QStringLiteral("B2"), QStringLiteral("Descuento")).toString(),
                  QStringLiteral("0"));
    }
    EXPECT_TRUE(prompts().records().empty());
}
