#pragma once

#include <QLineEdit>

// The inline rename's text field: plain, borderless, on the row's capsule. Return commits and
// Escape cancels; every other key edits the name.
class RenameField : public QLineEdit
{
    Q_OBJECT

public:
    explicit RenameField(QWidget* parent = nullptr);

signals:
    void commitRequested();
    void cancelRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
