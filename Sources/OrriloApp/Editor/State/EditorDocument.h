/*
 * Holds the values an undo snapshot covers for one editor window: the screenshot path, the
 * annotation list, the background and content-style settings, and the undo and redo histories.
 * Each setter goes through assign(), which stores only a value that differs. The setters that
 * return its result let EditorState run a change handler only when the value really changed. The
 * two histories are the exception: callers change them in place through mutable references and
 * must call markChanged() themselves, as EditorState::clearRedoStack does.
 */
#pragma once

#include "Editor/Model/EditorAnnotation.h"
#include "Editor/Model/EditorSnapshot.h"
#include "Editor/State/EditorStatePart.h"

#include <QList>
#include <QString>

// What an undo snapshot holds: the screenshot file, the annotations over it, the background, and
// the undo history itself.
class EditorDocument : public EditorStatePart
{
public:
    // Only stores the path; no file is read here.
    explicit EditorDocument(const QString& fileURL, QObject* parent = nullptr)
        : EditorStatePart(parent), m_fileURL(fileURL)
    {
    }

    QString fileURL() const { return m_fileURL; }
    void setFileURL(const QString& fileURL) { assign(m_fileURL, fileURL); }
    const QList<EditorAnnotation>& annotations() const { return m_annotations; }
    // Replaces the whole list. EditorState::replaceAnnotation copies the list, edits one entry and
    // comes back here, so even a single edit stores and announces the full list.
    void setAnnotations(const QList<EditorAnnotation>& annotations) { assign(m_annotations, annotations); }

    bool backgroundEnabled() const { return m_backgroundEnabled; }
    // Returns whether the value changed, so EditorState::setBackgroundEnabled runs its handler,
    // which applies the automatic background style, only on a real switch.
    bool setBackgroundEnabled(bool enabled) { return assign(m_backgroundEnabled, enabled); }
    bool backgroundAutoStyleEnabled() const { return m_backgroundAutoStyleEnabled; }
    bool setBackgroundAutoStyleEnabled(bool enabled) { return assign(m_backgroundAutoStyleEnabled, enabled); }
    int selectedBackgroundPresetID() const { return m_selectedBackgroundPresetID; }
    void setSelectedBackgroundPresetID(int id) { assign(m_selectedBackgroundPresetID, id); }
    double canvasPadding() const { return m_canvasPadding; }
    void setCanvasPadding(double padding) { assign(m_canvasPadding, padding); }
    double implicitBackgroundAmount() const { return m_implicitBackgroundAmount; }
    void setImplicitBackgroundAmount(double amount) { assign(m_implicitBackgroundAmount, amount); }
    bool implicitBackgroundEnabled() const { return m_implicitBackgroundEnabled; }
    void setImplicitBackgroundEnabled(bool enabled) { assign(m_implicitBackgroundEnabled, enabled); }
    double contentCornerRadius() const { return m_contentCornerRadius; }
    void setContentCornerRadius(double radius) { assign(m_contentCornerRadius, radius); }
    double contentShadowAmount() const { return m_contentShadowAmount; }
    void setContentShadowAmount(double amount) { assign(m_contentShadowAmount, amount); }

    // The history changes in place (its snapshots hold whole files); markChanged() announces it.
    QList<EditorSnapshot>& undoStack() { return m_undoStack; }
    // Read-only views of the histories, for code that must not change them.
    const QList<EditorSnapshot>& undoStack() const { return m_undoStack; }
    QList<EditorSnapshot>& redoStack() { return m_redoStack; }
    const QList<EditorSnapshot>& redoStack() const { return m_redoStack; }

private:
    QString m_fileURL;
    QList<EditorAnnotation> m_annotations;
    bool m_backgroundEnabled = false;
    bool m_backgroundAutoStyleEnabled = true;
    int m_selectedBackgroundPresetID = 1;
    double m_canvasPadding = 44;
    double m_implicitBackgroundAmount = 0.36;
    bool m_implicitBackgroundEnabled = true;
    double m_contentCornerRadius = 0;
    double m_contentShadowAmount = 0;
    QList<EditorSnapshot> m_undoStack;
    QList<EditorSnapshot> m_redoStack;
};
