#pragma once

#include <QTimer>
#include <QWidget>

// A message for screen-reader users about something done by a key, where the view shows the result
// but no text for it (a screenshot moved to the Trash): a notification that draws nothing, shown
// for a few seconds with the message as its name. A screen reader reads it when it shows.
class SpokenNotice : public QWidget
{
    Q_OBJECT

public:
    static constexpr int shownMilliseconds = 4000;

    explicit SpokenNotice(QWidget* parent);

    void say(const QString& message);
    QString message() const;

private:
    QTimer m_hide;
};
