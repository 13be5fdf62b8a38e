#pragma once

#include "UI/Common/AnimatedValue.h"
#include "UI/Island/IslandLayoutMetrics.h"
#include "UI/Island/IslandThemeTokens.h"
#include "UI/Island/MetaRow/MetaRowModel.h"

#include <QWidget>
#include <functional>

class ElidedLabel;
class QGraphicsOpacityEffect;
class RenameField;
class ToolbarGlyphButton;

// The line between the island's preview and its strip: the selected file's name on the left and
// its capture time on the right, or the number selected. A double click on the name, the pencil
// that shows while the pointer is over the row, or the island's Return key turn the name into a
// text field: Return or the checkmark renames the file, Escape or the cross cancels.
class MetaRow : public QWidget
{
    Q_OBJECT

public:
    using RenameAction = std::function<bool(const ScreenshotItem& item, const QString& name)>;

    struct Inputs
    {
        std::optional<ScreenshotItem> selectedItem;
        int selectedCount = 0;
        int renameRequestToken = 0;
        IslandThemeTokens tokens;
        IslandLayoutMetrics metrics;
    };

    explicit MetaRow(RenameAction onRename, QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);

    const MetaRowModel& model() const { return m_model; }
    bool isHovering() const { return m_isHovering; }
    RenameField* nameField() const { return m_field; }
    ElidedLabel* nameLabel() const { return m_nameLabel; }
    ElidedLabel* timeLabel() const { return m_timeLabel; }
    ToolbarGlyphButton* pencilButton() const { return m_pencilButton; }
    ToolbarGlyphButton* saveButton() const { return m_saveButton; }
    ToolbarGlyphButton* cancelButton() const { return m_cancelButton; }
    // The rename capsule behind the field, in the row's coordinates; empty while not renaming.
    QRectF capsuleRect() const { return m_capsuleRect; }

    void beginRename();
    void commit();
    void cancel();
    bool isRenaming() const { return m_isRenaming; }

signals:
    // The rename field opened or closed.
    void renamingChanged(bool renaming);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showRenameField();
    void closeRenameField();
    void setRenaming(bool renaming);
    void applyLook();
    void relayout();
    void setPencilShown(bool shown, bool immediately);

    RenameAction m_onRename;
    MetaRowModel m_model;
    IslandThemeTokens m_tokens;
    IslandLayoutMetrics m_metrics;
    bool m_isHovering = false;
    ElidedLabel* m_nameLabel;
    ElidedLabel* m_extensionLabel;
    ElidedLabel* m_timeLabel;
    RenameField* m_field;
    ToolbarGlyphButton* m_pencilButton;
    ToolbarGlyphButton* m_saveButton;
    ToolbarGlyphButton* m_cancelButton;
    QGraphicsOpacityEffect* m_pencilOpacity;
    AnimatedValue m_pencilFade{0};
    QRectF m_capsuleRect;
    bool m_isRenaming = false;
};
