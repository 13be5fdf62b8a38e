/*
 * Publishes the item on the bus under the StatusNotifierItem protocol. The constructor exports an
 * adaptor at itemPath and takes a service name made from the process id and a running count.
 * registerWithWatcher then announces that name to the watcher. Setters store their values and emit
 * the adaptor's New* signals, after which hosts read the properties back from the item through the
 * adaptor. A host's Activate call comes back out as the item's activated signal.
 */
#include "OrriloPlatform/Windows/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QtEndian>

// The tooltip as the protocol carries it.
struct StatusNotifierToolTip
{
    // The fields are marshalled in the order declared here, so hosts read them in this order.
    QString iconName;
    QList<StatusNotifierItem::Pixmap> pixmaps;
    QString title;
    QString text;
};

// These declarations let QVariant carry the types; registerTypes registers them with the bus at
// run time.
Q_DECLARE_METATYPE(StatusNotifierItem::Pixmap)
Q_DECLARE_METATYPE(StatusNotifierToolTip)

// The protocol's structures as the bus carries them; found by argument lookup, so outside any namespace.
static QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierItem::Pixmap& pixmap)
{
    argument.beginStructure();
    // The three fields are written as one structure, in this order; the reading operator below
    // must mirror it.
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

static const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierItem::Pixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

static QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

static const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

namespace {

void registerTypes()
{
    // The static local is initialised only once, so registration runs a single time however many
    // items are created. The list type is registered separately because the icon properties carry
    // lists.
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierItem::Pixmap>();
        qDBusRegisterMetaType<QList<StatusNotifierItem::Pixmap>>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        return true;
    }();
    Q_UNUSED(registered);
}

int nextInstance()
{
    // The count rises for each item in the process, so with the pid each item gets a new name: in
    // process 4242 the second item becomes org.kde.StatusNotifierItem-4242-2.
    static int count = 0;
    return ++count;
}

} // namespace

// The item's interface on the bus; it reads everything from the item.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ emptyText)
    Q_PROPERTY(QString IconName READ emptyText)
    Q_PROPERTY(QList<StatusNotifierItem::Pixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(QList<StatusNotifierItem::Pixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(QList<StatusNotifierItem::Pixmap> AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyText)
    Q_PROPERTY(StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    // The adaptor is a child of the item, so m_item outlives every property read and slot call.
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), m_item(item) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return m_item->identifier(); }
    QString title() const { return m_item->title(); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString emptyText() const { return {}; }
    QList<StatusNotifierItem::Pixmap> iconPixmap() const { return m_item->iconPixmaps(); }
    QList<StatusNotifierItem::Pixmap> noPixmaps() const { return {}; }
    // Only the title of the tooltip is filled, with the item's tooltip text; the icon name,
    // pixmaps and body are left empty.
    StatusNotifierToolTip toolTip() const { return {QString(), {}, m_item->toolTip(), QString()}; }
    // A click is the item's action, as on other desktops; the item has no menu of its own.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public slots:
    // The host's coordinates are passed on unchanged; StatusItem::clickedPoint decides what they
    // mean.
    void Activate(int x, int y) { emit m_item->activated(QPoint(x, y)); }
    // These slots exist so a host calling them gets an answer; they do nothing.
    void SecondaryActivate(int, int) {}
    void ContextMenu(int, int) {}
    void Scroll(int, const QString&) {}

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem* m_item;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, const QString& identifier, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_identifier(identifier), m_title(identifier)
{
    registerTypes();
    // The adaptor is made before the bus check so setters can always emit through it, even for an
    // item that is never exported.
    m_adaptor = new StatusNotifierItemAdaptor(this);
    // Without a connection, m_exported stays false, and both registerWithWatcher and the
    // destructor leave the bus alone.
    if (!m_bus.isConnected())
        return;
    m_serviceName =
        QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(nextInstance());
    // The item counts as exported only when both the object and the name succeed; if the object
    // fails, the name is never requested.
    m_exported = m_bus.registerObject(QString::fromLatin1(itemPath), this, QDBusConnection::ExportAdaptors)
                 && m_bus.registerService(m_serviceName);
}

StatusNotifierItem::~StatusNotifierItem()
{
    // An item that was never exported has nothing on the bus to undo.
    if (!m_exported)
        return;
    // The watcher forgets the item once its name is gone.
    m_bus.unregisterService(m_serviceName);
    // This frees itemPath for the next item, which registers at the same path.
    m_bus.unregisterObject(QString::fromLatin1(itemPath));
}

void StatusNotifierItem::registerWithWatcher()
{
    // A watcher could not reach an unexported item anyway.
    if (!m_exported)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath), QString::fromLatin1(watcherService),
        QStringLiteral("RegisterStatusNotifierItem"));
    // The watcher is given the item's service name, where it will find the item.
    call << m_serviceName;
    // Not waited for: a watcher that is slow to answer must not hold up the application.
    m_bus.asyncCall(call);
}

QList<StatusNotifierItem::Pixmap> StatusNotifierItem::pixmaps(const QList<QImage>& images)
{
    QList<Pixmap> result;
    for (const QImage& image : images) {
        // Null images are skipped, so the list can be shorter than the input.
        if (image.isNull())
            continue;
        // The conversion gives unpremultiplied ARGB32, so each pixel is one quint32 of the form
        // 0xAARRGGBB.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        Pixmap pixmap{argb.width(), argb.height(), QByteArray()};
        // Each pixel takes four bytes, so a 16 by 16 image needs 1024. Widening to qsizetype
        // before multiplying keeps the product from overflowing int.
        pixmap.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
        auto* target = reinterpret_cast<quint32*>(pixmap.bytes.data());
        for (int y = 0; y < argb.height(); ++y) {
            const auto* source = reinterpret_cast<const quint32*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                *target++ = qToBigEndian(source[x]);
        }
        result.append(pixmap);
    }
    return result;
}

void StatusNotifierItem::setIcon(const QList<QImage>& images)
{
    // Unlike the title and tooltip setters, this always emits NewIcon; StatusItem calls it only
    // when the appearance changes.
    m_pixmaps = pixmaps(images);
    emit m_adaptor->NewIcon();
}

void StatusNotifierItem::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit m_adaptor->NewTitle();
}

void StatusNotifierItem::setToolTip(const QString& toolTip)
{
    if (toolTip == m_toolTip)
        return;
    m_toolTip = toolTip;
    emit m_adaptor->NewToolTip();
}

#include "StatusNotifierItem.moc"
