/*
 * Converts between the stored colour form and Qt colours, gives the nine colours of each numbered
 * style, and blends and grades colours. Button colouring uses three calls in turn: buttonRoleOf
 * sorts a button by its flags and caption, and buttonBackColor blends the palette's neutral button
 * colour towards the confirm or cancel colour. readStyleSettings builds its INI section names from
 * the session user and the database name. EstiloActual is a process-wide style number, registered
 * with processstate during static initialisation.
 */
#include "FormStyling.h"

#include "db/DB_Dll.h"
#include "platform/korvex/ClsEquipo.h"
#include "platform/korvex/ClsIni.h"
#include "platform/util/Seam.h"
#include "platform/util/TextRules.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>

int EstiloActual = 0;

namespace {
// The registration runs when the program starts; the flag itself is never read.
[[maybe_unused]] const bool entered = processstate::addVariables(EstiloActual);
} // namespace

QColor toQColor(OleColor c) {
    // A set high bit means a system colour, looked up by its low byte in the current application
    // palette. Any index not listed falls back to the Window role.
    if (c & 0x80000000u) {
        const QPalette p = QGuiApplication::palette();
        switch (c & 0xFF) {
        case 0x05: // window background
            return p.color(QPalette::Base);
        case 0x08: // window text
            return p.color(QPalette::Text);
        case 0x12: // button text
            return p.color(QPalette::ButtonText);
        case 0x0F: // button face
            return p.color(QPalette::Button);
        default:
            return p.color(QPalette::Window);
        }
    }
    // Otherwise red comes from the low byte and blue from bits 16-23, and the top byte is ignored.
    // For example, 0x0000FF gives pure red.
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

OleColor fromQColor(const QColor& c) {
    // Alpha is dropped.
    return rgbColor(c.red(), c.green(), c.blue());
}

PaletaEstilo paletteForStyle(int style, bool mdiWindow) {
    // The alias makes each palette read as nine r,g,b triples in the field order of PaletaEstilo.
    auto c = rgbColor;
    switch (style) {
    case 0:
        return {c(239, 245, 250), c(214, 228, 240), c(255, 255, 255), c(34, 48, 62),   c(78, 94, 110),
                c(216, 229, 242), c(28, 44, 60),    c(210, 222, 234), c(184, 202, 218)};
    case 1:
        // Style 1 is the only style whose colours depend on mdiWindow.
        if (mdiWindow)
            return {c(38, 40, 42), c(52, 54, 58),    c(47, 50, 54), c(238, 238, 238), c(190, 194, 198),
                    c(64, 67, 72), c(245, 245, 245), c(70, 74, 80), c(88, 92, 98)};
        return {c(205, 208, 211), c(184, 188, 192), c(242, 243, 244), c(0, 0, 0),      c(20, 20, 20),
                c(218, 220, 222), c(0, 0, 0),       c(198, 202, 206), c(170, 176, 182)};
    case 2:
        return {c(242, 241, 225), c(220, 218, 200), c(255, 255, 244), c(58, 56, 46),   c(95, 92, 76),
                c(224, 221, 205), c(54, 52, 42),    c(212, 208, 188), c(188, 184, 164)};
    case 3:
        return {c(238, 238, 244), c(222, 222, 232), c(255, 255, 255), c(48, 48, 62),   c(86, 86, 104),
                c(220, 220, 232), c(42, 42, 56),    c(210, 210, 222), c(188, 188, 206)};
    case 4:
        return {c(235, 236, 238), c(218, 220, 222), c(255, 255, 255), c(42, 44, 46),   c(88, 90, 92),
                c(218, 221, 224), c(36, 38, 40),    c(210, 212, 214), c(188, 192, 196)};
    default:
        return {c(244, 245, 247), c(232, 235, 239), c(255, 255, 255), c(38, 42, 46),   c(86, 90, 96),
                c(224, 229, 234), c(34, 38, 42),    c(214, 219, 224), c(190, 198, 206)};
    }
}

int TemaDeEstilo(int n) {
    switch (n) {
    case 0:
        return 1;
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    default:
        return 2;
    }
}

OleColor MezclarColor(OleColor a, OleColor b, float f) {
    // Each byte is moved f of the way from a to b. A channel of 100 towards 200 with f 0.55 gives
    // 155.
    auto channel = [&](int shift) {
        const double ca = double(a >> shift & 0xFF);
        const double cb = double(b >> shift & 0xFF);
        return int(std::nearbyint(double(f) * (cb - ca) + ca)); // the default rounding: half to even
    };
    return rgbColor(channel(0), channel(8), channel(16));
}

bool EsColorOscuro(OleColor c) {
    // The weights apply to the low (red), middle (green) and high (blue) bytes. White gives 255
    // and is light; pure blue (0xFF0000) gives about 29 and is dark.
    const float luminance = 0.299f * float(c & 0xFF) + 0.587f * float(c >> 8 & 0xFF) + 0.114f * float(c >> 16 & 0xFF);
    return luminance < 140.0f;
}

ButtonRole buttonRoleOf(bool cancelFlag, bool defaultFlag, const QString& caption) {
    if (cancelFlag)
        return ButtonRole::Cancel;
    if (defaultFlag)
        return ButtonRole::Confirm;
    // The words are matched as substrings of the upper-cased caption, so "&Borrar" is Cancel and
    // "Guardar y Salir" is Confirm.
    const QString text = vb::upper(caption);
    for (const char* word : {"ACEPTAR", "CARGAR", "GUARDAR", "GRABAR", "CONFIRMAR", "CONECTAR"})
        if (text.contains(QLatin1String(word)))
            return ButtonRole::Confirm;
    for (const char* word : {"CANCELAR", "BORRAR", "ELIMINAR", "SALIR", "CERRAR"})
        if (text.contains(QLatin1String(word)))
            return ButtonRole::Cancel;
    return ButtonRole::Neutral;
}

OleColor buttonBackColor(const PaletaEstilo& palette, ButtonRole role) {
    switch (role) {
    case ButtonRole::Confirm:
        // Moving 55% of the way towards the role colour keeps part of the style's own button tint.
        return MezclarColor(palette.FondoBoton, ConfirmButtonColor, 0.55f);
    case ButtonRole::Cancel:
        return MezclarColor(palette.FondoBoton, CancelButtonColor, 0.55f);
    case ButtonRole::Neutral:
        break;
    }
    // Neutral buttons keep the palette's colour unchanged.
    return palette.FondoBoton;
}

StyleSettings readStyleSettings() {
    const QString file = QStringLiteral("rk512tw.ini");
    // For session user u and database d the prefix is "U_D", so the sections read are "U_DFont",
    // "U_DFontSize" and "U_DStyles".
    const QString prefix = vb::upper(ClsEquipo::instance().NombreUsuarioSesion()) + u'_' + vb::upper(gDB().gDBName);
    const ClsIni& ini = ClsIni::instance();
    StyleSettings s;
    s.font = vb::trim(
        ini.ObtenerValorIni(file, prefix + QStringLiteral("Font"), QStringLiteral("Font"), QStringLiteral("Segoe UI")));
    s.fontSize = vb::val(vb::trim(ini.ObtenerValorIni(file, prefix + QStringLiteral("FontSize"),
                                                      QStringLiteral("FontSize"), QStringLiteral("9"))));
    // The integer part of the number; a text that is no number reads as style 0.
    const double style = vb::val(
        ini.ObtenerValorIni(file, prefix + QStringLiteral("Styles"), QStringLiteral("Styles"), QStringLiteral("4")));
    // The range check keeps the int conversion defined: 4.7 gives 4, -2.5 gives -2, and infinity
    // or NaN gives 0.
    s.style = std::isfinite(style) && std::fabs(style) < 1e9 ? int(std::trunc(style)) : 0;
    return s;
}
