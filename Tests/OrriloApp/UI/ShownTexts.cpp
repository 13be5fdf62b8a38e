/*
 * Gathers every text a user could read in a widget tree in two ways. The first reads the texts
 * held in widget properties. The second paints each visible widget onto a device whose engine
 * records text items instead of drawing them. of() walks a root and all its descendants, pairing
 * each text with a description of its widget and whether it was painted; ofVisibleWindows()
 * applies this to each shown top-level window, and texts() drops the pairing. One recording device
 * is shared by every widget in a walk, so takeRuns empties it after each render.
 */
#include "ShownTexts.h"

#include "UI/Common/AppTooltip.h"
#include "UI/Onboarding/OnboardingTextBlock.h"
#include "UI/StatusBar/ActionCard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// A paint engine that draws nothing and keeps the text of every text item it is handed.
class TextRecordingEngine : public QPaintEngine
{
public:
    // AllFeatures tells QPainter the engine can do everything itself, so QPainter does no
    // emulation that could turn text into paths before it reaches drawTextItem.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Runs are kept in drawing order and emptied by TextRecordingDevice::takeRuns.
    QStringList runs;

    // There is no target to open or flush, so painting always starts and ends successfully.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawTextItem(const QPointF&, const QTextItem& textItem) override { runs.append(textItem.text()); }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    // User marks the engine as a custom type, so QPainter does not treat it as one of Qt's
    // built-in engines.
    Type type() const override { return QPaintEngine::User; }
};

class TextRecordingDevice : public QPaintDevice
{
public:
    // paintEngine is const but must hand out a non-const engine, which is why m_engine is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    // Returns the runs recorded so far and leaves the list empty for the next widget.
    QStringList takeRuns() { return std::exchange(m_engine.runs, {}); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        // A fixed canvas of 4000 by 4000 pixels at 96 dpi, so text anywhere in a widget up to that
        // size lands on the device.
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        // The scaled ratio is the ratio times devicePixelRatioFScale(); with a ratio of 1 that is
        // the scale itself.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        // Any metric not listed above reads as 0.
        return 0;
    }

private:
    mutable TextRecordingEngine m_engine;
};

QString describe(const QWidget* widget)
{
    // A QLabel named "title" is described as "QLabel title"; without an object name it is just
    // "QLabel".
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char(' ') + widget->objectName();
    return name;
}

QStringList heldTexts(QWidget* widget)
{
    // Every widget has these properties, though most are empty; the empty ones are removed at the
    // end.
    QStringList held{widget->windowTitle(), widget->toolTip(),        widget->statusTip(),
                     widget->whatsThis(),   widget->accessibleName(), widget->accessibleDescription()};
    if (const AppTooltip* tooltip = AppTooltip::of(widget))
        held << tooltip->text();
    // The casts are not exclusive: a widget that matches several of them contributes the texts of
    // each.
    if (auto* label = qobject_cast<QLabel*>(widget))
        held << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        held << button->text();
    if (auto* field = qobject_cast<QLineEdit*>(widget))
        held << field->text() << field->placeholderText();
    if (auto* edit = qobject_cast<QTextEdit*>(widget))
        held << edit->toPlainText() << edit->placeholderText();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        held << edit->toPlainText() << edit->placeholderText();
    // Every entry is read, not only the current one, since any entry can be seen once the list
    // opens.
    if (auto* box = qobject_cast<QComboBox*>(widget))
        for (int i = 0; i < box->count(); ++i)
            held << box->itemText(i);
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        held << group->title();
    if (auto* menu = qobject_cast<QMenu*>(widget))
        held << menu->title();
    // Actions attached to the widget, such as menu entries, carry their own text and tooltip.
    for (const QAction* action : widget->actions())
        held << action->text() << action->toolTip();
    if (auto* block = qobject_cast<OnboardingTextBlock*>(widget))
        held << block->text();
    if (auto* card = qobject_cast<ActionCard*>(widget))
        held << card->title() << card->subtitle();
    // Removes the unset properties and placeholders; duplicate texts are kept.
    held.removeAll(QString());
    return held;
}

// A widget faded out to nothing, or inside one, shows nothing.
bool isFadedOut(const QWidget* widget)
{
    // Walks up to the top-level window, because an effect at opacity 0 on any ancestor hides this
    // widget as well.
    for (; widget; widget = widget->parentWidget()) {
        const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
        // A disabled effect is not applied, so it hides nothing.
        if (fade && fade->isEnabled() && fade->opacity() <= 0)
            return true;
    }
    return false;
}

// What the widget's own painting draws, its children left out, so each run is told by the
// widget that drew it. A graphics effect would turn the painting into a picture first: it is
// set aside while the texts are read.
QStringList paintedTexts(QWidget* widget, TextRecordingDevice& device)
{
    // A faded-out widget is skipped, even though rendering it would still record its text.
    if (isFadedOut(widget))
        return {};
    QGraphicsEffect* effect = widget->graphicsEffect();
    // Remembered so that only an effect this code turned off is turned back on.
    const bool effectWasEnabled = effect && effect->isEnabled();
    if (effectWasEnabled)
        effect->setEnabled(false);
    QPainter painter(&device);
    // No DrawChildren: each child is rendered on its own turn in of(), so every run is credited
    // once, to the widget that drew it. The window background is left out as well.
    widget->render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    painter.end();
    if (effectWasEnabled)
        effect->setEnabled(true);
    // Taking the runs resets the shared device before the next widget is rendered.
    return device.takeRuns();
}

} // namespace

namespace ShownTexts {

QList<ShownText> of(QWidget* root)
{
    QList<ShownText> shown;
    TextRecordingDevice device;
    QList<QWidget*> widgets{root};
    // The root comes first, then every descendant found recursively, hidden ones included.
    widgets += root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const QString where = describe(widget);
        for (const QString& text : heldTexts(widget))
            shown.append({text, where, false});
        // isVisible is false when the widget or any ancestor is hidden, so a hidden subtree
        // contributes only its held texts.
        if (widget->isVisible())
            for (const QString& text : paintedTexts(widget, device))
                shown.append({text, where, true});
    }
    return shown;
}

QList<ShownText> ofVisibleWindows()
{
    QList<ShownText> shown;
    // Popups and popovers are top-level widgets too, so they are included while they are shown.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown += of(window);
    return shown;
}

QStringList texts(const QList<ShownText>& shown)
{
    QStringList result;
    // Order and duplicates are kept as they appear in `shown`.
    for (const ShownText& each : shown)
        result << each.text;
    return result;
}

} // namespace ShownTexts
