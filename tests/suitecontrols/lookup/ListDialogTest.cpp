// The list lookup dialog, driven through the lookup class as a user drives it, on a SQLite ERP file and on
// the test MariaDB.
#include "LookupUiFixture.h"

#include "db/SessionVariables.h"
#include "suitecontrols/lookup/ColumnWidthsFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

// Drives the list lookup dialog Lib_FrmCons3 with keys, clicks and the wheel while a Lib_ClsCons3
// call holds it open. That call can be ConsultaSearch, CheckOpciones or MenuOpciones. The tests
// register a whenShown handler first and then make the call, which shows the dialog and runs the
// handler. Afterwards they check what the call left in ValorDevuelto, Valores, Cantidades and its
// reference arguments. Answers to message boxes are queued in prompts() before the key or click
// that raises them, and each box's text, title and style are read back from its records.
// ListDialog runs on every backend the macro lists; ListDialogLocal runs on SQLite only.
class ListDialog : public LookupUiTest {};
INSTANTIATE_DB_BACKENDS(ListDialog);

// A user types in a search box, narrows with F5 and takes a row with Enter; the results are
// checked against the SQL the dialog built and the values the lookup object returns.
TEST_P(ListDialog, TypingSelectsF5NarrowsAndEnterReturnsTheValue) {
    writeDefinitions();
    // With this setting off, the F5 clause matches from the start of the column. The checked SQL
    // has the typed text right after the opening quote; the next test turns the setting on and
    // finds text in the middle.
    setting(QStringLiteral("USACONSULTALIKE"), QStringLiteral("NO"));
    // f.sql is copied out while the dialog still exists so that it can be checked after
    // ConsultaSearch returns.
    QString shownSql;
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        QTreeWidget* l = list(f);
        EXPECT_EQ(column(l), (QStringList{QStringLiteral("Abril SA"), QStringLiteral("Baltico SRL"),
                                          QStringLiteral("O'Brien\\Hnos")}));
        // Typing selects the first row whose text starts with the typed letters, ignoring case:
        // "ab" selects "Abril SA".
        type(box(f, 0), QStringLiteral("ab"));
        EXPECT_EQ(selected(l), QStringLiteral("Abril SA"));
        type(box(f, 0), QStringLiteral("zz")); // no match: the selection stays
        EXPECT_EQ(selected(l), QStringLiteral("Abril SA"));
        // F5 with a quote and a backslash: the statement runs and finds the row as typed.
        type(box(f, 0), QStringLiteral("o'brien\\h"));
        // F5 runs the statement again with a like clause built from the box. The quote in the
        // typed text is doubled in the SQL, so the statement still parses and the one matching row
        // is found.
        press(box(f, 0), Qt::Key_F5);
        shownSql = f.sql;
        EXPECT_TRUE(box(f, 0)->currentText().isEmpty());
        EXPECT_EQ(column(l), QStringList{QStringLiteral("O'Brien\\Hnos")});
        EXPECT_EQ(selected(l), QStringLiteral("O'Brien\\Hnos")); // the emptied box selects the first row
        EXPECT_EQ(QApplication::focusWidget(), box(f, 0));
        press(box(f, 0), Qt::Key_Return); // Enter in the box takes the row as Enter in the list does
    });
    Lib_ClsCons3 consultas;
    // Masks are switched on and read from consultas.klb in the test folder.
    consultas.gUsarMascarasConsultas = true;
    consultas.gRutaMascaraConsultas = path(QStringLiteral("consultas.klb"));
    // The returned value comes from the CODIGO column, whichever column the user searched in.
    consultas.CampoDevuelto = QStringLiteral("CODIGO");
    // NO_ESTA names no column of the table; its slot in Valores comes back empty instead of
    // failing the lookup.
    std::optional<QStringList> columns = QStringList{QStringLiteral("RAZON_SOCIAL"), QStringLiteral("NO_ESTA")};
    QString campo, where;
    // ConsultaSearch shows the dialog modally and returns only after the handler above has pressed
    // Enter.
    consultas.ConsultaSearch(QStringLiteral("VT_CLIENTES"), columns, QString(), campo, where);
    EXPECT_TRUE(shownSql.contains(QStringLiteral(" and RAZON_SOCIAL like 'o''brien")));
    // CODIGO comes back exactly as stored, leading spaces included: four characters, "   4".
    EXPECT_EQ(consultas.ValorDevuelto, Variant(QStringLiteral("   4")));
    // Valores has one entry for each requested column, in the requested order; the column the row
    // lacks gives an empty string.
    EXPECT_EQ(consultas.Valores, (QStringList{QStringLiteral("O'Brien\\Hnos"), QString()}));
}

// With USACONSULTALIKE set to SI, F5 matches the typed text anywhere in the column, not only at
// its start.
TEST_P(ListDialog, ContainsModeFindsTheWordsAnywhere) {
    setting(QStringLiteral("USACONSULTALIKE"), QStringLiteral("SI"));
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        // Box 1 sits over RAZON_SOCIAL. "rien\h" lies in the middle of the name, so only the
        // contains mode can find it.
        type(box(f, 1), QStringLiteral("rien\\h"));
        press(box(f, 1), Qt::Key_F5);
        EXPECT_EQ(column(list(f)), QStringList{QStringLiteral("4")}); // the first column is trimmed
        press(list(f), Qt::Key_Return);
    });
    Lib_ClsCons3 consultas;
    // Returning RAZON_SOCIAL shows that the quote and the backslash come back unchanged.
    consultas.CampoDevuelto = QStringLiteral("RAZON_SOCIAL");
    std::optional<QStringList> columns;
    QString campo, where;
    consultas.ConsultaSearch(QStringLiteral("SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES ORDER BY CODIGO"), columns,
                             QString(), campo, where);
    EXPECT_EQ(consultas.ValorDevuelto, Variant(QStringLiteral("O'Brien\\Hnos")));
}

// Checks mode: the rows the caller names start checked, the user checks one more, and Valores
// lists every checked row in the list's order.
TEST_P(ListDialog, CheckedRowsComeBackInListOrderAndCancelEmptiesTheOutcome) {
    // The ORDER BY on the name makes the list order differ from code order, so the expected
    // Valores proves the list's order is used.
    const QString statement = QStringLiteral("SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES ORDER BY RAZON_SOCIAL");
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        QTreeWidget* l = list(f);
        // The caller's values start checked: whole values, trimmed.
        EXPECT_EQ(l->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(l->topLevelItem(1)->checkState(0), Qt::Unchecked);
        // Space on the selected fourth row checks it, adding it to the two rows that started
        // checked.
        select(l, 3);
        press(l, Qt::Key_Space);
        press(l, Qt::Key_Return);
    });
    Lib_ClsCons3 consultas;
    consultas.Checks = true;
    consultas.CampoDevuelto = QStringLiteral("CODIGO");
    std::optional<QStringList> columns = QStringList();
    QString campo, where;
    // The last argument lists the CampoDevuelto values that start checked.
    consultas.ConsultaSearch(statement, columns, QString(), campo, where, QString(), false, QStringLiteral("2, 3"));
    // Abedul SA (3), Baltico SRL (2) and O'Brien (4), in the list's order.
    EXPECT_EQ(consultas.Valores, (QStringList{QStringLiteral("   3"), QStringLiteral("   2"), QStringLiteral("   4")}));
    // The call resets Checks, CampoDevuelto and columns. A reused object must set them again
    // before its next search, as the cancel case below does.
    EXPECT_FALSE(consultas.Checks);
    EXPECT_TRUE(consultas.CampoDevuelto.isEmpty());
    EXPECT_FALSE(columns.has_value());

    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        select(list(f), 0);
        // Closing the window instead of pressing a cancel button must give the same empty outcome.
        f.close(); // closing the window cancels
    });
    consultas.Checks = true;
    // The old value is set first so that the cancel is seen to clear it rather than leave it
    // alone.
    consultas.ValorDevuelto = QStringLiteral("previo");
    // columns gets a value here so that the cancel can be seen to reset it as well.
    columns = QStringList{QStringLiteral("CODIGO")};
    consultas.ConsultaSearch(statement, columns, QString(), campo, where);
    EXPECT_EQ(consultas.ValorDevuelto, Variant(QString()));
    EXPECT_FALSE(consultas.Valores.has_value());
    EXPECT_FALSE(consultas.Checks);
    EXPECT_FALSE(columns.has_value());
}

// F12 on a selected article row asks whether to report that article as a stock shortage. Yes
// writes a row to V_MV_FALTANTES; No writes nothing; a failed write is shown to the user and
// logged.
TEST_P(ListDialog, ReportsTheSelectedArticleAsAStockShortage) {
    // The description is built with literal() and holds a quote and a backslash; the check below
    // shows it is stored and read back as written.
    run(QStringLiteral("INSERT INTO VT_MA_ARTICULOS VALUES ('D01', ") + literal(QStringLiteral("Llave O'Brien\\x")) +
        QStringLiteral(", 1, 0, 0, 0)"));
    // The report's Usuario column is taken from this global, which is cleared at the end of the
    // test.
    gUsuarioSistema = QStringLiteral("ana");
    // The fixed clock makes FechaHora predictable.
    const TestClockGuard clock(QDateTime(QDate(2026, 3, 4), QTime(9, 15, 30)));
    Lib_ClsCons3 consultas;
    std::optional<QStringList> columns;
    QString campo, where;
    std::vector<QStringList> reported;
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        QTreeWidget* l = list(f);
        l->clearSelection();
        press(l, Qt::Key_F12); // no row selected: nothing to report
        // Ordered by IdArticulo the rows are A01, A02, B01, B02, C01 and D01, so index 5 is the
        // inserted D01.
        select(l, 5);
        prompts().answer(mb::Yes);
        press(l, Qt::Key_F12);
        // The table is read inside the handler because it is dropped further on.
        Recordset rs = gDB().gCnn().execute(QStringLiteral("SELECT FechaHora, IdArticulo, Descripcion, Usuario FROM "
                                                           "V_MV_FALTANTES"));
        // The state check keeps the loop from reading a recordset that failed to open.
        for (; rs.state() == ado::StateOpen && !rs.eof(); rs.moveNext())
            reported.push_back({rs.value(QStringLiteral("FechaHora")).toDate().toString(Qt::ISODate),
                                rs.value(QStringLiteral("IdArticulo")).toString(),
                                rs.value(QStringLiteral("Descripcion")).toString(),
                                rs.value(QStringLiteral("Usuario")).toString()});
        select(l, 0);
        // Answering No writes nothing, so the table keeps its one reported row.
        prompts().answer(mb::No);
        press(l, Qt::Key_F12);
        // A row that cannot be written is said and logged.
        run(QStringLiteral("DROP TABLE V_MV_FALTANTES"));
        prompts().answer(mb::Yes).answer(mb::Ok);
        press(l, Qt::Key_F12);
        click(button(f, "cmdCancelar"));
    });
    consultas.ConsultaSearch(QStringLiteral("SELECT IdArticulo, Descripcion FROM VT_MA_ARTICULOS ORDER BY IdArticulo"),
                             columns, QString(), campo, where);
    // Only the Yes answer wrote a row. The No answer and the F12 with nothing selected added none.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0],
              (QStringList{QStringLiteral("2026-03-04T09:15:30"), QString(22, u' ') + QStringLiteral("D01"),
                           QStringLiteral("Llave O'Brien\\x"), QStringLiteral("ana")}));
    const auto& r = prompts().records();
    // Four boxes: three shortage questions (Yes, No, Yes) and the error from the dropped table.
    // The F12 with no row selected raised none.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].text, QStringLiteral("Desea informar el articulo D01 Llave O'Brien\\x\ncomo un faltante de stock?"));
    EXPECT_EQ(r[0].title, QStringLiteral("Atención!"));
    EXPECT_EQ(r[0].style, mb::YesNo | mb::Question);
    EXPECT_EQ(r[3].style, mb::OkOnly | mb::Critical);
    // The failed write is logged under the name of the key handler.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Form_KeyDown")));
    // The user name is cleared so that later tests do not write it.
    gUsuarioSistema.clear();

    // A lookup that is not about articles has no shortage report.
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        select(list(f), 0);
        press(list(f), Qt::Key_F12);
        click(button(f, "cmdCancelar"));
    });
    consultas.ConsultaSearch(QStringLiteral("SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES"), columns, QString(), campo,
                             where);
    // The count is still four, so F12 on a customer lookup raised no question.
    EXPECT_EQ(prompts().records().size(), 4u);
}

/// The dialog's own behaviour, which does not depend on the server.
class ListDialogLocal : public LookupUiTest {
protected:
    /// What a person reads of a picker: its title, its column's caption, its options and its buttons, each
    /// whole; its search box names no column the list does not have.
    static void expectPickerWhole(Lib_FrmCons3& f) {
        QTreeWidget* l = list(f);
        // The title bar holds the window's icon and three buttons beside the title, each about as wide as the
        // bar is high.
        QFont titleFont = f.font();
        titleFont.setBold(true);
        const int titleBar = 4 * f.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        EXPECT_LE(QFontMetrics(titleFont).horizontalAdvance(f.windowTitle()) + titleBar, f.width())
            << "the title is cut";
        // sectionSizeHint is the width the caption needs; a narrower section would cut it.
        EXPECT_LE(l->header()->sectionSizeHint(0), l->header()->sectionSize(0)) << "the caption is cut";
        // QTreeView makes sizeHintForColumn protected, so it is called through the public
        // QAbstractItemView declaration. It gives the width the widest option needs.
        EXPECT_LE(static_cast<QAbstractItemView*>(l)->sizeHintForColumn(0), l->columnWidth(0)) << "an option is cut";
        EXPECT_TRUE(box(f, 0)->lineEdit()->placeholderText().isEmpty());
        std::vector<QRect> shown;
        for (const char* name : {"CmdAceptar", "cmdCancelar", "CmdTodos", "CmdNuevo"}) {
            QPushButton* b = button(f, name);
            // The button's rectangle is mapped into the form's coordinates so that it can be
            // tested against the form and the other buttons.
            const QRect r(b->mapTo(&f, QPoint(0, 0)), b->size());
            EXPECT_TRUE(f.rect().contains(r)) << name;
            EXPECT_GE(b->width(), b->sizeHint().width()) << name << " is cut";
            // Every pair of the four buttons is compared, so no two may overlap.
            for (const QRect& other : shown)
                EXPECT_FALSE(r.intersects(other)) << name;
            shown.push_back(r);
        }
    }
};
// Only SQLite is listed, so these tests run once.
INSTANTIATE_TEST_SUITE_P(Sqlite, ListDialogLocal, ::testing::Values(Db::Sqlite), dbParamName);

// The German locale writes decimals with a comma, yet quantities stay with a dot when shown,
// edited and returned.
TEST_P(ListDialogLocal, QuantitiesAreEditedWithDotsWhateverTheLocale) {
    // The locale in force before the test is kept here and restored once the search has returned.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        QTreeWidget* l = list(f);
        const auto quantity = [l](int row) { return l->topLevelItem(row)->text(2); };
        const auto checked = [l](int row) { return l->topLevelItem(row)->checkState(0) == Qt::Checked; };
        // The column is wide enough for its values as the rows draw them (bold, 10 points).
        const int margin = l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1;
        EXPECT_GE(l->header()->sectionSize(2),
                  QFontMetrics(l->topLevelItem(0)->font(2)).horizontalAdvance(QStringLiteral("0.00")) + 2 * margin);
        select(l, 0);
        // Insert adds one to the quantity and checks the row: "0.00" becomes "1.0".
        press(l, Qt::Key_Insert);
        EXPECT_EQ(quantity(0), QStringLiteral("1.0"));
        EXPECT_TRUE(checked(0));
        press(l, Qt::Key_Insert);
        EXPECT_EQ(quantity(0), QStringLiteral("2.0"));
        // Insert with Control held changes nothing.
        press(l, Qt::Key_Insert, Qt::ControlModifier); // nothing
        EXPECT_EQ(quantity(0), QStringLiteral("2.0"));

        select(l, 1);
        // Shift+Insert asks for a quantity. The queued answer 2.5 is shown as "2.50", with two
        // decimals, while the Insert steps show one decimal.
        prompts().input(QStringLiteral("2.5"));
        press(l, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(quantity(1), QStringLiteral("2.50"));
        EXPECT_TRUE(checked(1));
        // A cancelled prompt, a word and a negative number are each refused, and the quantity
        // stays "2.50".
        for (const std::optional<QString>& refused :
             {std::optional<QString>(), std::optional(QStringLiteral("dos")), std::optional(QStringLiteral("-1"))}) {
            prompts().input(refused);
            press(l, Qt::Key_Insert, Qt::ShiftModifier);
            EXPECT_EQ(quantity(1), QStringLiteral("2.50"));
        }
        // Delete takes one away: 2.50 becomes 1.5.
        press(l, Qt::Key_Delete);
        EXPECT_EQ(quantity(1), QStringLiteral("1.5"));

        select(l, 2);
        prompts().input(QString());
        press(l, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(quantity(2), QStringLiteral("0.00")); // an empty answer is none, and the row is checked
        EXPECT_TRUE(checked(2));
        // Delete at zero keeps the quantity at "0.00" but unchecks the row, so the row is left out
        // of Valores.
        press(l, Qt::Key_Delete);
        EXPECT_EQ(quantity(2), QStringLiteral("0.00"));
        EXPECT_FALSE(checked(2));
        press(l, Qt::Key_Return);
    });
    Lib_ClsCons3 consultas;
    consultas.Checks = true;
    // UsaCantidades makes the call fill Cantidades from the Cantidad column.
    consultas.UsaCantidades = true;
    std::optional<QStringList> columns;
    QString campo, where;
    consultas.ConsultaSearch(QStringLiteral("SELECT IdArticulo, Descripcion, '0.00' AS Cantidad FROM VT_MA_ARTICULOS "
                                            "ORDER BY IdArticulo"),
                             columns, QString(), campo, where);
    QLocale::setDefault(saved);
    // Only the rows still checked come back; the third row was unchecked by Delete.
    EXPECT_EQ(consultas.Valores, (QStringList{QStringLiteral("A01"), QStringLiteral("A02")}));
    // Cantidades runs in step with Valores: A01 got 2.0 and A02 got 1.5.
    EXPECT_EQ(consultas.Cantidades, (QStringList{QStringLiteral("2.0"), QStringLiteral("1.5")}));

    // Without a "Cantidad" column the keys have nothing to edit: the operator is told, nothing changes.
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        select(list(f), 0);
        // Insert without a Cantidad column raises a box, which this queued Abort answers.
        prompts().answer(mb::Abort);
        press(list(f), Qt::Key_Insert);
        // Space still checks the row, even though Insert could not set a quantity.
        press(list(f), Qt::Key_Space);
        press(list(f), Qt::Key_Return);
    });
    consultas.Checks = true;
    consultas.UsaCantidades = true;
    consultas.ConsultaSearch(QStringLiteral("SELECT IdArticulo, Descripcion FROM VT_MA_ARTICULOS ORDER BY IdArticulo"),
                             columns, QString(), campo, where);
    // The box's title names ListView1_KeyDown, the handler where the Insert failed.
    EXPECT_EQ(prompts().records().back().title.contains(QStringLiteral("ListView1_KeyDown")), true);
    EXPECT_EQ(consultas.Valores, QStringList{QStringLiteral("A01")});
    // The checked row has no quantity to give, so its entry in Cantidades is empty.
    EXPECT_EQ(consultas.Cantidades, QStringList{QString()});
}

TEST_P(ListDialogLocal, TypingInTheListGoesToTheLastSearchBox) {
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        QTreeWidget* l = list(f);
        // The click leaves box 1 as the last box that had the focus.
        click(box(f, 1)->lineEdit()); // the box that had the focus last takes what is typed in the list
        select(l, 0);
        // The letters go into box 1 (Descripcion). The focus moves there and the first matching
        // row, A02, is selected.
        typeKeys(l, QStringLiteral("tu"));
        EXPECT_EQ(box(f, 1)->currentText(), QStringLiteral("tu"));
        EXPECT_EQ(selected(l), QStringLiteral("A02"));
        EXPECT_EQ(QApplication::focusWidget(), box(f, 1));
        select(l, 1);
        // Backspace in the list removes the last letter from that box: "tu" becomes "t".
        press(l, Qt::Key_Backspace);
        select(l, 1);
        press(l, Qt::Key_F3); // a function key types nothing
        // A keypad digit is typed like any other character, so the box reads "t7".
        press(l, Qt::Key_7, Qt::KeypadModifier);
        EXPECT_EQ(box(f, 1)->currentText(), QStringLiteral("t7"));
        // Arrows in a search box hand the focus to the list and leave the box as it was.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp}) {
            click(box(f, 1)->lineEdit());
            press(box(f, 1), key);
            EXPECT_EQ(QApplication::focusWidget(), l) << key;
            EXPECT_EQ(box(f, 1)->currentText(), QStringLiteral("t7")) << key;
        }
        // The box that has the focus is cyan; the others are white.
        EXPECT_EQ(box(f, 1)->lineEdit()->palette().color(QPalette::Base), QColor(Qt::white));
        click(box(f, 0)->lineEdit());
        // QColor(0, 255, 255) is cyan.
        EXPECT_EQ(box(f, 0)->lineEdit()->palette().color(QPalette::Base), QColor(0, 255, 255));
        click(button(f, "cmdCancelar"));
    });
    Lib_ClsCons3 consultas;
    std::optional<QStringList> columns;
    QString campo, where;
    consultas.ConsultaSearch(QStringLiteral("SELECT IdArticulo, Descripcion FROM VT_MA_ARTICULOS ORDER BY IdArticulo"),
                             columns, QString(), campo, where);
}

// CmdTodos inverts every check. F5 narrows the current statement, and CmdNueva goes back to the
// statement the search started with.
TEST_P(ListDialogLocal, MarkInvertsTheChecksAndNewSearchGoesBackToTheFirstStatement) {
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        QTreeWidget* l = list(f);
        const auto checks = [l] {
            QString s;
            for (int i = 0; i < l->topLevelItemCount(); ++i)
                s += l->topLevelItem(i)->checkState(0) == Qt::Checked ? u'x' : u'.';
            return s;
        };
        EXPECT_EQ(checks(), QStringLiteral("x..x."));
        click(button(f, "CmdTodos"));
        // The inversion turns "x..x." into ".xx.x".
        EXPECT_EQ(checks(), QStringLiteral(".xx.x"));

        // The star in "t*" becomes a percent sign, and F5 appends another, giving like 't%%'.
        type(box(f, 1), QStringLiteral("t*"));
        press(box(f, 1), Qt::Key_F5);
        EXPECT_EQ(column(l), (QStringList{QStringLiteral("A01"), QStringLiteral("A02")}));
        // The second F5 adds its clause to the first with "and", so narrowing adds up over
        // searches.
        type(box(f, 0), QStringLiteral("A02"));
        press(box(f, 0), Qt::Key_F5);
        EXPECT_EQ(column(l), QStringList{QStringLiteral("A02")});
        EXPECT_TRUE(f.sql.contains(QStringLiteral(" where Descripcion like 't%%'  and IdArticulo like 'A02%' ")));
        click(button(f, "CmdNueva"));
        // All five rows are back, so the earlier clauses were dropped.
        EXPECT_EQ(column(l).size(), 5);
        click(button(f, "cmdCancelar"));
    });
    Lib_ClsCons3 consultas;
    consultas.Checks = true;
    consultas.CampoDevuelto = QStringLiteral("IdArticulo");
    std::optional<QStringList> columns;
    QString campo, where;
    consultas.ConsultaSearch(QStringLiteral("SELECT IdArticulo, Descripcion FROM VT_MA_ARTICULOS ORDER BY IdArticulo"),
                             columns, QString(), campo, where, QString(), false, QStringLiteral("a01, B02 ,,@10"));
}

TEST_P(ListDialogLocal, PreChecksTakeWholeValuesOnly) {
    struct Case {
        const char* valores;
        const char* checks;
    } cases[] = {{"A01,B02", "x..x."}, {"A0,01", "....."}, {"", "....."}, {"@10", "....."}, {" , ", "....."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valores);
        QString checks;
        whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
            QTreeWidget* l = list(f);
            for (int i = 0; i < l->topLevelItemCount(); ++i)
                checks += l->topLevelItem(i)->checkState(0) == Qt::Checked ? u'x' : u'.';
            click(button(f, "cmdCancelar"));
        });
        Lib_ClsCons3 consultas;
        consultas.Checks = true;
        consultas.CampoDevuelto = QStringLiteral("IdArticulo");
        std::optional<QStringList> columns;
        QString campo, where;
        consultas.ConsultaSearch(
            QStringLiteral("SELECT IdArticulo, Descripcion FROM VT_MA_ARTICULOS ORDER BY IdArticulo"), columns,
            QString(), campo, where, QString(), false, QString::fromUtf8(c.valores));
        EXPECT_EQ(checks, QString::fromUtf8(c.checks));
    }
}

// With MOSTRARSTOCKENCONSULTAS on, each article row's Descripcion text is painted in one of the
// four level colours, chosen from PUNTOPEDIDO and Stock.
TEST_P(ListDialogLocal, ArticleRowsArePaintedByStockLevel) {
    setting(QStringLiteral("MOSTRARSTOCKENCONSULTAS"), QStringLiteral("si"));
    setting(QStringLiteral("STK_NIVEL1"), QStringLiteral("255"));      // red
    setting(QStringLiteral("STK_NIVEL2"), QStringLiteral("65280"));    // green
    setting(QStringLiteral("STK_NIVEL3"), QStringLiteral("16711680")); // blue
    setting(QStringLiteral("STK_NIVEL4"), QStringLiteral("8421504"));  // grey
    std::vector<QColor> colours;
    int shown = 0;
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        QTreeWidget* l = list(f);
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            colours.push_back(l->topLevelItem(i)->foreground(1).color());
        // The handler runs on every show, including the second search below, so the counter limits
        // the screenshot to the first show.
        if (shown++ == 0)
            saveScreenshot(&f, QStringLiteral("Lib_FrmCons3"));
        click(button(f, "cmdCancelar"));
    });
    Lib_ClsCons3 consultas;
    std::optional<QStringList> columns;
    QString campo, where;
    consultas.ConsultaSearch(QStringLiteral("SELECT IdArticulo, Descripcion, PUNTOPEDIDO, Stock FROM VT_MA_ARTICULOS "
                                            "ORDER BY IdArticulo"),
                             columns, QString(), campo, where);
    // A01: no reorder point, stock 5; A02: above; B01: below; B02: at it; C01: no stock.
    EXPECT_EQ(colours, (std::vector<QColor>{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                            QColor(128, 128, 128), QColor(128, 128, 128)}));

    // Without the stock columns the rows keep the list's colour, and nothing is said.
    colours.clear();
    // The same handler records again, and the colour is compared with a fresh item's default.
    consultas.ConsultaSearch(QStringLiteral("SELECT IdArticulo, Descripcion FROM VT_MA_ARTICULOS"), columns, QString(),
                             campo, where);
    ASSERT_EQ(colours.size(), 5u);
    EXPECT_EQ(colours[0], QTreeWidgetItem().foreground(1).color());
}

TEST_P(ListDialogLocal, SavedWidthsApplyAndTheBoxesFollowTheColumns) {
    // One record per table: the key, then the widths separated by pipes.
    writeFile(path(QStringLiteral("ConsultasLen.klb")), "\"VT_MA_ARTICULOS\",\"1500|3000|\"\r\n");
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        QHeaderView* header = list(f)->header();
        // A short record sets the leading columns; the others keep their own width.
        EXPECT_EQ(header->sectionSize(0), 100);
        EXPECT_EQ(header->sectionSize(1), 200);
        EXPECT_GT(header->sectionSize(2), 0);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(box(f, i)->x(), header->sectionPosition(i));
            // Each box is its column's width less 50 / 15 of a pixel, within one pixel.
            EXPECT_NEAR(box(f, i)->width(), header->sectionSize(i) - 50 / 15.0, 1);
        }
        EXPECT_LE(f.frameGeometry().width(), f.screen()->availableGeometry().width());
        // The width set here is saved when a form that has GrabarCfg on is unloaded.
        header->resizeSection(2, 90);
        click(button(f, "cmdCancelar"));
    });
    // The stock-article list shares the article table's widths, and saves under that key.
    Lib_FrmCons3 form;
    // The handler above runs when this form is shown. Its statement reads Stk_ma_articulos, yet it
    // opens with the widths of the VT_MA_ARTICULOS record.
    form.sql = QStringLiteral("SELECT IdArticulo, Descripcion, Precio1 FROM Stk_ma_articulos");
    // The view only has to exist by the time showModal runs the statement.
    run(QStringLiteral("CREATE VIEW Stk_ma_articulos AS SELECT * FROM VT_MA_ARTICULOS"));
    form.GrabarCfg = true;
    form.showModal();
    // Unloading writes the third column's 90 pixels as 1350, that is 90 times 15.
    form.unload();
    form.showModal();
    // The second show and unload rewrite the same record, so the file still has one line.
    form.unload();
    EXPECT_EQ(readAll(path(QStringLiteral("ConsultasLen.klb"))),
              QStringLiteral("\"VT_MA_ARTICULOS\",\"1500|3000|1350|\"\r\n"));

    // A save that fails says why and keeps the old file.
    QDir().mkpath(path(QStringLiteral("CONSULTASLEN.AUX")));
    prompts().answer(mb::Ok);
    form.showModal();
    form.unload();
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_EQ(prompts().records()[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(prompts().records()[0].style, mb::OkOnly | mb::Critical);
    // The file is byte for byte what the second save left.
    EXPECT_EQ(readAll(path(QStringLiteral("ConsultasLen.klb"))),
              QStringLiteral("\"VT_MA_ARTICULOS\",\"1500|3000|1350|\"\r\n"));
}

// The form's own horizontal bar moves the list's columns and the search boxes over them together.
// Every way of scrolling is tried, and after each one the boxes must still sit over their columns.
TEST_P(ListDialogLocal, OneScrollerMovesTheBoxesWithTheColumns) {
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        QTreeWidget* l = list(f);
        QHeaderView* header = l->header();
        // HScroll1 is the form's own scroll bar, not the list's.
        auto* bar = f.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
        // Where the person sees a column start, and the box over it.
        const auto columnLeft = [&](int i) {
            return header->mapTo(&f, QPoint(header->sectionViewportPosition(i), 0)).x();
        };
        const auto boxLeft = [&](int i) { return box(f, i)->mapTo(&f, QPoint(0, 0)).x(); };
        const auto boxesOverColumns = [&](const char* after) {
            for (int i = 0; i < l->columnCount(); ++i) {
                EXPECT_EQ(boxLeft(i), columnLeft(i)) << after << ": box " << i;
                // Each box's placeholder is the caption of the column it sits over.
                EXPECT_EQ(box(f, i)->lineEdit()->placeholderText(), l->headerItem()->text(i)) << i;
            }
        };
        // The six columns must be wider than the list, or there is nothing to scroll.
        ASSERT_GT(header->length(), l->viewport()->width()) << "the columns fit: nothing to scroll";
        // One horizontal scroller, and the list opens at its first column.
        int bars = 0;
        // The count checks that the list shows no horizontal bar of its own next to HScroll1.
        for (const QScrollBar* b : f.findChildren<QScrollBar*>())
            bars += b->orientation() == Qt::Horizontal && b->isVisible() ? 1 : 0;
        EXPECT_EQ(bars, 1);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(header->sectionViewportPosition(0), 0);
        boxesOverColumns("opening");

        // The bar's page area, then its thumb dragged to the end.
        click(bar, QPoint(bar->width() - 30, bar->height() / 2));
        EXPECT_LT(header->sectionViewportPosition(0), 0);
        boxesOverColumns("a page");
        // The thumb's rectangle comes from the style, using an option built from the bar's current
        // range and value.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Horizontal;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->value();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        const QRect thumb =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        QWindow* window = f.windowHandle();
        // The press, move and release go to the window at form coordinates, so the bar gets them
        // as one drag.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, bar->mapTo(&f, thumb.center()));
        QTest::mouseMove(window, bar->mapTo(&f, QPoint(bar->width() - 2, thumb.center().y())));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier,
                            bar->mapTo(&f, QPoint(bar->width() - 2, thumb.center().y())));
        EXPECT_EQ(bar->value(), bar->maximum());
        // At the bar's maximum the last column ends exactly at the list's right edge.
        EXPECT_EQ(columnLeft(l->columnCount() - 1) + header->sectionSize(l->columnCount() - 1),
                  l->viewport()->mapTo(&f, QPoint(l->viewport()->width(), 0)).x())
            << "the last column ends at the list's right edge";
        boxesOverColumns("the thumb");

        // Searching in a box leaves the columns where they are.
        const int before = header->sectionViewportPosition(0);
        // Box 4 is over Stock; typing "2" selects A02 without scrolling the columns.
        type(box(f, 4), QStringLiteral("2"));
        EXPECT_EQ(selected(l), QStringLiteral("A02"));
        EXPECT_EQ(header->sectionViewportPosition(0), before);

        // Home in the list goes back to the first column; Right and Left move over the columns.
        select(l, 2);
        press(l, Qt::Key_Home);
        EXPECT_EQ(header->sectionViewportPosition(0), 0);
        boxesOverColumns("Home");
        press(l, Qt::Key_Right);
        EXPECT_LT(header->sectionViewportPosition(0), 0);
        boxesOverColumns("Right");
        press(l, Qt::Key_Left);
        EXPECT_EQ(header->sectionViewportPosition(0), 0);

        // The wheel over the boxes, over the bar, and turned sideways over the rows.
        wheel(box(f, 1), QPoint(0, -120));
        EXPECT_LT(header->sectionViewportPosition(0), 0);
        EXPECT_NE(QApplication::focusWidget(), box(f, 1)) << "the wheel put the focus into a box";
        boxesOverColumns("the wheel over the boxes");
        wheel(bar, QPoint(0, 120));
        EXPECT_EQ(header->sectionViewportPosition(0), 0);
        // A sideways turn of the wheel over the rows also moves the columns.
        wheel(l->viewport(), QPoint(-120, 0));
        EXPECT_LT(header->sectionViewportPosition(0), 0);
        boxesOverColumns("the wheel over the rows");

        // A box reached with Tab comes into view with its column.
        press(l, Qt::Key_Home);
        click(box(f, 0)->lineEdit());
        for (int i = 1; i < l->columnCount(); ++i)
            press(box(f, i - 1), Qt::Key_Tab);
        const int last = l->columnCount() - 1;
        ASSERT_EQ(QApplication::focusWidget(), box(f, last));
        // Once reached with Tab, the last box's column is brought in fully, ending at the list's
        // right edge.
        EXPECT_EQ(columnLeft(last) + header->sectionSize(last),
                  l->viewport()->mapTo(&f, QPoint(l->viewport()->width(), 0)).x());
        boxesOverColumns("Tab");

        // F5 loads the list again; the box it was pressed in stays in view.
        const int shown = header->sectionViewportPosition(0);
        type(box(f, 4), QStringLiteral("2"));
        // F5 reloads the list down to A02, and the scroll position saved before stays.
        press(box(f, 4), Qt::Key_F5);
        EXPECT_EQ(column(l), QStringList{QStringLiteral("A02")});
        EXPECT_EQ(header->sectionViewportPosition(0), shown);
        boxesOverColumns("F5");
        click(button(f, "cmdCancelar"));
    });
    Lib_ClsCons3 consultas;
    std::optional<QStringList> columns;
    QString campo, where;
    // Six columns, Descripcion appearing twice under the alias Otra, make the list wider than the
    // form.
    consultas.ConsultaSearch(QStringLiteral("SELECT IdArticulo, Descripcion, Precio1, PUNTOPEDIDO, Stock, Descripcion "
                                            "AS Otra FROM VT_MA_ARTICULOS ORDER BY IdArticulo"),
                             columns, QString(), campo, where);
}

// A statement that fails and one that finds no rows both leave ValorDevuelto empty.
TEST_P(ListDialogLocal, BadStatementsEndCleanly) {
    struct Case {
        const char* sql;
        size_t prompts; ///< what the database layer says, once
        int shows;
    } cases[] = {
        {"SELECT * FROM NO_EXISTE", 1, 0},
        {"SELECT IdArticulo FROM VT_MA_ARTICULOS WHERE 1 = 0", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        int shows = 0;
        whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
            ++shows;
            EXPECT_EQ(list(f)->topLevelItemCount(), 0);
            EXPECT_EQ(list(f)->columnCount(), 1);
            EXPECT_EQ(f.CantidadFilas, 0);
            press(list(f), Qt::Key_Return); // nothing selected: nothing taken
        });
        const size_t before = prompts().records().size();
        // One Abort is queued for each box the case expects.
        for (size_t i = 0; i < c.prompts; ++i)
            prompts().answer(mb::Abort);
        Lib_ClsCons3 consultas;
        // The old value is set first so that the clearing can be seen.
        consultas.ValorDevuelto = QStringLiteral("previo");
        std::optional<QStringList> columns;
        QString campo, where;
        consultas.ConsultaSearch(QString::fromUtf8(c.sql), columns, QString(), campo, where);
        EXPECT_EQ(prompts().records().size() - before, c.prompts);
        EXPECT_EQ(shows, c.shows);
        EXPECT_TRUE(consultas.ValorDevuelto.toString().isEmpty());
    }
}

TEST_P(ListDialogLocal, ADateColumnIsSortedByTheServer) {
    run(QStringLiteral("CREATE TABLE MA_VENCE (Codigo %1, FechaVencimiento DATETIME)").arg(text(10)));
    run(QStringLiteral("INSERT INTO MA_VENCE VALUES ('a', '2026-02-01'), ('b', '2025-12-31'), ('c', '2026-01-15')"));
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        QTreeWidget* l = list(f);
        // The signal is emitted directly, as a click on the caption would emit it; clicking Codigo
        // lists c, b, a.
        l->header()->sectionClicked(0);
        EXPECT_EQ(column(l), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
        // Clicking the date column orders the rows b, c, a, which is the order of the inserted
        // dates.
        l->header()->sectionClicked(1);
        EXPECT_EQ(column(l), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
        // The clicks leave f.sql without an ORDER BY; it differs from the given statement only by
        // a trailing space.
        EXPECT_EQ(f.sql, QStringLiteral("SELECT Codigo, FechaVencimiento FROM MA_VENCE "));
        click(button(f, "cmdCancelar"));
    });
    Lib_ClsCons3 consultas;
    std::optional<QStringList> columns;
    QString campo, where;
    consultas.ConsultaSearch(QStringLiteral("SELECT Codigo, FechaVencimiento FROM MA_VENCE"), columns, QString(), campo,
                             where);
}

// A picker shows fixed options with no statement: its title, its options, the first one checked,
// and no CmdNueva button.
TEST_P(ListDialogLocal, PickersShowTheirOptions) {
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Colores"));
        EXPECT_TRUE(button(f, "CmdNueva")->isHidden());
        EXPECT_EQ(column(list(f)), (QStringList{QStringLiteral("Rojo"), QStringLiteral("Verde")}));
        EXPECT_EQ(list(f)->topLevelItem(0)->checkState(0), Qt::Checked);
        saveScreenshot(&f, QStringLiteral("Lib_FrmCons3_opciones"));
        expectPickerWhole(f);
        // There is no statement to narrow: F5 leaves the options as they are.
        type(box(f, 0), QStringLiteral("Ro"));
        press(box(f, 0), Qt::Key_F5);
        EXPECT_EQ(column(list(f)), (QStringList{QStringLiteral("Rojo"), QStringLiteral("Verde")}));
        EXPECT_TRUE(f.sql.isEmpty());
        select(list(f), 1);
        press(list(f), Qt::Key_Space);
        // CmdAceptar returns every checked option, Verde now included.
        click(button(f, "CmdAceptar"));
    });
    Lib_ClsCons3 consultas;
    // Each option's first character sets its starting check: "1Rojo" starts checked and "0Verde"
    // does not. The list shows the options without that character.
    consultas.CheckOpciones(QStringLiteral("Colores"), Variant(), {QStringLiteral("1Rojo"), QStringLiteral("0Verde")});
    EXPECT_EQ(consultas.Valores, (QStringList{QStringLiteral("Rojo"), QStringLiteral("Verde")}));

    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        QTreeWidget* l = list(f);
        // A double-click on an option takes it at once and closes the picker.
        userinput::doubleClick(l->viewport(), l->visualItemRect(l->topLevelItem(0)).center());
    });
    // MenuOpciones returns the text of the option taken.
    EXPECT_EQ(consultas.MenuOpciones(QStringLiteral("Uno"), {QStringLiteral("Solo")}), QStringLiteral("Solo"));

    // Titles and options longer than a few letters are whole too.
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        expectPickerWhole(f);
        click(button(f, "cmdCancelar"));
    });
    consultas.MenuOpciones(QStringLiteral("Elegir el color del fondo"),
                           {QStringLiteral("Rojo"), QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW")});
}

// "N&uevo" in a picker names no table: it asks for the suite's table maintenance program, which this program folder
// does not hold. The box says so in the program's own words, naming the program and the folder it looked in; the
// picker stays open.
TEST_P(ListDialogLocal, NewInAPickerSaysWhichProgramIsMissing) {
    // The guard records each program start instead of running the program.
    RecordingLauncherGuard launcher;
    bool open = false;
    whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
        // Abort answers the error box raised by CmdNuevo.
        prompts().answer(mb::Abort);
        click(button(f, "CmdNuevo"));
        open = f.isVisible();
        click(button(f, "cmdCancelar"));
    });
    Lib_ClsCons3 consultas;
    consultas.MenuOpciones(QStringLiteral("Colores"), {QStringLiteral("Rojo"), QStringLiteral("Verde")});
    EXPECT_TRUE(open);
    // No program was started, and the dialog was still open after the box.
    EXPECT_TRUE(launcher.launcher().starts.empty());
    ASSERT_EQ(prompts().records().size(), 1u);
    // The text carries error number 53 and the folder the program was looked for in.
    EXPECT_EQ(prompts().records()[0].text,
              QStringLiteral("Ha ocurrido el Siguiente Error (53) No se encontro el programa \"V_TA_TABLAS\" en la "
                             "carpeta del programa (") +
                  folder() + QStringLiteral(")."));
}

TEST_P(ListDialogLocal, NewOpensTheTablesMaintenanceProgram) {
    struct Case {
        const char* sql;
        const char* program;
        const char* parameter;
    } cases[] = {
        {"SELECT CODIGO, RAZON_SOCIAL FROM VT_CLIENTES", "V_MA_CLIENTES", "1"},
        {"SELECT Codigo, Descripcion FROM MA_ITEMS WHERE Precio > 1", "V_TA_TABLAS", "MA_ITEMS"},
    };
    // Two one-line shell scripts marked executable let the program lookup find both programs.
    for (const char* program : {"V_MA_CLIENTES", "V_TA_TABLAS"}) {
        writeFile(path(QString::fromLatin1(program)), "#!/bin/sh\n");
        QFile::setPermissions(path(QString::fromLatin1(program)), QFile::ReadOwner | QFile::ExeOwner);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        RecordingLauncherGuard launcher;
        int rows = -1;
        whenShown<Lib_FrmCons3>([&](Lib_FrmCons3& f) {
            click(button(f, "CmdNuevo"));
            EXPECT_TRUE(f.isVisible()); // the dialog stays open, the list as it was
            rows = list(f)->topLevelItemCount();
            click(button(f, "cmdCancelar"));
        });
        Lib_ClsCons3 consultas;
        std::optional<QStringList> columns;
        QString campo, where;
        consultas.ConsultaSearch(QString::fromUtf8(c.sql), columns, QString(), campo, where);
        // The list still had its rows after the launch.
        EXPECT_GT(rows, 0);
        ASSERT_EQ(launcher.launcher().starts.size(), 1u);
        const RecordingLauncher::Start& start = launcher.launcher().starts[0];
        EXPECT_EQ(QFileInfo(start.program).fileName(), QString::fromLatin1(c.program));
        // The program gets a single argument, and it holds the parameter as
        // @ParametroAdicional=value;.
        ASSERT_EQ(start.arguments.size(), 1);
        EXPECT_TRUE(start.arguments[0].contains(
            QStringLiteral("@ParametroAdicional=%1;").arg(QString::fromLatin1(c.parameter))))
            << start.arguments[0].toStdString();
    }
}
