#pragma once

#include "UI/Island/IslandThemeTokens.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class FolderAccessButton;

// The card that takes the preview's place when the screenshot folder cannot be read: a lock
// glyph, a title, a short explanation, the "Allow Access" button and the folder's path. The title,
// the whole explanation and the button always show: where the preview is small, the spacing and
// then the type shrink (to no less than 3 and 9 points); only where that is not enough does the
// glyph give way, then the path.
class FolderAccessRecoveryView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal smallestFontSize = 9;
    static constexpr qreal smallestSpacing = 3;
    static constexpr int maximumExplanationLines = 3;

    struct Layout
    {
        bool showsGlyph = false;
        int explanationLines = 0;
        bool showsPath = false;
        // Between the rows, and around them inside the card.
        qreal spacing = 0;
        qreal horizontalInset = 0;
        qreal verticalInset = 0;
        qreal glyphSize = 0;
        qreal titleFontSize = 0;
        qreal explanationFontSize = 0;
        qreal buttonFontSize = 0;
        qreal pathFontSize = 0;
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

    // Where everything goes in a space of `available` points, and at which sizes.
    static Layout layoutFor(const QSizeF& available, const QString& folderPath);
    // The whole explanation broken into the lines it takes at `width`.
    static QStringList explanationLines(qreal width, qreal fontSize);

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
