// The code search control on a SQLite ERP: searching, taking a code, keys, the salesman restriction,
// settings and bad connections.
#include "CodeSearchFixture.h"
#include "platform/util/ErrorLog.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Builds the text of one list entry: the description, fifty spaces, then the code as stored. For
// example, entry("ACME", "    12") gives ACME, then fifty spaces, then "    12".
QString entry(const char* description, const char* code) {
    return QString::fromUtf8(description) + QString(50, u' ') + QString::fromUtf8(code);
}
} // namespace

TEST_F(CodeSearchTest, TypingListsMatchesAndTheChosenEntryReportsItsCode) {
    QSignalSpy chosen(control.get(), &BusquedaCodigo::CodigoSeleccionado);
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("vt_clientes")));
    EXPECT_TRUE(control->ConexionAbierta());
    type(QStringLiteral("a b"));
    // Both words in order, anywhere; clients no longer active are left out.
    EXPECT_EQ(entries(), QStringList({entry("ALBA BAZAR", "     7"), entry("Tornillos Abedul", "     8")}));
    // Until an entry is chosen, the typed text shows up both as the unconfirmed code and as the
    // entered text.
    EXPECT_EQ(control->CodigoNoConfirmado, QStringLiteral("a b"));
    EXPECT_EQ(control->TextoIngresado, QStringLiteral("a b"));
    EXPECT_TRUE(control->Buscar.isEmpty());

    // Arrow down takes the first entry: its description shows in the box, the list stays.
    key(box(), Qt::Key_Down);
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(box()->text(), QStringLiteral("ALBA BAZAR"));
    EXPECT_EQ(list()->count(), 2);
    // Return in the list emits CodigoSeleccionado once. The code is reported without its padding,
    // as "7" for the stored "     7".
    key(list(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(control->codigo, QStringLiteral("7"));

    // A double-click chooses the entry as Return does, and it also puts the entry's description in
    // the box.
    doubleClickEntry(1);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(control->codigo, QStringLiteral("8"));
    EXPECT_EQ(box()->text(), QStringLiteral("Tornillos Abedul"));
}

// Each way of clearing reports an empty code exactly once, whichever of three ways is used: Escape
// in the box, the ImgX image, or Escape in the list. codigo is set to "x" before the last two, so
// the test shows that it is reset rather than left as it was.
TEST_F(CodeSearchTest, EscapeAndTheClearImageReportAnEmptyCodeOnce) {
    QSignalSpy chosen(control.get(), &BusquedaCodigo::CodigoSeleccionado);
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("vt_clientes")));
    type(QStringLiteral("acme"));
    ASSERT_EQ(list()->count(), 1);

    key(box(), Qt::Key_Escape);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(control->codigo, QString());
    EXPECT_EQ(box()->text(), QString());
    EXPECT_EQ(list()->count(), 0);

    type(QStringLiteral("acme"));
    control->codigo = QStringLiteral("x");
    click(image("ImgX"));
    EXPECT_EQ(chosen.count(), 2);
    EXPECT_EQ(control->codigo, QString());

    type(QStringLiteral("acme"));
    key(box(), Qt::Key_Down);
    control->codigo = QStringLiteral("x");
    key(list(), Qt::Key_Escape);
    EXPECT_EQ(chosen.count(), 3);
    EXPECT_EQ(control->codigo, QString());
    EXPECT_EQ(box()->text(), QString());
}

// A click on an entry copies its description into the box, yet the list keeps all three entries,
// so no new search ran.
TEST_F(CodeSearchTest, ListClicksShowTheDescriptionWithoutSearchingAgain) {
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("vt_clientes")));
    type(QStringLiteral("a"));
    const QStringList all = entries();
    ASSERT_EQ(all.size(), 3);
    clickEntry(2);
    EXPECT_EQ(box()->text(), QStringLiteral("Tornillos Abedul"));
    EXPECT_EQ(entries(), all);
    // A click on the entry the box already shows changes nothing: the next typed change searches.
    clickEntry(2);
    // The next typed change, "acm", does search and narrows the list to ACME.
    box()->setText(QStringLiteral("acm"));
    EXPECT_EQ(entries(), QStringList({entry("ACME", "    12")}));

    // Backspace in the list takes the last character off the box and searches again.
    key(list(), Qt::Key_Backspace);
    EXPECT_EQ(box()->text(), QStringLiteral("ac"));
    EXPECT_EQ(entries(), QStringList({entry("ACME", "    12")}));
}

// With no matches, Down selects no row. key() checks that the focus sits on the list before
// Return, so Down still moves the focus there. Return with no current row then replaces "old" with
// an empty code.
TEST_F(CodeSearchTest, WithNoCurrentEntryTheCodeIsEmpty) {
    QSignalSpy chosen(control.get(), &BusquedaCodigo::CodigoSeleccionado);
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("vt_clientes")));
    type(QStringLiteral("zzz"));
    ASSERT_EQ(list()->count(), 0);
    key(box(), Qt::Key_Down); // nothing to select
    EXPECT_EQ(list()->currentRow(), -1);
    control->codigo = QStringLiteral("old");
    key(list(), Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(control->codigo, QString());
}

TEST_F(CodeSearchTest, APriceListSearchesItsArticlesWithThePaddedListCode) {
    // A price list is set before the availability call, and the article view then lists only the
    // two articles shown for "t".
    control->idLista = QStringLiteral("3");
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("V_MA_ARTICULOS")));
    type(QStringLiteral("t"));
    EXPECT_EQ(entries(), QStringList({entry("Tornillo", "A1"), entry("Tuerca", "A3")}));
}

// Each case gets a fresh control, because Usuario must be set before the availability call. "ana"
// sees one client, while "beto" and an empty user see all three.
TEST_F(CodeSearchTest, ClientsAreNarrowedToTheUsersSalesman) {
    struct Case {
        const char* usuario;
        QStringList expected;
    } cases[] = {
        {"ana", {entry("ALBA BAZAR", "     7")}},
        {"beto", {entry("ACME", "    12"), entry("ALBA BAZAR", "     7"), entry("Tornillos Abedul", "     8")}},
        {"", {entry("ACME", "    12"), entry("ALBA BAZAR", "     7"), entry("Tornillos Abedul", "     8")}},
    };
    for (const Case& c : cases) {
        newControl();
        control->Usuario = QString::fromUtf8(c.usuario);
        ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("VT_CLIENTES"))) << c.usuario;
        type(QStringLiteral("a"));
        EXPECT_EQ(entries(), c.expected) << c.usuario;
    }
}

// Without the users table, the salesman of "ana" can't be read. The search is then refused and the
// add image stays hidden.
TEST_F(CodeSearchTest, AnUnreadableSalesmanRefusesTheSearch) {
    exec(QStringLiteral("DROP TABLE ta_USUARIOS"));
    control->Usuario = QStringLiteral("ana");
    EXPECT_FALSE(control->BusquedaDisponible(QStringLiteral("vt_clientes")));
    EXPECT_TRUE(image("imgMas")->isHidden());
}

// The unknown key gives a single space and leaves aux empty. "Mensaje_Otro" gives its empty value
// and puts its long text in aux.
TEST_F(CodeSearchTest, SettingsProcedureAndTheDisablingSettings) {
    QString aux;
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("MA_ARTICULOS")));
    EXPECT_EQ(control->sp_Cfg(QStringLiteral("NoExiste"), aux), QStringLiteral(" "));
    EXPECT_EQ(aux, QString());
    // Long messages are kept in the auxiliary value; other keys keep their empty value.
    EXPECT_EQ(control->sp_Cfg(QStringLiteral("mensaje_bienvenida"), aux), QStringLiteral("Hola, bienvenido"));
    EXPECT_EQ(control->sp_Cfg(QStringLiteral("Mensaje_Otro"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("Texto largo"));

    // Each new setting row is checked on a fresh control. The article setting refuses only
    // V_MA_ARTICULOS and sets DeshabilitarBCArticulos. The general setting, stored as upper-case
    // 'SI', refuses every table tried and hides imgMas.
    exec(QStringLiteral("INSERT INTO TA_CONFIGURACION VALUES ('DeshabilitaBusquedaCodigoArt', 'si', '')"));
    newControl();
    // The settings hold from the first call.
    EXPECT_FALSE(control->BusquedaDisponible(QStringLiteral("V_MA_ARTICULOS")));
    EXPECT_TRUE(control->DeshabilitarBCArticulos);
    EXPECT_TRUE(control->BusquedaDisponible(QStringLiteral("MA_ARTICULOS")));

    exec(QStringLiteral("INSERT INTO TA_CONFIGURACION VALUES ('DeshabilitaBusquedaCodigo', 'SI', '')"));
    newControl();
    EXPECT_FALSE(control->BusquedaDisponible(QStringLiteral("MA_ARTICULOS")));
    EXPECT_FALSE(control->BusquedaDisponible(QStringLiteral("TA_ESTADOS")));
    EXPECT_TRUE(image("imgMas")->isHidden());
}

TEST_F(CodeSearchTest, AFailingSettingsProcedureAsksAndRunsAgainOnRetry) {
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("vt_clientes")));
    exec(QStringLiteral("DROP TABLE TA_CONFIGURACION"));
    // Once the settings table is dropped, every call to the procedure fails. Retry runs it again
    // and shows a second box, and Abort ends with an empty result, so two boxes are recorded. The
    // third answer, Ignore, serves the next call.
    prompts().answer(mb::Retry).answer(mb::Abort).answer(mb::Ignore);
    EXPECT_EQ(control->sp_Cfg(QStringLiteral("Mensaje_Bienvenida")), QString());
    ASSERT_EQ(prompts().records().size(), 2u);
    EXPECT_TRUE(prompts().records()[0].title.endsWith(QStringLiteral(" - sp_Cfg Aviso al operador!!! ")))
        << prompts().records()[0].title.toStdString();
    // Ignore goes on as if the key were unknown.
    EXPECT_EQ(control->sp_Cfg(QStringLiteral("Mensaje_Bienvenida")), QStringLiteral(" "));
    EXPECT_EQ(prompts().records().size(), 3u);
}

// The zero-delay timer can only have set listedMeanwhile before the check if sp_Cfg processes
// events while it runs. The "a" set during that wait lists nothing. type() then clicks to the end
// of the box, so typing "c" searches "ac" and finds ACME.
TEST_F(CodeSearchTest, NoSearchStartsWhileTheSettingsProcedureWaits) {
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("vt_clientes")));
    int listedMeanwhile = -1;
    QTimer::singleShot(0, control.get(), [&] {
        box()->setText(QStringLiteral("a"));
        listedMeanwhile = list()->count();
    });
    control->sp_Cfg(QStringLiteral("NoExiste"));
    EXPECT_EQ(listedMeanwhile, 0);
    type(QStringLiteral("c"));
    EXPECT_EQ(entries(), QStringList({entry("ACME", "    12")}));
}

TEST_F(CodeSearchTest, TablesRewrittenForTheCaller) {
    // The name is passed by reference and comes back rewritten, while the box's Tag keeps the name
    // the caller gave. An unknown name is refused, yet Tabla() still takes that name.
    QString name = QStringLiteral("TC");
    EXPECT_TRUE(control->BusquedaDisponible(name));
    EXPECT_EQ(name, QStringLiteral("TA_COMPROBANTES"));
    EXPECT_EQ(control->Tabla(), QStringLiteral("TA_COMPROBANTES"));
    EXPECT_EQ(box()->property("Tag").toString(), QStringLiteral("TC"));
    EXPECT_FALSE(control->BusquedaDisponible(QStringLiteral("XYZ")));
    EXPECT_EQ(control->Tabla(), QStringLiteral("XYZ"));
    control->setgConnString(QStringLiteral("abc"));
    EXPECT_EQ(control->ConnString(), QStringLiteral("abc"));
}

TEST_F(CodeSearchTest, ABlankConnectionTextSearchesNothingSilently) {
    // A blank text counts as no connection: the search is still reported as available, but nothing
    // opens, nothing is listed and no box is shown.
    control->setConnString(QStringLiteral("  "));
    EXPECT_TRUE(control->BusquedaDisponible(QStringLiteral("vt_clientes")));
    EXPECT_FALSE(control->ConexionAbierta());
    type(QStringLiteral("a"));
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(prompts().records().empty());
}

// Both texts name a SQLite server that does not exist. The first text has a Database item and the
// second has none, and each failure shows a different reason in the box.
TEST_F(CodeSearchTest, AConnectionThatCannotOpenShowsOneBox) {
    struct Case {
        const char* text;
        const char* shown; ///< part of the box's text
    } cases[] = {
        {"PROVIDER=SQLOLEDB;Server=sqlite:/nonexistent;Database =ERP;", "does not exist"},
        {"PROVIDER=SQLOLEDB;Server=sqlite:/nonexistent;", "(5)"},
    };
    for (const Case& c : cases) {
        newControl();
        control->setConnString(QString::fromUtf8(c.text));
        const size_t before = prompts().records().size();
        prompts().answer(mb::Abort);
        // Abort on the single box still leaves the search reported as available, with no
        // connection and a hidden add image. Later typing lists nothing and shows no further box.
        EXPECT_TRUE(control->BusquedaDisponible(QStringLiteral("TA_ESTADOS"))) << c.text;
        ASSERT_EQ(prompts().records().size(), before + 1) << c.text;
        const PromptRecord& box = prompts().records().back();
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error ("))) << c.text;
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.shown))) << box.text.toStdString();
        EXPECT_TRUE(box.title.endsWith(QStringLiteral("Aviso al operador!!! "))) << box.title.toStdString();
        EXPECT_FALSE(box.title.startsWith(u' ')) << box.title.toStdString();
        EXPECT_EQ(box.style, mb::AbortRetryIgnore | mb::Critical);
        EXPECT_FALSE(control->ConexionAbierta());
        EXPECT_TRUE(image("imgMas")->isHidden());
        type(QStringLiteral("a"));
        EXPECT_EQ(list()->count(), 0);
        EXPECT_EQ(prompts().records().size(), before + 1) << c.text;
    }
    // Retry runs the opening again.
    newControl();
    control->setConnString(QString::fromUtf8(cases[0].text));
    // Retry makes one AbrirConexion call try twice, so two boxes are recorded before Abort ends
    // it.
    prompts().answer(mb::Retry).answer(mb::Abort);
    const size_t before = prompts().records().size();
    control->AbrirConexion();
    EXPECT_EQ(prompts().records().size(), before + 2);
}

TEST_F(CodeSearchTest, AFailedSearchLogsOneLineAndListsNothing) {
    // A missing table is still reported as available. The failure shows up only when typing
    // starts, and it is written to the temporary log instead of a box.
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("TA_NOEXISTE")));
    type(QStringLiteral("a"));
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(prompts().records().empty());
    // Log lines end in CR LF. Splitting on that pair and dropping empty parts leaves exactly one
    // line for the single failed search.
    const QStringList lines = readAll(errorlog::tempLogPath()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Rutina: - Busqueda Mensaje Ha ocurrido el Siguiente Error (")))
        << lines[0].toStdString();
    EXPECT_TRUE(control->Buscar.isEmpty());
}

TEST_F(CodeSearchTest, EnterOffersToAddOnlyALongTextThatFindsNothing) {
    QSignalSpy chosen(control.get(), &BusquedaCodigo::CodigoSeleccionado);
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("TA_ESTADOS")));
    ASSERT_FALSE(image("imgMas")->isHidden());
    // Four typed characters that find nothing are reported as the code on Return, without asking.
    type(QStringLiteral("Nuev"));
    key(box(), Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(control->codigo, QStringLiteral("Nuev"));
    EXPECT_TRUE(prompts().records().empty());

    // With a fifth character, Return asks whether to add a record. The question names the table
    // without its TA_ prefix. Answering No still reports the text as the code and inserts no row.
    type(QStringLiteral("o"));
    prompts().answer(mb::No);
    key(box(), Qt::Key_Return);
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("ESTADOS\r\nDesea dar de alta un registro nuevo?"));
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(prompts().records()[0].style, mb::YesNo);
    EXPECT_EQ(chosen.count(), 2);
    EXPECT_EQ(control->codigo, QStringLiteral("Nuevo"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TA_ESTADOS")), 0);
}

TEST_F(CodeSearchTest, PicturesOfTheControl) {
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("TA_PAISES")));
    // The control is sized to its size hint and an entry is selected before the picture is taken,
    // so the picture shows the list open. The test checks only that the file was saved.
    control->resize(control->sizeHint());
    type(QStringLiteral("a"));
    key(box(), Qt::Key_Down);
    EXPECT_TRUE(control->grab().save(screenshotPath(QStringLiteral("BusquedaCodigo_list.png"))));
}
