// The tree lookup dialog: how it hangs rows under their parents, searches, ticks and returns, on a SQLite ERP
// file and on the test MariaDB.
#include "LookupUiFixture.h"

class TreeDialog : public LookupUiTest {
protected:
    /// A table of codes and descriptions, its rows in the given order (column "Orden").
    void codes(const QStringList& rows) {
        run(QStringLiteral("CREATE TABLE MA_ARBOL (Orden INT, Codigo %1, Descripcion %2)").arg(text(20), text(60)));
        for (int i = 0; i < rows.size(); ++i)
            run(QStringLiteral("INSERT INTO MA_ARBOL VALUES (%1, %2, %3)")
                    .arg(QString::number(i), literal(rows[i]), literal(QStringLiteral("Nodo ") + rows[i])));
    }
    /// Each node's code and the code of its parent ("" for the root's children), in tree order.
    static QStringList shape(QTreeWidget* t) {
        QStringList out;
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
            for (int i = 0; i < node->childCount(); ++i) {
                QTreeWidgetItem* child = node->child(i);
                const QString parent = node->parent() ? node->text(0).section(QStringLiteral(" - "), 0, 0) : QString();
                out << child->text(0).section(QStringLiteral(" - "), 0, 0) + u'<' + parent;
                walk(child);
            }
        };
        walk(t->topLevelItem(0));
        return out;
    }
    /// A tree lookup of `statement`: what the user does, then the lookup's outcome in `consultas`.
    void lookup(Lib_ClsCons3& consultas, const QString& statement, const QString& campoDevuelto, bool checks,
                std::function<void(Lib_FrmCons3Tree&)> act) {
        whenShown<Lib_FrmCons3Tree>(std::move(act));
        consultas.Checks = checks;
        consultas.CampoDevuelto = campoDevuelto;
        std::optional<QStringList> columns;
        QString campo, where;
        consultas.ConsultaSearch(statement, columns, QString(), campo, where, QString(), true);
    }
};
INSTANTIATE_DB_BACKENDS(TreeDialog);

TEST_P(TreeDialog, RowsHangUnderTheLongestCodeBeforeThem) {
    codes({QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("111"), QStringLiteral("12"), QStringLiteral("2"),
           QStringLiteral("31"), QStringLiteral("3")});
    Lib_ClsCons3 consultas;
    QStringList result;
    lookup(consultas, QStringLiteral("SELECT Codigo, Descripcion FROM MA_ARBOL ORDER BY Orden"), QString(), false,
           [&](Lib_FrmCons3Tree& f) {
               EXPECT_EQ(tree(f)->topLevelItem(0)->text(0), QStringLiteral("Consulta..."));
               result = shape(tree(f));
               saveScreenshot(&f, QStringLiteral("Lib_FrmCons3Tree"));
               click(button(f, "cmdCancelar"));
           });
    // 31 came before 3, so both hang under the root.
    EXPECT_EQ(result,
              (QStringList{QStringLiteral("1<"), QStringLiteral("11<1"), QStringLiteral("111<11"),
                           QStringLiteral("12<1"), QStringLiteral("2<"), QStringLiteral("31<"), QStringLiteral("3<")}));
    EXPECT_FALSE(consultas.Valores.has_value());
    EXPECT_EQ(consultas.ValorDevuelto, Variant(QString()));
}

TEST_P(TreeDialog, TypingSelectsAndF5FindsDescriptionsAsTyped) {
    codes({QStringLiteral("A01"), QStringLiteral("A0101"), QStringLiteral("B-2"), QStringLiteral("O'B\\1")});
    Lib_ClsCons3 consultas;
    lookup(consultas, QStringLiteral("SELECT Codigo, Descripcion FROM MA_ARBOL ORDER BY Orden"),
           QStringLiteral("CODIGO"), true, [&](Lib_FrmCons3Tree& f) {
               QTreeWidget* t = tree(f);
               type(f.CmbSearch_0, QStringLiteral("c"));
               EXPECT_EQ(t->currentItem()->text(0), QStringLiteral("Consulta..."));
               // A code with a "-" splits there: the rest is its description.
               type(f.CmbSearch_0, QStringLiteral("2 - nodo"));
               EXPECT_EQ(t->currentItem()->text(0), QStringLiteral("B-2 - Nodo B-2"));
               type(f.CmbSearch_0, QStringLiteral("a0101"));
               EXPECT_EQ(t->currentItem()->text(0), QStringLiteral("A0101 - Nodo A0101"));
               type(f.CmbSearch_0, QStringLiteral("O'B\\"));
               press(f.CmbSearch_0, Qt::Key_F5);
               EXPECT_TRUE(f.CmbSearch_0->currentText().isEmpty());
               EXPECT_EQ(shape(t), QStringList{QStringLiteral("O'B\\1<")});
               t->topLevelItem(0)->setCheckState(0, Qt::Checked); // ticks the root and what lies below it
               // The arrows move to the tree; the box opens no list of its own.
               for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp}) {
                   click(f.CmbSearch_0->lineEdit());
                   press(f.CmbSearch_0, key);
                   EXPECT_EQ(QApplication::focusWidget(), t) << key;
                   EXPECT_FALSE(f.CmbSearch_0->view()->isVisible()) << key;
               }
               click(button(f, "CmdAceptar"));
           });
    // The root is never a result.
    EXPECT_EQ(consultas.Valores, QStringList{QStringLiteral("O'B\\1")});
}

TEST_P(TreeDialog, TicksReachSixLevelsDown) {
    codes({QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("1234"),
           QStringLiteral("12345"), QStringLiteral("123456"), QStringLiteral("1234567"), QStringLiteral("12345678"),
           QStringLiteral("123456789"), QStringLiteral("2")});
    Lib_ClsCons3 consultas;
    lookup(consultas, QStringLiteral("SELECT Codigo, Descripcion FROM MA_ARBOL ORDER BY Orden"),
           QStringLiteral("IDFAMILIA"), true, [&](Lib_FrmCons3Tree& f) {
               QTreeWidget* t = tree(f);
               QTreeWidgetItem* one = t->topLevelItem(0)->child(0);
               one->setCheckState(0, Qt::Checked);
               click(button(f, "CmdAceptar"));
           });
    EXPECT_EQ(consultas.Valores,
              (QStringList{QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("1234"),
                           QStringLiteral("12345"), QStringLiteral("123456"), QStringLiteral("1234567")}));

    lookup(consultas, QStringLiteral("SELECT Codigo, Descripcion FROM MA_ARBOL ORDER BY Orden"),
           QStringLiteral("IDFAMILIA"), true, [&](Lib_FrmCons3Tree& f) {
               QTreeWidgetItem* one = tree(f)->topLevelItem(0)->child(0);
               QTreeWidgetItem* deepest = one;
               while (deepest->childCount())
                   deepest = deepest->child(0);
               deepest->setCheckState(0, Qt::Checked);
               deepest->parent()->setCheckState(0, Qt::Checked);
               one->setCheckState(0, Qt::Checked);
               one->setCheckState(0, Qt::Unchecked);
               click(button(f, "CmdAceptar"));
           });
    // Unticking reaches as far: the two deepest, ticked on their own, keep their ticks.
    EXPECT_EQ(consultas.Valores, (QStringList{QStringLiteral("12345678"), QStringLiteral("123456789")}));
}

TEST_P(TreeDialog, AcceptLooksTheCodeUpInItsTables) {
    codes({QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")});
    run(QStringLiteral("INSERT INTO TA_CCOSTO VALUES ('C1', 'Centro'), ('  C2  ', 'Centro 2')"));
    run(QStringLiteral("INSERT INTO MA_CUENTAS VALUES ('C1', 'Cuenta'), ('C3', 'Cuenta 3')"));
    run(QStringLiteral("INSERT INTO MA_POSICIONES VALUES ('C3', 'Posicion')"));
    struct Case {
        const char* campo;
        int row; ///< -1: the root
        Variant value;
    } cases[] = {
        {"CODIGO", 0, Variant(QStringLiteral("C1"))},     // in both tables: the cost centre's
        {"codigo", 1, Variant(QStringLiteral("  C2  "))}, // found trimmed, returned as stored
        {"CODIGO", 2, Variant(QStringLiteral("C3"))},     // only an account
        {"IDPOSICION", 0, Variant(QString())},            // no such position
        {"IDPOSICION", 2, Variant(QStringLiteral("C3"))},
        {"CODIGO", -1, Variant(QString())},             // the root is no result
        {"OTRA", 0, Variant(QStringLiteral("previo"))}, // an unknown column returns nothing new
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(c.row));
        Lib_ClsCons3 consultas;
        consultas.ValorDevuelto = QStringLiteral("previo");
        lookup(consultas, QStringLiteral("SELECT Codigo, Descripcion FROM MA_ARBOL ORDER BY Orden"),
               QString::fromUtf8(c.campo), false, [&](Lib_FrmCons3Tree& f) {
                   f.ValorDevuelto = QStringLiteral("previo");
                   QTreeWidgetItem* root = tree(f)->topLevelItem(0);
                   tree(f)->setCurrentItem(c.row < 0 ? root : root->child(c.row));
                   click(button(f, "CmdAceptar"));
               });
        EXPECT_EQ(consultas.ValorDevuelto, c.value);
    }
}

TEST_P(TreeDialog, ARepeatedKeyIsReportedAndPassedOver) {
    codes({QStringLiteral("A01"), QStringLiteral("a01"), QStringLiteral("A02")});
    Lib_ClsCons3 consultas;
    QStringList result;
    prompts().answer(mb::Ignore);
    lookup(consultas, QStringLiteral("SELECT Codigo, Descripcion FROM MA_ARBOL ORDER BY Orden"), QString(), false,
           [&](Lib_FrmCons3Tree& f) {
               result = shape(tree(f));
               click(button(f, "cmdCancelar"));
           });
    EXPECT_EQ(result, (QStringList{QStringLiteral("A01<"), QStringLiteral("A02<")}));
    ASSERT_EQ(prompts().records().size(), 1u);
    EXPECT_TRUE(prompts().records()[0].title.contains(QStringLiteral("ArmarTreeVAutomatico")));
}

/// The family tree's statement is SQL Server's (with a "dbo." owner): it runs on the SQLite stand-in.
class FamilyTree : public TreeDialog {};
INSTANTIATE_TEST_SUITE_P(Sqlite, FamilyTree, ::testing::Values(Db::Sqlite), dbParamName);

TEST_P(FamilyTree, TheDatabaseNamesEachFamilysParent) {
    run(QStringLiteral(
        "INSERT INTO V_TA_FAMILIAS VALUES ('01', 'Ferreteria'), ('0101', 'Tornillos'), "
        "('010101', 'Tornillos finos'), ('0201', 'Sin padre propio'), ('03', 'Pinturas'), ('', 'Vacia')"));
    Lib_ClsCons3 consultas;
    QStringList result;
    lookup(consultas, QStringLiteral("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"),
           false, [&](Lib_FrmCons3Tree& f) {
               result = shape(tree(f));
               // F5 on the family tree loads the whole family tree again.
               type(f.CmbSearch_0, QStringLiteral("Pint"));
               press(f.CmbSearch_0, Qt::Key_F5);
               EXPECT_EQ(shape(tree(f)), result);
               type(f.CmbSearch_0, QStringLiteral("tornillos f"));
               press(f.CmbSearch_0, Qt::Key_Down);
               press(tree(f), Qt::Key_Return);
               // Enter in the tree does nothing of its own; Aceptar looks the family up.
               click(button(f, "CmdAceptar"));
           });
    EXPECT_EQ(result, (QStringList{QStringLiteral("01<"), QStringLiteral("0101<01"), QStringLiteral("010101<0101"),
                                   QStringLiteral("0201<01"), QStringLiteral("03<")}));
    EXPECT_EQ(consultas.ValorDevuelto, Variant(QStringLiteral("010101")));
}
