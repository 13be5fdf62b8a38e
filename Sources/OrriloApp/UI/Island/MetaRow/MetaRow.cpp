/*
 * The file-name row under the island's preview: it shows the selected screenshot's name and time,
 * and can turn into a rename field with save and cancel buttons. MetaRowModel holds the rename
 * state. setInputs and the button, double-click and field signals feed it, and its answers drive
 * showRenameField or closeRenameField, which both end in applyLook. applyLook sets texts, colours
 * and visibility; relayout then places widgets from right to left, and paintEvent draws the
 * capsule behind the field.
 */
#include "UI/Island/MetaRow/MetaRow.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "UI/Common/AccessibleControl.h"
#include "UI/Common/AppTooltip.h"
#include "UI/Common/ColorOpacity.h"
#include "UI/Common/ElidedLabel.h"
#include "UI/Island/Controls/ToolbarGlyphButton.h"
#include "UI/Island/FileNameDisplay.h"
#include "UI/Island/IslandFont.h"
#include "UI/Island/MetaRow/RenameField.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

// Layout distances in points, and the pencil's fade length in seconds.
constexpr qreal rowInset = 4;
constexpr qreal spacing = 8;
constexpr qreal minimumSpacer = 10;
constexpr qreal buttonSpacing = 4;
constexpr qreal fieldSpacing = 4;
constexpr qreal capsuleHorizontalInset = 8;
constexpr qreal capsuleVerticalInset = 3;
constexpr qreal capsuleCornerRadius = 7;
constexpr double fadeSeconds = 0.14;

QFont nameFont() { return IslandFont::system(13.5, QFont::Medium); }
QFont fieldFont() { return IslandFont::system(13.5, QFont::DemiBold); }
QFont detailFont() { return IslandFont::system(12); }

} // namespace

// Each button's action is a lambda that calls back into this row; the opacity effect is parented
// to the pencil button it fades.
MetaRow::MetaRow(RenameAction onRename, QWidget* parent)
    : QWidget(parent), m_onRename(std::move(onRename)), m_nameLabel(new ElidedLabel(this)),
      m_extensionLabel(new ElidedLabel(this)), m_timeLabel(new ElidedLabel(this)), m_field(new RenameField(this)),
      m_pencilButton(new ToolbarGlyphButton(
          QStringLiteral("pencil"), QStringLiteral("Rename (\u21A9)"), [this] { beginRename(); }, this)),
      m_saveButton(new ToolbarGlyphButton(
          QStringLiteral("checkmark"), QStringLiteral("Save filename (\u21A9)"), [this] { commit(); }, this)),
      m_cancelButton(new ToolbarGlyphButton(
          QStringLiteral("xmark"), QStringLiteral("Cancel rename (Esc)"), [this] { cancel(); }, this)),
      m_pencilOpacity(new QGraphicsOpacityEffect(m_pencilButton))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_nameLabel->setTextFont(nameFont());
    // Middle eliding keeps both the start and the end of a long name visible.
    m_nameLabel->setElideMode(Qt::ElideMiddle);
    m_extensionLabel->setTextFont(detailFont());
    m_extensionLabel->setElideMode(Qt::ElideNone);
    m_timeLabel->setTextFont(detailFont());
    m_timeLabel->setElideMode(Qt::ElideNone);
    m_field->setFont(fieldFont());
    m_field->setAccessibleName(QStringLiteral("Filename"));
    // The row follows the selected screenshot, which the strip's item names as the keyboard moves.
    for (ElidedLabel* label : {m_nameLabel, m_extensionLabel, m_timeLabel})
        AccessibleControl::of(label)->setQuiet(true);
    // Spoken without the key glyphs of their tooltips, which name the keys apart.
    AccessibleControl::of(m_pencilButton)->setName(QStringLiteral("Rename"), QKeySequence(Qt::Key_Return));
    AccessibleControl::of(m_saveButton)->setName(QStringLiteral("Save filename"), QKeySequence(Qt::Key_Return));
    AccessibleControl::of(m_cancelButton)->setName(QStringLiteral("Cancel rename"), QKeySequence(Qt::Key_Escape));
    // The name's tooltip starts empty and is filled in by applyLook from the model.
    AppTooltip::attach(m_nameLabel, QString(), AppTooltip::standardDelay);
    connect(m_nameLabel, &ElidedLabel::doubleClicked, this, [this] { beginRename(); });
    connect(m_field, &RenameField::commitRequested, this, [this] { commit(); });
    connect(m_field, &RenameField::cancelRequested, this, [this] { cancel(); });
    // Every edit goes to the model's draft, which commit then works from.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_model.setDraftName(text); });

    m_pencilButton->setGraphicsEffect(m_pencilOpacity);
    connect(&m_pencilFade, &AnimatedValue::valueChanged, this, [this](double opacity) {
        m_pencilOpacity->setOpacity(opacity);
        // Hides the button only at the end of a fade-out, not when a fade-in starts from 0, and
        // relays out so the name can use the freed space.
        if (opacity <= 0 && m_pencilFade.target() <= 0) {
            m_pencilButton->hide();
            relayout();
        }
    });
    m_pencilButton->hide();
    m_field->hide();
    m_extensionLabel->hide();
    m_saveButton->hide();
    m_cancelButton->hide();
}

void MetaRow::setInputs(const Inputs& inputs)
{
    // Tokens and metrics are stored before the model changes, because showRenameField and
    // closeRenameField call applyLook, which reads them.
    m_tokens = inputs.tokens;
    m_metrics = inputs.metrics;
    // The model reports whether this update began or ended a rename; only then does the field open
    // or close.
    const MetaRowModel::Change change =
        m_model.setInputs({inputs.selectedItem, inputs.selectedCount, inputs.renameRequestToken});
    if (change == MetaRowModel::Change::renameBegan)
        showRenameField();
    else if (change == MetaRowModel::Change::renameEnded)
        closeRenameField();
    applyLook();
}

void MetaRow::beginRename()
{
    if (m_model.beginRename())
        showRenameField();
}

void MetaRow::commit()
{
    if (!m_model.showsRenameField())
        return;
    // The field closes only when the model's commit, given m_onRename, returns true.
    if (m_model.commit(m_onRename))
        closeRenameField();
    // A refused name stays in the field, with the keyboard.
}

void MetaRow::cancel()
{
    // Runs even when no rename was open; closeRenameField then only refreshes the look, because
    // setRenaming ignores a repeated false.
    m_model.cancel();
    closeRenameField();
}

void MetaRow::showRenameField()
{
    // The field is filled from the model's draft before applyLook makes it visible.
    m_field->setText(m_model.draftName());
    applyLook();
    setRenaming(true);
    // The field takes the keyboard once it is on screen.
    QTimer::singleShot(0, m_field, [this] {
        if (!m_model.showsRenameField())
            return;
        m_field->setFocus(Qt::OtherFocusReason);
        m_field->selectAll();
    });
}

void MetaRow::closeRenameField()
{
    // Read before hiding, because hiding a focused widget moves focus away.
    const bool hadKeyboard = m_field->hasFocus();
    m_field->hide();
    // The island takes the keyboard back, so its shortcuts work again.
    if (hadKeyboard && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    applyLook();
    setRenaming(false);
}

void MetaRow::setRenaming(bool renaming)
{
    // renamingChanged fires only on a real change.
    if (renaming == m_isRenaming)
        return;
    m_isRenaming = renaming;
    emit renamingChanged(renaming);
}

void MetaRow::applyLook()
{
    const bool editing = m_model.showsRenameField();
    const bool single = m_model.isSingleItemMode();
    m_nameLabel->setText(FileNameDisplay::singleLine(m_model.titleText()));
    m_nameLabel->setColor(withOpacity(m_tokens.textPrimary, m_tokens.filenameOpacity));
    AppTooltip::attach(m_nameLabel, FileNameDisplay::singleLine(m_model.filenameTooltip()), AppTooltip::standardDelay);
    m_timeLabel->setText(m_model.timeText());
    m_timeLabel->setColor(withOpacity(m_tokens.textSecondary, m_tokens.timestampOpacity));
    m_extensionLabel->setText(FileNameDisplay::singleLine(m_model.extensionLabel()));
    m_extensionLabel->setColor(m_tokens.textSecondary);

    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, m_tokens.textPrimary);
    palette.setColor(QPalette::PlaceholderText, m_tokens.textSecondary);
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    for (ToolbarGlyphButton* button : {m_pencilButton, m_saveButton, m_cancelButton})
        button->setTokens(m_tokens);

    // The field replaces the name label while editing; the extension shows only then, and only
    // when it is non-empty.
    m_nameLabel->setVisible(!editing);
    m_field->setVisible(editing);
    m_extensionLabel->setVisible(editing && !m_model.extensionLabel().isEmpty());
    m_saveButton->setVisible(editing);
    m_cancelButton->setVisible(editing);
    // The pencil shows on hover for a single item outside a rename; entering a rename hides it
    // without a fade.
    setPencilShown(single && !editing && m_isHovering, editing);
    relayout();
    update();
}

void MetaRow::setPencilShown(bool shown, bool immediately)
{
    if (shown) {
        // A hidden pencil restarts from opacity 0, so each reveal fades in from transparent.
        if (!m_pencilButton->isVisible()) {
            m_pencilFade.setValue(0);
            m_pencilOpacity->setOpacity(0);
            m_pencilButton->show();
        }
        m_pencilFade.animateTo(1, AnimationTiming::easeOut(fadeSeconds));
    } else if (m_pencilButton->isVisible()) {
        // The rename's own buttons take its place at once.
        if (m_pencilFade.value() > 0 && !immediately) {
            m_pencilFade.animateTo(0, AnimationTiming::easeOut(fadeSeconds));
        } else {
            m_pencilFade.setValue(0);
            m_pencilButton->hide();
        }
    }
}

void MetaRow::relayout()
{
    const qreal height = this->height();
    const qreal left = rowInset;
    qreal right = width() - rowInset;
    const QFontMetricsF nameMetrics(nameFont());
    // The name's baseline is centred in the row and rounded: height 24, font height 17 and ascent
    // 13 give round(3.5 + 13) = 17.
    const qreal baseline = std::round((height - nameMetrics.height()) / 2 + nameMetrics.ascent());

    // The time at its full width on the right, then the spacer.
    if (!m_model.timeText().isEmpty()) {
        const QSize time = m_timeLabel->sizeHint();
        m_timeLabel->setGeometry(
            QRectF(right - time.width(), baseline - m_timeLabel->baseline(), time.width(), time.height())
                .toAlignedRect());
        m_timeLabel->show();
        right -= time.width() + spacing;
    } else {
        m_timeLabel->hide();
    }
    // Reserves the minimum gap plus one spacing, whether or not the time is shown.
    right -= minimumSpacer + spacing;

    // The buttons, centred on the row.
    const qreal buttonTop = std::round((height - ToolbarGlyphButton::side) / 2);
    auto placeButton = [&](ToolbarGlyphButton* button) {
        button->move(int(right - ToolbarGlyphButton::side), int(buttonTop));
        right -= ToolbarGlyphButton::side + buttonSpacing;
    };
    // While editing, cancel goes rightmost and save sits to its left.
    if (m_saveButton->isVisible()) {
        placeButton(m_cancelButton);
        placeButton(m_saveButton);
        // Swaps the last button's 4-point gap for the wider 8-point spacing before the name.
        right += buttonSpacing - spacing;
    } else if (m_pencilButton->isVisible()) {
        placeButton(m_pencilButton);
        right += buttonSpacing - spacing;
    }

    // The name takes what is left.
    const qreal nameWidth = std::max(right - left, 0.0);
    m_nameLabel->setGeometry(
        QRectF(left, baseline - m_nameLabel->baseline(), nameWidth, nameMetrics.height()).toAlignedRect());

    // Cleared first, so paintEvent draws no capsule outside a rename.
    m_capsuleRect = QRectF();
    if (m_field->isVisible()) {
        const QFontMetricsF fieldMetrics(fieldFont());
        // The capsule spans the name's width and the field font's height, plus 3 points above and
        // below, aligned to the shared baseline.
        m_capsuleRect = QRectF(left, baseline - fieldMetrics.ascent() - capsuleVerticalInset, nameWidth,
                               fieldMetrics.height() + 2 * capsuleVerticalInset);
        qreal fieldRight = m_capsuleRect.right() - capsuleHorizontalInset;
        if (m_extensionLabel->isVisible()) {
            const QSize extension = m_extensionLabel->sizeHint();
            // The extension gets at most half the capsule's width, so a long extension cannot
            // squeeze out the field.
            const qreal extensionWidth = std::min<qreal>(extension.width(), nameWidth / 2);
            m_extensionLabel->setGeometry(QRectF(fieldRight - extensionWidth, baseline - m_extensionLabel->baseline(),
                                                 extensionWidth, extension.height())
                                              .toAlignedRect());
            fieldRight -= extensionWidth + fieldSpacing;
        }
        const qreal fieldLeft = m_capsuleRect.left() + capsuleHorizontalInset;
        // The field fills the capsule inside its 8-point side insets, minus the extension and its
        // gap.
        m_field->setGeometry(QRectF(fieldLeft, m_capsuleRect.top() + capsuleVerticalInset,
                                    std::max(fieldRight - fieldLeft, 0.0), fieldMetrics.height())
                                 .toAlignedRect());
    }
}

void MetaRow::resizeEvent(QResizeEvent* event)
{
    relayout();
    QWidget::resizeEvent(event);
}

// Hover changes only the pencil, but goes through applyLook so that visibility and layout are
// updated together.
void MetaRow::enterEvent(QEnterEvent*)
{
    m_isHovering = true;
    applyLook();
}

void MetaRow::leaveEvent(QEvent*)
{
    m_isHovering = false;
    applyLook();
}

void MetaRow::paintEvent(QPaintEvent*)
{
    if (m_capsuleRect.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath capsule = ContinuousRoundedRect::path(m_capsuleRect, capsuleCornerRadius);
    // The capsule is filled with the surface colour passed through withOpacity at 0.8, then
    // outlined with a 1-point inner stroke.
    painter.fillPath(capsule, withOpacity(m_tokens.surfaceBackground, 0.8));
    QPen pen(m_tokens.innerStrokeColor, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsule);
}
