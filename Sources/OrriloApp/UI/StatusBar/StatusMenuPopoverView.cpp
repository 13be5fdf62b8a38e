/*
 * The status-menu popover: a header with the app name and a settings button, capture and editor
 * cards, a button for the screenshot tool and a tip, with each click leaving as a signal. The
 * editor card also takes file drops. eventFilter follows the drag to restyle the card, providers
 * splits a uri-list into items, and handleEditorDrop picks the first file item. If that item is a
 * local file with an accepted extension, handleEditorDrop emits editorWithDropRequested through a
 * queued call. All colours come from one StatusBarPalette, rebuilt only when the appearance
 * changes.
 */
#include "UI/StatusBar/StatusMenuPopoverView.h"

#include "UI/Common/AppTooltip.h"
#include "UI/Common/AppTooltipHost.h"
#include "UI/Common/BrandCaptureIcon.h"
#include "UI/Common/SymbolImage.h"
#include "UI/StatusBar/ActionCard.h"
#include "UI/StatusBar/ProminentButton.h"
#include "UI/StatusBar/SymbolCircleButton.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

// Drags that do not carry this format are refused on enter.
const QString uriListType = QStringLiteral("text/uri-list");

QList<QColor> captureGradient()
{
    return {QColor::fromRgbF(1.0f, 0.93f, 0.33f), QColor::fromRgbF(0.94f, 0.82f, 0.22f)};
}

QList<QColor> editorGradient(bool targeted)
{
    // The lighter blue gradient shows that the card will take the dragged item.
    if (targeted)
        return {QColor::fromRgbF(0.24f, 0.66f, 1.0f), QColor::fromRgbF(0.14f, 0.53f, 0.97f)};
    return {QColor::fromRgbF(0.2f, 0.58f, 0.98f), QColor::fromRgbF(0.15f, 0.44f, 0.9f)};
}

QString editorSubtitle(bool targeted)
{
    return targeted ? QStringLiteral("Drop image to edit now") : QStringLiteral("Open editor or drop an image");
}

QFont pixelFont(int size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

} // namespace

StatusMenuPopoverView::StatusMenuPopoverView(QString appName, QWidget* parent)
    : QWidget(parent), m_appName(std::move(appName))
{
    setObjectName(QStringLiteral("StatusMenuPopoverView"));
    // Only the width is fixed; the height follows the layout.
    setFixedWidth(width);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    m_header = new QLabel(m_appName, this);
    m_header->setFont(pixelFont(13, QFont::DemiBold));
    m_settingsButton = new SymbolCircleButton(QStringLiteral("gearshape"), 14, this);
    AppTooltip::attach(m_settingsButton, QStringLiteral("Settings"), 0.45);
    m_settingsButton->setAccessibleName(QStringLiteral("Settings"));
    header->addWidget(m_header);
    header->addStretch(1);
    header->addWidget(m_settingsButton);
    stack->addLayout(header);

    m_captureCard = new ActionCard(
        QStringLiteral("Screenshot"), QStringLiteral("Open area capture"), captureGradient(), false,
        [](QPainter& painter, const QRectF& disc) {
            // Centres a 24×24 icon in the disc that the card passes to this lambda.
            const QRectF icon(disc.center() - QPointF(12, 12), QSizeF(24, 24));
            BrandCaptureIcon::paint(painter, icon, QColor::fromRgbF(0, 0, 0, 0.9f), 2);
        },
        this);
    m_captureCard->setObjectName(QStringLiteral("captureCard"));
    stack->addWidget(m_captureCard);

    m_editorCard = new ActionCard(
        QStringLiteral("Editor"), editorSubtitle(false), editorGradient(false), false,
        [](QPainter& painter, const QRectF& disc) {
            const QRectF icon(disc.center() - QPointF(12.5, 12.5), QSizeF(25, 25));
            SymbolImage::paint(painter, QStringLiteral("square.and.pencil"), icon, Qt::white,
                               SymbolImage::Weight::semibold);
        },
        this);
    m_editorCard->setObjectName(QStringLiteral("editorCard"));
    m_editorCard->setAcceptDrops(true);
    // The popover watches the card's drag events itself, so it can restyle the card and decide on
    // drops.
    m_editorCard->installEventFilter(this);
    stack->addWidget(m_editorCard);

    m_islandButton = new ProminentButton(QStringLiteral("camera.viewfinder"),
                                         QCoreApplication::translate("StatusMenuPopoverView", "Open Screenshot Tool"),
                                         QColor::fromRgbF(0.95f, 0.76f, 0.14f), QColor::fromRgbF(0, 0, 0, 0.9f), this);
    stack->addWidget(m_islandButton);

    m_tip = new QLabel(QCoreApplication::translate(
                           "StatusMenuPopoverView",
                           "Tip: drag an image from your file manager onto Editor to start editing immediately."),
                       this);
    m_tip->setFont(pixelFont(11));
    m_tip->setWordWrap(true);
    stack->addWidget(m_tip);
    // The trailing stretch keeps the contents at the top when the view is taller than they need.
    stack->addStretch(1);

    connect(m_settingsButton, &QAbstractButton::clicked, this, &StatusMenuPopoverView::settingsRequested);
    connect(m_captureCard, &ActionCard::clicked, this, &StatusMenuPopoverView::screenshotRequested);
    connect(m_editorCard, &ActionCard::clicked, this, &StatusMenuPopoverView::editorRequested);
    connect(m_islandButton, &QAbstractButton::clicked, this, &StatusMenuPopoverView::islandToolRequested);

    AppTooltipHost::install(this);
    applyPalette();
}

void StatusMenuPopoverView::setDarkAppearance(bool dark, bool increaseContrast)
{
    // Nothing is rebuilt when neither flag changed, so repeated appearance notifications do not
    // restyle every child.
    if (dark == m_palette.dark && increaseContrast == m_palette.increaseContrast)
        return;
    m_palette = StatusBarPalette::forAppearance(dark, increaseContrast);
    applyPalette();
}

void StatusMenuPopoverView::applyPalette()
{
    // Starts from the view's own palette and overrides only WindowText, so the header and the tip
    // take the secondary colour.
    QPalette labels = palette();
    labels.setColor(QPalette::WindowText, m_palette.secondary);
    m_header->setPalette(labels);
    m_tip->setPalette(labels);
    m_settingsButton->setPalette(m_palette);
    m_captureCard->setPalette(m_palette);
    m_editorCard->setPalette(m_palette);
}

void StatusMenuPopoverView::setEditorDropTargeted(bool targeted)
{
    // Repeated enter and leave events do not reset the card's content.
    if (targeted == m_isEditorDropTargeted)
        return;
    m_isEditorDropTargeted = targeted;
    m_editorCard->setContent(editorSubtitle(targeted), editorGradient(targeted), targeted);
}

bool StatusMenuPopoverView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editorCard)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        // Returning true in every branch keeps the card from handling the drag itself. Ignoring
        // the drag tells the system it cannot drop here.
        if (drag->mimeData()->hasFormat(uriListType)) {
            drag->acceptProposedAction();
            setEditorDropTargeted(true);
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragMove:
        // The format was already checked on DragEnter, so each move is simply accepted.
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragLeave:
        setEditorDropTargeted(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Targeting is cleared first, so the card returns to its normal look whether or not the
        // drop is taken.
        setEditorDropTargeted(false);
        if (handleEditorDrop(providers(drop->mimeData())))
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

const QStringList& StatusMenuPopoverView::acceptedExtensions()
{
    // Matched against the lowercased suffix, so "Shot.PNG" counts as "png".
    static const QStringList extensions{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("pdf")};
    return extensions;
}

QList<StatusMenuPopoverView::DropItemProvider> StatusMenuPopoverView::providers(const QMimeData* data)
{
    QList<DropItemProvider> items;
    if (!data || !data->hasFormat(uriListType))
        return items;
    // Each entry of the list is one dragged item, delivered as the bytes of its line.
    for (const QByteArray& rawLine : data->data(uriListType).split('\n')) {
        const QByteArray line = rawLine.trimmed();
        // Blank lines and lines starting with '#' carry no item. trimmed() also drops the '\r' of
        // CRLF line endings.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        items.append(DropItemProvider{line.toLower().startsWith("file:"), QVariant(line)});
    }
    return items;
}

bool StatusMenuPopoverView::handleEditorDrop(const QList<DropItemProvider>& providers)
{
    for (const DropItemProvider& provider : providers) {
        if (!provider.hasFileURL)
            continue;
        const std::optional<QUrl> url = decodeFileURL(provider.item);
        if (!url || !url->isLocalFile())
            return true;
        const QString path = url->toLocalFile();
        if (!acceptedExtensions().contains(QFileInfo(path).suffix().toLower()))
            return true;
        // The queued call emits after the drop event has returned, so the drag finishes before any
        // receiver opens the editor.
        QMetaObject::invokeMethod(
            this, [this, path] { emit editorWithDropRequested(path); }, Qt::QueuedConnection);
        return true;
    }
    return false;
}

std::optional<QUrl> StatusMenuPopoverView::decodeFileURL(const QVariant& item)
{
    // A QUrl is used as is, a QString is parsed, and a QByteArray is decoded as UTF-8 first. Any
    // other type yields no URL.
    switch (item.typeId()) {
    case QMetaType::QUrl:
        return item.toUrl();
    case QMetaType::QString:
        return parseFileURLString(item.toString());
    case QMetaType::QByteArray: {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(item.toByteArray());
        // Bytes that are not valid UTF-8 yield no URL, rather than text with replacement
        // characters.
        if (decoder.hasError())
            return std::nullopt;
        return parseFileURLString(text);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QUrl> StatusMenuPopoverView::parseFileURLString(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && url.isLocalFile())
        return url;
    // As a fallback, a bare absolute path such as "/tmp/a.png" becomes a file URL. Any other text
    // yields nothing.
    if (trimmed.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(trimmed);
    return std::nullopt;
}
