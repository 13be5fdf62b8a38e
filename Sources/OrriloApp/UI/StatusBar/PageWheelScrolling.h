#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;

// Wheel turns anywhere over a scroll area's page scroll the page: no control on it (pickers,
// segments, steppers, switches) changes its value under the wheel, so a setting changes only
// when the user chooses it. Windows opened from the page (a picker's open list) keep their wheel.
class PageWheelScrolling : public QObject
{
    Q_OBJECT

public:
    // Covers every widget on the area's page at the time of the call; lives as long as the area.
    static void install(QScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PageWheelScrolling(QScrollArea* area);

    QPointer<QScrollArea> m_area;
};
