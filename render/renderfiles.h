// The POV-Ray option file "$.DEF", the driver batch "$.BAT", and the hand-over to the batch.
#pragma once

#include <cstdint>
#include <string>

#include "render/renderoptions.h"

void WriteRenderFiles(const std::string& programPath, const std::string& location, uint8_t loopContinue,
                      const std::string& loopVariable, int16_t loopValue, const std::string& condition,
                      const std::string& variableFile, const RenderOptions& options);

// Replaces the program by the command interpreter running the batch; returns only through ReportError.
[[noreturn]] void RunBatchFile(const std::string& name);
// Runs the command interpreter on the batch as a child and returns its exit
// code once it has ended; a failure to start it goes through ReportError.
int RunBatchFileAndWait(const std::string& name);
