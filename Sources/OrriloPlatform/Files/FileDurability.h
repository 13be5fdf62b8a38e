#pragma once

// How far a write goes before it reports success.
enum class FileDurability {
    // The bytes are handed to the system, which writes them out in its own time: for small files
    // rewritten often, where waiting for the disk would stall the caller.
    cached,
    // The file's bytes reach the disk before it takes its name, and the folder's entry after: a
    // power loss leaves the old or the new contents.
    synced,
};
