#pragma once

#include "OrriloPlatform/Desktop/PasteboardPicture.h"
#include "OrriloPlatform/Desktop/X11PictureTransfers.h"
#include "OrriloPlatform/Desktop/X11PropertyWriter.h"
#include "OrriloPlatform/Desktop/X11RequestorWindows.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <xcb/xcb.h>

// Other programs' requests for an image format of the clipboard's picture, alone or among the pairs
// of a MULTIPLE request, answered here rather than by Qt, which answers on the spot on the GUI
// thread and hands large data to the server in pieces of up to 16 MB, each of which holds the GUI
// thread until the server has read it. Here the bytes go through X11PictureTransfers, and every
// write and answer through an X11PropertyWriter, off the GUI thread. A request for
// a format whose bytes are not at hand waits, unanswered, while the picture encodes it off the GUI
// thread, and is answered once it is ready; it is refused when the encoding failed or the picture
// left the clipboard meanwhile. A request whose asker's window goes, or that a new request into
// the same property replaces, is dropped unanswered: the asker has moved on. Does nothing without
// X11.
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
    void transferEnded(xcb_window_t requestor, bool encoded);
    void windowDestroyed(xcb_window_t window);
    // Hands the heap's freed pages back once encodings have gone.
    void releaseEncodingsSoon();

    QPointer<PasteboardPicture> m_picture;
    X11RequestorWindows m_windows;
    X11PropertyWriter m_writer;
    X11PictureTransfers m_transfers;
    QList<Answer> m_answers;
    quint64 m_lastId = 0;
    QTimer m_releaseEncodings;
};
