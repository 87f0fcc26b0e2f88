/*
 * Computes the activity bar's geometry in twips from the settings, the item data and a text
 * measurer, without touching any widget. RelayoutItems makes one pass over every item slot. It
 * either wraps caption-only items into rows or stacks tiles in a vertical or horizontal strip,
 * with spacing and an optional group gap, and records each shown slot at its index.
 * PlaceItemControls then takes one slot's tile, or its caption, and places the caption, side bar,
 * badge and icon around it. FitCaption shortens captions with "..." and noBreak keeps them on one
 * line.
 */
#include "BarLayout.h"

#include "platform/util/TextRules.h"

#include <algorithm>

namespace barlayout {

namespace {

LayoutPass layoutCaptionOnly(const LayoutSettings& s, const std::vector<LayoutItem>& items, int itemCount,
                             float scaleWidth, const TextMeasurer& measure) {
    LayoutPass pass;
    pass.captionOnly = true;
    pass.places.resize(items.size());
    // The horizontal gap between items is the gap setting plus 90, never below 15.
    const float hx = std::max(s.gap + 90, 15.0f);
    // Row height is half the item height, or 300 when that is not positive, clamped to 255..420;
    // the default 520 gives 260.
    float rh = s.itemHeight / 2;
    if (rh <= 0)
        rh = 300;
    rh = std::clamp(rh, 255.0f, 420.0f);
    const float rowSpacing = 30;
    const float margin = 90;
    // Rows wrap 90 twips before the right edge, but a narrow bar still wraps at 690.
    const float limit = std::max(scaleWidth - 90, 690.0f);
    float x = margin;
    float y = 45;
    for (size_t i = 0; i < items.size(); ++i) {
        const LayoutItem& item = items[i];
        if (!item.visible || static_cast<int>(i) >= itemCount)
            continue;
        // An item is cut to the usable row width, so it fits a row by itself.
        const float w = std::min(CaptionOnlyWidth(item.caption, item.font, measure), limit - margin);
        // An item moves to a new row only when the current row already holds something.
        if (x > margin && x + w > limit) {
            x = margin;
            y += rh + rowSpacing;
        }
        LayoutSlot& slot = pass.places[i];
        slot.shown = true;
        slot.tile = TwipRect{x, y, w, rh};
        slot.caption = slot.tile;
        // The caption text is fitted 30 twips narrower than its slot.
        slot.captionText = noBreak(FitCaption(item.caption, w - 30, item.font, measure));
        x += w + hx;
    }
    return pass;
}

} // namespace

QString noBreak(const QString& text) {
    QString t = text;
    t.replace(u' ', QChar(0xA0));
    return t;
}

QString FitCaption(const QString& text, float maxWidth, const CaptionFont& font, const TextMeasurer& measure) {
    QString s = vb::trim(text);
    // Line breaks become blanks so the caption stays on one line.
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    if (s.isEmpty())
        return s;
    if (measure.textWidth(font, s) <= maxWidth)
        return s;
    const QString dots = QStringLiteral("...");
    // Drops one unit at a time from the end until the prefix plus dots fits, measuring once per
    // try.
    for (qsizetype n = s.size(); n >= 1; --n) {
        // Cutting here would split a surrogate pair, so this length is skipped.
        if (s[n - 1].isHighSurrogate())
            continue; // never cut a character in two
        const QString c = s.left(n) + dots;
        if (measure.textWidth(font, c) <= maxWidth)
            return c;
    }
    // When not even one character fits with the dots, the dots alone are returned, even if they
    // are wider than maxWidth.
    return dots;
}

float CaptionOnlyWidth(const QString& caption, const CaptionFont& font, const TextMeasurer& measure) {
    // A caption 300 wide gives 720, which is raised to 780.
    return std::max(measure.textWidth(font, caption) + 420, 780.0f);
}

LayoutPass RelayoutItems(const LayoutSettings& s, const std::vector<LayoutItem>& items, int itemCount, float scaleWidth,
                         float scaleHeight, float tileWidth, float tileHeight, const TextMeasurer& measure) {
    if (s.soloTitulo)
        return layoutCaptionOnly(s, items, itemCount, scaleWidth, measure);

    LayoutPass pass;
    pass.places.resize(items.size());
    // The item height setting wins over the measured tile height; the fallbacks apply only when
    // neither is positive.
    const float w = tileWidth > 0 ? tileWidth : FallbackTileWidth;
    const float h = s.itemHeight > 0 ? s.itemHeight : (tileHeight > 0 ? tileHeight : FallbackTileHeight);
    // Never above the bar's top edge, where a horizontal strip would lose the top of its icons.
    const float top0 = std::max(s.topOffset - 60, 0.0f);
    // A square bar counts as horizontal.
    pass.horizontal = s.autoOrientacion ? scaleWidth >= scaleHeight : s.horizontal;

    // The part of the bar beyond 975 twips down (horizontal) or 1020 across (vertical) becomes the
    // fill; a smaller bar has no fill.
    if (pass.horizontal && scaleHeight > 975)
        pass.fill = TwipRect{0, 975, scaleWidth, scaleHeight - 975};
    else if (!pass.horizontal && scaleWidth > 1020)
        pass.fill = TwipRect{1020, 0, scaleWidth - 1020, scaleHeight};

    float x = 120;
    float y = s.topOffset + 80;
    if (pass.horizontal) {
        // In a horizontal strip each tile advances by its width plus 120 and the gap.
        pass.advance = w + 120 + s.gap;
    } else if (s.showCaptions) {
        // Counts only visible items below itemCount, the same items the loop below places.
        int n = 0;
        for (size_t i = 0; i < items.size() && static_cast<int>(i) < itemCount; ++i)
            n += items[i].visible ? 1 : 0;
        // Items share the height left over, but never lie further apart than 20 nor overlap.
        float spacing = 20;
        if (n > 1) {
            // The height left after the start offset, a 60 margin, and each item plus 400 for its
            // caption is shared by n-1 gaps. For height 3000, offset 10 and two 520 items this is
            // 1010, above 20, so spacing stays 20.
            const float g = (scaleHeight - 60 - (s.topOffset + 80) - n * h - n * 400.0f) / (n - 1);
            if (g < 20)
                spacing = g;
        }
        // A negative share is raised to 0, so tiles touch instead of overlapping.
        spacing = std::max(spacing, 0.0f);
        pass.advance = h + 400 + spacing + s.gap;
    } else {
        // Vertical without captions: no room is left for captions.
        pass.advance = h + s.gap;
    }

    // The tag and the break key are compared in upper case, so letter case does not matter.
    const QString breakKey = vb::upper(vb::trim(s.groupBreakTag));
    for (size_t i = 0; i < items.size(); ++i) {
        const LayoutItem& item = items[i];
        if (!item.visible || static_cast<int>(i) >= itemCount)
            continue;
        LayoutSlot& slot = pass.places[i];
        slot.shown = true;
        if (pass.horizontal) {
            slot.tile = TwipRect{x, top0, w, h};
            // The bar is a 60-twip strip at the tile's left edge.
            slot.bar = TwipRect{x, top0, 60, h};
            x += pass.advance;
        } else {
            slot.tile = TwipRect{120, y, w, h};
            slot.bar = TwipRect{120, y, 60, h};
            y += pass.advance;
        }
        // The group gap opens after the item that carries the break key.
        if (s.groupGap > 0 && !breakKey.isEmpty() && vb::upper(item.tag) == breakKey) {
            if (pass.horizontal)
                x += s.groupGap;
            else
                y += s.groupGap;
        }
    }
    return pass;
}

ItemPlacement PlaceItemControls(const TwipRect& tile, const TwipRect& caption, const LayoutItem& item,
                                const LayoutSettings& s, const TextMeasurer& measure) {
    ItemPlacement p;
    // Caption-only bars keep the caption the pass placed; no tile, badge or bar is computed.
    if (s.soloTitulo) {
        p.captionOnly = true;
        p.caption = caption;
        p.captionText = noBreak(FitCaption(item.caption, caption.width - 30, item.font, measure));
        p.captionVisible = item.visible;
        return p;
    }
    // Caption height is the height of "Ag" plus 45, at least 400.
    const float ch = std::max(measure.textHeight(item.font, QStringLiteral("Ag")) + 45, 400.0f);
    // PNG items get their caption 10 twips below the tile, shown only when captions are on. Other
    // items draw the caption over the tile and always show it.
    if (item.hasPng) {
        p.caption = TwipRect{tile.left, tile.bottom() + 10, tile.width, ch};
        p.captionVisible = s.showCaptions;
    } else {
        p.caption = tile;
        p.captionOverTile = true;
        p.captionVisible = true;
    }
    p.captionText = noBreak(FitCaption(item.caption, p.caption.width - 20, item.font, measure));
    // The side bar sits 80 twips left of the tile and runs from the tile's top to the caption's
    // bottom.
    p.bar = TwipRect{tile.left - 80, tile.top, 60, p.caption.bottom() - tile.top};
    // An attention item without a count gets a fixed 180-twip mark near the top right.
    if (item.attention && item.badge <= 0) {
        p.badge = TwipRect{tile.right() - 210, tile.top + 60, 180, 180};
    } else {
        // A count wider than the badge ("99+") widens it, first into the margin at the tile's right edge,
        // then to the left over the icon; never past the tile.
        const float needed = item.badgeText.isEmpty() ? 0 : measure.textWidth(item.badgeFont, item.badgeText) + 60;
        // Tile 0..540 with badge text 300 wide: needed is 360, width 360, right = min(465 + 120,
        // 540) = 540, so the left edge is 180.
        const float width = std::min(std::max(240.0f, needed), tile.width);
        const float right = std::min(tile.right() - 75 + (width - 240), tile.right());
        p.badge = TwipRect{right - width, tile.top + 75, width, 225};
    }
    // Visibility follows the count alone; attention does not set it.
    p.badgeVisible = item.badge > 0;
    p.icon = tile;
    return p;
}

} // namespace barlayout
