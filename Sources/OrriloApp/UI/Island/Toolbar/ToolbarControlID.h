#pragma once

#include <QHashFunctions>

// The controls of the island's toolbar, in their order along the row.
enum class ToolbarControlID { copy, annotate, share, folder, trash, close };

inline size_t qHash(ToolbarControlID id, size_t seed = 0) { return ::qHash(int(id), seed); }
