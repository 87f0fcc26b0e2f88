/*
 * Restyles a window's controls from the style settings. controlsOf gathers the controls reachable
 * through containers, and controlTypeOf sorts each one into a ControlType from its Qt class.
 * AplicarEstilo then gives each control a font and colours through palettes, properties and style
 * sheets. Activity bars are themed afterwards by calling their ApplyColorStyle through the
 * meta-object system. installFormStyling registers AplicarEstilo as the window styler, and
 * ActualizaSplash shows a progress text on the splash and main windows.
 */
#include "AplicarEstilo.h"

#include "core/FormStyling.h"
#include "db/WindowStyle.h"
#include "platform/util/TextRules.h"
#include "platform/util/WorkGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

namespace {

// Checked in this order with inherits, so a widget takes the type of the first listed class it
// derives from; any other class is Other.
const struct {
    const char* qtClass;
    ControlType type;
} ControlClasses[] = {
    {"QPushButton", ControlType::CommandButton}, {"QLabel", ControlType::Label},
    {"QLineEdit", ControlType::TextBox},         {"QTextEdit", ControlType::TextBox},
    {"QPlainTextEdit", ControlType::TextBox},    {"QCheckBox", ControlType::CheckBox},
    {"QRadioButton", ControlType::OptionButton}, {"QComboBox", ControlType::ComboBox},
    {"QListWidget", ControlType::ListBox},       {"QGroupBox", ControlType::Frame},
    {"QTabWidget", ControlType::SSTab},          {"QTreeWidget", ControlType::ListView},
    {"QTableWidget", ControlType::MSFlexGrid},
};

// Frames, tab widgets and plain unlisted widgets that are not user controls are looked through. A
// user control's children are not styled one by one.
bool isContainer(const QWidget* w) {
    const ControlType t = controlTypeOf(w);
    return t == ControlType::Frame || t == ControlType::SSTab || (t == ControlType::Other && !isUserControl(w));
}

// Qt gives its own internal children object names starting with "qt_", such as scroll-area
// viewports; these never count as controls.
bool isInnerPart(const QWidget* w) {
    return w->objectName().startsWith(QLatin1String("qt_"));
}

// ---- the original's colour properties on Qt's palettes ------------------------------------------------

/// Sets a background role in every state, a text role for the enabled states (disabled text stays grey).
void setRole(QWidget* w, QPalette::ColorRole role, OleColor c) {
    QPalette p = w->palette();
    const QColor color = toQColor(c);
    const bool text = role == QPalette::WindowText || role == QPalette::Text || role == QPalette::ButtonText;
    // Only the Active and Inactive groups get the text colour, so the Disabled group keeps its
    // own.
    if (text) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
    } else {
        p.setColor(role, color);
    }
    w->setPalette(p);
}

OleColor roleColor(const QWidget* w, QPalette::ColorRole role) {
    return fromQColor(w->palette().color(QPalette::Active, role));
}

/// BackColor of a window, frame or option: painted on the window role.
void setBackColor(QWidget* w, OleColor c) {
    setRole(w, QPalette::Window, c);
    // Without autofill the window role is not painted behind the widget, so the colour would not
    // show.
    w->setAutoFillBackground(true);
}

QString cssColor(OleColor c) {
    const QColor q = toQColor(c);
    return QStringLiteral("rgb(%1,%2,%3)").arg(q.red()).arg(q.green()).arg(q.blue());
}

// ---- the font step ----------------------------------------------------------------------------------

bool takesFont(ControlType t) {
    return t != ControlType::Other && t != ControlType::ActivityBar;
}

void fontStep(QWidget* w, const StyleSettings& s) {
    QFont f = w->font();
    // A pixel-sized font reports no point size, so pixels are turned into points at 0.75 each,
    // e.g. 16 px counts as 12 points.
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 0.75;
    // Marlett and any font above 12 points keep their face and size, e.g. a 14-point title is left
    // alone.
    if (vb::equals(f.family(), QStringLiteral("Marlett")) || points > 12)
        return;
    f.setFamily(s.font);
    if (s.fontSize > 0) // a size that is no number is refused and the size stays
        f.setPointSizeF(s.fontSize);
    w->setFont(f);
}

// ---- the colour step --------------------------------------------------------------------------------

void styleButton(QPushButton* b, const PaletaEstilo& pal, bool flat) {
    // Without the flat look, only the caption colour changes.
    if (!flat) {
        setRole(b, QPalette::ButtonText, pal.TextoBoton);
        return;
    }
    b->setProperty("Style", 1);      // graphical: the face shows its back colour
    b->setProperty("Appearance", 0); // flat
    // The face colour comes from the button's role, worked out from its Cancel property, whether
    // it is the default and its caption. The caption is white on a dark face and colour 0
    // otherwise.
    const OleColor back = buttonBackColor(pal, buttonRoleOf(b->property("Cancel").toBool(), b->isDefault(), b->text()));
    const OleColor fore = EsColorOscuro(back) ? WhiteColor : 0;
    setRole(b, QPalette::Button, back);
    setRole(b, QPalette::ButtonText, fore);
    const OleColor edge = MezclarColor(back, 0, 0.25f);
    // A button that does nothing for now (Salir while a publication runs) must not look like one that does: its
    // face turns grey and its caption dim, whatever colour its role gives it.
    const OleColor offBack = MezclarColor(back, rgbColor(200, 200, 200), 0.8f);
    const OleColor offFore = MezclarColor(offBack, 0, 0.45f);
    // The focus is a ring in the text's colour, as plain on the button's face as its caption; the padding
    // gives back the ring's extra width, so the caption does not move.
    b->setStyleSheet(QStringLiteral("QPushButton{background-color:%1;color:%2;border:1px solid %3;padding:2px 8px;}"
                                    "QPushButton:focus{border:2px solid %2;padding:1px 7px;}"
                                    "QPushButton:pressed{background-color:%3;}"
                                    "QPushButton:disabled{background-color:%4;color:%5;border:1px solid %6;}")
                         .arg(cssColor(back), cssColor(fore), cssColor(edge), cssColor(offBack), cssColor(offFore),
                              cssColor(MezclarColor(offBack, 0, 0.25f))));
}

void colourStep(QWidget* w, ControlType type, const PaletaEstilo& pal, bool flat) {
    switch (type) {
    case ControlType::Label: {
        auto* l = static_cast<QLabel*>(w);
        // These three labels keep the colours they have.
        for (const char* name : {"LblDescAux", "LblTotal", "LblVuelto"})
            if (vb::equals(l->objectName(), QLatin1String(name)))
                return;
        // Text that is not white takes the palette's text colour on a transparent background.
        // White text on its own fill becomes white or colour 0, depending on how dark that fill
        // is. White text with no fill gets a background of colour 0 painted behind it.
        if (roleColor(l, QPalette::WindowText) != WhiteColor) {
            setRole(l, QPalette::WindowText, pal.Texto);
            l->setAutoFillBackground(false);
        } else if (l->autoFillBackground()) {
            setRole(l, QPalette::WindowText, EsColorOscuro(roleColor(l, QPalette::Window)) ? WhiteColor : 0);
        } else {
            setBackColor(l, 0);
        }
        break;
    }
    case ControlType::Frame:
        // Inside a tab widget the face colour is used instead of the form's background.
        setBackColor(w, EsContenedorSSTab(w) ? ButtonFaceColor : pal.FondoForm);
        setRole(w, QPalette::WindowText, pal.TextoMarco);
        break;
    case ControlType::TextBox:
        // A white input background is kept; any other one takes the palette's input colours.
        if (roleColor(w, QPalette::Base) != WhiteColor) {
            setRole(w, QPalette::Base, pal.FondoEntrada);
            setRole(w, QPalette::Text, pal.Texto);
        }
        if (flat) {
            w->setProperty("BorderStyle", 1); // single
            w->setProperty("Appearance", 0);  // flat
            // The selector is the widget's own class name, so the border applies to widgets of
            // that class.
            w->setStyleSheet(QStringLiteral("%1{border:1px solid %2;}")
                                 .arg(QLatin1String(w->metaObject()->className()), cssColor(pal.GrillaFija)));
        }
        break;
    case ControlType::ComboBox:
        for (QPalette::ColorRole r : {QPalette::Base, QPalette::Button})
            setRole(w, r, pal.FondoEntrada);
        for (QPalette::ColorRole r : {QPalette::Text, QPalette::ButtonText})
            setRole(w, r, pal.Texto);
        if (flat)
            w->setProperty("Appearance", 0);
        break;
    case ControlType::ListBox:
    case ControlType::ListView:
        setRole(w, QPalette::Base, pal.FondoEntrada);
        setRole(w, QPalette::Text, pal.Texto);
        break;
    case ControlType::CheckBox:
    case ControlType::OptionButton:
        setBackColor(w, EsContenedorSSTab(w) ? ButtonFaceColor : pal.FondoForm);
        setRole(w, QPalette::WindowText, pal.Texto);
        break;
    case ControlType::CommandButton:
        styleButton(static_cast<QPushButton*>(w), pal, flat);
        break;
    case ControlType::SSTab:
        setRole(w, QPalette::Window, ButtonFaceColor);
        setRole(w, QPalette::Button, ButtonFaceColor);
        setRole(w, QPalette::WindowText, pal.Texto);
        setRole(w, QPalette::ButtonText, pal.Texto);
        break;
    case ControlType::MSFlexGrid: {
        auto* grid = static_cast<QTableWidget*>(w);
        setRole(grid, QPalette::Base, pal.FondoEntrada);
        setRole(grid, QPalette::Text, pal.Texto);
        // Both headers are recoloured through their own palettes, because they are separate
        // widgets.
        for (QHeaderView* h : {grid->horizontalHeader(), grid->verticalHeader()}) {
            setRole(h, QPalette::Button, pal.FondoFijo);
            setRole(h, QPalette::Window, pal.FondoFijo);
            setRole(h, QPalette::ButtonText, pal.Texto);
        }
        grid->setProperty("BackColorFixed", pal.FondoFijo);
        grid->setProperty("ForeColorFixed", pal.Texto);
        grid->setProperty("GridColor", pal.Grilla);
        grid->setProperty("GridColorFixed", pal.GrillaFija);
        grid->setStyleSheet(QStringLiteral("QTableView{gridline-color:%1;}").arg(cssColor(pal.Grilla)));
        break;
    }
    case ControlType::Other:
    case ControlType::ActivityBar:
        break;
    }
}

// ---- activity bars, reached by name -----------------------------------------------------------------

/// Sets the bar's Theme and calls its ApplyColorStyle with the theme, whatever integer type it takes;
/// a bar without either is left alone.
void themeActivityBar(QWidget* bar, int theme) {
    bar->setProperty("Theme", theme);
    const QMetaObject* mo = bar->metaObject();
    // The first ApplyColorStyle with one parameter decides. It is invoked only when that parameter
    // is an int or short type, and the search stops either way.
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() != "ApplyColorStyle" || m.parameterCount() != 1)
            continue;
        const QByteArray type = m.parameterTypeName(0);
        int asInt = theme;
        short asShort = short(theme);
        // The argument must point to a value of the declared size, so the theme goes as a short
        // for short parameters and as an int otherwise.
        void* arg = type.startsWith("short") || type.startsWith("qint16") ? static_cast<void*>(&asShort)
                                                                          : static_cast<void*>(&asInt);
        if (type.startsWith("int") || type.startsWith("short") || type.startsWith("qint16"))
            m.invoke(bar, Qt::DirectConnection, QGenericArgument(type.constData(), arg));
        return;
    }
}

} // namespace

ControlType controlTypeOf(const QWidget* w) {
    // The class chain is searched by name first, so a bar that also derives from a listed Qt class
    // is still an ActivityBar.
    for (const QMetaObject* m = w->metaObject(); m; m = m->superClass()) {
        const QLatin1String name(m->className());
        if (vb::equals(name, QStringLiteral("UtilNet")) || vb::equals(name, QStringLiteral("UtilNetBar")))
            return ControlType::ActivityBar;
    }
    for (const auto& c : ControlClasses)
        if (w->inherits(c.qtClass))
            return c.type;
    return ControlType::Other;
}

QList<QWidget*> controlsOf(QWidget* window) {
    QList<QWidget*> out;
    if (!window)
        return out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A widget counts only when every ancestor up to the window is a container and not a
        // separate window. E.g. a QLineEdit inside a QComboBox is skipped, because the combo box
        // is not a container.
        bool control = !w->isWindow() && !isInnerPart(w);
        for (QWidget* p = w->parentWidget(); control && p && p != window; p = p->parentWidget())
            control = !p->isWindow() && isContainer(p);
        if (control)
            out.append(w);
    }
    return out;
}

bool isUserControl(const QWidget* w) {
    const QMetaObject* mo = w->metaObject();
    const char* name = mo->className();
    // A class name of 'Q' followed by a capital is taken as one of Qt's, e.g. "QLabel" is not a
    // user control while "UtilNet" is. Any other class is a user control unless it declares class
    // info ControlContainer as "true".
    if (name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z')
        return false; // one of Qt's own widgets
    const int info = mo->indexOfClassInfo("ControlContainer");
    return info < 0 || qstrcmp(mo->classInfo(info).value(), "true") != 0;
}

bool EsContenedorSSTab(QWidget* control) {
    QWidget* c = control ? control->parentWidget() : nullptr;
    // Up to 15 ancestors are examined, and the walk stops at a window or a missing parent.
    for (int n = 0; n < 15; ++n) {
        if (!c || c->isWindow())
            return false;
        if (controlTypeOf(c) == ControlType::SSTab)
            return true;
        c = c->parentWidget();
    }
    return false;
}

int TipoBoton(QPushButton* button) {
    if (!button)
        return 0;
    // The role worked out from the Cancel property, the default flag and the caption, as an int; 0
    // when there is no button.
    return int(buttonRoleOf(button->property("Cancel").toBool(), button->isDefault(), button->text()));
}

void ActualizaSplash(const QString& text, bool processEvents) {
    QString t = vb::trim(text);
    // A blank text shows "..." instead.
    if (t.isEmpty())
        t = QStringLiteral("...");
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString name = w->objectName().toLower();
        // Windows are found by object name, ignoring case; only the splash and main windows are
        // touched.
        if (name == QLatin1String("frmsplash")) {
            w->setWindowTitle(QStringLiteral("BRIMOND - ") + t);
            if (auto* version = w->findChild<QWidget*>(QStringLiteral("lblVersion"))) {
                version->setProperty("text", t);
                version->setVisible(true);
                version->repaint();
            }
            w->repaint();
        } else if (name == QLatin1String("frmmdi")) {
            if (auto* bar = w->findChild<QWidget*>(QStringLiteral("LblDescBotonera"))) {
                bar->setProperty("text", t);
                bar->repaint();
            }
        }
    }
    if (processEvents)
        WorkGuard::processEvents();
}

void AplicarEstilo(QWidget* window, bool flat, int styleOverride) {
    if (!window)
        return;
    const StyleSettings settings = readStyleSettings();
    // A non-negative override wins over the saved style and becomes the current style.
    EstiloActual = styleOverride >= 0 ? styleOverride : settings.style;
    const int theme = TemaDeEstilo(EstiloActual);
    const bool mdi = vb::equals(window->objectName(), QStringLiteral("FRMMDI"));
    const PaletaEstilo pal = paletteForStyle(EstiloActual, mdi);

    // ActualizaSplash runs events, and the window may be destroyed while they run; the QPointer
    // notices that and the styling stops.
    const QPointer<QWidget> alive(window);
    ActualizaSplash(QStringLiteral("Aplicando estilo liviano..."), true);
    if (!alive)
        return;

    setBackColor(window, pal.FondoForm);
    const QList<QWidget*> controls = controlsOf(window);
    // The main window gets only its background and the activity-bar themes; its controls keep
    // their fonts and colours.
    if (!mdi) {
        for (QWidget* w : controls) {
            const ControlType type = controlTypeOf(w);
            if (takesFont(type))
                fontStep(w, settings);
            colourStep(w, type, pal, flat);
        }
    }
    // Bars are themed in a second pass, after every control's colour step.
    for (QWidget* w : controls)
        if (controlTypeOf(w) == ControlType::ActivityBar)
            themeActivityBar(w, theme);
}

void installFormStyling() {
    // Every widget window the styler is given is styled flat with the saved style; objects that
    // are not widgets are ignored.
    windowStyler().install(std::make_unique<WindowStyler>([](QObject* window) {
        if (window && window->isWidgetType())
            AplicarEstilo(static_cast<QWidget*>(window), true, -1);
    }));
}
