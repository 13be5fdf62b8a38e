#pragma once

#include "OrriloPlatform/Desktop/PasteboardPicture.h"
#include "OrriloPlatform/Desktop/X11PictureTransfers.h"
#include "OrriloPlatform/Desktop/X11PropertyWriter.h"
#include "OrriloPlatform/Desktop/X11RequestorWindows.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <optional>
#include <xcb/xcb.h>

// Other programs' requests for an image format of the clipboard's picture, alone or among the pairs
// of a MULTIPLE request, answered here rather than by Qt, which answers on the spot on the GUI
// thread and hands large data to the server in pieces of up to 16 MB, each of which holds the GUI
// thread until the server has read it. Here the bytes go through X11PictureTransfers, and every
// write, piece and answer through an X11PropertyWriter, off the GUI thread. A request for a format
// whose bytes are not at hand (the file's own, still being read, or an encoding) waits, unanswered,
// while the picture makes them off the GUI thread, and is answered once they are ready; it is
// refused when they failed or the picture left the clipboard meanwhile. A request whose asker's
// window goes, or that a new request into the same property replaces, is dropped unanswered: the
// asker has moved on. Does nothing without X11.
class X11PictureRequests : public QAbstractNativeEventFilter
{
public:
    X11PictureRequests();

    // The picture the application has just put on the clipboard; the filter is installed with the
    // first. GUI thread only.
    static void follow(PasteboardPicture* picture);

    // The pairs of one MULTIPLE request that are converted; those beyond are refused. A clipboard
    // manager keeping every format asks for some twenty.
    static constexpr int pairsPerRequest = 32;

    // How many pastes of the picture, in any image format, have reached their askers whole so far
    // (a write, or the last piece of a transfer); 0 without X11. GUI thread only.
    static quint64 picturesDelivered();
    // Whether a paste of the file's own bytes is under way: waiting for them, being written, or
    // being taken in pieces. GUI thread only.
    static bool isPastingOwnBytes();
    // Whether the program that made the window (any window of one X client) has asked for anything
    // of the picture since it went on the clipboard; whether for each target of it that is at hand
    // (all but the encodings). GUI thread only.
    static bool hasBegunReading(xcb_window_t window);
    static bool hasReadAllAtHand(xcb_window_t window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    using Bytes = PasteboardPicture::Bytes;

    // One conversion asked for: a target into a property of the asker's window.
    struct Pair
    {
        xcb_atom_t target = XCB_ATOM_NONE;
        xcb_atom_t property = XCB_ATOM_NONE;
        Bytes bytes;
        bool refused = false;
        // The bytes were encoded for the request, not the file's own.
        bool encoded = false;
    };
    static Pair pairOf(xcb_atom_t target, xcb_atom_t property);
    // A request whose answer waits for the bytes of its pairs.
    struct Answer
    {
        quint64 id = 0;
        xcb_selection_request_event_t request{};
        bool multiple = false;
        // The type the asker gave its list of pairs.
        xcb_atom_t listType = XCB_ATOM_NONE;
        QList<Pair> pairs;
        int awaited = 0;
    };

    // The X client that made the window.
    static uint32_t clientOf(xcb_window_t window);
    void noteAsked(const xcb_selection_request_event_t& request);
    bool answer(const xcb_selection_request_event_t& request);
    // The pairs a MULTIPLE request lists on its asker's window; none when the list is missing,
    // malformed or longer than any sane request.
    std::optional<QList<Pair>> listedPairs(const xcb_selection_request_event_t& request, xcb_atom_t& listType) const;
    // The offered image type of a target; empty when it is none.
    QString imageType(xcb_atom_t target) const;
    // The other data of the picture (its files) that a target names; empty when none.
    QString otherFormat(xcb_atom_t target) const;
    // A new request into the window's property ends what was under way into it.
    void supersede(xcb_window_t requestor, xcb_atom_t property);
    void deliver(quint64 id, const QList<int>& pairs, const Bytes& bytes);
    void finish(quint64 id);
    void transferEnded(bool encoded, bool whole);
    void windowDestroyed(xcb_window_t window);
    // Hands the heap's freed pages back once encodings have gone.
    void releaseEncodingsSoon();

    QPointer<PasteboardPicture> m_picture;
    X11RequestorWindows m_windows;
    X11PropertyWriter m_writer;
    X11PictureTransfers m_transfers;
    QList<Answer> m_answers;
    quint64 m_lastId = 0;
    quint64 m_delivered = 0;
    // Writes of the file's own bytes whole that the writer has yet to make.
    int m_ownBytesInWrite = 0;
    // What each X client has asked the picture for.
    QHash<uint32_t, QSet<xcb_atom_t>> m_asked;
    QTimer m_releaseEncodings;
};
