#pragma once

#include "UI/StatusBar/StatusBarPalette.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <optional>

class ActionCard;
class ProminentButton;
class QLabel;
class QMimeData;
class SymbolCircleButton;

// The action popover: the application's name with a settings button, the capture and editor
// cards, the button that shows the island and a tip. It does nothing by itself: each action
// leaves as a signal. The editor card also takes image files dropped on it.
class StatusMenuPopoverView : public QWidget
{
    Q_OBJECT

public:
    // One dragged item: whether it carries a file URL, and its content as loaded.
    struct DropItemProvider
    {
        bool hasFileURL = false;
        QVariant item;
    };

    static constexpr int width = 310;

    explicit StatusMenuPopoverView(QString appName, QWidget* parent = nullptr);

    void setDarkAppearance(bool dark, bool increaseContrast = false);
    bool isEditorDropTargeted() const { return m_isEditorDropTargeted; }

    ActionCard* captureCard() const { return m_captureCard; }
    ActionCard* editorCard() const { return m_editorCard; }
    ProminentButton* islandButton() const { return m_islandButton; }
    SymbolCircleButton* settingsButton() const { return m_settingsButton; }

    // The dragged items of a drop, in order: one per entry of its URI list.
    static QList<DropItemProvider> providers(const QMimeData* data);
    // Starts opening the first provider's file; true when one carried a file URL.
    bool handleEditorDrop(const QList<DropItemProvider>& providers);
    static std::optional<QUrl> decodeFileURL(const QVariant& item);
    static std::optional<QUrl> parseFileURLString(const QString& text);
    static const QStringList& acceptedExtensions();

signals:
    void screenshotRequested();
    void islandToolRequested();
    void editorRequested();
    // An image was dropped on the editor card: its path.
    void editorWithDropRequested(const QString& fileURL);
    void settingsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setEditorDropTargeted(bool targeted);
    void applyPalette();

    QString m_appName;
    StatusBarPalette m_palette = StatusBarPalette::forAppearance(false);
    bool m_isEditorDropTargeted = false;
    QLabel* m_header = nullptr;
    SymbolCircleButton* m_settingsButton = nullptr;
    ActionCard* m_captureCard = nullptr;
    ActionCard* m_editorCard = nullptr;
    ProminentButton* m_islandButton = nullptr;
    QLabel* m_tip = nullptr;
};
