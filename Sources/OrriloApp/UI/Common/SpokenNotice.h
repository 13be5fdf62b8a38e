#pragma once

#include <QObject>
#include <QString>

class QWidget;

// What a view tells screen-reader users of something that just happened and that the view shows
// without a text of its own (a screenshot arrived or went to the Trash, a tool was picked by its
// key): an announcement of its own, sent from the view's element at once, which the screen reader
// speaks without reading the view again.
class SpokenNotice : public QObject
{
    Q_OBJECT

public:
    explicit SpokenNotice(QWidget* source);

    // Said each time, also the same message twice.
    void say(const QString& message);
    // The latest message said; empty before the first.
    QString message() const { return m_message; }

signals:
    void said(const QString& message);

private:
    QWidget* m_source;
    QString m_message;
};
