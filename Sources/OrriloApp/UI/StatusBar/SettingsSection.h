#pragma once

#include "UI/StatusBar/StatusBarPalette.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One titled group of the settings popover: the title above its controls, on a faint rounded
// plate as wide as its own content.
class SettingsSection : public QWidget
{
    Q_OBJECT

public:
    SettingsSection(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    QVBoxLayout* content() const { return m_content; }
    void setPalette(const StatusBarPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QVBoxLayout* m_content;
    StatusBarPalette m_palette = StatusBarPalette::forAppearance(false);
};
