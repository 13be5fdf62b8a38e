#pragma once

#include <chrono>
#include <xcb/xcb.h>

class KeeperConnection;

// Whether the clipboard's owner hands a target on whole, as any program pasting it would take it:
// its answer read to the end, in pieces (the X incremental transfer) included. Its bytes are not
// compared: a keeper may keep a picture of its own making.
namespace OwnerExamination {

// How long the owner may take to answer, and then between two pieces.
constexpr std::chrono::milliseconds answerLimit{10000};
constexpr std::chrono::milliseconds pieceLimit{1000};

enum class Finding {
    // The answer came whole: a property of the length the owner wrote, or every piece up to the
    // empty last, no fewer bytes than it announced.
    whole,
    // The owner has no such target: it holds something else.
    refused,
    // It did not answer, stopped sending pieces, or its answer could not be read whole.
    broken,
};
Finding examine(KeeperConnection& connection, xcb_atom_t target);

} // namespace OwnerExamination
