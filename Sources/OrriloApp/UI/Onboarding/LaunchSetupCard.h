#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class OnboardingSwitch;

// The permissions step's card with the launch-at-login switch, under the heading "Launch setup".
// The switch shows the bound value and writes it at once when flipped; the card keeps no copy.
class LaunchSetupCard : public QWidget
{
    Q_OBJECT

public:
    // A two-way binding to a Boolean setting.
    struct Binding
    {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    LaunchSetupCard(Binding isOn, const QString& appName, QWidget* parent = nullptr);

    OnboardingSwitch* toggle() const { return m_switch; }
    // Shows the bound value again (after the setting changed elsewhere).
    void refresh();
    // Draws the texts at their sizes times `scale`.
    void setTypeScale(qreal scale);
    QString descriptionText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    qreal labelWidth(int width) const;
    QFont headingFont() const;
    QFont titleFont() const;
    QFont descriptionFont() const;

    Binding m_isOn;
    QString m_appName;
    OnboardingSwitch* m_switch;
    qreal m_typeScale = 1;
};
