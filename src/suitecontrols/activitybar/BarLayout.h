#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

/// A rectangle in twips (1/1440 inch; 15 twips per pixel here), kept in floats as the layout computes it.
struct TwipRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    float right() const { return left + width; }
    float bottom() const { return top + height; }
    friend bool operator==(const TwipRect&, const TwipRect&) = default;
};

/// The font a caption is drawn and measured in.
struct CaptionFont {
    QString name;
    float size = 8; ///< points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

/// Measures text in a caption font, in twips. The bar measures with the screen's fonts; tests give
/// one of fixed width.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual float textWidth(const CaptionFont& font, const QString& text) const = 0;
    virtual float textHeight(const CaptionFont& font, const QString& text) const = 0;
};

/// The settings the layout reads.
struct LayoutSettings {
    float itemHeight = 520;
    float gap = 0;
    float topOffset = 10;
    float groupGap = 0;
    QString groupBreakTag;
    bool showCaptions = true;
    bool soloTitulo = false;
    bool horizontal = false;
    bool autoOrientacion = true;
};

/// What the layout needs of one item.
struct LayoutItem {
    QString tag;
    QString caption;
    bool visible = false;
    bool hasPng = false;
    bool attention = false;
    int32_t badge = 0;
    CaptionFont font;      ///< the font its caption is drawn in
    QString badgeText;     ///< what its badge shows ("99+" past 99), empty without a count
    CaptionFont badgeFont; ///< the font its badge is drawn in
};

/// Where one item's controls go in a layout pass.
struct LayoutSlot {
    bool shown = false;
    TwipRect tile;
    TwipRect bar;
    TwipRect caption;    ///< caption-only bars place the caption here
    QString captionText; ///< caption-only bars: the fitted caption
};

/// The result of one layout pass over every created item slot.
struct LayoutPass {
    bool captionOnly = false;
    bool horizontal = false;
    std::optional<TwipRect> fill; ///< the part of the bar outside the item strip, shown lighter
    float advance = 0;            ///< how far each item moves the next one (strip layouts)
    std::vector<LayoutSlot> places;
};

/// Where one item's caption, badge, bar and icon surface go, given its tile.
struct ItemPlacement {
    bool captionOnly = false;
    TwipRect caption;
    QString captionText;
    bool captionVisible = false;
    bool captionOverTile = false; ///< the caption lies over the tile (items without a PNG icon)
    TwipRect bar;
    TwipRect badge;
    bool badgeVisible = false;
    TwipRect icon;
};

/// The activity bar's geometry, free of any widget: the same inputs give the same twips.
namespace barlayout {

/// Tile width when none is known, and tile height when neither the item height nor the tile has one.
inline constexpr float FallbackTileWidth = 540;
inline constexpr float FallbackTileHeight = 480;

/// The full layout pass: a vertical or horizontal strip of tiles, or the wrapping rows of a
/// caption-only bar. `items` holds every created slot; those at or past `itemCount` are hidden.
LayoutPass RelayoutItems(const LayoutSettings& settings, const std::vector<LayoutItem>& items, int itemCount,
                         float scaleWidth, float scaleHeight, float tileWidth, float tileHeight,
                         const TextMeasurer& measure);
/// Caption, bar, badge and icon surface of one item around its tile (caption-only bars: around
/// its caption, which is where the pass put it).
ItemPlacement PlaceItemControls(const TwipRect& tile, const TwipRect& caption, const LayoutItem& item,
                                const LayoutSettings& settings, const TextMeasurer& measure);
/// The text trimmed, line breaks as blanks, shortened with "..." to fit the width.
QString FitCaption(const QString& text, float maxWidth, const CaptionFont& font, const TextMeasurer& measure);
/// The width of one item of a caption-only bar: its caption plus 420, at least 780.
float CaptionOnlyWidth(const QString& caption, const CaptionFont& font, const TextMeasurer& measure);
/// Blanks turned into no-break spaces, so a fitted caption stays on one line.
QString noBreak(const QString& text);

} // namespace barlayout
