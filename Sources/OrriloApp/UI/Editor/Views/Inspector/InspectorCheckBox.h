#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

// A checkbox-style toggle of the background inspector: a small rounded box, filled with the tint
// and checked while on, beside a title and an optional smaller description below it.
class InspectorCheckBox : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int boxSide = 14;
    static constexpr int labelSpacing = 6;
    static QColor tint() { return QColor(0, 122, 255); }

    InspectorCheckBox(const QString& title, int titlePixelSize, QWidget* parent = nullptr);

    QString title() const { return text(); }
    QString detail() const { return m_detail; }
    void setDetail(const QString& detail);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QFont detailFont() const;
    QRect detailRect(int width) const;

    int m_titlePixelSize;
    QString m_detail;
};
