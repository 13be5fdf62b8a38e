// Export to Downloads and the share picker, and renaming the screenshot.
#include "Editor/State/EditorState.h"

#include "Editor/Export/EditorFileWriter.h"
#include "Editor/Export/ExportNaming.h"
#include "Editor/Export/ImageEncoding.h"

#include "OrriloPlatform/Files/PrivateFolder.h"
#include "OrriloPlatform/Files/UserFolder.h"
#include "OrriloPlatform/Runtime/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>

namespace {

// Attempts at a free download name when another program takes the chosen one meanwhile.
constexpr int downloadNameAttempts = 3;

} // namespace

std::optional<QByteArray> EditorState::imageData(const QImage& image, const QString& fileExtension)
{
    return ImageEncoding::imageData(image, fileExtension);
}

bool EditorState::writeImageData(const QByteArray& data, const QString& target, QString* errorDescription)
{
    return EditorFileWriter::writeImageData(data, target, errorDescription);
}

QString EditorState::uniqueDownloadURL(const QString& folder, const QString& baseName, const QString& ext)
{
    return ExportNaming::uniqueDownloadURL(folder, baseName, ext);
}

QString EditorState::uniqueRenameURL(const QString& current, const QString& preferred)
{
    return ExportNaming::uniqueRenameURL(current, preferred);
}

// Pending inline text is committed before the image is rendered, and a failed render or encode
// ends with the same "Download failed" message as a failed write.
void EditorState::downloadToDownloads(bool revealInFinder)
{
    commitInlineTextIfNeeded(false);
    const std::optional<QImage> rendered = renderedImage();
    if (!rendered) {
        flashSaveMessage(QStringLiteral("Download failed"));
        return;
    }
    const QFileInfo screenshot(m_document.fileURL());
    // The copy keeps the screenshot's own format and falls back to PNG when the file has no
    // suffix, so "Shot.jpg" becomes "Shot-edited" encoded as jpg.
    const QString extension = screenshot.suffix().isEmpty() ? QStringLiteral("png") : screenshot.suffix();
    const std::optional<QByteArray> data = imageData(*rendered, extension);
    if (!data) {
        flashSaveMessage(QStringLiteral("Download failed"));
        return;
    }
    const QString folder = m_services.downloadsFolder;
    UserFolder::make(folder);
    const QString baseName = screenshot.completeBaseName() + QStringLiteral("-edited");
    QString target;
    QString error;
    bool written = false;
    // Each attempt asks for a fresh unique name in the downloads folder, so a name taken between
    // choosing and writing gets a new one, up to three tries.
    for (int attempt = 0; attempt < downloadNameAttempts && !written; ++attempt) {
        target = uniqueDownloadURL(folder, baseName, extension);
        written = EditorFileWriter::writeNewFile(*data, target, &error);
        // A failed write whose target still does not exist was not a name clash, so retrying
        // cannot help and the loop stops at once; the last error is what gets logged.
        if (!written && !ExportNaming::itemExists(target))
            break;
    }
    if (!written) {
        SystemLog::log(QStringLiteral("Failed to write download: ") + error);
        flashSaveMessage(QStringLiteral("Download failed"));
        return;
    }
    // Tracking and revealing happen only after a successful write, and only when the matching
    // service callback is set.
    if (m_services.track)
        m_services.track(AnalyticsEventName::editorDownloaded, {{QStringLiteral("path"), target}});
    flashSaveMessage(QStringLiteral("Downloaded"));
    if (revealInFinder && m_services.revealInFileManager)
        m_services.revealInFileManager(target);
}

// Sharing always encodes PNG, whatever the screenshot's format, and fails silently apart from log
// lines.
void EditorState::shareRenderedImage()
{
    commitInlineTextIfNeeded(false);
    const std::optional<QImage> rendered = renderedImage();
    if (!rendered)
        return;
    const std::optional<QByteArray> data = imageData(*rendered, QStringLiteral("png"));
    if (!data)
        return;
    // The shared temporary folder is open to every user: the copy goes into a folder of this user
    // alone, with the user's ordinary permissions, which a program it is pasted into keeps.
    const QString folder = ExportNaming::sharedCopyFolder();
    // An uppercase UUID without braces gives each share its own file name, so earlier copies are
    // never reused or overwritten.
    const QString path =
        QDir(folder).filePath(QStringLiteral("Orrilo-Edited-")
                              + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
    if (!PrivateFolder::prepare(folder)) {
        SystemLog::log(QStringLiteral("Failed to create shared edited screenshot: ") + folder
                       + QStringLiteral(" is not this user's own folder"));
        return;
    }
    QString error;
    if (!EditorFileWriter::writeNewFile(*data, path, &error)) {
        SystemLog::log(QStringLiteral("Failed to create shared edited screenshot: ") + error);
        return;
    }
    // The picker opens at the pointer, in the window that holds the keyboard; without one nothing is shared.
    const QPoint pointer = m_services.systemInput.mouseLocation().toPoint();
    // A missing picker callback and a picker that reports false are treated alike: the copy stays
    // on disk and no share event is tracked.
    if (!m_services.presentSharePicker || !m_services.presentSharePicker({path}, pointer, Qt::TopEdge))
        return;
    if (m_services.track)
        m_services.track(AnalyticsEventName::editorShared, {{QStringLiteral("path"), m_document.fileURL()}});
}

void EditorState::beginFileRename()
{
    // The draft starts as the current name without its final suffix, so "a.b.png" gives "a.b".
    setFilenameDraft(QFileInfo(m_document.fileURL()).completeBaseName());
    setRenamingFile(true);
    // Focus is set on a later pass of the event loop, after this call and the switch to renaming
    // have returned.
    QTimer::singleShot(0, this, [this] { setFilenameFocused(true); });
}

// Every exit from commitFileRename ends here, clearing the renaming flag, focus and draft
// together.
void EditorState::cancelFileRename()
{
    setRenamingFile(false);
    setFilenameFocused(false);
    setFilenameDraft(QString());
}

void EditorState::commitFileRename()
{
    const QString cleaned = ExportNaming::cleanedFileName(m_panels.filenameDraft());
    // A draft that cleans to nothing cancels instead of renaming.
    if (cleaned.isEmpty()) {
        cancelFileRename();
        return;
    }
    const QFileInfo current(m_document.fileURL());
    // The old suffix is kept and the file stays in its folder: draft "Trip" for "Shot.png" aims at
    // "Trip.png" beside it.
    const QString newName = current.suffix().isEmpty() ? cleaned : cleaned + QLatin1Char('.') + current.suffix();
    const QString target = uniqueRenameURL(m_document.fileURL(), current.dir().filePath(newName));
    // An equal target means the name did not change, so nothing is moved or announced.
    if (target == m_document.fileURL()) {
        cancelFileRename();
        return;
    }
    // Listeners hear of the move before it is tried, and hear it even if the move then fails.
    emit fileWillMove(target);
    // Never over another file, even one that appeared a moment ago.
    QString error;
    if (!EditorFileWriter::moveWithoutReplacing(m_document.fileURL(), target, &error)) {
        SystemLog::log(QStringLiteral("Failed to rename screenshot from editor: ") + error);
        flashSaveMessage(QStringLiteral("Rename failed"));
        cancelFileRename();
        return;
    }
    // The old path is read before setFileURL replaces it, so fileRenamed can report both paths.
    const QString old = m_document.fileURL();
    setFileURL(target);
    emit fileRenamed(old, target);
    emit fileSaved(target);
    emit windowTitleRequested(QStringLiteral("Edit ") + QFileInfo(target).fileName());
    flashSaveMessage(QStringLiteral("Renamed"));
    cancelFileRename();
}
