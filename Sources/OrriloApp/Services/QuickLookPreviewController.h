#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Feeds the shared preview panel with the library's files.
class QuickLookPreviewController
{
public:
    static QuickLookPreviewController& shared();

    // Opens the panel on `fileURL` among the files of `fileURLs` that still exist.
    void preview(const QString& fileURL, const QStringList& fileURLs);
    // Moves an open panel to `fileURL`; never opens it.
    void syncSelection(const QString& fileURL, const QStringList& fileURLs);
    // An open panel showing `fileURL` reads it again: another program rewrote it.
    void reloadIfShowing(const QString& fileURL);
    // Builds the panel ahead of its first preview, showing nothing.
    void preparePanel();

    int numberOfPreviewItems() const { return int(m_previewURLs.size()); }
    std::optional<QString> previewItemAt(int index) const;
    QStringList previewURLs() const { return m_previewURLs; }
    int currentIndex() const { return m_currentIndex; }

private:
    bool takeExisting(const QString& fileURL, const QStringList& fileURLs);
    void attach();

    QStringList m_previewURLs;
    int m_currentIndex = 0;
};
