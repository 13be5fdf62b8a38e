#include "UI/Editor/Views/EditorViewColors.h"

#include <QEvent>
#include <QWidget>

namespace EditorViewColors {

namespace {

// The secondary label colour is the primary one, fainter: as faint as a text may be and still read
// at 4.5:1 on the window's background.
constexpr double secondaryOpacity = 0.62;

// Sets the text colour again whenever the palette the widget inherits changes.
class PrimaryTint : public QObject
{
public:
    PrimaryTint(QWidget* widget, double opacity) : QObject(widget), m_opacity(opacity) { apply(widget); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
            apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void apply(QWidget* widget) const
    {
        const QWidget* source = widget->parentWidget() ? widget->parentWidget() : widget;
        const QColor wanted = primary(source->palette(), m_opacity);
        if (widget->palette().color(QPalette::WindowText) == wanted)
            return;
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, wanted);
        widget->setPalette(palette);
    }

    double m_opacity;
};

} // namespace

void tintWithPrimary(QWidget* widget, double opacity) { widget->installEventFilter(new PrimaryTint(widget, opacity)); }

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor primary(const QPalette& palette, double opacity)
{
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

QColor accent(const QPalette& palette, double opacity)
{
    return withOpacity(palette.color(QPalette::Highlight), opacity);
}

QColor windowBackground(const QPalette& palette) { return palette.color(QPalette::Window); }

QColor secondary(const QPalette& palette) { return primary(palette, secondaryOpacity); }

bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

} // namespace EditorViewColors
