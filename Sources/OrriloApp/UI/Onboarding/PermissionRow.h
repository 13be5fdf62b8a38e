#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class FooterButton;

// One permission on the permissions step: an icon tile, the permission's name with its state
// ("Enabled" in green, "Not enabled" in red; below the name when both do not fit on one line), a
// description of at most two lines, and a button at the trailing edge that runs `action`. It keeps
// no state; the step rebuilds it with new inputs, and may draw its texts smaller to fit.
class PermissionRow : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        QString iconSystemName;
        QString title;
        QString description;
        bool isGranted = false;
        QString actionTitle;
        std::function<void()> action;
    };

    // The status label of a row in either state.
    struct Status
    {
        QString text;
        QString symbolName;
        bool isSuccess = false;
    };
    static Status status(bool isGranted);

    explicit PermissionRow(Inputs inputs, QWidget* parent = nullptr);

    const Inputs& inputs() const { return m_inputs; }
    void setInputs(Inputs inputs);
    // Draws the texts at their sizes times `scale`.
    void setTypeScale(qreal scale);
    // The description takes no more than its two lines at this width.
    bool showsWholeDescription(int width) const;
    FooterButton* button() const { return m_button; }
    // The description as drawn at the current width (at most two lines).
    QStringList descriptionLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void describe();
    qreal textColumnWidth(int width) const;
    QStringList descriptionLines(qreal width) const;
    qreal textColumnHeight(qreal width) const;
    qreal statusWidth() const;
    // The status goes below the title when the two do not fit side by side.
    bool statusWraps(qreal columnWidth) const;

    QFont titleFont() const;
    QFont statusFont() const;
    QFont descriptionFont() const;

    Inputs m_inputs;
    FooterButton* m_button;
    qreal m_typeScale = 1;
};
