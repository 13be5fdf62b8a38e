// A row of Qt's own push buttons, as any Qt program has one: `orrilo-test-button-row` shows "Button
// Row" with the buttons One, Two, Three and Four, the keyboard on One; Right and Left move the
// keyboard to the next and the previous button. What a screen reader is sent for such a move is
// what the island's arrow keys are held to.

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {

class ButtonRow : public QWidget
{
public:
    ButtonRow()
    {
        setWindowTitle(QStringLiteral("Button Row"));
        setGeometry(40, 40, 420, 80);
        auto* row = new QHBoxLayout(this);
        for (const char* name : {"One", "Two", "Three", "Four"}) {
            auto* button = new QPushButton(QString::fromLatin1(name), this);
            button->installEventFilter(this);
            row->addWidget(button);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Right || key == Qt::Key_Left)
                return focusNextPrevChild(key == Qt::Key_Right);
        }
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ButtonRow row;
    row.show();
    row.activateWindow();
    row.findChild<QPushButton*>()->setFocus();
    return application.exec();
}
