// A program that pastes the clipboard the way the X protocol lets any program do it, for what
// xclip cannot do: `orrilo-test-paste --target TYPE [options]`, on the display DISPLAY names.
//   --output FILE           where the pasted bytes go (one request)
//   --die-after-pieces N    takes N pieces of a transfer, then dies by SIGKILL, as a killed paste
//   --give-up-after-pieces N  takes N pieces, then stops taking and asks again from the same window
//                           into the same property, as a program whose paste timed out does
//   --root                  asks with the root window as its own (and, as no answer reaches it,
//                           takes the property's new value for the answer)
//   --multiple N            one MULTIPLE request of N pairs, each TYPE into a property of its own;
//                           prints "pair I refused" or "pair I SIZE SHA256" for each
//   --announced-size        takes no piece of a transfer in pieces: prints "announced SIZE", the
//                           size its announcement names, and leaves the transfer where it is
// It prints "window ID" (the window it asked from) first. Exit status 0 when the paste came
// (or, for --multiple, the request was answered), 2 when refused, 3 when the owner stopped
// answering for 60 s, 1 on a bad command line or without a display.

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

constexpr auto answerLimit = std::chrono::seconds(60);

xcb_connection_t* c = nullptr;

xcb_atom_t atom(const QByteArray& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return result;
}

// The next event, waiting up to the limit; null when none came.
xcb_generic_event_t* nextEvent()
{
    const auto deadline = std::chrono::steady_clock::now() + answerLimit;
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(c))
            return event;
        if (xcb_connection_has_error(c))
            return nullptr;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return nullptr;
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&descriptor, 1, int(left));
    }
}

struct Value
{
    bool present = false;
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray bytes;
};

// Reads a property of the window, deleting it when asked (which, for a transfer in pieces, asks
// for the next).
Value readProperty(xcb_window_t window, xcb_atom_t property, bool remove)
{
    Value value;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, remove, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr);
    if (reply && reply->type != XCB_ATOM_NONE) {
        value.present = true;
        value.type = reply->type;
        value.bytes =
            QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return value;
}

// A paste into one property: whole at once, or in pieces.
struct Incoming
{
    xcb_atom_t property = XCB_ATOM_NONE;
    bool inPieces = false;
    bool done = false;
    bool refused = false;
    int pieces = 0;
    QByteArray bytes;
};

void begin(Incoming& incoming, xcb_window_t window, xcb_atom_t incr)
{
    const Value value = readProperty(window, incoming.property, true);
    if (!value.present) {
        incoming.refused = incoming.done = true;
    } else if (value.type == incr) {
        incoming.inPieces = true;
    } else {
        incoming.bytes = value.bytes;
        incoming.done = true;
    }
    xcb_flush(c);
}

// Takes the pieces that came for the pastes, until every one is done or `stopAfterPieces` pieces
// came in all (then true, the rest left untaken). False when the owner stopped answering.
bool takePieces(QList<Incoming>& pastes, xcb_window_t window, int stopAfterPieces = -1)
{
    int taken = 0;
    auto allDone = [&] {
        return std::all_of(pastes.cbegin(), pastes.cend(), [](const Incoming& paste) { return paste.done; });
    };
    while (!allDone()) {
        xcb_generic_event_t* event = nextEvent();
        if (!event)
            return false;
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* notice = reinterpret_cast<xcb_property_notify_event_t*>(event);
            for (Incoming& paste : pastes) {
                if (notice->window != window || notice->atom != paste.property || !paste.inPieces || paste.done
                    || notice->state != XCB_PROPERTY_NEW_VALUE)
                    continue;
                const Value piece = readProperty(window, paste.property, true);
                xcb_flush(c);
                // A notice of a value already taken: nothing there.
                if (!piece.present)
                    continue;
                ++paste.pieces;
                ++taken;
                if (piece.bytes.isEmpty())
                    paste.done = true;
                else
                    paste.bytes += piece.bytes;
            }
        }
        std::free(event);
        if (stopAfterPieces >= 0 && taken >= stopAfterPieces)
            return true;
    }
    return true;
}

// Asks for the clipboard as `target` into the property; the property named in the answer, none
// when refused, or nothing when no answer came. The answer to a request from the root window goes
// to nobody (an event sent to a window without a mask goes to the client that made it, and the
// server made the root window): the property's new value is the answer then.
std::optional<xcb_atom_t> ask(xcb_window_t window, xcb_atom_t target, xcb_atom_t property, bool root)
{
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    // As toolkits do before asking: the property starts empty.
    xcb_delete_property(c, window, property);
    xcb_convert_selection(c, window, clipboard, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    for (;;) {
        xcb_generic_event_t* event = nextEvent();
        if (!event)
            return std::nullopt;
        if ((event->response_type & ~0x80) == XCB_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            const bool ours = notify->requestor == window && notify->selection == clipboard && notify->target == target;
            const xcb_atom_t answered = notify->property;
            std::free(event);
            if (ours)
                return answered;
            continue;
        }
        if (root && (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* notice = reinterpret_cast<xcb_property_notify_event_t*>(event);
            const bool answered =
                notice->window == window && notice->atom == property && notice->state == XCB_PROPERTY_NEW_VALUE;
            std::free(event);
            if (answered)
                return property;
            continue;
        }
        std::free(event);
    }
}

int fail(const char* message)
{
    std::fprintf(stderr, "orrilo-test-paste: %s\n", message);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QByteArray target;
    QString output;
    int dieAfter = -1;
    int giveUpAfter = -1;
    int multiple = 0;
    bool root = false;
    bool announcedSize = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--target" && hasValue)
            target = argv[++i];
        else if (option == "--output" && hasValue)
            output = QString::fromLocal8Bit(argv[++i]);
        else if (option == "--die-after-pieces" && hasValue)
            dieAfter = std::atoi(argv[++i]);
        else if (option == "--give-up-after-pieces" && hasValue)
            giveUpAfter = std::atoi(argv[++i]);
        else if (option == "--multiple" && hasValue)
            multiple = std::atoi(argv[++i]);
        else if (option == "--root")
            root = true;
        else if (option == "--announced-size")
            announcedSize = true;
        else
            return fail("unknown option");
    }
    if (target.isEmpty())
        return fail("--target TYPE is needed");

    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return fail("cannot connect to the display");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t heard = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_window_t window = screen->root;
    if (root) {
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &heard);
    } else {
        // The first id of the connection: a program started after this one died gets it again.
        window = xcb_generate_id(c);
        xcb_create_window(c, 0, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &heard);
    }
    std::printf("window 0x%x\n", window);
    std::fflush(stdout);
    const xcb_atom_t targetAtom = atom(target);
    const xcb_atom_t incr = atom("INCR");

    if (multiple > 0) {
        const xcb_atom_t listProperty = atom("ORRILO_TEST_MULTIPLE");
        QList<xcb_intern_atom_cookie_t> cookies;
        for (int i = 0; i < multiple; ++i) {
            const QByteArray name = "ORRILO_TEST_PAIR_" + QByteArray::number(i);
            cookies.append(xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()));
        }
        QList<xcb_atom_t> list;
        for (const xcb_intern_atom_cookie_t& cookie : cookies) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
            list << targetAtom << (reply ? reply->atom : XCB_ATOM_NONE);
            std::free(reply);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, listProperty, atom("ATOM_PAIR"), 32,
                            uint32_t(list.size()), list.constData());
        // Kept for the answer: the owner names refused pairs there.
        const std::optional<xcb_atom_t> answered = [&] {
            xcb_convert_selection(c, window, atom("CLIPBOARD"), atom("MULTIPLE"), listProperty, XCB_CURRENT_TIME);
            xcb_flush(c);
            for (;;) {
                xcb_generic_event_t* event = nextEvent();
                if (!event)
                    return std::optional<xcb_atom_t>();
                const bool notify = (event->response_type & ~0x80) == XCB_SELECTION_NOTIFY;
                const xcb_atom_t property = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
                std::free(event);
                if (notify)
                    return std::optional<xcb_atom_t>(property);
            }
        }();
        if (!answered)
            return 3;
        if (*answered == XCB_ATOM_NONE) {
            std::printf("refused\n");
            return 2;
        }
        const Value pairs = readProperty(window, listProperty, false);
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(pairs.bytes.constData());
        const int count = int(pairs.bytes.size() / sizeof(xcb_atom_t)) / 2;
        QList<Incoming> pastes;
        for (int i = 0; i < count; ++i) {
            Incoming paste;
            paste.property = atoms[2 * i + 1];
            if (paste.property == XCB_ATOM_NONE)
                paste.refused = paste.done = true;
            else
                begin(paste, window, incr);
            pastes.append(paste);
        }
        if (!takePieces(pastes, window))
            return 3;
        for (int i = 0; i < pastes.size(); ++i) {
            if (pastes[i].refused)
                std::printf("pair %d refused\n", i);
            else
                std::printf("pair %d %lld %s\n", i, static_cast<long long>(pastes[i].bytes.size()),
                            QCryptographicHash::hash(pastes[i].bytes, QCryptographicHash::Sha256).toHex().constData());
        }
        return 0;
    }

    const xcb_atom_t property = atom(root ? "ORRILO_TEST_ROOT_PASTE" : "ORRILO_TEST_PASTE");
    std::optional<xcb_atom_t> answered = ask(window, targetAtom, property, root);
    if (!answered)
        return 3;
    QList<Incoming> pastes(1);
    pastes[0].property = property;
    if (*answered == XCB_ATOM_NONE)
        return 2;
    if (announcedSize) {
        const Value announcement = readProperty(window, property, false);
        if (!announcement.present)
            return 2;
        if (announcement.type != incr || announcement.bytes.size() < qsizetype(sizeof(uint32_t)))
            return fail("the answer came whole, not in pieces");
        uint32_t size = 0;
        std::memcpy(&size, announcement.bytes.constData(), sizeof(size));
        std::printf("announced %u\n", size);
        xcb_disconnect(c);
        return 0;
    }
    begin(pastes[0], window, incr);
    if (dieAfter >= 0 || giveUpAfter >= 0) {
        if (!takePieces(pastes, window, std::max(dieAfter, giveUpAfter)))
            return 3;
        if (dieAfter >= 0)
            std::raise(SIGKILL);
        std::printf("gave up after %d pieces\n", pastes[0].pieces);
        std::fflush(stdout);
        // The pieces that come meanwhile are left untaken; the new answer replaces them.
        answered = ask(window, targetAtom, property, root);
        if (!answered)
            return 3;
        if (*answered == XCB_ATOM_NONE)
            return 2;
        pastes[0] = Incoming();
        pastes[0].property = property;
        begin(pastes[0], window, incr);
    }
    if (!takePieces(pastes, window))
        return 3;
    if (pastes[0].refused)
        return 2;
    std::printf("pieces %d\n", pastes[0].pieces);
    if (!output.isEmpty()) {
        QFile file(output);
        if (!file.open(QIODevice::WriteOnly) || file.write(pastes[0].bytes) != pastes[0].bytes.size())
            return fail("cannot write the output");
    }
    xcb_disconnect(c);
    return 0;
}
