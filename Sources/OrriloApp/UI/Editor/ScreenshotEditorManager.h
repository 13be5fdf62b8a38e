#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class AnalyticsTracker;

// The single way into the editor: one editor window per file path.
class ScreenshotEditorManager : public QObject
{
    Q_OBJECT

public:
    using SaveHandler = std::function<void(const QString& fileURL)>;

    // The editor reports its usage events to `analyticsTracker`.
    explicit ScreenshotEditorManager(AnalyticsTracker& analyticsTracker, QObject* parent = nullptr);

    static ScreenshotEditorManager& shared();

    // Shows the file's editor window, creating it when none is open; an open window keeps the save
    // handler it was opened with.
    void open(const QString& fileURL, SaveHandler onSave);
    QWidget* window(const QString& fileURL) const;

private:
    struct Entry
    {
        QPointer<QWidget> window;
        SaveHandler onSave;
    };
    AnalyticsTracker& m_analyticsTracker;
    QHash<QString, Entry> m_controllers;
};
