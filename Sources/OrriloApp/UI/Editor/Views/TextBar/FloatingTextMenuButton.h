#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>

class QMenu;

// A menu of the floating text bar in the borderless-button style: a label (a text, a symbol, or
// a text followed by a small chevron) on a faint rounded rectangle; a press opens its menu below
// it. The button never takes the keyboard focus, and the menu hands the keyboard back to the
// control being typed into when it closes.
class FloatingTextMenuButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int height = 30;
    static constexpr int horizontalPadding = 10;

    enum class Label { textWithChevron, symbol };

    FloatingTextMenuButton(Label label, QWidget* parent = nullptr);

    QMenu* menu() const { return m_menu; }
    // The label's text (or symbol name), and the text's pixel size and weight.
    void setLabel(const QString& textOrSymbol, int pixelSize, QFont::Weight weight);
    QString label() const { return m_label; }
    // The menu is open (tests and the bar's own bookkeeping).
    bool isMenuOpen() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();
    QFont labelFont() const;

    Label m_kind;
    QString m_label;
    int m_pixelSize = 12;
    QFont::Weight m_weight = QFont::Medium;
    QMenu* m_menu = nullptr;
};
