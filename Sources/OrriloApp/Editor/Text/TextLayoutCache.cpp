/*
 * Keeps, for each thread, up to 32 recently used text layouts in a vector ordered from least to
 * most recently used. layout() hands back a shared layout when the text, font, alignment, width
 * and scale match, and lays one out and records it otherwise. keep() records a layout built
 * elsewhere, after completing it.
 */
#include "Editor/Text/TextLayoutCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TextLayoutCache {

namespace {

constexpr size_t keptLayouts = 32;

struct Kept
{
    QFont font;
    EditorTextAlignment alignment;
    double width = 0;
    double scale = 1;
    std::shared_ptr<const EditorTextLayout> layout;
};

// Widths and scales computed along different paths differ in their last bits.
bool same(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)); }

// The most recently used last.
std::vector<Kept>& kept()
{
    thread_local std::vector<Kept> layouts;
    return layouts;
}

void add(Kept entry)
{
    std::vector<Kept>& layouts = kept();
    // Once 32 are kept, the front entry is dropped, which is the one used longest ago.
    if (layouts.size() >= keptLayouts)
        layouts.erase(layouts.begin());
    layouts.push_back(std::move(entry));
}

} // namespace

std::shared_ptr<const EditorTextLayout> layout(const QString& text, const QFont& font, EditorTextAlignment alignment,
                                               double width, double scale)
{
    std::vector<Kept>& layouts = kept();
    // The search runs from the newest entry. The text length is compared before the font and the
    // full text, so most mismatches are rejected cheaply.
    const auto found = std::find_if(layouts.rbegin(), layouts.rend(), [&](const Kept& entry) {
        return entry.alignment == alignment && same(entry.width, width) && same(entry.scale, scale)
               && entry.layout->text().size() == text.size() && entry.font == font && entry.layout->text() == text;
    });
    if (found != layouts.rend()) {
        Kept entry = std::move(*found);
        // std::next(found).base() is the forward iterator for the found entry. Moving the entry to
        // the back marks it as most recently used.
        layouts.erase(std::next(found).base());
        std::shared_ptr<const EditorTextLayout> layout = entry.layout;
        layouts.push_back(std::move(entry));
        return layout;
    }
    auto made = std::make_shared<const EditorTextLayout>(text, font, alignment, width, scale);
    add(Kept{font, alignment, width, scale, made});
    return made;
}

void keep(std::unique_ptr<EditorTextLayout> layout, const QFont& font, EditorTextAlignment alignment, double width,
          double scale)
{
    if (!layout)
        return;
    // Completed before it is shared as const, so the next ask gets the whole layout.
    layout->continueLayout();
    add(Kept{font, alignment, width, scale, std::shared_ptr<const EditorTextLayout>(std::move(layout))});
}

} // namespace TextLayoutCache
