#pragma once

#include "BarColors.h"

#include <QString>
#include <cstdint>

// What the activity bar holds and hands to its widget: the item slots, the bar's settings and how an
// item is painted. Plain values; the rules that fill them live in ActivityBar.

/// One item slot of the activity bar. Slots past the item count stay in this reset state.
struct BarItem {
    QString mTag; ///< the key, trimmed, letter case as given
    QString mCaption;
    QString mToolTip;
    QString mIconFile;     ///< PNG for the normal state, or empty
    QString mIconOverFile; ///< PNG while pointed at or active, or empty
    QString mIconDisFile;  ///< PNG while not usable, or empty
    bool mVisible = false;
    bool mEnabled = true;
    int32_t mBadge = 0; ///< never negative
    bool mAttention = false;
    BarColor mAttentionColor = barcolors::rgb(220, 64, 64);
    bool mCheckable = false; ///< unused for IMPRESORA and COMPARTIR, whose check lives in the bar
    bool mChecked = false;
    bool mHasPng = false; ///< shows its own PNG instead of a built-in icon
};

/// The bar's settings; aliases of a property share one field.
struct BarSettings {
    float ItemHeight = 520;
    float ItemGap = 0;    ///< also ButtonGap, SeparacionBotones
    float TopOffset = 10; ///< also TopBotones
    float GroupGap = 0;
    QString GroupBreakTag;    ///< also GroupBreakAfterTag; trimmed, upper case
    float IconSize = 630;     ///< twips
    int16_t IconPx = 42;      ///< also TamanoIcono
    bool ShowCaptions = true; ///< also MostrarTitulo, ConTitulo
    bool SoloTitulo = false;
    bool Horizontal = false; ///< also ModoHorizontal
    bool AutoOrientacion = true;
    bool Enabled = true;
    int16_t Estilo = 2; ///< also Theme
    BarColor NormalBackColor = barcolors::styleColors(2).normalBack;
    BarColor ActiveBackColor = barcolors::styleColors(2).activeBack;
    BarColor ActiveBarColor = barcolors::styleColors(2).activeBar;
    QString ImageFolder; ///< ends in "/" or is empty
    bool DebugMode = false;
    bool EstiloVSCode = false;
    QString ContextUserName;
    QString ContextDbName;
    bool ImpresoraCheckable = true;
    bool ImpresoraChecked = false;
    bool CompartirCheckable = false;
    bool CompartirChecked = false;
};

/// How one item is painted in its current state.
struct ItemLook {
    enum class Badge { Plain, AttentionCount, AttentionMark };
    BarColor back = 0; ///< tile, caption and icon surface
    BarColor captionColor = 0;
    bool darkCaption = false; ///< the back is too light for white: captions and built-in icons are dark
    float captionFontSize = 0;
    int16_t captionAlignment = 0; ///< 0 left, 1 right, 2 centred
    bool usable = false;
    bool captionOnly = false;
    bool tileVisible = false;
    bool tileBorder = false; ///< items without an icon get a single-line border
    bool iconVisible = false;
    Badge badge = Badge::Plain;
    QString badgeText;
    bool badgeOpaque = true;
    BarColor badgeBack = 0;
    BarColor badgeFore = 0;
    QString badgeFontName;
    float badgeFontSize = 0;
    bool badgeBold = false;
    float badgeWidth = 0;
    float badgeHeight = 0;
    BarColor barColor = 0;
    QString toolTip;
};
