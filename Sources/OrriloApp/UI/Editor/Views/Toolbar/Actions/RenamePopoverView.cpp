/*
 * Builds the rename popover's content and keeps it in step with the editor state. Typing writes
 * each edit to the state's filename draft. Return, Save, Escape and Cancel call the state's commit
 * or cancel. A change to the panels or document part runs refresh, which copies the draft and the
 * file's extension back into the widgets. Focus is applied once per request from the state,
 * tracked by m_focusApplied, and only while the view is visible.
 */
#include "UI/Editor/Views/Toolbar/Actions/RenamePopoverView.h"

#include "Editor/Geometry/ContinuousRoundedRect.h"
#include "Editor/State/EditorState.h"
#include "UI/Editor/Views/EditorViewColors.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Secondary texts: the primary colour, fainter.
constexpr double secondaryOpacity = 0.55;

// The field's rounded, faintly filled background.
class RenameFieldRow : public QWidget
{
public:
    explicit RenameFieldRow(QWidget* parent) : QWidget(parent) {}

protected:
    // Drawn behind the line edit, whose own base colour the constructor makes transparent. It is a
    // rounded path of radius 7 filled with the text colour at 8% of its alpha, so the fill follows
    // the palette's WindowText.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(fill.alphaF() * 0.08f);
        painter.fillPath(ContinuousRoundedRect::path(QRectF(rect()), 7), fill);
    }
};

} // namespace

RenamePopoverView::RenamePopoverView(EditorState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("RenamePopoverView"));
    setFixedWidth(width);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);

    auto* title = new QLabel(QStringLiteral("Rename Screenshot"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    EditorViewColors::tintWithPrimary(title, secondaryOpacity);
    stack->addWidget(title);

    auto* fieldRow = new RenameFieldRow(this);
    fieldRow->setFixedHeight(fieldHeight);
    auto* fieldLayout = new QHBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(8, 0, 8, 0);
    fieldLayout->setSpacing(4);
    m_field = new QLineEdit(fieldRow);
    m_field->setObjectName(QStringLiteral("filename"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Filename"));
    // Named by its title, which shows only while the field is empty.
    m_field->setAccessibleName(m_field->placeholderText());
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    QFont fieldFont = m_field->font();
    fieldFont.setPixelSize(13);
    m_field->setFont(fieldFont);
    m_field->installEventFilter(this);
    // textEdited fires only on the user's edits, not on the setText in refresh, so copying the
    // draft into the field never writes it back to the state.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_state.setFilenameDraft(text); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_state.commitFileRename(); });
    fieldLayout->addWidget(m_field, 1);
    m_extension = new QLabel(fieldRow);
    QFont extensionFont = m_extension->font();
    extensionFont.setPixelSize(11);
    extensionFont.setWeight(QFont::Medium);
    m_extension->setFont(extensionFont);
    EditorViewColors::tintWithPrimary(m_extension, secondaryOpacity);
    fieldLayout->addWidget(m_extension);
    stack->addWidget(fieldRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_state.cancelFileRename(); });
    buttons->addWidget(m_cancel);
    buttons->addSpacing(6);
    buttons->addStretch(1);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    // Save is the only button marked as default; Cancel is kept from becoming auto-default above.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] { m_state.commitFileRename(); });
    buttons->addWidget(m_save);
    stack->addLayout(buttons);

    // The name being typed, and the file's extension.
    for (EditorStatePart* part :
         {static_cast<EditorStatePart*>(&m_state.panels()), static_cast<EditorStatePart*>(&m_state.document())})
        connect(part, &EditorStatePart::changed, this, &RenamePopoverView::refresh);
    refresh();
}

bool RenamePopoverView::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is caught on the field and consumed by returning true, so it cancels the rename and
    // goes no further.
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_state.cancelFileRename();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RenamePopoverView::refresh()
{
    // The comparison comes first because setText clears the selection and undo history and moves
    // the cursor to the end. Without it, an equal draft coming back from the state would disturb
    // typing.
    if (m_field->text() != m_state.filenameDraft())
        m_field->setText(m_state.filenameDraft());
    // The suffix is what follows the last dot of the file name: "Shot.png" shows ".png". A name
    // with no dot gives an empty suffix, and the label is hidden rather than showing a lone dot.
    const QString extension = QFileInfo(m_state.fileURL()).suffix();
    m_extension->setText(QStringLiteral(".") + extension);
    m_extension->setVisible(!extension.isEmpty());
    // Each opening asks for the focus once: the field takes it with the whole name selected, also
    // when the popover's window kept the field as its focus from the previous opening.
    if (!m_state.isFilenameFocused()) {
        m_focusApplied = false;
    } else if (!m_focusApplied && isVisible()) {
        m_focusApplied = true;
        m_field->setFocus(Qt::OtherFocusReason);
        m_field->selectAll();
    }
}
