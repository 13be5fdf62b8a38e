#pragma once

#include "Editor/Model/EditorTextAlignment.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// The hint shown in an empty inline text view: its text in the secondary label colour, wrapped at
// the label's width and laid out exactly as the text view lays out its own text.
class InlineTextPlaceholderLabel : public QWidget
{
    Q_OBJECT

public:
    explicit InlineTextPlaceholderLabel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont textFont() const { return m_font; }
    void setTextFont(const QFont& font);
    EditorTextAlignment alignment() const { return m_alignment; }
    void setAlignment(EditorTextAlignment alignment);
    static QColor secondaryColor();
    // The height of the text wrapped at `width`.
    int intrinsicHeight(double width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    EditorTextAlignment m_alignment = EditorTextAlignment::leading;
};
