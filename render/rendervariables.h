// The predefined render variables: settings seen by the scene as variables, and read back after it.
#pragma once

#include <cstdint>

void CreateRenderVariables();
void ReadBackRenderVariables();

extern uint8_t breakLoop;  // _break
extern int16_t loopValue;  // _loop as the scene left it
