// A window that takes file drops, as a file manager does: `orrilo-test-drop-target <file>` shows
// "Drop Target" at (40, 40), 400 x 300, and writes the URIs of every drop into <file>, one a line.
// Once a drag of files has entered it, the file <file>.entered exists: the drop may come.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSessionManager>
#include <QUrl>
#include <QWidget>

namespace {

class DropTarget : public QWidget
{
public:
    explicit DropTarget(QString output) : m_output(std::move(output))
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("Drop Target"));
        setGeometry(40, 40, 400, 300);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!event->mimeData()->hasUrls())
            return;
        event->acceptProposedAction();
        QFile entered(m_output + QStringLiteral(".entered"));
        entered.open(QIODevice::WriteOnly);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        QFile file(m_output);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        for (const QUrl& url : event->mimeData()->urls())
            file.write(url.toEncoded() + '\n');
        file.close();
        event->acceptProposedAction();
    }

private:
    QString m_output;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const QString output = QString::fromLocal8Bit(argv[1]);
    DropTarget target(output);
    target.show();
    // A session manager that saves the session restarts it with the same file, in that session.
    QObject::connect(&application, &QGuiApplication::saveStateRequest, &application, [&](QSessionManager& manager) {
        manager.setRestartCommand({QCoreApplication::applicationFilePath(), output, QStringLiteral("-session"),
                                   manager.sessionId() + QLatin1Char('_') + manager.sessionKey()});
    });
    return application.exec();
}
