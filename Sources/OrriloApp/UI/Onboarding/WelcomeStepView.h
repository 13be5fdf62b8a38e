#pragma once

#include <QWidget>

// The first step: the app icon, "Welcome to <app>" and what the app is for, centred.
class WelcomeStepView : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeStepView(const QString& appName, QWidget* parent = nullptr);
};
