#pragma once

#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandThemeTokens.h"

#include <QWidget>

// What the island says below the preview while the library is empty: a title and a hint that
// wraps to as many lines as it needs, in the space the file-name row and the strip would take.
class EmptyStateDetails : public QWidget
{
    Q_OBJECT

public:
    struct FontSizes
    {
        qreal title = 0;
        qreal hint = 0;

        bool operator==(const FontSizes&) const = default;
    };

    static QString titleText();
    static QString hintText();
    // The sizes follow the file-name row's height: larger islands, larger text.
    static FontSizes fontSizes(double metadataHeight);
    static double height(const IslandLayoutMetrics& metrics);

    explicit EmptyStateDetails(QWidget* parent = nullptr);

    void setLook(const IslandThemeTokens& tokens, const IslandLayoutMetrics& metrics);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IslandThemeTokens m_tokens;
    IslandLayoutMetrics m_metrics;
};
