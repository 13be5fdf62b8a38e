/*
 * Shows a floating bar of text controls inside a painted dark body: colour button, font and size
 * menus, bold and italic toggles, and an alignment menu. It reads everything from EditorState and
 * writes back through the state's setters and apply calls. refresh runs on each change of four
 * state parts and reshows every control. present places the bar and centres its body; dismiss
 * closes the colour popover and hides the bar. syncColorPopover keeps the popover's visibility in
 * step with the state's flag, building the popover on first need; the destructor deletes it.
 */
#include "UI/Editor/Views/TextBar/FloatingTextBar.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "Editor/State/EditorState.h"
#include "OrriloPlatform/Windows/Popover.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/SymbolImage.h"
#include "UI/Editor/Views/PopoverToggle.h"
#include "UI/Editor/Views/TextBar/FloatingTextMenuButton.h"
#include "UI/Editor/Views/TextBar/FloatingTextToggle.h"
#include "UI/Editor/Views/TextBar/TextColorButton.h"
#include "UI/Editor/Views/TextBar/TextColorPopoverView.h"
#include "UI/Editor/Views/Toolbar/EditorColorWell.h"
#include "UI/Editor/Views/Toolbar/SharedColorPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// The alignment menu lists its entries in this order.
constexpr EditorTextAlignment alignments[] = {EditorTextAlignment::leading, EditorTextAlignment::center,
                                              EditorTextAlignment::trailing};

// The bar itself: a dark rounded rectangle with a faint white edge.
class FloatingTextBarBody : public QWidget
{
public:
    explicit FloatingTextBarBody(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("FloatingTextBarBody"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the 1-pixel edge falls on whole pixels inside the widget.
        const QRectF bar = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = ContinuousRoundedRect::path(bar, FloatingTextBar::cornerRadius);
        painter.fillPath(shape, QColor(0, 0, 0, 224));
        painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
        painter.drawPath(shape);
    }
};

// A vertical divider, 24 points high, faint white.
class FloatingTextDivider : public QWidget
{
public:
    explicit FloatingTextDivider(QWidget* parent) : QWidget(parent) { setFixedSize(1, 24); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(255, 255, 255, 31)); }
};

} // namespace

// Truncated toward zero, so a size of 14.9 shows as "14".
QString FloatingTextBar::sizeLabel(double size) { return QString::number(qint64(std::trunc(size))); }

QString FloatingTextBar::alignmentTitle(EditorTextAlignment alignment)
{
    switch (alignment) {
    case EditorTextAlignment::center:
        return QStringLiteral("Center");
    case EditorTextAlignment::trailing:
        return QStringLiteral("Right");
    case EditorTextAlignment::leading:
        break;
    }
    // Leading, and any value the switch does not name, falls through to "Left".
    return QStringLiteral("Left");
}

QString FloatingTextBar::alignmentSymbol(EditorTextAlignment alignment)
{
    switch (alignment) {
    case EditorTextAlignment::center:
        return QStringLiteral("text.aligncenter");
    case EditorTextAlignment::trailing:
        return QStringLiteral("text.alignright");
    case EditorTextAlignment::leading:
        break;
    }
    return QStringLiteral("text.alignleft");
}

FloatingTextBar::FloatingTextBar(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("FloatingTextBar"));
    // The body is positioned by hand in present and refresh, not by a layout on the bar, since the
    // bar's frame can be wider than the body.
    m_body = new FloatingTextBarBody(this);
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(spacing);

    m_colorButton = new TextColorButton(m_body);
    AppTooltip::attach(m_colorButton, QStringLiteral("Text color"));
    m_colorButton->setAccessibleName(QStringLiteral("Text color"));
    PopoverToggle::attach(
        m_colorButton, [this] { return m_state.showTextColorPopover(); },
        [this](bool open) { m_state.setShowTextColorPopover(open); }, [this] { syncColorPopover(); });
    row->addWidget(m_colorButton, 0, Qt::AlignVCenter);
    row->addWidget(new FloatingTextDivider(m_body), 0, Qt::AlignVCenter);

    m_fontMenu = new FloatingTextMenuButton(FloatingTextMenuButton::Label::textWithChevron, m_body);
    m_fontMenu->setObjectName(QStringLiteral("textFont"));
    m_fontMenu->setLabel(QStringLiteral("Aa"), 14, QFont::DemiBold);
    AppTooltip::attach(m_fontMenu, QStringLiteral("Text font"));
    AccessibleControl::attach(m_fontMenu, QAccessible::ButtonMenu);
    row->addWidget(m_fontMenu, 0, Qt::AlignVCenter);

    m_sizeMenu = new FloatingTextMenuButton(FloatingTextMenuButton::Label::textWithChevron, m_body);
    m_sizeMenu->setObjectName(QStringLiteral("textSize"));
    AppTooltip::attach(m_sizeMenu, QStringLiteral("Text size"));
    AccessibleControl::attach(m_sizeMenu, QAccessible::ButtonMenu);
    row->addWidget(m_sizeMenu, 0, Qt::AlignVCenter);
    row->addWidget(new FloatingTextDivider(m_body), 0, Qt::AlignVCenter);

    m_bold = new FloatingTextToggle(QStringLiteral("bold"), m_body);
    AppTooltip::attach(m_bold, QStringLiteral("Bold"));
    AccessibleControl::attach(m_bold, QAccessible::CheckBox)->setName(QStringLiteral("Bold"));
    connect(m_bold, &QAbstractButton::clicked, this,
            [this] { m_state.setTextBold(!m_state.inlineTextDraftStyle().isBold); });
    row->addWidget(m_bold, 0, Qt::AlignVCenter);

    m_italic = new FloatingTextToggle(QStringLiteral("italic"), m_body);
    AppTooltip::attach(m_italic, QStringLiteral("Italic"));
    AccessibleControl::attach(m_italic, QAccessible::CheckBox)->setName(QStringLiteral("Italic"));
    connect(m_italic, &QAbstractButton::clicked, this,
            [this] { m_state.setTextItalic(!m_state.inlineTextDraftStyle().isItalic); });
    row->addWidget(m_italic, 0, Qt::AlignVCenter);

    m_alignmentMenu = new FloatingTextMenuButton(FloatingTextMenuButton::Label::symbol, m_body);
    m_alignmentMenu->setObjectName(QStringLiteral("textAlignment"));
    AppTooltip::attach(m_alignmentMenu, QStringLiteral("Text alignment"));
    AccessibleControl::attach(m_alignmentMenu, QAccessible::ButtonMenu);
    row->addWidget(m_alignmentMenu, 0, Qt::AlignVCenter);

    buildMenus();
    // Starts hidden; present is what shows it.
    hide();
    // The draft style, the colour popover, and the size of a selected text annotation.
    for (EditorStatePart* part :
         {static_cast<EditorStatePart*>(&m_state.toolStyle()), static_cast<EditorStatePart*>(&m_state.panels()),
          static_cast<EditorStatePart*>(&m_state.interaction()), static_cast<EditorStatePart*>(&m_state.document())})
        connect(part, &EditorStatePart::changed, this, &FloatingTextBar::refresh);
    refresh();
}

// The popover is made with no parent, so the bar deletes it here.
FloatingTextBar::~FloatingTextBar() { delete m_colorPopover; }

void FloatingTextBar::buildMenus()
{
    // Each action captures its choice by value, so it applies that choice whatever the state holds
    // later.
    for (const QString& name : EditorState::textFontChoices())
        m_fontMenu->menu()->addAction(name, this, [this, name] { m_state.applyTextFont(name); });
    for (const double size : EditorState::textSizeChoices())
        m_sizeMenu->menu()->addAction(sizeLabel(size), this, [this, size] { m_state.applyTextSize(size); });
    for (const EditorTextAlignment alignment : alignments) {
        // Icons are tinted with the menu button's text colour as it is when the menus are built.
        const QIcon icon(SymbolImage::pixmap(alignmentSymbol(alignment), 14,
                                             m_alignmentMenu->palette().color(QPalette::WindowText)));
        m_alignmentMenu->menu()->addAction(icon, alignmentTitle(alignment), this,
                                           [this, alignment] { m_state.applyTextAlignment(alignment); });
    }
}

void FloatingTextBar::present(const QRectF& placementFrame)
{
    const QRect frame = placementFrame.toRect();
    if (geometry() != frame)
        setGeometry(frame);
    // refresh runs before the body is sized, so the new labels count in the body's size hint.
    refresh();
    const QSize natural(m_body->sizeHint().width(), barHeight);
    // The body is centred horizontally at the top of the frame, barHeight high; a 300-wide frame
    // and a 220-wide body put it at x = 40.
    const QRect body(QPoint((frame.width() - natural.width()) / 2, 0), natural);
    if (m_body->geometry() != body)
        m_body->setGeometry(body);
    if (isHidden())
        show();
    // Runs after show, so isVisible is true and the popover can open if the flag wants it.
    syncColorPopover();
}

void FloatingTextBar::dismiss()
{
    if (m_colorPopover)
        m_colorPopover->performClose();
    // As the text box does: the keyboard goes to the window, not on to the next Tab stop.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    hide();
}

void FloatingTextBar::refresh()
{
    const EditorTextStyle draft = m_state.inlineTextDraftStyle();
    m_colorButton->setColor(m_state.selectedColor());
    m_sizeMenu->setLabel(sizeLabel(m_state.effectiveTextSize()), 12, QFont::Medium);
    m_bold->setOn(draft.isBold);
    m_italic->setOn(draft.isItalic);
    m_alignmentMenu->setLabel(alignmentSymbol(draft.alignment), 14, QFont::DemiBold);
    // The menus are named with the choice they show, which their labels give only as a sample or
    // a symbol.
    AccessibleControl::of(m_fontMenu)->setName(QStringLiteral("Text font: ") + draft.fontName);
    AccessibleControl::of(m_sizeMenu)->setName(QStringLiteral("Text size: ") + sizeLabel(m_state.effectiveTextSize()));
    AccessibleControl::of(m_alignmentMenu)
        ->setName(QStringLiteral("Text alignment: ") + alignmentTitle(draft.alignment));
    AccessibleControl::of(m_bold)->setChecked(draft.isBold);
    AccessibleControl::of(m_italic)->setChecked(draft.isItalic);
    // While hidden, the body keeps its geometry and the popover is left alone; present handles
    // both once the bar shows.
    if (isVisible()) {
        const QSize natural(m_body->sizeHint().width(), barHeight);
        const QRect body(QPoint((width() - natural.width()) / 2, 0), natural);
        if (m_body->geometry() != body)
            m_body->setGeometry(body);
        syncColorPopover();
    }
}

void FloatingTextBar::syncColorPopover()
{
    // Wanted only while the flag is set and both the bar and its window are visible, so hiding
    // either closes the popover on the next sync.
    const bool wanted = m_state.showTextColorPopover() && isVisible() && window()->isVisible();
    if (!PopoverToggle::closeUnlessWanted(m_colorPopover, wanted))
        return;
    // Built on first need and kept for later openings.
    if (!m_colorPopover) {
        m_colorView = new TextColorPopoverView(m_state);
        m_colorPopover = PopoverToggle::create(QStringLiteral("Text color"), m_colorView, this,
                                               [this] { m_state.setShowTextColorPopover(false); });
        m_colorPopover->setPanelColors(TextColorPopoverView::panelFill(), TextColorPopoverView::panelBorder());
        SharedColorPanel::shared().keepWithPopover(m_colorPopover, m_colorView->colorWell());
    }
    // An already shown popover is left in place, so repeated refreshes don't move it.
    if (m_colorPopover->isShown())
        return;
    // Opened with the pointer, it leaves the keyboard with the text being typed; opened from the
    // keyboard, it takes it, and gives it back when it closes.
    m_colorPopover->setTakesFocus(m_colorButton->hasFocus());
    PopoverToggle::showAt(*m_colorPopover, m_colorButton, window());
}

// Presses, releases and double clicks on the bar are accepted, so they stop here instead of
// reaching the widget beneath.
void FloatingTextBar::mousePressEvent(QMouseEvent* event) { event->accept(); }
void FloatingTextBar::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void FloatingTextBar::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
