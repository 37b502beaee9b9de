#pragma once
// A settings file with stray bytes over the middle of it, the way a bad
// sector or another program's write leaves one: the record of the
// settings table in the file's schema gets a length, a header and the start
// of its text that make no sense. SQLite then refuses the file with "string
// or blob too big" (SQLITE_TOOBIG) rather than calling it malformed. Used by
// the store's tests and by tools/hostile-store (store-probe forge
// DIR scribbled); the browser test scribbles a stored file the same way.
#include <cstring>
#include <string>

namespace scribbled {

// The stray bytes, written from the first byte of the schema's record of
// the settings table (its payload length) on.
inline constexpr unsigned char kBytes[] = {0xe6, 0xbe, 0xab, 0xc8, 0x9c, 0x1d, 0x01,
                                           0x51, 0x74, 0xbe, 0xc8, 0xb8, 0xe8};

// Scribbles over `file` (the bytes of a sound settings file); false when it
// holds no schema record of the settings table to scribble over.
inline bool ScribbleSchema(std::string& file) {
    // The record's text starts with its type and both names ("table",
    // "settings", "settings"); before them stand its 7-byte header, its row
    // id and its one-byte payload length.
    const size_t text = file.find("tablesettingssettings");
    if (text == std::string::npos || text < 9 || text + sizeof kBytes - 9 > file.size()) return false;
    std::memcpy(&file[text - 9], kBytes, sizeof kBytes);
    return true;
}

}  // namespace scribbled
