// Adding a new code to a small code table from the code search control.
#include "CodeSearchFixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Pads the typed text with blanks to 50 characters, the width the stored DESCRIPCION is compared
// against. Longer text is not cut, because leftJustified is called without truncation.
QString fitted(const char* description) {
    return QString::fromUtf8(description).leftJustified(50, u' ');
}
} // namespace

// A new code is one past the largest numeric code in the table, stored right-aligned in four
// characters. So an empty TA_ESTADOS gives "   1", and the 100 in TA_PAISES gives 100 + 1 = "
// 101". control->codigo gets the trimmed form, while the box shows the padded one.
TEST_F(CodeSearchTest, AddingGivesTheNextCodeAndReportsIt) {
    struct Case {
        const char* table;
        const char* typed;
        const char* stored; ///< the new code as stored
    } cases[] = {
        {"TA_ESTADOS", "Nuevo, usado", "   1"}, {"TA_PAISES", "Peru", " 101"}, // after 9, 12 and 100; "AR" is no number
    };
    for (const Case& c : cases) {
        newControl();
        // The spy is made after newControl, so it listens only to this case's control and its
        // count starts at zero.
        QSignalSpy chosen(control.get(), &BusquedaCodigo::CodigoSeleccionado);
        ASSERT_TRUE(control->BusquedaDisponible(QString::fromUtf8(c.table))) << c.table;
        // The add image has to be visible first; a click on a hidden image would leave the spy
        // count at 0 and fail less clearly.
        ASSERT_FALSE(image("imgMas")->isHidden()) << c.table;
        type(QString::fromUtf8(c.typed));
        click(image("imgMas"));
        ASSERT_EQ(chosen.count(), 1) << c.table;
        EXPECT_EQ(control->codigo, QString::fromUtf8(c.stored).trimmed()) << c.table;
        EXPECT_EQ(box()->text(), QString::fromUtf8(c.stored)) << c.table;
        // The padded stored code goes into the WHERE clause as is, so " 101" matches only the
        // exact four-character value.
        Recordset rs = query(QStringLiteral("SELECT DESCRIPCION FROM %1 WHERE CODIGO = '%2'")
                                 .arg(QString::fromUtf8(c.table), QString::fromUtf8(c.stored)));
        ASSERT_FALSE(rs.eof()) << c.table;
        // Written as typed (no comma changed), fitted to 50 characters.
        EXPECT_EQ(rs.value(QStringLiteral("DESCRIPCION")).toString(), fitted(c.typed)) << c.table;
        // The search ran on the new code and found the new row.
        EXPECT_EQ(list()->count(), 1) << c.table;
        // A successful add shows no message box at all.
        EXPECT_TRUE(prompts().records().empty());
    }
}

// " Nuevo " with blanks around it still matches the existing 'Nuevo', so the blanks are ignored
// when descriptions are compared. codigo is set to "before" so the test can show the refused add
// leaves it untouched.
TEST_F(CodeSearchTest, ADuplicateDescriptionIsNotWrittenAgain) {
    exec(QStringLiteral("INSERT INTO TA_ESTADOS VALUES ('   4', 'Nuevo')"));
    QSignalSpy chosen(control.get(), &BusquedaCodigo::CodigoSeleccionado);
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("TA_ESTADOS")));
    type(QStringLiteral(" Nuevo "));
    // The answer is queued before the click because the message box is raised inside the click
    // handler.
    prompts().answer(mb::Ok);
    control->codigo = QStringLiteral("before");
    click(image("imgMas"));
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("El detalle ingresado ya existe, seleccionelo de la lista"));
    EXPECT_EQ(prompts().records()[0].style, mb::OkOnly);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(control->codigo, QStringLiteral("before"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TA_ESTADOS")), 1);
}

// Return in the box offers the add, and the queued Yes accepts it. The new reason gets code 2, so
// one reason already exists. The new reason's input rows are keyed by the padded code '   2'.
TEST_F(CodeSearchTest, ANewSalesReasonGetsEightInputRowsFromTheTemplate) {
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("V_TA_MotivoVta")));
    type(QStringLiteral("Venta mayorista"));
    prompts().answer(mb::Yes);
    key(box(), Qt::Key_Return); // nothing listed, more than four characters: the add is offered
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].text, QStringLiteral("MotivoVta\r\nDesea dar de alta un registro nuevo?"));
    EXPECT_EQ(control->codigo, QStringLiteral("2"));
    Recordset rows = query(QStringLiteral(
        "SELECT CondIva, Repuestos, Otros, V_DFI_IMPITC FROM V_TA_Input_Ventas WHERE IdMotivoVta = '   2' "
        "ORDER BY CondIva"));
    ASSERT_EQ(rows.recordCount(), 8);
    // Rows come back ordered by CondIva, so n runs 1 to 8 and each CondIva must equal n padded to
    // four characters.
    for (int n = 1; !rows.eof(); rows.moveNext(), ++n) {
        EXPECT_EQ(rows.value(QStringLiteral("CondIva")).toString(), QStringLiteral("   %1").arg(n));
        // Every row copies the first row of the lowest reason, whatever its condition.
        EXPECT_EQ(rows.value(QStringLiteral("Repuestos")).toString(), QStringLiteral("R1"));
        // The quote in "O'1" shows that copied values keep their quotes.
        EXPECT_EQ(rows.value(QStringLiteral("Otros")).toString(), QStringLiteral("O'1"));
        EXPECT_EQ(rows.value(QStringLiteral("V_DFI_IMPITC")).toString(), QString());
    }
}

// Renaming COSTO_MERCADERIA makes inserting the input rows fail after the reason row is written.
// Afterwards the counts are unchanged (1 reason, 2 input rows), so the reason insert is undone
// too. The message holds the table name and the failing SQL, and the box keeps the typed text.
TEST_F(CodeSearchTest, AFailedAddWritesNothingAndSaysWhy) {
    // The input rows cannot be written: the reason must not stay without them.
    exec(QStringLiteral("ALTER TABLE V_TA_Input_Ventas RENAME COLUMN COSTO_MERCADERIA TO COSTO"));
    QSignalSpy chosen(control.get(), &BusquedaCodigo::CodigoSeleccionado);
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("V_TA_MotivoVta")));
    type(QStringLiteral("Venta mayorista"));
    // Ok dismisses the error box raised during the click.
    prompts().answer(mb::Ok);
    click(image("imgMas"));
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records()[0].text.startsWith(
        QStringLiteral("ERROR EN EL ALTA DIRECTA, UTILICE LA OPCION DEL MENÚ CORRESPONDIENTE.\r\nV_TA_MotivoVtaINSERT "
                       "INTO V_TA_MotivoVta(IDMotivoVta,DESCRIPCION) VALUES ('   2',")))
        << prompts().records()[0].text.toStdString();
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM V_TA_MotivoVta")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM V_TA_Input_Ventas")), 2);
    EXPECT_EQ(box()->text(), QStringLiteral("Venta mayorista"));
}

// The cases show who is offered the add. With no user, or user ana, TA_ESTADOS is offered; beto is
// refused. V_TA_VENDEDORES is refused to ana. V_TA_STATUS and vt_clientes are refused even with no
// user.
TEST_F(CodeSearchTest, TheAddIsOfferedByTheUsersRight) {
    struct Case {
        const char* usuario;
        const char* table;
        bool offered;
    } cases[] = {
        {"", "TA_ESTADOS", true},          {"ana", "TA_ESTADOS", true}, {"beto", "TA_ESTADOS", false},
        {"ana", "V_TA_VENDEDORES", false}, {"", "V_TA_STATUS", false},  {"", "vt_clientes", false},
    };
    for (const Case& c : cases) {
        newControl();
        control->Usuario = QString::fromUtf8(c.usuario);
        control->BusquedaDisponible(QString::fromUtf8(c.table));
        EXPECT_EQ(!image("imgMas")->isHidden(), c.offered) << c.usuario << " " << c.table;
    }
    // Without a connection nothing can be added, so nothing is offered, with no user either.
    newControl();
    // A blank connection string leaves the connection closed, which alone hides the image.
    control->setConnString(QStringLiteral("  "));
    control->BusquedaDisponible(QStringLiteral("TA_ESTADOS"));
    EXPECT_FALSE(control->ConexionAbierta());
    EXPECT_TRUE(image("imgMas")->isHidden());
    // The right is asked again when the image is clicked.
    newControl();
    control->Usuario = QStringLiteral("ana");
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("TA_ESTADOS")));
    // Emptying ta_tareas after the image was shown takes away ana's right, so the click must check
    // the right again and then writes no row.
    exec(QStringLiteral("DELETE FROM ta_tareas"));
    type(QStringLiteral("Nuevo"));
    click(image("imgMas"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM TA_ESTADOS")), 0);
}

// The clock is fixed so the stored timestamp can be checked. V_MA_MANTENIMIENTOS has 25-character
// codes, so code 1 is stored as 24 blanks plus "1". Cuenta is stored trimmed.
TEST_F(CodeSearchTest, MaintenanceItemsAndTermsWriteTheirOwnColumns) {
    TestClockGuard clock(QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
    control->Cuenta = QStringLiteral(" 1.1.01 ");
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("V_MA_MANTENIMIENTOS")));
    EXPECT_EQ(control->LargoCodigo(), 25);
    type(QStringLiteral("Cambio de aceite"));
    click(image("imgMas"));
    EXPECT_EQ(control->codigo, QStringLiteral("1"));
    Recordset item = query(QStringLiteral("SELECT CODIGO, CUENTA FROM V_MA_MANTENIMIENTOS"));
    ASSERT_FALSE(item.eof());
    EXPECT_EQ(item.value(QStringLiteral("CODIGO")).toString(), QString(24, u' ') + u'1');
    EXPECT_EQ(item.value(QStringLiteral("CUENTA")).toString(), QStringLiteral("1.1.01"));

    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("V_TA_Cpra_Vta")));
    EXPECT_EQ(control->LargoCodigo(), 4);
    // The box still holds the previous description; clearing it makes the new one exactly
    // "Contado".
    box()->clear();
    type(QStringLiteral("Contado"));
    click(image("imgMas"));
    EXPECT_EQ(control->codigo, QStringLiteral("1"));
    Recordset term = query(QStringLiteral("SELECT CantidadDias, HabilitadoPara, DtoMaximo, FechaHora_Grabacion FROM "
                                          "V_TA_Cpra_Vta"));
    ASSERT_FALSE(term.eof());
    EXPECT_EQ(term.value(QStringLiteral("HabilitadoPara")).toString(), QStringLiteral("VC"));
    EXPECT_EQ(term.value(QStringLiteral("DtoMaximo")).toInt32(), 100);
    // Only the day of the fixed clock is kept: 10:30 is stored as midnight.
    EXPECT_EQ(term.value(QStringLiteral("FechaHora_Grabacion")).toDate(), QDateTime(QDate(2026, 12, 12), QTime(0, 0)));
    EXPECT_TRUE(prompts().records().empty());
}

// The quote and semicolon are stored literally and padded like any text. Code 1 means exactly one
// row was added.
TEST_F(CodeSearchTest, QuotesInTheDescriptionAreWrittenAsTyped) {
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("TA_ESTADOS")));
    type(QStringLiteral("D'Arc; DROP TABLE x"));
    click(image("imgMas"));
    Recordset rs = query(QStringLiteral("SELECT DESCRIPCION FROM TA_ESTADOS"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(QStringLiteral("DESCRIPCION")).toString(), fitted("D'Arc; DROP TABLE x"));
    EXPECT_EQ(control->codigo, QStringLiteral("1"));
}
