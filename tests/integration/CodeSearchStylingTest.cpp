// The form styling on a host form that holds the code search control as a date field: the control is
// styled as one unit and keeps its own look.
#include "TestSupport.h"
#include "UserInput.h"
#include "core/ui/AplicarEstilo.h"
#include "db/DB_Dll.h"
#include "platform/korvex/ClsEquipo.h"
#include "suitecontrols/codesearch/ui/BusquedaCodigo.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

class CodeSearchStylingTest : public PromptTest {
protected:
    void SetUp() override {
        PromptTest::SetUp();
        // Style 3 of the form styling, whose grey buttons and blue-grey text the calendar must not take.
        gDB().gDBName = QStringLiteral("Ventas");
        const QString prefix = ClsEquipo::instance().NombreUsuarioSesion().toUpper() + QStringLiteral("_VENTAS");
        writeFile(path(QStringLiteral("rk512tw.ini")), QStringLiteral("[%1Styles]\nStyles=3\n").arg(prefix).toUtf8());
        form.setObjectName(QStringLiteral("frmHost"));
        form.resize(320, 320);
        new QLabel(QStringLiteral("Fecha:"), &form);
        control = new BusquedaCodigo(&form);
        control->move(10, 30);
    }
    QAbstractButton* day(int index) const {
        return control->findChild<QAbstractButton*>(QStringLiteral("OptDia_%1").arg(index));
    }
    /// The part of the form's picture a child of the control covers.
    QImage shotOf(QWidget* child) {
        const QImage shot = form.grab().toImage();
        return shot.copy(QRect(child->mapTo(&form, QPoint(0, 0)), child->size()));
    }

    TestClockGuard clock{QDateTime(QDate(2026, 3, 20), QTime(9, 0))};
    QWidget form;
    BusquedaCodigo* control = nullptr;
};

/// The columns of a picture that hold pixels of a colour (within a tolerance), first to last; -1 when none.
std::pair<int, int> columnsOf(const QImage& image, const QColor& colour) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60 &&
                std::abs(c.blue() - colour.blue()) < 60) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    return {first, last};
}

TEST_F(CodeSearchStylingTest, TheCalendarKeepsItsDaysOnAStyledForm) {
    ASSERT_TRUE(control->BusquedaDisponible(QStringLiteral("FECHA")));
    AplicarEstilo(&form, true, -1);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    saveScreenshot(&form, QStringLiteral("BusquedaCodigo_fecha_en_formulario"));

    // March 2026: Sunday the 15th red, Tuesday the 10th blue, both whole on white.
    const struct {
        int index;
        const char* digits;
        QColor colour;
    } days[] = {{14, "15", Qt::red}, {9, "10", Qt::blue}};
    for (const auto& d : days) {
        SCOPED_TRACE(d.digits);
        const QImage cell = shotOf(day(d.index));
        EXPECT_EQ(cell.pixelColor(2, 2), QColor(Qt::white));
        const auto [first, last] = columnsOf(cell, d.colour);
        ASSERT_GE(first, 0) << "no digit in its colour";
        const int drawn = last - first + 1;
        const int full = QFontMetrics(day(d.index)->font()).tightBoundingRect(QString::fromLatin1(d.digits)).width();
        EXPECT_GE(drawn, full * 2 / 3) << "the digits are cut";
    }
    // The search box shows where it lies on the white control.
    QLineEdit* box = control->findChild<QLineEdit*>(QStringLiteral("TxtBusqueda"));
    const QColor edge = shotOf(box).pixelColor(0, box->height() / 2);
    EXPECT_LT(edge.lightness(), 200);

    // A date taken leaves the box alone on the form, not the calendar's empty white block.
    QSignalSpy chosen(control, &BusquedaCodigo::CodigoSeleccionado);
    userinput::doubleClick(day(8));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(control->codigo, QStringLiteral("09/03/2026"));
    EXPECT_TRUE(control->findChild<QFrame*>(QStringLiteral("Calendar"))->isHidden());
    EXPECT_LE(control->height(), box->height() + 2);
    // Opened again, it grows back around the calendar.
    control->CargarCalendario();
    EXPECT_GT(control->height(), day(41)->mapTo(control, QPoint(0, 0)).y());
}

} // namespace
