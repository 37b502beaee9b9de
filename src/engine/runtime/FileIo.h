#pragma once
// Reading the files a person hands the program (scripts, recordings, scene
// files) and writing the files it was asked for (reports, dumps,
// recordings), safely whatever stands at the path: an input that is a pipe,
// a device or a directory is refused at once instead of blocking or reading
// for ever, and an output never replaces a device or turns a link into a
// file.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/runtime/Result.h"

namespace engine {

// The whole of a regular file of at most `maxBytes` bytes. The message of a
// failure does not repeat the path: "file not found", "it is a directory, not
// a file", "it is a named pipe, not a regular file", "file is N bytes;
// the limit is M bytes (8 MiB)", or the system's reason.
Result<std::string> ReadInputFile(const std::string& path, size_t maxBytes);

// The file a write to `path` lands in: the target of a symbolic link (of a
// chain of them), or `path` itself.
std::string OutputTarget(const std::string& path);

// Whether a file can be written at `path` without harm: fails when what is
// there (after links) is a directory, a device, a pipe or a socket. A path
// where nothing is yet is fine. The message names neither path nor flag.
Status CheckOutputPath(const std::string& path);

// Whether the file at `path` can be written later: CheckOutputPath, and a
// file can be made in its folder now (tried with a temporary file beside it,
// removed at once). Checked before a long run, so a missing folder costs a
// moment, not the run. The message names the folder when that is the cause.
Status CheckOutputCreatable(const std::string& path);

// Writes text to the file at `path` (a link's target) through a fresh
// temporary file beside it and a rename, so a failed write never leaves a
// half-written file and never touches anything but that file. The message
// names the file and the cause.
Status WriteFileAtomically(const std::string& path, std::string_view text);

// Removes the temporary file of a WriteFileAtomically under way, if any.
// Safe inside a signal handler (it only calls unlink), for a program that is
// told to end while it writes.
void RemoveTemporaryFileInProgress();

}  // namespace engine
