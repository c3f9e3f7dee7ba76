// The predefined render variables: settings seen by the scene as variables, and read back after it.
#pragma once

void CreateRenderVariables();
void ReadBackRenderVariables();
