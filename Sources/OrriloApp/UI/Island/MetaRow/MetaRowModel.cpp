/*
 * Works out the file-name row's texts from the selection and keeps the inline rename's state.
 * setInputs compares new inputs with the previous ones: it clears the draft when the selection
 * changes, and opens the rename when the request token moved. beginRename seeds the draft from the
 * file name without its extension. commit hands normalizedDraftName to the caller's rename
 * function and closes only on success. The draft and the editing flag are shared by all of these,
 * while showsRenameField also needs single-item mode, so a selection change can hide the field
 * without a reset.
 */
#include "UI/Island/MetaRow/MetaRowModel.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The extension as QFileInfo::suffix gives it: what follows the last dot of the file name.
QString pathExtension(const QString& fileURL) { return QFileInfo(fileURL).suffix(); }

QString fileName(const QString& fileURL) { return QFileInfo(fileURL).fileName(); }

// The extension and its dot are cut from the full name: "shot.png" gives extension "png", and
// left(8 - 3 - 1) = "shot". A name with no extension is returned whole.
QString nameWithoutExtension(const QString& fileURL)
{
    const QString name = fileName(fileURL);
    const QString extension = pathExtension(fileURL);
    return extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
}

// The selection is compared by id only, so an item whose other fields change under the same id
// keeps the draft.
std::optional<QUuid> idOf(const std::optional<ScreenshotItem>& item)
{
    return item ? std::optional(item->id) : std::nullopt;
}

} // namespace

MetaRowModel::Change MetaRowModel::setInputs(const Inputs& inputs)
{
    // The previous inputs and wasEditing are captured before the overwrite, because
    // showsRenameField reads the current inputs.
    const Inputs previous = m_inputs;
    const bool wasEditing = showsRenameField();
    m_inputs = inputs;
    // A different item, or a change between no item and some item, drops the draft and ends
    // editing.
    if (idOf(previous.selectedItem) != idOf(inputs.selectedItem))
        reset();
    // A count that changes to anything but 1 resets, even with the same item. For example, 1 → 3
    // resets, while 2 → 1 does not reset here.
    if (previous.selectedCount != inputs.selectedCount && inputs.selectedCount != 1)
        reset();
    // A moved token counts only if beginRename succeeds. It then returns renameBegan even when
    // already editing, with the draft replaced by the current name, and the renameEnded check
    // below is skipped.
    if (previous.renameRequestToken != inputs.renameRequestToken && beginRename())
        return Change::renameBegan;
    // Reports the end of a field that was showing, whether a reset closed it or the row left
    // single-item mode.
    if (wasEditing && !showsRenameField())
        return Change::renameEnded;
    return Change::none;
}

bool MetaRowModel::isSingleItemMode() const { return m_inputs.selectedCount == 1 && m_inputs.selectedItem; }

QString MetaRowModel::titleText() const
{
    // Two or more selected wins over the item. With 0 or 1 selected, an existing item shows its
    // full name including the extension.
    if (m_inputs.selectedCount >= 2)
        return QString::number(m_inputs.selectedCount) + QStringLiteral(" selected");
    if (m_inputs.selectedItem)
        return fileName(m_inputs.selectedItem->fileURL);
    return QStringLiteral("No screenshot yet");
}

QString MetaRowModel::filenameTooltip() const
{
    // The tooltip is empty unless exactly one item is selected and present.
    return isSingleItemMode() ? fileName(m_inputs.selectedItem->fileURL) : QString();
}

QString MetaRowModel::extensionLabel() const
{
    if (!m_inputs.selectedItem)
        return {};
    const QString extension = pathExtension(m_inputs.selectedItem->fileURL);
    return extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
}

QString MetaRowModel::timeText(const QLocale& locale) const
{
    // A missing item or an invalid capture time gives an empty string.
    if (!m_inputs.selectedItem || !m_inputs.selectedItem->createdAt.isValid())
        return {};
    // Hours and minutes, also where the locale's short style would show seconds.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    // The stored time is converted to local time before only its time of day is formatted.
    return locale.toString(m_inputs.selectedItem->createdAt.toLocalTime().time(), format);
}

QString MetaRowModel::normalizedDraftName() const
{
    // The typed name is trimmed. If it ends with the file's own extension, in any case, that
    // extension is chopped once: with file "a.png", "shot.PNG" gives "shot", and "x.png.png" gives
    // "x.png". An empty result is passed on as is.
    QString name = m_draftName.trimmed();
    if (!m_inputs.selectedItem)
        return name;
    const QString extension = pathExtension(m_inputs.selectedItem->fileURL);
    if (extension.isEmpty())
        return name;
    const QString suffix = QLatin1Char('.') + extension.toLower();
    if (name.toLower().endsWith(suffix))
        name.chop(suffix.size());
    return name;
}

bool MetaRowModel::beginRename()
{
    if (!isSingleItemMode())
        return false;
    m_draftName = nameWithoutExtension(m_inputs.selectedItem->fileURL);
    m_isEditing = true;
    return true;
}

bool MetaRowModel::commit(const std::function<bool(const ScreenshotItem&, const QString&)>& rename)
{
    // Without an item or a rename function, nothing changes and the field stays open.
    if (!m_inputs.selectedItem || !rename)
        return false;
    // A refused rename keeps editing and the draft, so the typed text stays for another try.
    if (!rename(*m_inputs.selectedItem, normalizedDraftName()))
        return false;
    m_isEditing = false;
    m_draftName.clear();
    return true;
}

// Cancel keeps the draft; the next beginRename replaces it anyway.
void MetaRowModel::cancel() { m_isEditing = false; }

void MetaRowModel::reset()
{
    m_isEditing = false;
    m_draftName.clear();
}
