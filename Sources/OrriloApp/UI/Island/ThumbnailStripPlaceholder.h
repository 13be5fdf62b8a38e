#pragma once

#include <QWidget>

// Holds the thumbnail strip's place below the file-name row until the strip itself is built.
class ThumbnailStripPlaceholder : public QWidget
{
    Q_OBJECT

public:
    explicit ThumbnailStripPlaceholder(QWidget* parent = nullptr) : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};
