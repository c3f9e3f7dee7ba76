// Finding a source file: as named, or under each of POV-Ray's library directories in turn.
#pragma once

#include <functional>
#include <string>

// The first name that found accepts of path as named and path under each
// library directory in turn, or "" when it accepts none: where the reader
// looks for a source file, and where POV-Ray's include library is looked for.
std::string FindSourceFile(const std::string& path, const std::function<bool(const std::string&)>& found);
