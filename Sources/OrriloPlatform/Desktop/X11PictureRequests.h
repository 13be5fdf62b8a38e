#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <xcb/xcb.h>

class PasteboardPicture;

// Other programs' requests for an image format of the clipboard's picture, answered here rather
// than by Qt, which answers on the spot on the GUI thread and hands large data to the server in
// pieces of up to 16 MB, each of which holds the GUI thread until the server has read it. Here the
// bytes go in pieces of at most 1 MB (the X incremental transfer), one each time the asker has
// taken the last. A request for a format whose bytes are not at hand yet waits, unanswered, while
// the picture encodes it off the GUI thread, and is answered once it is ready; it is refused when
// the encoding failed or the picture left the clipboard meanwhile. Does nothing without X11.
class X11PictureRequests : public QAbstractNativeEventFilter
{
public:
    // The picture the application has just put on the clipboard; the filter is installed with the
    // first. GUI thread only.
    static void follow(PasteboardPicture* picture);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Bytes under way to an asker, a piece at a time.
    struct Transfer
    {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_ATOM_NONE;
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray bytes;
        qsizetype sent = 0;
        QElapsedTimer sinceLastPiece;
    };

    void serve(const xcb_selection_request_event_t& request, const QByteArray& bytes);
    bool continueTransfer(const xcb_property_notify_event_t& notice);

    QPointer<PasteboardPicture> m_picture;
    QList<Transfer> m_transfers;
};
