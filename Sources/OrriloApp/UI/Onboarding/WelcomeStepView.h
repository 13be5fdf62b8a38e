#pragma once

#include <QWidget>

class AppIconBadge;

// The first step: the app icon, "Welcome to <app>" and what the app is for, centred.
class WelcomeStepView : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeStepView(const QString& appName, QWidget* parent = nullptr);

    AppIconBadge* badge() const { return m_badge; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Holds the icon's 72 by 72 place in the column; the badge, with its shadow, is drawn over it.
    QWidget* m_badgeSlot;
    AppIconBadge* m_badge;
};
