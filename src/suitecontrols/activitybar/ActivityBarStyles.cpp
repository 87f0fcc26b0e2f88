/*
 * Decides the bar's colours and the look of each item, and routes pointer input and host events.
 * ApplyColorStyle and AplicarEstiloVSCode set the stored colours. The ColorFondo functions derive
 * the back colours actually painted from those colours, the caption-only mode and the style
 * palette. PaintLook combines these with an item's state, check, badge and attention to produce an
 * ItemLook, while layoutItem and layoutSettings copy the data that layout needs. Clicks and hovers
 * update mActiveIndex and mHoverIndex, repaint the items affected, and raise host events through
 * guarded, which logs any exception instead of letting it escape.
 */
#include "ActivityBar.h"
#include "ModUtilNetBar.h"

#include "platform/util/Clock.h"
#include "platform/util/ErrorLog.h"
#include "platform/util/RuntimeError.h"
#include "platform/util/TextRules.h"

using barcolors::AdjustColor;
using barcolors::IsLightColor;
using barcolors::rgb;

namespace {

// A failing handler of the host must not take the bar down with it: the error goes to the log.
void logHandlerError(const QString& event, int32_t number, const QString& description) {
    // Each line carries the current time, the event name prefixed with "- UtilNet.", and the error
    // message, and is appended to the log in the temp folder.
    const QString line = errorlog::formatLine(Clock::instance().now(), QStringLiteral("- UtilNet.") + event,
                                              errorlog::errorMessage(number, description), QString(), QString());
    errorlog::append(errorlog::tempLogPath(), line);
}

// Every exception is caught and logged, never rethrown. A RuntimeError keeps its number, and any
// other exception is logged with number 0.
template <typename F> void guarded(const QString& event, F&& raise) {
    try {
        raise();
    } catch (const RuntimeError& e) {
        logHandlerError(event, e.number(), e.description());
    } catch (const std::exception& e) {
        logHandlerError(event, 0, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logHandlerError(event, 0, QStringLiteral("Error desconocido en el manejador del evento"));
    }
}

} // namespace

// ---- colour styles

void ActivityBar::ApplyColorStyle(int nStyle) {
    // Any int is accepted. Values outside 1 to 5 become style 2.
    const int16_t style = barcolors::NormalizarEstilo(nStyle);
    const barcolors::StyleColors colors = barcolors::styleColors(style);
    m_settings.Estilo = style;
    m_settings.NormalBackColor = colors.normalBack;
    m_settings.ActiveBackColor = colors.activeBack;
    m_settings.ActiveBarColor = colors.activeBar;
    // The palette's colours replace any custom colours set earlier.
    backColorChanged();
    RelayoutItems();
}

// The second parameter is ignored. The icon is always 42 pixels, and the height is 520 with
// captions and 600 without.
void ActivityBar::AplicarEstiloVSCode(bool MostrarTitulos, int) {
    m_settings.EstiloVSCode = true;
    m_settings.Horizontal = false;
    m_settings.ShowCaptions = MostrarTitulos;
    m_settings.IconPx = 42;
    m_settings.IconSize = PixelesATwips(42);
    m_settings.ItemHeight = MostrarTitulos ? 520 : 600;
    m_settings.ItemGap = 0;
    // The dark palette is used whatever Estilo is, and Estilo itself keeps its value.
    m_settings.NormalBackColor = barcolors::DarkStyle.normalBack;
    m_settings.ActiveBackColor = barcolors::DarkStyle.activeBack;
    m_settings.ActiveBarColor = barcolors::DarkStyle.activeBar;
    RelayoutItems();
}

BarColor ActivityBar::ColorNormalEstilo() const {
    // This is the palette colour of the current style, not the possibly customised
    // NormalBackColor.
    return barcolors::styleColors(m_settings.Estilo).normalBack;
}

BarColor ActivityBar::ColorActivoEstilo() const {
    return barcolors::styleColors(m_settings.Estilo).activeBack;
}

BarColor ActivityBar::ColorFondoNormal() const {
    // Caption-only bars keep light text readable: a light back colour gives way to the style's own.
    if (m_settings.SoloTitulo && IsLightColor(m_settings.NormalBackColor))
        return ColorNormalEstilo();
    return m_settings.NormalBackColor;
}

// Outside caption-only mode an active or pointed item keeps the normal back colour. In
// caption-only mode ActiveBackColor is used only when both it and NormalBackColor are dark, and
// otherwise the style's active colour is used.
BarColor ActivityBar::ColorFondoActivo() const {
    if (!m_settings.SoloTitulo)
        return m_settings.NormalBackColor;
    if (!IsLightColor(m_settings.NormalBackColor) && !IsLightColor(m_settings.ActiveBackColor))
        return m_settings.ActiveBackColor;
    return ColorActivoEstilo();
}

BarColor ActivityBar::ColorFondoHover() const {
    // Every channel is raised by 28 and clamped. For example, (42,42,42) becomes (70,70,70).
    return AdjustColor(ColorFondoNormal(), 28);
}

int16_t ActivityBar::ObtenerEstiloUsuario() const {
    return barcolors::NormalizarEstilo(
        ModUtilNetBar::ObtenerEstiloBarra(m_settings.ContextUserName, m_settings.ContextDbName));
}

void ActivityBar::applyStyleOfContext() {
    ApplyColorStyle(barcolors::NormalizarEstilo(ObtenerEstiloUsuario()));
}

void ActivityBar::ApplyFontFromIni() {
    try {
        // For user u and database db the section is "U_DBFont".
        const QString section = vb::upper(ModUtilNetBar::UsuarioActual()) + u'_' +
                                vb::upper(ModUtilNetBar::BaseDeDatosActual()) + QStringLiteral("Font");
        QString font = vb::trim(ModUtilNetBar::LeerIni(QString::fromLatin1(ModUtilNetBar::IniFileName), section,
                                                       QStringLiteral("Font"), QStringLiteral("Segoe UI")));
        if (font.isEmpty())
            font = QStringLiteral("Segoe UI");
        m_captionFontName = font;
    } catch (...) {
        // The caption font is a nicety: a settings file that cannot be read leaves the current one.
    }
    // This runs even when reading failed, so the current font is applied again.
    captionFontChanged();
}

// ---- painting decisions

CaptionFont ActivityBar::captionFont(int index) const {
    CaptionFont f;
    f.name = m_captionFontName;
    f.size = mCaptionFontSize;
    const bool hasIcon = !m_settings.SoloTitulo && ItemTieneIcono(index);
    // Items painted without an icon get captions 2 points larger.
    if (!hasIcon)
        f.size += 2;
    return f;
}

QString ActivityBar::badgeText(int32_t count) {
    // Example: 0 or a negative count gives empty text, 7 gives "7", and 150 gives "99+".
    if (count >= 100)
        return QStringLiteral("99+");
    return count >= 1 ? QString::number(count) : QString();
}

CaptionFont ActivityBar::badgeFont(int32_t count) {
    CaptionFont f;
    f.name = QStringLiteral("MS Sans Serif");
    // "99+" in the badge's own size is wider than the room beside the icon: a size smaller keeps the icon
    // readable under it.
    f.size = count >= 100 ? 7.0f : 8.25f;
    return f;
}

ItemLook ActivityBar::PaintLook(int index) const {
    ItemLook look;
    // An index outside 0..mCapacity gets a default-constructed look.
    if (index < 0 || index > mCapacity)
        return look;
    const BarItem& it = item(index);
    const bool captionOnly = m_settings.SoloTitulo;
    const bool usable = it.mEnabled && m_settings.Enabled;
    const bool hasIcon = !captionOnly && ItemTieneIcono(index);
    bool isActive = index == mActiveIndex;
    bool isHover = index == mHoverIndex;
    // A checkable item shows its check, never the active or pointed colour.
    if (ItemCheckablePorIndice(index))
        isActive = isHover = false;

    const BarColor normal = ColorFondoNormal();
    BarColor bg = isActive || isHover ? ColorFondoActivo() : normal;
    // Style 5 darkens the active item by 20 per channel and leaves a pointed item at the normal
    // colour. For example, (122,122,122) becomes (102,102,102) when active.
    if (m_settings.Estilo == 5) {
        if (isActive)
            bg = AdjustColor(normal, -20);
        else if (isHover)
            bg = normal;
    }
    // A disabled item, or any item of a disabled bar, is darkened by 6 from normal, which
    // overrides active and hover.
    if (!usable)
        bg = AdjustColor(normal, -6);

    look.back = bg;
    look.usable = usable;
    look.captionOnly = captionOnly;
    look.barColor = m_settings.ActiveBarColor;
    look.toolTip = it.mToolTip;
    // White captions, unless the bar's colour is too light for them to be read (style 3's beige): dark
    // ones there, for every item of the bar whatever its state.
    look.darkCaption = barcolors::NeedsDarkText(normal);
    if (look.darkCaption)
        look.captionColor = usable ? (isActive ? rgb(5, 5, 5) : rgb(0, 0, 0)) : rgb(95, 95, 95);
    else if (usable)
        look.captionColor = isActive ? rgb(250, 250, 250) : rgb(255, 255, 255);
    else
        look.captionColor = captionOnly ? rgb(155, 155, 155) : rgb(138, 138, 138);
    look.captionFontSize = mCaptionFontSize;
    look.captionAlignment = mCaptionAlignment;
    if (!hasIcon) {
        look.captionFontSize += 2;
        // Without an icon the caption is also forced to alignment 2.
        look.captionAlignment = 2;
    }

    look.badgeText = badgeText(it.mBadge);
    // A bullet mark appears only when the item needs attention and has no count. A count always
    // takes the badge path.
    if (it.mAttention && it.mBadge <= 0) {
        look.badge = ItemLook::Badge::AttentionMark;
        look.badgeOpaque = false;
        look.badgeText = QString(QChar(0x2022));
        look.badgeFontName = QStringLiteral("Arial");
        look.badgeBold = true;
        look.badgeFontSize = 16;
        look.badgeWidth = 210;
        look.badgeHeight = 210;
    } else {
        // A count with attention takes the plain badge's font too: the big bullet font a mark left on the
        // badge would not fit the count in it.
        look.badge = it.mAttention ? ItemLook::Badge::AttentionCount : ItemLook::Badge::Plain;
        look.badgeBack = it.mAttention ? it.mAttentionColor : rgb(0, 120, 215);
        const CaptionFont f = badgeFont(it.mBadge);
        look.badgeFontName = f.name;
        look.badgeFontSize = f.size;
        look.badgeWidth = 240;
        look.badgeHeight = 225;
    }
    // The badge text turns grey when the item cannot be used.
    look.badgeFore = usable ? rgb(255, 255, 255) : rgb(120, 120, 120);

    // Caption-only bars draw no tile and no icon.
    look.tileVisible = !captionOnly && it.mVisible;
    look.tileBorder = !hasIcon;
    look.iconVisible = !captionOnly && it.mVisible && it.mHasPng;
    return look;
}

LayoutItem ActivityBar::layoutItem(int position) const {
    LayoutItem li;
    const BarItem& it = item(position);
    li.tag = it.mTag;
    li.caption = it.mCaption;
    // A slot beyond mItemCount is never visible, whatever its own flag says.
    li.visible = it.mVisible && position < mItemCount;
    li.hasPng = it.mHasPng;
    li.attention = it.mAttention;
    li.badge = it.mBadge;
    li.font = captionFont(position);
    li.badgeText = badgeText(it.mBadge);
    li.badgeFont = badgeFont(it.mBadge);
    return li;
}

LayoutSettings ActivityBar::layoutSettings() const {
    LayoutSettings s;
    s.itemHeight = m_settings.ItemHeight;
    s.gap = m_settings.ItemGap;
    s.topOffset = m_settings.TopOffset;
    s.groupGap = m_settings.GroupGap;
    s.groupBreakTag = m_settings.GroupBreakTag;
    s.showCaptions = m_settings.ShowCaptions;
    s.soloTitulo = m_settings.SoloTitulo;
    s.horizontal = m_settings.Horizontal;
    s.autoOrientacion = m_settings.AutoOrientacion;
    return s;
}

// ---- pointer input

void ActivityBar::MarcarItemHover(int index) {
    // A disabled bar, or any index outside -1..mItemCount-1, is treated as no pointed item (-1).
    if (!m_settings.Enabled || index < -1 || index >= mItemCount)
        index = -1;
    // An unchanged index needs no repaint.
    if (index == mHoverIndex)
        return;
    const int old = mHoverIndex;
    mHoverIndex = static_cast<int16_t>(index);
    // The old item is repainted first, so it loses its highlight before the new one gains it.
    RepintarItem(old);
    RepintarItem(index);
}

void ActivityBar::EjecutarClickItem(int index) {
    // Clicks on a disabled bar, an out-of-range index, or a hidden or disabled item do nothing at
    // all.
    if (!m_settings.Enabled || index < 0 || index >= mItemCount || !item(index).mVisible || !item(index).mEnabled)
        return;
    // The key is read before any event runs, so Click reports the item that was actually clicked.
    const QString key = vb::upper(item(index).mTag);
    if (ItemCheckablePorIndice(index)) {
        // The check is toggled and CheckClick is raised before Click, with the new state.
        const bool checked = !ItemCheckedPorIndice(index);
        FijarCheckedPorIndice(index, checked);
        const QString caption = item(index).mCaption;
        fireCheckClick(caption, checked);
    }
    // The host's handler may have changed the bar: the repaints below check the index again.
    const int old = mActiveIndex;
    if (index < mItemCount)
        mActiveIndex = static_cast<int16_t>(index);
    if (index != old)
        RepintarItem(old);
    RepintarItem(index);
    // Click is raised last, after the repaints.
    fireClick(key);
}

void ActivityBar::fireClick(const QString& key) {
    guarded(QStringLiteral("click"), [&] { raiseClick(key); });
}

void ActivityBar::fireCheckClick(const QString& caption, bool checked) {
    guarded(QStringLiteral("CheckClick"), [&] { raiseCheckClick(caption, checked); });
}
