// The record of a render loop's frames, kept from pass to pass of one run: the frames handed to POV-Ray, those it failed on.
#pragma once

#include <string>

// Takes over the record that an earlier pass of this run handed on, if any.
void TakeFrameRecord();
// The pass hands the frame to POV-Ray; the first frame of a loop starts the record.
void NoteFrameRendered(int frame);
// POV-Ray failed on the frame; the error-screen mapping names the frame noted last. Without a record: nothing.
void NoteFrameFailed(int frame);
void NoteLastFrameFailed();
// Keeps the record for the batch and the programs it starts.
void HandFrameRecordOn();
// "2 of 5 frames failed: 1, 3", the frames by number; empty when none failed.
std::string FailedFramesLine();
