#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>

class QWidget;

// Marks a widget as a tooltip source: once the pointer has rested on it for `delay` seconds its
// text is handed to the tooltip host above it, and it is withdrawn as soon as the pointer leaves
// or the widget hides. Each new hover publishes under a new id. A source without a host shows
// nothing. The text is also the widget's accessible description, as a widget's own tooltip is.
class AppTooltip : public QObject
{
    Q_OBJECT

public:
    static constexpr double standardDelay = 0.45;

    // The source lives as long as the widget.
    static AppTooltip* attach(QWidget* source, const QString& text, double delay = standardDelay);
    static AppTooltip* of(const QWidget* source);
    // The control opened a popover or menu that covers what its bubble points at: the bubble goes
    // (or its pending show is cancelled) as if the pointer had left; the next hover shows it again.
    static void dismiss(const QWidget* source);

    QWidget* source() const { return m_source; }
    QString text() const { return m_text; }
    void setText(const QString& text);
    double delay() const { return m_delay; }
    bool isVisible() const { return m_isVisible; }
    bool isShowPending() const { return m_pendingShow.isActive(); }
    QUuid localID() const { return m_localID; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppTooltip(QWidget* source, const QString& text, double delay);
    void describe(const QString& previous);
    void pointerEntered();
    void pointerLeft();
    void publish();

    QPointer<QWidget> m_source;
    QString m_text;
    double m_delay;
    QTimer m_pendingShow;
    bool m_isVisible = false;
    QUuid m_localID = QUuid::createUuid();
};
