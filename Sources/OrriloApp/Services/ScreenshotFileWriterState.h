#pragma once

#include "OrriloPlatform/Files/FileEventStream.h"

// What the folder's events told about the writer of one file waiting to be ready: whether the
// wait may count its steps (not while a writer holds the file open) and whether the writer's
// close has made the file ready.
struct ScreenshotFileWriterState
{
    enum class Writer {
        // Found by a listing or moved in: no writer is known, the file's size and bytes tell.
        unknown,
        // Created and not yet written or closed: open, unless it was linked in.
        created,
        // Written and not closed since.
        writing,
        // Closed by its writer after its last write.
        closed,
    };

    Writer writer = Writer::unknown;

    bool operator==(const ScreenshotFileWriterState&) const = default;

    // One event of the file, in the order the stream gave them; a close within an event came after
    // its writes.
    void observe(quint32 eventFlags)
    {
        if (eventFlags & FileEventStream::itemClosedAfterWrite)
            writer = Writer::closed;
        else if (eventFlags & FileEventStream::itemModified)
            writer = Writer::writing;
        else if (eventFlags & FileEventStream::itemCreated)
            writer = Writer::created;
        else if (eventFlags & FileEventStream::itemRenamed)
            writer = Writer::unknown;
    }
};
