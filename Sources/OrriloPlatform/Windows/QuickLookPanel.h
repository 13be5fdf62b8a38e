#pragma once

#include "OrriloPlatform/Imaging/LoadedImage.h"

#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// A preview window for files, shared by the whole application: it asks its data source for the
// files and shows the one at the current index (arrow keys move, Space or Escape close). A file
// that does not read as an image shows its icon and name; an index outside the data source shows
// nothing. Files are read off the GUI thread: the window shows nothing but its background until
// the file at the current index has been read, and a read that a newer one overtook is dropped.
// Asked for the same file several times in one turn of the event loop, the panel reads it once.
class QuickLookPanel : public QWidget
{
    Q_OBJECT

public:
    struct DataSource
    {
        std::function<int()> numberOfPreviewItems;
        std::function<std::optional<QString>(int index)> previewItemAt;
    };

    // The shared panel, created at the first call.
    static QuickLookPanel* sharedPanel();
    static bool sharedPanelExists();

    void setDataSource(DataSource dataSource);
    int currentPreviewItemIndex() const { return m_currentIndex; }
    // Shows the item at `index`.
    void setCurrentPreviewItemIndex(int index);
    // Asks the data source again for the item at the current index.
    void reloadData();
    // Shows the panel in front and gives it the keyboard.
    void makeKeyAndOrderFront();
    // Builds, without showing anything, what the first showing in the process would build while the
    // user waits: the panel's window and the memory it draws into, drawn once.
    void prepareFirstShow();
    void orderOut();
    bool isPanelVisible() const;
    // The file shown now; empty when none.
    QString currentPath() const;
    // Whether the file at the current index is still being read.
    bool isLoading() const { return m_isLoading; }

signals:
    // The file at the current index has been read (as an image or not).
    void currentItemLoaded();

protected:
    explicit QuickLookPanel(QWidget* parent = nullptr);
    ~QuickLookPanel() override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int itemCount() const;
    void showCurrentItem();
    void startLoading();
    void finishLoading(quint64 load, const std::optional<LoadedImage>& loaded, const QImage& atFrameSize);
    // Where the picture may go: the window less its margins.
    QRect contentRect() const;
    void placeOnScreen();

    DataSource m_dataSource;
    int m_currentIndex = 0;
    QString m_currentPath;
    QImage m_image;
    // The same picture at the size it is drawn in the window, when the window had that size at the read.
    QImage m_imageAtFrameSize;
    QSizeF m_imagePointSize;
    QIcon m_icon;
    bool m_isLoading = false;
    // A read of the current file is to start from the event loop.
    bool m_loadPosted = false;
    // One read at a time; the latest asked for is the one that counts.
    bool m_isReading = false;
    bool m_readPending = false;
    std::shared_ptr<std::atomic<quint64>> m_latestLoad = std::make_shared<std::atomic<quint64>>(0);
    // The window that had the keyboard when the panel opened.
    QPointer<QWidget> m_previousKeyWindow;
};
