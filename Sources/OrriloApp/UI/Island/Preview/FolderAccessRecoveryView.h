#pragma once

#include "UI/Island/IslandThemeTokens.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class FolderAccessButton;

// The card that takes the preview's place when the screenshot folder cannot be read: a lock
// glyph, a title, a short explanation, the "Allow Access" button and the folder's path. Where the
// preview is too small for all of it, the glyph, then explanation lines, then the path give way,
// so the title and the button always show whole.
class FolderAccessRecoveryView : public QWidget
{
    Q_OBJECT

public:
    struct Layout
    {
        bool showsGlyph = false;
        int explanationLines = 0;
        bool showsPath = false;
        QRectF card;
        QRectF glyph;
        QRectF title;
        QRectF explanation;
        // The button's visible body.
        QRectF button;
        QRectF path;
    };

    static QString titleText();
    static QString explanationText();

    explicit FolderAccessRecoveryView(std::function<void()> action, QWidget* parent = nullptr);

    void setFolderPath(const QString& folderPath);
    void setTokens(const IslandThemeTokens& tokens);
    QString folderPath() const { return m_folderPath; }
    FolderAccessButton* button() const { return m_button; }

    // Where everything goes in a space of `available` points.
    static Layout layoutFor(const QSizeF& available, const QString& folderPath);
    // The explanation broken into the lines it takes at `width`; the last of `maximumLines`
    // ends with an ellipsis when the text goes on.
    static QStringList explanationLines(qreal width, int maximumLines);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    QString m_folderPath;
    IslandThemeTokens m_tokens;
    FolderAccessButton* m_button;
    Layout m_layout;
};
