// POV-Ray's own include library: its folders, and the includes that are POV-Ray's to read.
#pragma once

#include <string>
#include <vector>

// The Library_Path entries of a povray.ini text, in order.
std::vector<std::string> LibraryPathsOfIni(const std::string& text);

// POV-Ray's library folders: those of KALVANE_POVRAY_LIBRARY (colon-separated)
// when it is set, else the Library_Path entries of ~/.povray/3.7/povray.ini
// or, when that file does not exist, of /etc/povray/3.7/povray.ini. Read at
// the first call of a pass.
const std::vector<std::string>& PovrayLibraryFolders();

// Whether the file an include names is POV-Ray's to read: the reader finds it
// (as named, then under the +L folders) inside one of POV-Ray's library
// folders, or finds it nowhere but it exists in one of them.
bool IsPovrayLibraryFile(const std::string& name);

// Says on the console, once per name and pass, that POV-Ray includes name.
void AnnouncePovrayInclude(const std::string& name);

// Forgets the folders and the names announced (a new pass).
void ResetPovrayLibrary();
