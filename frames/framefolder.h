// The folder of frames: a folder per frame with its processed scene, POV-Ray's options and its log.
#pragma once

#include <string>
#include <vector>

// "anim.frames" for the scene ANIM.POV: in the current folder, beside the scene's other files.
std::string FramesFolderName(const std::string& inputFile);

// "0003": the folder of frame 3 inside the folder of frames, and the stem of its files ("-003" for -3).
std::string FrameName(int frame);

// The bytes of a file, none when it can not be read.
std::string ReadWhole(const std::string& path);

// Creates the folder of frames; the frame folders and the job list of an earlier run are removed.
void PrepareFramesFolder(const std::string& folder);

// The lines of "$.DEF" (CR LF) as the frame's options, run in the frame's folder: the scene and the
// image are the frame's own files, a relative library path is reached from there, and the folder
// the pass ran in comes first among the library paths, as it is POV-Ray's current folder in the loop.
// The switches the batch gives POV-Ray after "$.DEF" (an animation's "+SF3 +EF3") follow, one a line.
std::string FrameOptions(const std::string& optionText, const std::string& frameName,
                         const std::vector<std::string>& callSwitches);

// The folder of the image that "$.DEF" names, "" for the current one.
std::string ImageFolder(const std::string& optionText);

// Moves "$.POV" into the frame's folder and writes the frame's options from "$.DEF" and the switches
// there. Returns the folder the frame's image belongs in. A failure, or a frame stored before in this
// run, goes through ReportError.
std::string StoreFrame(const std::string& folder, int frame, const std::vector<std::string>& callSwitches);

// The frame's command, run from the folder of frames: POV-Ray named povray, in the frame's folder.
std::string JobLine(int frame, const std::string& povray);

// Moves what POV-Ray wrote in the frame's folder (everything but the frame's own three files) into
// imageFolder, where the loop would have written it. False when a file could not be moved.
bool DeliverFrame(const std::string& folder, int frame, const std::string& imageFolder);
