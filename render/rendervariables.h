// The predefined render variables: settings seen by the scene as variables, and read back after it.
#pragma once

#include <cstdint>

void CreateRenderVariables();
void ReadBackRenderVariables();
// In an animation, sets clock to the clock of the frame that _loop names, as
// POV-Ray computes it; called once the declarations have set _loop.
void SetFrameClock();

extern uint8_t breakLoop;  // _break
extern int16_t loopValue;  // _loop as the scene left it
