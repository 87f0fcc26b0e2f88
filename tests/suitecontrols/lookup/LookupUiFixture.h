#pragma once

#include "LookupFixture.h"
#include "UserInput.h"

#include "suitecontrols/lookup/Lib_ClsCons3.h"
#include "suitecontrols/lookup/ui/InstallLookupDialogs.h"
#include "suitecontrols/lookup/ui/Lib_FrmCons3.h"
#include "suitecontrols/lookup/ui/Lib_FrmCons3Tree.h"
#include "suitecontrols/lookup/ui/LookupModal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <optional>

/// The real lookup dialogs over the lookup ERP; a test says what the user does while a dialog is shown.
class LookupUiTest : public LookupTest {
protected:
    void SetUp() override {
        LookupTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        installLookupDialogs();
    }
    void TearDown() override { LookupTest::TearDown(); }

    /// What the user does with the next dialog shown.
    template <class Form> void whenShown(std::function<void(Form&)> act) {
        LookupModal::driver().install(std::make_unique<LookupModal::Driver>([act](QDialog& d) {
            // Keys reach the focused control, and shortcuts the active window, as for a person at the screen.
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            auto* form = dynamic_cast<Form*>(&d);
            ASSERT_NE(form, nullptr);
            act(*form);
        }));
    }

    static QComboBox* box(QWidget& form, int i) {
        return form.findChild<QComboBox*>(QStringLiteral("CmbSearch_%1").arg(i));
    }
    static QTreeWidget* list(QWidget& form) { return form.findChild<QTreeWidget*>(QStringLiteral("ListView1")); }
    static QTreeWidget* tree(QWidget& form) { return form.findChild<QTreeWidget*>(QStringLiteral("TreeV")); }
    static QPushButton* button(QWidget& form, const char* name) {
        return form.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static void press(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        userinput::press(control, key, modifiers);
    }
    static void typeKeys(QWidget* control, const QString& text) { userinput::typeKeys(control, text); }
    static void click(QWidget* control, std::optional<QPoint> at = std::nullopt) { userinput::click(control, at); }
    /// A turn of the wheel over a point of a control (its middle by default), as the window system delivers
    /// it: to the control under the pointer, and on to its parents while none takes it. `turn` is the wheel's
    /// angle in eighths of a degree: 120 is one notch, positive y away from the user, positive x to the left.
    static void wheel(QWidget* control, QPoint turn, std::optional<QPoint> at = std::nullopt) {
        QWidget* window = control->window();
        const QPoint point = control->mapTo(window, at.value_or(control->rect().center()));
        QWidget* target = window->childAt(point);
        if (!target)
            target = window;
        const QPointF local = target->mapFrom(window, point);
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), turn, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
    /// Types into a search box as the user does: a click into it, its text selected and rubbed out, the
    /// new text typed.
    static void type(QComboBox* b, const QString& text) {
        click(b->lineEdit());
        press(b, Qt::Key_A, Qt::ControlModifier);
        press(b, Qt::Key_Backspace);
        typeKeys(b, text);
    }
    /// The texts of column `c` of the list's rows, in list order.
    static QStringList column(QTreeWidget* l, int c = 0) {
        QStringList out;
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            out << l->topLevelItem(i)->text(c);
        return out;
    }
    static QString selected(QTreeWidget* l) {
        const auto items = l->selectedItems();
        return items.isEmpty() ? QString() : items.first()->text(0);
    }
    /// A click on a row of the list, at the right end of what shows of it: the check box stands at its left.
    static void select(QTreeWidget* l, int row) {
        const QModelIndex first = l->model()->index(row, 0);
        l->scrollTo(first);
        const QRect shown = l->visualRect(first).united(l->visualRect(first.siblingAtColumn(l->columnCount() - 1)));
        const QRect r = shown.intersected(l->viewport()->rect());
        click(l->viewport(), QPoint(r.right() - 4, r.center().y()));
    }

    /// A value as a literal in the fixture's own statements: quotes doubled, and backslashes too on MariaDB.
    QString literal(const QString& value) const {
        QString v = value;
        if (!sqlite())
            v.replace(u'\\', QStringLiteral("\\\\"));
        return u'\'' + v.replace(u'\'', QStringLiteral("''")) + u'\'';
    }
};
