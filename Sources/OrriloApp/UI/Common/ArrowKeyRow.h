#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// A row of controls that Left and Right move the keyboard along (swatches, tiles, segments), as in a
// toolbar; Tab still leaves the row from any of them. The ends do not wrap. The row lives as long
// as its first control.
class ArrowKeyRow : public QObject
{
    Q_OBJECT

public:
    static ArrowKeyRow* attach(const QList<QWidget*>& controls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ArrowKeyRow(const QList<QWidget*>& controls);

    QList<QPointer<QWidget>> m_controls;
};
