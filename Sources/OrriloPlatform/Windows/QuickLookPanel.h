#pragma once

#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// A preview window for files, shared by the whole application: it asks its data source for the
// files and shows the one at the current index (arrow keys move, Space or Escape close). A file
// that does not read as an image shows its icon and name; an index outside the data source shows
// nothing.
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
    void orderOut();
    bool isPanelVisible() const;
    // The file shown now; empty when none.
    QString currentPath() const;

protected:
    explicit QuickLookPanel(QWidget* parent = nullptr);
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int itemCount() const;
    void showCurrentItem();
    void placeOnScreen();

    DataSource m_dataSource;
    int m_currentIndex = 0;
    QString m_currentPath;
    QImage m_image;
    QSizeF m_imagePointSize;
    QIcon m_icon;
    // The window that had the keyboard when the panel opened.
    QPointer<QWidget> m_previousKeyWindow;
};
