/*
 * Stores and restores the bar's settings and the enabled and visible state of its standard buttons
 * through a PropertyBag. UserControl_WriteProperties writes each setting, several of them under
 * two or three names that carry the same value, and then GrabarEstadosBotones writes two entries
 * for each item key in StoredButtons. UserControl_ReadProperties wraps the whole read in
 * BeginUpdate and EndUpdate. Inside it, readStoredProperties reads the names back in a fixed order
 * where a later name overrides an earlier one, takes the colour style and image folder from the
 * user context and settings file rather than the bag, and finishes with LeerEstadosBotones. The
 * anonymous-namespace helpers turn ASCII names into QStrings and typed defaults into Variants.
 */
#include "ActivityBar.h"
#include "ModUtilNetBar.h"

#include "platform/util/ProgramFolder.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

#include <cmath>
#include <limits>

namespace {

// Pairs the entry stem used on write with the one used on read for each standard item, so both
// directions stay tied to one item key.
struct StoredButton {
    const char* written; ///< stem of the entries written
    const char* read;    ///< stem of the entries read
    // The item key passed to ItemEnabled, ItemVisible and their setters.
    const char* key;
};

// One stem per item key. CONSULTAR is written "consultar" and read "Consultar": the same entries,
// because entry names ignore letter case.
constexpr StoredButton StoredButtons[] = {
    {"Nuevo", "Nuevo", "NUEVO"},
    {"Borrar", "Borrar", "BORRAR"},
    {"Reporte", "Reporte", "REPORTE"},
    {"consultar", "Consultar", "CONSULTAR"},
    {"Planilla", "Planilla", "PLANILLA"},
    {"Cancelar", "Cancelar", "CANCELAR"},
    {"Grabar", "Grabar", "GRABAR"},
    {"Cerrar", "Cerrar", "CERRAR"},
    {"Cliente", "Cliente", "CLIENTE"},
    {"Pedido", "Pedido", "PEDIDO"},
    {"Remito", "Remito", "REMITO"},
    {"Cajero", "Cajero", "CAJERO"},
    {"Caja", "Caja", "CAJA"},
    {"UnidadNegocio", "UnidadNegocio", "UNIDADNEGOCIO"},
    {"Importar", "Importar", "IMPORTAR"},
    {"ProcesarIA", "ProcesarIA", "PROCESARIA"},
    {"Pantalla", "Pantalla", "PANTALLA"},
    {"Impresora", "Impresora", "IMPRESORA"},
    {"Compartir", "Compartir", "COMPARTIR"},
    {"Ajustes", "Ajustes", "AJUSTES"},
    {"Cambiar", "Cambiar", "CAMBIAR"},
    {"Change", "Change", "CHANGE"},
    {"Caus", "Caus", "CAUS"},
};

// A missing gap entry reads as this value.
constexpr float NoEntry = 32767;

// Entry and key names are plain ASCII literals, so a Latin-1 conversion gives the same text.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

// The default is returned for an absent entry, so a missing name keeps whatever value is passed
// in.
bool readBool(const PropertyBag& bag, const char* name, bool def) {
    return bag.ReadProperty(s(name), Variant(def)).toBool();
}

// The value comes back as a double and is narrowed to float. A stored 1e39 is larger than any
// float, so it throws Overflow instead of becoming infinity.
float readFloat(const PropertyBag& bag, const char* name, float def) {
    const double v = bag.ReadProperty(s(name), Variant(static_cast<double>(def))).toDouble();
    if (std::abs(v) > std::numeric_limits<float>::max())
        throw RuntimeError(errnum::Overflow, QStringLiteral("Overflow"));
    return static_cast<float>(v);
}

int16_t readInt16(const PropertyBag& bag, const char* name, int def) {
    return bag.ReadProperty(s(name), Variant(def)).toInt16();
}

QString readText(const PropertyBag& bag, const char* name, const QString& def) {
    return bag.ReadProperty(s(name), Variant(def)).toString();
}

// Floats are stored as double Variants, which is what readFloat reads back.
Variant number(float v) {
    return Variant(static_cast<double>(v));
}

} // namespace

// Aliases such as MostrarTitulo and ConTitulo get the same field as ShowCaptions, so a reader that
// knows only one of the names still finds the value.
void ActivityBar::UserControl_WriteProperties(PropertyBag& bag) const {
    const BarSettings& b = m_settings;
    bag.WriteProperty(s("Enabled"), Variant(b.Enabled), Variant(true));
    bag.WriteProperty(s("ShowCaptions"), Variant(b.ShowCaptions), Variant(true));
    bag.WriteProperty(s("SoloTitulo"), Variant(b.SoloTitulo), Variant(false));
    bag.WriteProperty(s("MostrarTitulo"), Variant(b.ShowCaptions), Variant(true));
    bag.WriteProperty(s("ConTitulo"), Variant(b.ShowCaptions), Variant(true));
    bag.WriteProperty(s("Horizontal"), Variant(b.Horizontal), Variant(false));
    bag.WriteProperty(s("ModoHorizontal"), Variant(b.Horizontal), Variant(false));
    bag.WriteProperty(s("AutoOrientacion"), Variant(b.AutoOrientacion), Variant(true));
    bag.WriteProperty(s("ItemHeight"), number(b.ItemHeight), number(520));
    bag.WriteProperty(s("ItemGap"), number(b.ItemGap), number(0));
    bag.WriteProperty(s("ButtonGap"), number(b.ItemGap), number(0));
    bag.WriteProperty(s("SeparacionBotones"), number(b.ItemGap), number(0));
    bag.WriteProperty(s("TopOffset"), number(b.TopOffset), number(10));
    bag.WriteProperty(s("TopBotones"), number(b.TopOffset), number(10));
    bag.WriteProperty(s("GroupGap"), number(b.GroupGap), number(0));
    bag.WriteProperty(s("GroupBreakAfterTag"), Variant(b.GroupBreakTag), Variant(QString()));
    bag.WriteProperty(s("GroupBreakTag"), Variant(b.GroupBreakTag), Variant(QString()));
    bag.WriteProperty(s("IconSize"), number(b.IconSize), number(480));
    bag.WriteProperty(s("IconPx"), Variant(int(b.IconPx)), Variant(32));
    bag.WriteProperty(s("TamanoIcono"), Variant(int(b.IconPx)), Variant(32));
    bag.WriteProperty(s("Estilo"), Variant(int(b.Estilo)), Variant(2));
    bag.WriteProperty(s("Theme"), Variant(int(b.Estilo)), Variant(2));
    bag.WriteProperty(s("NormalBackColor"), Variant(int(b.NormalBackColor)), Variant(int(barcolors::rgb(52, 52, 52))));
    bag.WriteProperty(s("ActiveBackColor"), Variant(int(b.ActiveBackColor)), Variant(int(barcolors::rgb(64, 64, 64))));
    bag.WriteProperty(s("ActiveBarColor"), Variant(int(b.ActiveBarColor)), Variant(int(barcolors::rgb(255, 255, 255))));
    bag.WriteProperty(s("ImageFolder"), Variant(b.ImageFolder), Variant(QString()));
    bag.WriteProperty(s("ContextUserName"), Variant(b.ContextUserName), Variant(QString()));
    bag.WriteProperty(s("ContextDbName"), Variant(b.ContextDbName), Variant(QString()));
    bag.WriteProperty(s("DebugMode"), Variant(b.DebugMode), Variant(false));
    bag.WriteProperty(s("EstiloVSCode"), Variant(b.EstiloVSCode), Variant(false));
    bag.WriteProperty(s("ImpresoraCheckable"), Variant(b.ImpresoraCheckable), Variant(true));
    bag.WriteProperty(s("ImpresoraChecked"), Variant(b.ImpresoraChecked), Variant(false));
    bag.WriteProperty(s("CompartirCheckable"), Variant(b.CompartirCheckable), Variant(false));
    bag.WriteProperty(s("CompartirChecked"), Variant(b.CompartirChecked), Variant(false));
    // Button states come last, after every bar-wide setting.
    GrabarEstadosBotones(bag);
}

void ActivityBar::GrabarEstadosBotones(PropertyBag& bag) const {
    // Written as they are, without filling an empty bar first: a key the bar lacks is False/False.
    for (const StoredButton& b : StoredButtons) {
        // No default is passed, so each of the 23 keys produces its Enabled and Visible entries
        // whatever their values.
        bag.WriteProperty(s(b.written) + QStringLiteral("Enabled"), Variant(ItemEnabled(s(b.key))));
        bag.WriteProperty(s(b.written) + QStringLiteral("Visible"), Variant(ItemVisible(s(b.key))));
    }
}

void ActivityBar::LeerEstadosBotones(const PropertyBag& bag) {
    // An empty bar gets its default items first, so there are items for the stored states to land
    // on.
    AsegurarItems();
    for (const StoredButton& b : StoredButtons) {
        const QString key = s(b.key);
        // The current state is the default, so a missing entry leaves that item unchanged.
        SetItemEnabled(key,
                       bag.ReadProperty(s(b.read) + QStringLiteral("Enabled"), Variant(ItemEnabled(key))).toBool());
        SetItemVisible(key,
                       bag.ReadProperty(s(b.read) + QStringLiteral("Visible"), Variant(ItemVisible(key))).toBool());
    }
}

void ActivityBar::UserControl_ReadProperties(const PropertyBag& bag) {
    // Layout is held while many fields change, so the bar is laid out once at the end rather than
    // once per value.
    BeginUpdate();
    try {
        readStoredProperties(bag);
    } catch (...) {
        // A stored value of the wrong type stops the load, but never leaves the bar locked: what
        // was read is laid out, and the error goes on to the host.
        RelayoutItems();
        EndUpdate();
        throw;
    }
    RelayoutItems();
    EndUpdate();
    // Icons are refreshed only after a complete read, since the image folder is set near its end.
    RefreshIcons();
}

void ActivityBar::readStoredProperties(const PropertyBag& bag) {
    BarSettings& b = m_settings;
    // Defaults here match the defaults used on write, so a value that was left out on write reads
    // back as that same value.
    b.Enabled = readBool(bag, "Enabled", true);
    b.ShowCaptions = readBool(bag, "ShowCaptions", true);
    b.SoloTitulo = readBool(bag, "SoloTitulo", false);
    // The last of the three caption names present wins; likewise for the two horizontal names.
    b.ShowCaptions = readBool(bag, "MostrarTitulo", b.ShowCaptions);
    // ConTitulo is read last, so it wins when the entries disagree.
    b.ShowCaptions = readBool(bag, "ConTitulo", b.ShowCaptions);
    b.Horizontal = readBool(bag, "Horizontal", false);
    b.Horizontal = readBool(bag, "ModoHorizontal", b.Horizontal);
    b.AutoOrientacion = readBool(bag, "AutoOrientacion", true);
    // A bar of the usual height stores no entry, so a missing one is that height.
    b.ItemHeight = readFloat(bag, "ItemHeight", 520);

    // 32767 marks a missing entry; an "ItemGap" of 30 on its own means no gap.
    const float itemGap = readFloat(bag, "ItemGap", 30);
    // Example: ItemGap 0 writes no gap entries at all, so both alias reads return 32767 and the 30
    // default of ItemGap resolves to 0. ItemGap 45 writes 45 under all three names, and ButtonGap
    // returns 45 directly.
    float gap = readFloat(bag, "ButtonGap", NoEntry);
    if (gap == NoEntry) {
        gap = readFloat(bag, "SeparacionBotones", NoEntry);
        if (gap == NoEntry)
            gap = itemGap == 30 ? 0 : itemGap;
    }
    // Gaps below -300 are clamped, the same floor setItemGap uses.
    b.ItemGap = gap < -300 ? -300 : gap;

    // TopOffset wins, and TopBotones is used only when TopOffset is absent.
    const float topBotones = readFloat(bag, "TopBotones", 10);
    b.TopOffset = readFloat(bag, "TopOffset", topBotones);
    b.GroupGap = readFloat(bag, "GroupGap", 0);
    const QString breakTag = readText(bag, "GroupBreakTag", QString());
    // GroupBreakAfterTag wins over GroupBreakTag and is trimmed and upper-cased, as the setters
    // do.
    b.GroupBreakTag = vb::upper(vb::trim(readText(bag, "GroupBreakAfterTag", breakTag)));

    // The pixels decide; the stored twips only matter when no pixel entry is present.
    const float iconSize = readFloat(bag, "IconSize", 480);
    // When neither pixel entry is present, the stored twips converted to pixels become the
    // default.
    int16_t px = readInt16(bag, "IconPx", TwipsAPixeles(iconSize));
    px = readInt16(bag, "TamanoIcono", px);
    // A zero or negative stored size falls back to 42 pixels.
    if (px <= 0)
        px = 42;
    b.IconPx = px;
    // Twips are recomputed from the final pixels, so the two fields always agree after a read.
    b.IconSize = PixelesATwips(px);

    // The style follows the logged-on user and database; the stored style, colours and folder are not read.
    ApplyColorStyle(barcolors::NormalizarEstilo(ObtenerEstiloUsuario()));
    const QString program = paths::programFolder();
    // The settings file's path wins over the program folder, which is also the default when the
    // entry is absent.
    QString folder = ModUtilNetBar::LeerIni(QString::fromLatin1(ModUtilNetBar::IniFileName), QStringLiteral("Brimond"),
                                            QStringLiteral("PathSistema"), program);
    // A blank or whitespace-only path also falls back to the program folder.
    if (vb::trim(folder).isEmpty())
        folder = program;
    b.ImageFolder = ModUtilNetBar::NormalizarCarpeta(folder) + QStringLiteral("img_menu/");

    b.ContextUserName = readText(bag, "ContextUserName", QString());
    b.ContextDbName = readText(bag, "ContextDbName", QString());
    b.DebugMode = readBool(bag, "DebugMode", false);
    b.EstiloVSCode = readBool(bag, "EstiloVSCode", false);
    b.ImpresoraCheckable = readBool(bag, "ImpresoraCheckable", true);
    b.ImpresoraChecked = readBool(bag, "ImpresoraChecked", false);
    b.CompartirCheckable = readBool(bag, "CompartirCheckable", false);
    b.CompartirChecked = readBool(bag, "CompartirChecked", false);
    // This runs after the style and the stored sizes, so the VSCode look overrides the
    // orientation, heights, gap, icon size and colours just read.
    if (b.EstiloVSCode)
        AplicarEstiloVSCode(b.ShowCaptions, b.IconPx);
    // Button states are read last, once the bar-wide settings are in place.
    LeerEstadosBotones(bag);
}
